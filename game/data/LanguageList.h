#pragma once
// One text in the ten languages, a row of "CSV/language_list". Column N is language
// index N: 1 English, 2 Simplified Chinese, 3 Traditional Chinese, 4 French, 5 Korean,
// 6 Japanese, 7 Spanish, 8 Portuguese, 9 Russian, 10 Indonesian. Commas are stored as "*".
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct LanguageList {
    int id = 0;
    std::string language1;
    std::string language2;
    std::string language3;
    std::string language4;
    std::string language5;
    std::string language6;
    std::string language7;
    std::string language8;
    std::string language9;
    std::string language10;

    // The column of language index 1-10, nullptr for any other index.
    const std::string* Column(int index) const {
        switch (index) {
            case 1:
                return &language1;
            case 2:
                return &language2;
            case 3:
                return &language3;
            case 4:
                return &language4;
            case 5:
                return &language5;
            case 6:
                return &language6;
            case 7:
                return &language7;
            case 8:
                return &language8;
            case 9:
                return &language9;
            case 10:
                return &language10;
            default:
                return nullptr;
        }
    }

    static constexpr const char* kCsvTypeName = "LanguageList";
    static const std::vector<CsvField<LanguageList>>& CsvFields() {
        static const std::vector<CsvField<LanguageList>> fields = {
            {"id", &LanguageList::id},
            {"language1", &LanguageList::language1},
            {"language2", &LanguageList::language2},
            {"language3", &LanguageList::language3},
            {"language4", &LanguageList::language4},
            {"language5", &LanguageList::language5},
            {"language6", &LanguageList::language6},
            {"language7", &LanguageList::language7},
            {"language8", &LanguageList::language8},
            {"language9", &LanguageList::language9},
            {"language10", &LanguageList::language10},
        };
        return fields;
    }
};
