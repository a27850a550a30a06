/*
 * Turns the season table into one end time: CurrentEnd picks a row and ParseEnd checks its text
 * before converting it. When that row's end is unusable, no older season is tried.
 */
#include "data/PassSeason.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"

std::optional<std::int64_t> PassSeason::ParseEnd(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, used = 0;
    // %n stores how many characters were consumed without counting toward the 5, so the length
    // comparison below can reject trailing text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%n", &y, &mo, &d, &h, &mi, &used) != 5) return std::nullopt;
    if (static_cast<std::size_t>(used) != text.size()) return std::nullopt;
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // -1 lets mktime work out daylight saving for that date; 0 would shift summer times by an hour
    // where it applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime moves a day past the month's end into the next month: not a date of the table.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d || tm.tm_mon != mo - 1) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::optional<std::int64_t> PassSeason::CurrentEnd(const CsvTable<PassSeason>& table) {
    const PassSeason* current = nullptr;
    for (const PassSeason& row : table.Rows())
        if (!current || row.id > current->id) current = &row;
    if (!current) return std::nullopt;
    const auto end = ParseEnd(current->endTime);
    if (!end)
        engine::Log::Error("CSV/pass_season: season " + std::to_string(current->id) + ": the end \"" +
                           current->endTime + "\" is not a date like 2023-05-10 00:00; the saved season end is used");
    return end;
}
