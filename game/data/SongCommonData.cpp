/*
 * Decides whether a song's music is on the device from the downloaded file first and the
 * catalogue's flag second.
 */
#include "data/SongCommonData.h"

#include <filesystem>

#include "data/SongListManager.h"
#include "engine/platform/Device.h"

bool SongCommonData::InStreaming(int songId) { return SongListManager::Instance().GetDownLoadState(songId); }

std::string SongCommonData::LocalPath(int id) {
    return engine::Device::persistentDataPath() + "/mp3/" + std::to_string(id) + ".mp3";
}

bool SongCommonData::InLocal(int id) {
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    return std::filesystem::is_regular_file(LocalPath(id), ec) || InStreaming(id);
}
