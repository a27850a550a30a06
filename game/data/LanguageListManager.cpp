/*
 * Resolves a text id in two steps: the id finds the row, then the language index picks its column.
 * The one-argument lookup only adds the index from the save controller.
 */
#include "data/LanguageListManager.h"

#include <algorithm>

#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"

void LanguageListManager::Init() { languageDic = CsvDataTools::ReadCsvData<LanguageList>(filePath); }

std::string LanguageListManager::GetLanguageById(int id) const {
    return GetLanguageById(id, UserDataCtrl::Instance().LanguageIndex());
}

std::string LanguageListManager::GetLanguageById(int id, int languageIndex) const {
    const LanguageList* row = languageDic.Find(id);
    if (!row) {
        engine::Log::Error("the id is not in the language list" + std::to_string(id));
        return std::string();
    }
    // A save holding an index outside 1-10 would otherwise blank every text on screen.
    const std::string* column = row->Column(languageIndex);
    if (!column) column = &row->language1;
    // Works on a copy so that the table keeps its "*"; "Yes*no" is returned as "Yes,no".
    std::string text = *column;
    std::replace(text.begin(), text.end(), '*', ',');
    return text;
}
