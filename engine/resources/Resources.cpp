/*
 * Finds files under one root folder and returns them as text, bytes or parsed JSON. Resolve turns
 * a path with or without extension into a file, and both LoadText and LoadBytes go through it;
 * LoadJson builds on LoadText and caches what it parsed. Failure messages share lastError_, which
 * success does not clear, so it means something only right after a failed call.
 */
#include "engine/resources/Resources.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/resources/Template.h"

namespace engine {

namespace {
std::filesystem::path root = "assets";
// LoadJson hands out raw pointers to these documents. They stay valid while others are added and
// dangle after ClearCache or SetRoot.
std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> jsonCache;
// The order decides between files of the same name: with Song.json and Song.png present, "Song"
// gives the JSON, and the image needs its extension.
const char* const kExtensions[] = {".json", ".csv", ".txt", ".png",  ".wav", ".mp3",
                                   ".ttf",  ".ttc", ".otf", ".glsl", ".svg", ".bytes"};
}  // namespace

std::string Resources::lastError_;

void Resources::SetRoot(const std::filesystem::path& r) {
    root = r;
    // Keys are paths relative to the root, so entries from the old root would answer for files of
    // the new one.
    ClearCache();
}

const std::filesystem::path& Resources::Root() { return root; }

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) {
    // Two dots are refused anywhere, even inside a name such as "a..b".
    if (path.empty() || path.find("..") != std::string_view::npos) return std::nullopt;
    const std::filesystem::path base = root / std::filesystem::path(std::string(path));
    std::error_code ec;
    if (std::filesystem::is_regular_file(base, ec)) return base;
    for (const char* ext : kExtensions) {
        std::filesystem::path p = base;
        // Appends instead of replacing, so "v1.2" is tried as "v1.2.json".
        p += ext;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = Resolve(path);
    if (!file) {
        lastError_ = "no resource at " + std::string(path);
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        lastError_ = "cannot read " + file->string();
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::vector<unsigned char>> Resources::LoadBytes(std::string_view path) {
    auto file = Resolve(path);
    if (!file) {
        lastError_ = "no resource at " + std::string(path);
        return std::nullopt;
    }
    // Read at its size in one go: growing a vector byte by byte holds up to twice the file.
    std::ifstream in(*file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    // An empty file skips the read and gives an empty vector, not nullopt.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

const nlohmann::json* Resources::LoadJson(std::string_view path) {
    if (auto it = jsonCache.find(path); it != jsonCache.end()) return it->second.get();
    auto text = LoadText(path);
    if (!text) return nullptr;
    std::string error;
    auto parsed = JsonText::Parse(*text, &error, true);
    // A malformed document is not cached, so a corrected file is picked up by the next call.
    if (parsed.is_discarded()) {
        lastError_ = "malformed JSON in " + std::string(path) + ": " + error;
        return nullptr;
    }
    auto& slot = jsonCache[std::string(path)];
    slot = std::make_unique<nlohmann::json>(std::move(parsed));
    return slot.get();
}

GameObject* Resources::Instantiate(std::string_view path, Transform* parent) {
    std::string error;
    GameObject* go = TemplateLoader::Instantiate(path, parent, &error);
    if (!go) lastError_ = error;
    return go;
}

const std::string& Resources::LastError() { return lastError_; }

void Resources::ClearCache() { jsonCache.clear(); }

}  // namespace engine
