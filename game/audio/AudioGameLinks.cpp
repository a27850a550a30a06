#include "audio/AudioGameLinks.h"

#include <filesystem>

#include "net/WebRequestManager.h"

bool AudioGameLinks::IsInStreaming(int id) {
    if (InStreaming) return InStreaming(id);
    std::error_code ec;
    return std::filesystem::is_regular_file(WebRequestManager::PackagedSongPath(id), ec);
}

bool AudioGameLinks::InLocal(int id) {
    std::error_code ec;
    return std::filesystem::is_regular_file(WebRequestManager::DownloadedSongFile(id), ec) || IsInStreaming(id);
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
