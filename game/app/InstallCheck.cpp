#include "app/InstallCheck.h"

#include "data/SongConfigScriptableObject.h"
#include "data/SongListManager.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/SpriteAtlas.h"

using engine::Resources;

namespace {

std::string JsonObject(const char* path) {
    const nlohmann::json* j = Resources::LoadJson(path);
    if (!j) return Resources::LastError();
    if (!j->is_object()) return std::string(path) + " is not a JSON object";
    return {};
}

// The song table and the beat maps are loaded here through the singletons that keep them
// for the run, so start-up reads and parses each only once. A reader's own error lines
// (logged verbatim) are counted to tell a damaged table from a good one.
std::string SongTable() {
    if (!Resources::Exists(SongListManager::songListPath))
        return std::string("no resource at ") + SongListManager::songListPath;
    engine::LogCapture lines;
    const auto& table = SongListManager::Instance().Dic();
    if (lines.Count(engine::LogLevel::Error) > 0 || table.size() == 0)
        return SongListManager::songListPath + " is damaged (" + std::to_string(lines.Count(engine::LogLevel::Error)) +
               " error line(s), " + std::to_string(table.size()) + " row(s))";
    return {};
}

std::string BeatMaps() {
    const char* path = SongConfigScriptableObject::kAssetPath;
    if (!Resources::Exists(path)) return std::string("no resource at ") + path;
    if (SongConfigScriptableObject::Instance().SongConfigArr().empty())
        return std::string(path) + " holds no readable beat map";
    return {};
}

}  // namespace

std::string CheckInstall() {
    for (const char* path :
         {"Config/PanelConfig", "Config/PoolConfig", "Panel/LoadingPanel", "UI/Styles", "Scene/Game"})
        if (std::string e = JsonObject(path); !e.empty()) return e;
    if (std::string e = BeatMaps(); !e.empty()) return e;
    if (std::string e = SongTable(); !e.empty()) return e;
    std::string atlasError;
    if (!engine::SpriteAtlas::Load("Game", &atlasError)) return atlasError;
    return {};
}
