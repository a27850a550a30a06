#pragma once
// URL helpers shared by the HTTP backends.
#include <string>
#include <string_view>

namespace engine {

// Percent-escapes what a URL path cannot carry; `keepPercent` leaves existing escapes.
std::string EscapeUrlPath(std::string_view s, bool keepPercent);
// Decodes %XX escapes (others are kept as written).
std::string UnescapeUrlPath(std::string_view s);
// The local path a file:// URL or a plain path names.
std::string LocalPathOf(const std::string& fileUrlOrPath);

}  // namespace engine
