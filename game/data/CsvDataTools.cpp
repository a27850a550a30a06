/*
 * Turns table text into rows of strings and converts single values for the typed reader in the
 * header. The text is cut into lines, each line into pieces, and each row is keyed by its first
 * piece. The typed reader then passes the pieces one by one to the parse helpers, and a failure
 * goes to LogBadValue. Bad input costs one row or one field while the rest of the table still
 * loads.
 */
#include "data/CsvDataTools.h"

#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "frame/GameTools.h"

using engine::Log;

std::string CsvDataTools::Trim(std::string_view text) { return std::string(engine::Number::Trim(text)); }

// The result holds at least one piece, even for an empty line, which is what lets ReadCsvToDic
// call front() unchecked. "5,,x" gives "5", "" and "x".
std::vector<std::string> CsvDataTools::SplitValues(std::string_view line) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            pieces.emplace_back(line.substr(start));
            break;
        }
        pieces.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

// The views point into `text`, so they must not outlive it; SplitValues copies what is kept.
std::vector<std::string_view> CsvDataTools::GetDataArray(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string CsvDataTools::LoadTableText(std::string_view path) {
    // A missing table is logged by the resource helper and read as an empty table.
    auto text = GameTools::ResourceLoadText(path);
    return text ? std::move(*text) : std::string();
}

std::vector<std::pair<int, std::vector<std::string>>> CsvDataTools::ReadCsvToDic(std::string_view text,
                                                                                 std::string_view path) {
    std::vector<std::pair<int, std::vector<std::string>>> rows;
    const auto lines = GetDataArray(text);
    // A header alone, or no text at all, is an empty table and not an error.
    if (lines.size() <= 1) return rows;
    std::unordered_map<int, bool> seen;
    seen.reserve(lines.size());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> pieces = SplitValues(lines[i]);
        const auto key = engine::Number::ParseInt(pieces.front());
        if (!key) {
            // Every row must begin with its integer id; a row without one cannot be keyed.
            Log::Error("表 " + std::string(path) + "第" + std::to_string(i + 1) + "行的第一列数据（ID）不是整数 " +
                       pieces.front());
            continue;
        }
        // The id is claimed before any other value is parsed, so a first row with bad values still
        // wins over a later duplicate.
        if (!seen.emplace(*key, true).second) {
            Log::Error("表 " + std::string(path) + "第一列数据（ID）重复");
            continue;
        }
        // The key stays in the pieces as well, so piece i still lines up with field i of the row
        // type.
        rows.emplace_back(*key, std::move(pieces));
    }
    return rows;
}

// `out` is written only on success, which leaves the row's member at its default otherwise; `why`
// is set only on failure.
bool CsvDataTools::ParseIntField(const std::string* piece, int& out, std::string& why) {
    if (!piece) {
        why = "the row has no value for this column";
        return false;
    }
    if (auto v = engine::Number::ParseInt(*piece)) {
        out = *v;
        return true;
    }
    why = "the value is not a 32-bit integer";
    return false;
}

bool CsvDataTools::ParseFloatField(const std::string* piece, float& out, std::string& why) {
    if (!piece) {
        why = "the row has no value for this column";
        return false;
    }
    if (auto v = engine::Number::ParseFloat(*piece)) {
        out = *v;
        return true;
    }
    why = "the value is not a decimal number";
    return false;
}

void CsvDataTools::LogBadValue(std::string_view why, std::string_view typeName, std::string_view fieldType,
                               std::string_view fieldName, const std::string* piece, std::string_view path) {
    std::string line = "报错信息: ";
    line += why;
    line += "  --》 \r\n  ";
    line += typeName;
    line += "  里的字段 ：";
    line += fieldType;
    line += " ";
    line += fieldName;
    line += "类型  对应不上值 ";
    // The piece is null when the row is shorter than the field list, and the log line then shows
    // no value.
    if (piece) line += *piece;
    line += "路径";
    line += path;
    Log::Error(line);
}
