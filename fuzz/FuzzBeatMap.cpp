// A beat map from its table text through the compiler into the asset's JSON and back, and
// the track the game lays out from it.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data/BeatMapCompiler.h"
#include "data/SongConfigScriptableObject.h"
#include "engine/core/Log.h"
#include "gameplay/TrackLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<SongConfig> entries;
    std::vector<std::string> errors;
    if (BeatMapCompiler::ParseMap(text, "fuzz.csv", entries, errors)) {
        std::map<int, BeatMapFile> maps;
        maps.emplace(1, BeatMapFile{1, "fuzz.csv", entries});
        SongConfigScriptableObject asset;
        BeatMapCompiler::Fill(maps, asset);
        SongConfigScriptableObject back;
        std::string error;
        if (!back.FromJsonText(asset.ToJsonText(), error)) std::abort();  // the asset must read back
        (void)TrackLayout::Build(entries);
    }
    // The asset reader on the raw text too.
    SongConfigScriptableObject raw;
    std::string error;
    if (raw.FromJsonText(std::string(text), error) && !raw.SongConfigArr().empty())
        (void)TrackLayout::Build(raw.SongConfigArr().front().songConfigArr);
    return 0;
}
