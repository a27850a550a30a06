#pragma once
// What the benchmarks that play the real game share: the longest song of the catalogue, its
// music where a download would leave it, and the game's scene built as the executable builds it.
#include <filesystem>
#include <string>

#include "TestAudio.h"
#include "app/GameApp.h"
#include "data/SongConfigScriptableObject.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Options.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace bench {

// The song with the most tiles (the tables read from the resources root).
inline int LongestSong() {
    int best = 0;
    size_t most = 0;
    for (const auto& s : SongConfigScriptableObject::Instance().SongConfigArr())
        if (s.songConfigArr.size() > most) {
            most = s.songConfigArr.size();
            best = s.songID;
        }
    return best;
}

// A real MP3 of the song's length (its last tile and 5 s) at dataDir/mp3/<id>.mp3, where a
// download leaves it; false when the song has no map.
inline bool WriteSongMusic(const std::filesystem::path& dataDir, int song) {
    const auto* map = SongConfigScriptableObject::Instance().GetSongConfigByID(song);
    if (!map) return false;
    testaudio::WriteFile(dataDir / "mp3" / (std::to_string(song) + ".mp3"),
                         testaudio::SineMp3(map->back().time + 5.0, 220));
    return true;
}

// The game's scene on a device already set up: seed 1, the frame loop on `o`, tweens, input
// and every component kind. nullptr when "Scene/Game" cannot be built.
inline engine::GameObject* BuildGame(const engine::Options& o) {
    engine::Random::Seed(1);
    engine::FrameLoop::Configure(o);
    engine::Tweens::Install();
    engine::Input::Start();
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    engine::GameObject* game = engine::Resources::Instantiate("Scene/Game");
    if (game) game->SetName("Game");
    return game;
}

}  // namespace bench
