#pragma once
// Facts about the device and the app, read once at start: screen size, system language
// (with the two Chinese scripts told apart), memory, version, package id, device model,
// and the three data folders.
#include <string>

namespace engine {

enum class SystemLanguage : int {
    Unknown = 0,
    English,
    ChineseSimplified,
    ChineseTraditional,
    French,
    Korean,
    Japanese,
    Spanish,
    Portuguese,
    Russian,
    Indonesian,
    German,
    Italian,
    Other,
};

struct Options;

class Device {
public:
    // Reads the environment and applies the command line's device overrides.
    static void Init(const Options& options, const std::string& executablePath);

    static int screenWidth() { return screenWidth_; }
    static int screenHeight() { return screenHeight_; }
    static void SetScreenSize(int w, int h);
    static SystemLanguage systemLanguage() { return language_; }
    static void SetSystemLanguage(SystemLanguage l) { language_ = l; }
    // From a POSIX locale name ("zh_TW.UTF-8", "pt_BR", "C"). zh_TW, zh_HK, zh_MO and
    // zh_Hant are traditional; other zh are simplified.
    static SystemLanguage LanguageFromLocale(const std::string& locale);
    static int systemMemoryMB() { return memoryMB_; }
    static const std::string& version() { return version_; }
    static const std::string& packageId() { return packageId_; }
    static const std::string& deviceModel() { return model_; }
    static bool isTablet() { return isTablet_; }

    // Writable data folder (save file, key-value store, downloads, analytics).
    static const std::string& persistentDataPath() { return persistent_; }
    // Read-only packaged data (packaged songs).
    static const std::string& streamingAssetsPath() { return streaming_; }
    // The install data folder.
    static const std::string& dataPath() { return data_; }
    // Built-in resources.
    static const std::string& assetsPath() { return assets_; }

    static void SetPersistentDataPath(const std::string& p) { persistent_ = p; }

private:
    static int screenWidth_, screenHeight_, memoryMB_;
    static SystemLanguage language_;
    static std::string version_, packageId_, model_, persistent_, streaming_, data_, assets_;
    static bool isTablet_;
};

}  // namespace engine
