/*
 * Fills configDic from the CSV table in Init; GetLanguageName then searches it by id and falls
 * back to an empty string.
 */
#include "data/LanguageConfigManager.h"

#include "engine/core/Log.h"

void LanguageConfigManager::Init() { configDic = CsvDataTools::ReadCsvData<LanguageConifg>(path); }

std::string LanguageConfigManager::GetLanguageName(int id) const {
    const LanguageConifg* row = configDic.Find(id);
    if (!row) {
        engine::Log::Error("the id is not in the excel" + std::to_string(id));
        return std::string();
    }
    return row->languageName;
}
