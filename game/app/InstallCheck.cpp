#include "app/InstallCheck.h"

#include "data/CsvDataTools.h"
#include "data/SongConfigScriptableObject.h"
#include "data/SongList.h"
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

template <class Row>
std::string Table(const char* path) {
    if (!Resources::Exists(path)) return std::string("no resource at ") + path;
    engine::LogCapture quiet;  // the reader's own lines; the count is what matters here
    const auto table = CsvDataTools::ReadCsvData<Row>(path);
    if (quiet.Count(engine::LogLevel::Error) > 0 || table.size() == 0)
        return std::string(path) + " is damaged (" + std::to_string(quiet.Count(engine::LogLevel::Error)) +
               " error line(s), " + std::to_string(table.size()) + " row(s))";
    return {};
}

std::string BeatMaps() {
    const auto text = Resources::LoadText(SongConfigScriptableObject::kAssetPath);
    if (!text) return std::string("no resource at ") + SongConfigScriptableObject::kAssetPath;
    SongConfigScriptableObject maps;
    std::string error;
    if (!maps.FromJsonText(*text, error))
        return std::string("the beat maps of ") + SongConfigScriptableObject::kAssetPath + " are unreadable: " + error;
    if (maps.SongConfigArr().empty()) return std::string(SongConfigScriptableObject::kAssetPath) + " holds no beat map";
    return {};
}

}  // namespace

std::string CheckInstall() {
    for (const char* path :
         {"Config/PanelConfig", "Config/PoolConfig", "Panel/LoadingPanel", "UI/Styles", "Scene/Game"})
        if (std::string e = JsonObject(path); !e.empty()) return e;
    if (std::string e = BeatMaps(); !e.empty()) return e;
    if (std::string e = Table<SongList>("CSV/song_list"); !e.empty()) return e;
    std::string atlasError;
    if (!engine::SpriteAtlas::Load("Game", &atlasError)) return atlasError;
    return {};
}
