#pragma once
// The music-pass season, a row of "CSV/pass_season": its end as a local date and time
// ("2023-05-10 00:00"). The row with the highest id is the current season, so a new season
// is one more row of the table. The shipped row holds the end the save record was given
// at creation; a save whose table has no usable row keeps its own stored end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct PassSeason {
    int id = 0;
    std::string endTime;  // "YYYY-MM-DD HH:MM", local time

    static constexpr const char* kCsvTypeName = "PassSeason";
    static const std::vector<CsvField<PassSeason>>& CsvFields() {
        static const std::vector<CsvField<PassSeason>> fields = {
            {"id", &PassSeason::id},
            {"endTime", &PassSeason::endTime},
        };
        return fields;
    }

    // Seconds from the epoch of a local "YYYY-MM-DD HH:MM"; nullopt when the text is not
    // such a date (a missing field, trailing text, a month 13, a February 30).
    static std::optional<std::int64_t> ParseEnd(const std::string& text);
    // The end of the current season (the highest id) of `table`; nullopt, with a logged
    // error naming the row, when that row's end is not a date, and nullopt for no rows.
    static std::optional<std::int64_t> CurrentEnd(const CsvTable<PassSeason>& table);
};
