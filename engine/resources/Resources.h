#pragma once
// Built-in resources: files under the assets folder, addressed by path without extension
// ("CSV/song_list", "Panel/SongPanel"). Text and JSON are cached after the first read.
// Failures are reported to the caller (nullopt / nullptr); the caller logs them in its
// own words.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class GameObject;
class Transform;

class Resources {
public:
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();

    // The file behind a resource path: the path itself if it names a file, else the first
    // of the known extensions that exists.
    static std::optional<std::filesystem::path> Resolve(std::string_view path);
    static bool Exists(std::string_view path) { return Resolve(path).has_value(); }
    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<unsigned char>> LoadBytes(std::string_view path);
    // Parsed JSON, cached; nullptr when missing or malformed (LastError says which).
    static const nlohmann::json* LoadJson(std::string_view path);

    // Instantiates the template at `path` under `parent`; the copy's root is named after
    // the template with the "(Clone)" suffix. nullptr when the template is missing or
    // invalid (the reason is logged by the template loader and kept in LastError).
    static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);

    static const std::string& LastError();
    static void ClearCache();

private:
    static std::string lastError_;
};

}  // namespace engine
