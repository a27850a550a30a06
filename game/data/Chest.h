#pragma once
// The odds of one chest kind, a row of "CSV/chest_list": five weights in percent for the
// outcomes 1-5 (three gold amounts, a ball skin, a song).
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct Chest {
    int id = 0;  // chest kind 1-3
    int gold1 = 0;
    int gold2 = 0;
    int gold3 = 0;
    int ball = 0;
    int music = 0;

    static constexpr const char* kCsvTypeName = "Chest";
    static const std::vector<CsvField<Chest>>& CsvFields() {
        static const std::vector<CsvField<Chest>> fields = {
            {"id", &Chest::id},       {"gold1", &Chest::gold1}, {"gold2", &Chest::gold2},
            {"gold3", &Chest::gold3}, {"ball", &Chest::ball},   {"music", &Chest::music},
        };
        return fields;
    }
};
