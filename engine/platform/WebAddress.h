#pragma once
// Opens a web address (privacy page, terms, store page) in the desktop's handler. The
// address goes to `xdg-open` as one argument of a spawned process, never through a
// shell, and only when it is an absolute address with a scheme ("https:", "market:"), so
// it can be neither a command nor an option. Headless runs never start a handler; every
// address asked for, opened or not, is added to the session report under "urls".
#include <string>
#include <string_view>

namespace engine {

class WebAddress {
public:
    // True when the handler was started (or, headless, the address was recorded).
    static bool Open(std::string_view address, std::string* error = nullptr);
    // An absolute address: a scheme of letters, digits, "+", "-" or "." after a letter,
    // then ":" and at least one more character, without control characters or blanks.
    static bool Acceptable(std::string_view address);
};

}  // namespace engine
