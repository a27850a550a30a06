#pragma once
// Every text the player reads, by text id, in the player's current language (read from
// the save controller at each lookup, so a language change shows at the next lookup).
// "CSV/language_list" is read on the first lookup and kept for the whole run.
#include <string>

#include "data/CsvDataTools.h"
#include "data/LanguageList.h"
#include "frame/Singleton.h"

class LanguageListManager : public Singleton<LanguageListManager> {
public:
    const std::string filePath = "CSV/language_list";

    // Text `id` in the current language with every "*" turned into ",". A language index
    // outside 1-10 reads the English column; a missing id logs and gives an empty text.
    std::string GetLanguageById(int id) const;
    // The same for a given language index.
    std::string GetLanguageById(int id, int languageIndex) const;

    const CsvTable<LanguageList>& LanguageDic() const { return languageDic; }

    void Dispose() override { languageDic.Clear(); }

protected:
    void Init() override;

private:
    friend class Singleton<LanguageListManager>;
    LanguageListManager() = default;

    CsvTable<LanguageList> languageDic;
};
