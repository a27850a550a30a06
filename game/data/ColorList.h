/*
 * Describes a colour row to the table reader, which pairs fields with values by position, so the
 * order in CsvFields() must match the file's columns.
 */
#pragma once
// One tile colour, a row of "CSV/color".
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct ColorList {
    int id = 0;
    std::string colorName;
    std::string colorValue;  // "#RRGGBB" or "#RRGGBBAA"

    static constexpr const char* kCsvTypeName = "ColorList";
    static const std::vector<CsvField<ColorList>>& CsvFields() {
        // Built on the first call, then shared by reference.
        static const std::vector<CsvField<ColorList>> fields = {
            {"id", &ColorList::id},
            {"colorName", &ColorList::colorName},
            {"colorValue", &ColorList::colorValue},
        };
        return fields;
    }
};
