#pragma once
// What the music player and the download manager need to know of the rest of the game:
// the state machine, the save record, the song catalogue, the run controller, analytics
// and texts. Each read goes to the owning service unless a test has put its own answer in
// the seam, so both services can be tested alone.
#include <functional>
#include <string>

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

    // Reads through the seams, or from the owning service when a seam is not set.
    static int State();
    static bool IsRunning() { return State() == kGameRunning; }
    // A run is being prepared or played: menu music and previews must not sound.
    static bool RunActive() {
        const int s = State();
        return s == kGameReady || s == kGameRunning || s == kGameRestart;
    }
    static void Reset();
    static bool IsInStreaming(int id);
    // The song's music is on the device: downloaded, or packaged.
    static bool InLocal(int id);
    static float Volume();
    static int LastSong();
    static int CurrentSong();
    static std::string GetText(int id);
    static void ReportSongDown(const std::string& event, int songId, const std::string& downMessage,
                               const std::string& error = "");
    // Tests: back to the defaults.
    static void Clear();
};
