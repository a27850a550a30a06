/*
 * Forwards each question to its installed link and otherwise returns a fixed value, so this code
 * needs none of the answering services.
 */
#include "core/AudioGameLinks.h"

// 0 is none of the three run states, so without a link RunActive and IsRunning are false.
int AudioGameLinks::State() { return GameState ? GameState() : 0; }

void AudioGameLinks::Reset() {
    if (ResetGameState) ResetGameState();
}

// Without a link, only a downloaded file makes a song local.
bool AudioGameLinks::IsInStreaming(int id) { return InStreaming ? InStreaming(id) : false; }

float AudioGameLinks::Volume() { return SoundVolume ? SoundVolume() : 1.0f; }

int AudioGameLinks::LastSong() { return LastSongID ? LastSongID() : 0; }

int AudioGameLinks::CurrentSong() { return CurrentSongID ? CurrentSongID() : 0; }

std::string AudioGameLinks::GetText(int id) { return Text ? Text(id) : std::string(); }

void AudioGameLinks::ReportSongDown(const std::string& event, int songId, const std::string& downMessage,
                                    const std::string& error) {
    if (SongDown) SongDown(event, songId, downMessage, error);
}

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
