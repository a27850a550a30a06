#include "engine/core/Number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace engine::Number {

std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

namespace {
template <class T>
std::optional<T> ParseWith(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}
}  // namespace

std::optional<int> ParseInt(std::string_view text) { return ParseWith<int>(text); }
std::optional<long long> ParseInt64(std::string_view text) { return ParseWith<long long>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseWith<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseWith<double>(text); }

std::string Format(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string Format(float value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatFixed(double value, int decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

}  // namespace engine::Number
