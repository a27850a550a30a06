/*
 * Fills the static device facts once, from command-line options first and the environment second.
 * Init locates the resource folders from the executable's path, settles and creates the writable
 * folder, then takes memory, screen size, model and language. AppIdentity must be set before Init,
 * because its folder name is part of the searched and default paths.
 */
#include "engine/platform/Device.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/AppIdentity.h"
#include "engine/platform/Options.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A page knows the device's memory only roughly (navigator.deviceMemory: gigabytes, rounded
// and capped by the browser); 0 when the browser does not tell.
EM_JS(int, BrowserMemoryMB, (), { return navigator.deviceMemory ? Math.round(navigator.deviceMemory * 1024) : 0; });
#endif

namespace engine {

int Device::screenWidth_ = 720, Device::screenHeight_ = 1560, Device::memoryMB_ = 0;
SystemLanguage Device::language_ = SystemLanguage::English;
std::string Device::version_ = ZIMVORA_VERSION, Device::packageId_ = ZIMVORA_PACKAGE_ID;
// The four paths stay empty until Init fills them.
std::string Device::model_ = "Desktop", Device::persistent_, Device::streaming_, Device::data_, Device::assets_;
bool Device::isTablet_ = false;

namespace fs = std::filesystem;

SystemLanguage Device::LanguageFromLocale(const std::string& locale) {
    // Cuts encoding and modifier, then folds case and separator: "zh-TW.UTF-8" becomes "zh_tw",
    // whose language part is "zh".
    std::string l = locale.substr(0, locale.find_first_of(".@"));
    for (auto& c : l) c = static_cast<char>(c == '-' ? '_' : std::tolower(static_cast<unsigned char>(c)));
    const std::string lang = l.substr(0, l.find('_'));
    // An unset locale arrives as an empty string and counts as English, like the plain C locale.
    if (lang.empty() || lang == "c" || lang == "posix") return SystemLanguage::English;
    if (lang == "zh") {
        // Searched anywhere in the name, so a script followed by a region, as in "zh_Hant_SG",
        // matches too.
        if (l.find("_tw") != std::string::npos || l.find("_hk") != std::string::npos ||
            l.find("_mo") != std::string::npos || l.find("hant") != std::string::npos)
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    // "in" is the older code for Indonesian, kept beside "id".
    static const struct {
        const char* code;
        SystemLanguage lang;
    } table[] = {
        {"en", SystemLanguage::English},  {"fr", SystemLanguage::French},     {"ko", SystemLanguage::Korean},
        {"ja", SystemLanguage::Japanese}, {"es", SystemLanguage::Spanish},    {"pt", SystemLanguage::Portuguese},
        {"ru", SystemLanguage::Russian},  {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
        {"de", SystemLanguage::German},   {"it", SystemLanguage::Italian}};
    for (const auto& e : table)
        if (lang == e.code) return e.lang;
    // A named but unlisted language, such as "nl", gives Other, not English.
    return SystemLanguage::Other;
}

// Does not recompute isTablet_, which Init derives from the size it finds.
void Device::SetScreenSize(int w, int h) {
    screenWidth_ = w;
    screenHeight_ = h;
}

namespace {
#ifdef __EMSCRIPTEN__
int ReadMemoryMB() { return BrowserMemoryMB(); }
#else
int ReadMemoryMB() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        std::string rest;
        // Drops the trailing "kB"; otherwise it would be read as the next key, and the number
        // after it would fail to parse and end the loop.
        std::getline(in, rest);
    }
    // Zero means unknown, as in the browser variant.
    return 0;
}
#endif

// An empty variable counts as unset. With only HOME=/home/me and folder "engine", the result is
// /home/me/.local/share/engine.
std::string DefaultDataDir() {
    const std::string& folder = AppIdentity::Get().folder;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / folder).string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share" / folder).string();
    return (fs::temp_directory_path() / folder).string();
}

// Resources live beside the executable in a build folder (bin/../assets) and under
// share/<folder> in an install prefix (bin/../share/<folder>/assets).
std::string FindBeside(const fs::path& exeDir, const char* name) {
    std::error_code ec;
    for (const fs::path& p : {exeDir.parent_path() / name,
                              exeDir.parent_path() / "share" / AppIdentity::Get().folder / name, exeDir / name})
        if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec).string();
    // Nothing was found: the build-folder location is returned unchecked, so callers still get a
    // path to name.
    return (exeDir.parent_path() / name).string();
}
// One spelling per folder: absolute, without "." or ".." parts or a closing slash. Paths
// in the folder are keys too (the save's backup is stored under the save file's path), so
// "data", "./data" and "/home/me/data/" must name it alike.
std::string NormalFolder(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    if (ec) p = folder;
    // Purely textual, so the folder need not exist yet; symbolic links stay as written. The loop
    // below stops at one character to keep the root "/".
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

void Device::Init(const Options& o, const std::string& executablePath) {
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec);
    // Init takes the parent path next, which drops the appended name and makes the current
    // directory stand in for the executable's folder.
    if (ec || exe.empty()) exe = fs::current_path() / AppIdentity::Get().folder;
    const fs::path exeDir = exe.parent_path();
    assets_ = o.assetsDir.empty() ? FindBeside(exeDir, "assets") : o.assetsDir;
    streaming_ = o.streamingDir.empty() ? FindBeside(exeDir, "streaming") : o.streamingDir;
    // Follows an overridden assets folder too: /opt/app/assets gives /opt/app.
    data_ = fs::path(assets_).parent_path().string();
    persistent_ = NormalFolder(o.dataDir.empty() ? DefaultDataDir() : o.dataDir);
    fs::create_directories(persistent_, ec);

    // The option is tested for presence, not value, so an explicit 0 still overrides the measured
    // memory.
    memoryMB_ = o.memoryMB ? *o.memoryMB : ReadMemoryMB();
    // Must come before the tablet test below. The default 720 x 1560 gives 7200 against 9360, not
    // a tablet; 1536 x 2048 gives 15360 against 12288, a tablet.
    if (o.screenWidth > 0) SetScreenSize(o.screenWidth, o.screenHeight);
    if (!o.deviceModel.empty()) model_ = o.deviceModel;
    // A screen whose short side is at least 0.6 of its long side is tablet-shaped.
    isTablet_ = screenWidth_ * 10 >= screenHeight_ * 6;

    if (o.lang) {
        static const SystemLanguage byIndex[] = {SystemLanguage::English,
                                                 SystemLanguage::ChineseSimplified,
                                                 SystemLanguage::ChineseTraditional,
                                                 SystemLanguage::French,
                                                 SystemLanguage::Korean,
                                                 SystemLanguage::Japanese,
                                                 SystemLanguage::Spanish,
                                                 SystemLanguage::Portuguese,
                                                 SystemLanguage::Russian,
                                                 SystemLanguage::Indonesian};
        // The option counts from 1: 1 is English, 10 Indonesian. It must stay within the table,
        // whose order is separate from the enum's values.
        language_ = byIndex[*o.lang - 1];
    } else {
        // POSIX precedence: the first non-empty variable wins, so LC_ALL overrides LANG.
        const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        std::string loc;
        for (const char* v : vars)
            if (const char* s = std::getenv(v); s && *s) {
                loc = s;
                break;
            }
        language_ = LanguageFromLocale(loc);
    }
}

}  // namespace engine
