#pragma once
// URL helpers shared by the HTTP backends.
#include <string>
#include <string_view>

namespace engine {

// Percent-escapes what a URL path cannot carry; `keepPercent` leaves existing escapes.
std::string EscapeUrlPath(std::string_view s, bool keepPercent);

}  // namespace engine
