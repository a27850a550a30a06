/*
 * Turns JSON text into nlohmann values, with malformed text reported as a discarded value and a
 * message. Parse and ParseOrdered differ only in the value type they give ParseAs, which runs
 * CheckBounds before the parser.
 */
#include "engine/core/JsonText.h"

namespace engine::JsonText {

// A single pass with a counter, so the check itself does not recurse. With maxDepth 2, "[[1]]"
// passes and "[[[" is refused at its third bracket. Whether brackets match is left to the parser.
std::optional<std::string> CheckBounds(std::string_view text, int maxDepth, std::size_t maxBytes) {
    if (text.size() > maxBytes)
        return "the text is " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(maxBytes) +
               " allowed";
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // A backslash also skips the character after it, so an escaped quote does not end the
            // string. An unclosed string runs to the end of the text.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            // Stops on the closing slash, which the outer loop then steps over; an unclosed
            // comment ends the scan.
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return "the text is nested deeper than " + std::to_string(maxDepth) + " levels";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

namespace {
template <class Json>
Json ParseAs(std::string_view text, std::string* error, bool comments, std::size_t maxBytes) {
    if (auto why = CheckBounds(text, kMaxDepth, maxBytes)) {
        if (error) *error = *why;
        return Json(Json::value_t::discarded);
    }
    // The false turns exceptions off, so malformed text comes back as a discarded value.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false, comments);
    if (j.is_discarded() && error) {
        // The parser's own message tells where: parse once more with exceptions for it.
        try {
            const Json again = Json::parse(text.begin(), text.end(), nullptr, true, comments);
            *error = again.is_discarded() ? "malformed JSON" : "not accepted by the parser";
        } catch (const nlohmann::json::exception& e) {
            *error = e.what();
        }
    }
    return j;
}
}  // namespace

nlohmann::json Parse(std::string_view text, std::string* error, bool comments, std::size_t maxBytes) {
    return ParseAs<nlohmann::json>(text, error, comments, maxBytes);
}

nlohmann::ordered_json ParseOrdered(std::string_view text, std::string* error, bool comments, std::size_t maxBytes) {
    return ParseAs<nlohmann::ordered_json>(text, error, comments, maxBytes);
}

}  // namespace engine::JsonText
