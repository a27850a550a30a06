/*
 * Checks byte strings against the UTF-8 rules and repairs those that break them. Both public
 * functions step through the text with one helper that measures the character at an offset, so
 * they agree on what is well-formed. Repair starts only after the check has failed.
 */
#include "engine/core/Utf8.h"

namespace engine::Utf8 {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed character at `at`, or 0 when the bytes there do not form one.
std::size_t CharLength(std::string_view s, std::size_t at) {
    // A plain char may be signed, in which case bytes from 0x80 up would fail every range test
    // below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(at);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // Tested before any later byte is read, so a character cut off by the end counts as malformed.
    if (at + n > s.size()) return 0;
    if (byte(at + 1) < lo || byte(at + 1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return n;
}
}  // namespace

bool IsValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = CharLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Valid(std::string_view text) {
    if (IsValid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = CharLength(text, i);
        if (n == 0) {
            out += kReplacement;
            // Skips one byte and judges the next afresh: E2 82 41 gives two replacements, then
            // "A".
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace engine::Utf8
