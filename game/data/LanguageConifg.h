/*
 * Row type whose CsvFields table ties each column name to a member pointer; a new column needs
 * both a member and an entry in that table.
 */
#pragma once
// One language's display name, a row of "CSV/language".
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct LanguageConifg {
    int id = 0;  // language index 1-10
    std::string languageName;

    static constexpr const char* kCsvTypeName = "LanguageConifg";
    static const std::vector<CsvField<LanguageConifg>>& CsvFields() {
        static const std::vector<CsvField<LanguageConifg>> fields = {
            {"id", &LanguageConifg::id},
            {"languageName", &LanguageConifg::languageName},
        };
        return fields;
    }
};
