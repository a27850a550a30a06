#pragma once
// Parsing JSON that comes from outside the program (saves, resources, downloads) within
// bounds: a text nested deeper than kMaxDepth or longer than its size bound is refused
// before the parser sees it, since deep nesting exhausts the stack of every recursive
// walk over the value (printing it, copying it, reading it into records).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::JsonText {

constexpr int kMaxDepth = 128;
constexpr std::size_t kMaxBytes = 64u << 20;

// Why the text is out of bounds, or nullopt when it is within them. Comments (// and /* */)
// and strings are skipped, so brackets inside them do not count.
std::optional<std::string> CheckBounds(std::string_view text, int maxDepth = kMaxDepth,
                                       std::size_t maxBytes = kMaxBytes);

// Parses without exceptions: a discarded value (is_discarded()) with `error` set when the
// text is out of bounds or malformed. `comments` accepts // and /* */ comments.
nlohmann::json Parse(std::string_view text, std::string* error = nullptr, bool comments = false,
                     std::size_t maxBytes = kMaxBytes);
nlohmann::ordered_json ParseOrdered(std::string_view text, std::string* error = nullptr, bool comments = false,
                                    std::size_t maxBytes = kMaxBytes);

}  // namespace engine::JsonText
