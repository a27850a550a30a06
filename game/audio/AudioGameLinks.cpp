/*
 * Answers the questions the audio and download code asks about the rest of the game. Each function
 * first looks at its static std::function seam and calls that when it is set; otherwise it asks
 * the singleton or static that owns the value. Nothing is stored here, so an answer is as fresh as
 * its source at each call.
 */
#include "audio/AudioGameLinks.h"

#include <filesystem>

#include "data/LanguageListManager.h"
#include "data/SongCommonData.h"
#include "data/UserDataCtrl.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "net/WebRequestManager.h"
#include "services/MetricsManager.h"
#include "services/TrackingManager.h"

int AudioGameLinks::State() {
    if (GameState) return GameState();
    return static_cast<int>(GameCtrl::Instance().GetGameState());
}

void AudioGameLinks::Reset() {
    if (ResetGameState) ResetGameState();
    else GameCtrl::Instance().ResetGameState();
}

bool AudioGameLinks::IsInStreaming(int id) {
    if (InStreaming) return InStreaming(id);
    return SongCommonData::InStreaming(id);
}

bool AudioGameLinks::InLocal(int id) {
    // With the error_code overload a failed file lookup reads as "no such file" instead of
    // throwing, and the packaged songs are then checked.
    std::error_code ec;
    return std::filesystem::is_regular_file(WebRequestManager::DownloadedSongFile(id), ec) || IsInStreaming(id);
}

float AudioGameLinks::Volume() { return SoundVolume ? SoundVolume() : UserDataCtrl::Instance().SoundVolume(); }

int AudioGameLinks::LastSong() { return LastSongID ? LastSongID() : UserDataCtrl::Instance().LastSongID(); }

int AudioGameLinks::CurrentSong() { return CurrentSongID ? CurrentSongID() : PlayerManager::Instance().ToPalyMp3ID; }

std::string AudioGameLinks::GetText(int id) {
    return Text ? Text(id) : LanguageListManager::Instance().GetLanguageById(id);
}

void AudioGameLinks::ReportSongDown(const std::string& event, int songId, const std::string& downMessage,
                                    const std::string& error) {
    // A set seam takes the report alone: neither analytics service is called.
    if (SongDown) {
        SongDown(event, songId, downMessage, error);
        return;
    }
    // First service: typed parameters; second: a "key=value&..." text.
    std::string second = "down_message=" + downMessage;
    if (event == "song_down") {
        MetricsManager::Instance()->LoginEvent(event, "down_message", downMessage);
    } else if (event == "song_down_success") {
        // Success sends the song id in place of downMessage, which goes only into the text for the
        // second service.
        MetricsManager::Instance()->LoginEvent(event, std::to_string(songId), 0);
    } else {
        // Any other event name lands here and is reported as a failure with its error text. A
        // "song_down_fail" for "audition" with error "timeout" gives the text
        // "down_message=audition&error_message=timeout".
        MetricsManager::Instance()->LoginEvent(event, "error_message", error);
        second += "&error_message=" + error;
    }
    TrackingManager::Instance().Track(event, second);
}

// The seams are static and keep a test's answers until they are emptied here.
void AudioGameLinks::Clear() {
    GameState = nullptr;
    ResetGameState = nullptr;
    InStreaming = nullptr;
    SoundVolume = nullptr;
    LastSongID = nullptr;
    CurrentSongID = nullptr;
    Text = nullptr;
    SongDown = nullptr;
}
