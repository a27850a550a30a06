#pragma once
// What the music player and the download manager need to know of the rest of the game:
// the state machine, the save record, the song catalogue, analytics and texts. They reach
// it through these seams so that both services stand on their own (and are tested alone);
// start-up points each seam at the owning service. The defaults are what a fresh install
// without those services would answer.
#include <functional>
#include <string>

struct AudioGameLinks {
    // GameCtrl's state (GameState as int: None 0, GameReady 1, GameRunning 3, GameRestart 10).
    static inline std::function<int()> GameState;
    // GameCtrl.ResetGameState().
    static inline std::function<void()> ResetGameState;
    // SongCommonData.InStreaming(id): the song's music ships inside the app. Default: the
    // packaged file exists.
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
    // text for a failure.
    static inline std::function<void(const std::string& event, int songId, const std::string& downMessage,
                                     const std::string& error)>
        SongDown;

    static constexpr int kGameReady = 1, kGameRunning = 3, kGameRestart = 10;

    // Reads through the seams, with the defaults when a seam is not set.
    static int State() { return GameState ? GameState() : 0; }
    static bool IsRunning() { return State() == kGameRunning; }
    // A run is being prepared or played: menu music and previews must not sound.
    static bool RunActive() {
        const int s = State();
        return s == kGameReady || s == kGameRunning || s == kGameRestart;
    }
    static void Reset() {
        if (ResetGameState) ResetGameState();
    }
    static bool IsInStreaming(int id);
    // The song's music is on the device: downloaded, or packaged.
    static bool InLocal(int id);
    static float Volume() { return SoundVolume ? SoundVolume() : 1.0f; }
    static int LastSong() { return LastSongID ? LastSongID() : 1004; }
    static int CurrentSong() { return CurrentSongID ? CurrentSongID() : -1; }
    static std::string GetText(int id) { return Text ? Text(id) : std::string(); }
    static void ReportSongDown(const std::string& event, int songId, const std::string& downMessage,
                               const std::string& error = "") {
        if (SongDown) SongDown(event, songId, downMessage, error);
    }
    // Tests: back to the defaults.
    static void Clear();
};
