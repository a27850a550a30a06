#include "engine/platform/WebAddress.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"

#ifdef __EMSCRIPTEN__
// In a browser the address opens in a new tab, with no access back to the game's page.
EM_JS(int, OpenInBrowser, (const char* url), { return window.open(UTF8ToString(url), "_blank", "noopener") ? 1 : 0; });
#else
extern char** environ;
#endif

namespace engine {

bool WebAddress::Acceptable(std::string_view a) {
    const auto colon = a.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= a.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(a[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = a[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    for (const char c : a)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool WebAddress::Open(std::string_view address, std::string* error) {
    const std::string url(address);
    const bool ok = Acceptable(url);
    const bool headless = FrameLoop::headless();
    Report::Append(
        "urls", {{"t", Time::time()}, {"url", url}, {"opened", ok ? (headless ? "recorded" : "handler") : "refused"}});
    if (!ok) {
        if (error) *error = "not an absolute web address: " + url;
        return false;
    }
    if (headless) return true;
#ifdef __EMSCRIPTEN__
    OpenInBrowser(url.c_str());  // null with noopener even when the tab opened
    return true;
#else
    std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (error) *error = std::string("cannot start xdg-open: ") + std::strerror(rc);
        return false;
    }
    // Reaped by a waiting thread: a handler that lingers must not stall the frame, and
    // none is left behind as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
#endif
}

}  // namespace engine
