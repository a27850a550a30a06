#pragma once
// Who the program is, as the platform shows it: the window title (and the audio server's
// application name), the folder name of its data ("$XDG_DATA_HOME/<folder>",
// "share/<folder>" under an install prefix, "<folder>/<version>" as the HTTP user agent)
// and the one-line description of its --help. The engine knows no program: the one that
// uses it sets its identity once at start-up, before Device::Init and Window::Start.
#include <string>

namespace engine {

struct AppIdentity {
    std::string title = "engine";
    std::string folder = "engine";
    std::string description;

    static const AppIdentity& Get();
    static void Set(AppIdentity identity);
};

}  // namespace engine
