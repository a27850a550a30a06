#pragma once
// The ten languages' display names of "CSV/language", for the language screen and the
// settings screen. Read on first use, kept for the whole run.
#include <string>
#include <vector>

#include "data/CsvDataTools.h"
#include "data/LanguageConifg.h"
#include "frame/Singleton.h"

class LanguageConfigManager : public Singleton<LanguageConfigManager> {
public:
    const std::string path = "CSV/language";

    // The languages in file order.
    const std::vector<LanguageConifg>& ReadData() const { return configDic.Rows(); }
    // The name of language `id`; empty (logged) for an id not in the table.
    std::string GetLanguageName(int id) const;

    void Dispose() override { configDic.Clear(); }

protected:
    void Init() override;

private:
    friend class Singleton<LanguageConfigManager>;
    LanguageConfigManager() = default;

    CsvTable<LanguageConifg> configDic;
};
