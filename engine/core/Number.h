#pragma once
// Locale-independent number parsing and formatting: "." is the decimal separator whatever
// the process locale says. Parsing accepts surrounding blanks and rejects trailing garbage.
#include <optional>
#include <string>
#include <string_view>

namespace engine::Number {

std::optional<int> ParseInt(std::string_view text);
std::optional<long long> ParseInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// Shortest text that reads back to the same value ("1.5", "0.1", "3").
std::string Format(double value);
std::string Format(float value);
// Fixed number of decimals ("12.50").
std::string FormatFixed(double value, int decimals);

std::string_view Trim(std::string_view text);

}  // namespace engine::Number
