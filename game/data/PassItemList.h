#pragma once
// One music-pass level, a row of "CSV/pass_list". Reward kinds: -1 none, 1 song id,
// 2 ball id, 3 gold amount, 4 scene id, 6 chest type.
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct PassItemList {
    int lv = 0;
    int freeType = 0;
    int freeValue = 0;
    int passType = 0;
    int passValue = 0;
    int starCount = 0;  // stars needed to complete this level

    static constexpr const char* kCsvTypeName = "PassItemList";
    static const std::vector<CsvField<PassItemList>>& CsvFields() {
        static const std::vector<CsvField<PassItemList>> fields = {
            {"lv", &PassItemList::lv},
            {"freeType", &PassItemList::freeType},
            {"freeValue", &PassItemList::freeValue},
            {"passType", &PassItemList::passType},
            {"passValue", &PassItemList::passValue},
            {"starCount", &PassItemList::starCount},
        };
        return fields;
    }
};
