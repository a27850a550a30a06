#pragma once
// What the music player and the download manager need to know of the rest of the game:
// the state machine, the save record, the song catalogue, the run controller, analytics
// and texts. Those live in layers above audio/ and net/, so the answers are links that
// app/ installs at start-up (InstallGameLinks, app/GameLinks.h) to the owning services;
// a test puts its own answers in their place, so both services can be tested alone.
// A link that is not installed answers neutrally (state None, not packaged, full volume,
// no song, empty text, no analytics).
#include <functional>
#include <string>

#include "core/TextIds.h"

struct AudioGameLinks {
    // GameCtrl's state (GameState as int: None 0, GameReady 1, GameRunning 3, GameRestart 10).
    static inline std::function<int()> GameState;
    // GameCtrl.ResetGameState().
    static inline std::function<void()> ResetGameState;
    // SongCommonData.InStreaming(id): the song's music ships inside the app.
    static inline std::function<bool(int)> InStreaming;
    // UserDataCtrl.SoundVolume (0..1).
    static inline std::function<float()> SoundVolume;
    // UserDataCtrl.LastSongID.
    static inline std::function<int()> LastSongID;
    // PlayerManager.ToPalyMp3ID (the song of the current run).
    static inline std::function<int()> CurrentSongID;
    // LanguageListManager.GetLanguageById(id).
    static inline std::function<std::string(int)> Text;
    // Analytics of song downloads: event "song_down", "song_down_success" or
    // "song_down_fail"; downMessage "down" (before a run) or "audition" (preview); the error
    // text for a failure. By default sent to both analytics services.
    static inline std::function<void(const std::string& event, int songId, const std::string& downMessage,
                                     const std::string& error)>
        SongDown;

    static constexpr int kGameReady = 1, kGameRunning = 3, kGameRestart = 10;

    // Reads through the links, or the neutral answer when a link is not installed.
    static int State();
    static bool IsRunning() { return State() == kGameRunning; }
    // A run is being prepared or played: menu music and previews must not sound.
    static bool RunActive() {
        const int s = State();
        return s == kGameReady || s == kGameRunning || s == kGameRestart;
    }
    static void Reset();
    static bool IsInStreaming(int id);
    static float Volume();
    static int LastSong();
    static int CurrentSong();
    static std::string GetText(int id);
    static std::string GetText(TextId id) { return GetText(static_cast<int>(id)); }
    static void ReportSongDown(const std::string& event, int songId, const std::string& downMessage,
                               const std::string& error = "");
    // Every link back to not installed (tests).
    static void Clear();
};
