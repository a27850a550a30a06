/*
 * Converts between text and numbers. The four parsers share ParseWith, which trims, drops a
 * leading plus and accepts the text only if the conversion consumes all of it; failure comes back
 * as an empty optional, not an exception. A compile-time switch decides whether floating-point
 * work goes through <charconv> or the C library, while integers take the <charconv> path in both
 * builds.
 */
#include "engine/core/Number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine::Number {

// Returns a view into the caller's characters, which must outlive it; nothing is copied. The fixed
// set of blanks keeps the result independent of the locale.
std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

namespace {
// The web build's C++ library (libc++ 14) converts only integers with <charconv>: its
// floating-point conversions go through the C library there, with the same results for
// everything the game reads and writes (decimal notation, the C locale's point).
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#define ZIMVORA_FLOAT_CHARCONV 0
#else
#define ZIMVORA_FLOAT_CHARCONV 1
#endif

template <class T>
std::optional<T> ParseFloatWithC(std::string_view text) {
    // from_chars takes neither hexadecimal floats nor a leading blank: neither does this.
    std::string_view digits = text;
    // Looks past the minus sign so that "-0x10" is refused like "0x10"; the C functions would read
    // both as hexadecimal.
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return std::nullopt;
    // strtof and strtod skip leading blanks, so "+ 5", which arrives here as " 5" once its plus is
    // gone, has to be refused by hand.
    if (digits.empty() || digits.front() == ' ' || digits.front() == '\t') return std::nullopt;
    // The C functions need a terminating zero, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    // A successful conversion does not reset errno, so an old ERANGE would make a good number look
    // out of range.
    errno = 0;
    const T value = std::is_same_v<T, float> ? static_cast<T>(std::strtof(copy.c_str(), &end))
                                             : static_cast<T>(std::strtod(copy.c_str(), &end));
    // The end pointer must reach the end of the copy, which rejects "1.5x"; ERANGE rejects values
    // such as "1e999".
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
    return value;
}

// The shortest text that reads back as the same value.
template <class T>
std::string FormatWithC(T value) {
    char buf[64];
    // Raises the precision until the text reads back equal: 12.5 fails with one and two digits and
    // stops at three. 17 significant digits suffice for any double. Non-finite values leave at
    // once, because NaN never equals itself.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buf, nullptr)) == value || !std::isfinite(value)) break;
    }
    return buf;
}

template <class T>
std::optional<T> ParseWith(std::string_view text) {
    text = Trim(text);
    // from_chars does not accept a plus sign, so " +12 " parses as 12 only because of this step.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
#if !ZIMVORA_FLOAT_CHARCONV
    if constexpr (std::is_floating_point_v<T>) {
        return ParseFloatWithC<T>(text);
    } else
#endif
    {
        T value{};
        const auto* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, value);
        // from_chars stops quietly at the first character it cannot use, so the pointer check is
        // what rejects "12a", or "1.5" read as an int. Overflow sets ec: "3000000000" fails as int
        // but fits long long.
        if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
        return value;
    }
}
}  // namespace

std::optional<int> ParseInt(std::string_view text) { return ParseWith<int>(text); }
std::optional<long long> ParseInt64(std::string_view text) { return ParseWith<long long>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseWith<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseWith<double>(text); }

std::string Format(double value) {
#if ZIMVORA_FLOAT_CHARCONV
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
#else
    return FormatWithC(value);
#endif
}

// Kept apart from the double overload because widening changes the shortest text: 0.1f gives "0.1"
// here, but "0.10000000149011612" as a double.
std::string Format(float value) {
#if ZIMVORA_FLOAT_CHARCONV
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
#else
    return FormatWithC(value);
#endif
}

std::string FormatFixed(double value, int decimals) {
    char buf[64];
#if ZIMVORA_FLOAT_CHARCONV
    // Fixed notation avoids exponents and pads with zeros: 1000 with one decimal gives "1000.0".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
#else
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
#endif
}

}  // namespace engine::Number
