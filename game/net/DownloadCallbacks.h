#pragma once
// Callback kinds of downloads, shared by the download manager and its callers.
#include <memory>
#include <string>
#include <vector>

#include "frame/Delegate.h"

namespace engine {
class AudioClip;
}

// What a request delivers.
enum class DownLoadType : int { Bytes = 0, Text = 1, AudioClip = 2 };

// The result of a finished request, by kind.
struct DownData {
    DownLoadType type = DownLoadType::Bytes;
    std::vector<unsigned char> bytes;
    std::string text;
    std::shared_ptr<engine::AudioClip> clip;
};

// Fraction received, 0..1.
using DownLoadProgress = Delegate<float>;
using DownMP3Success = Delegate<const DownData&>;
// The error text (a preview also reports success through it, with an empty text).
using DownMP3Fail = Delegate<const std::string&>;
// A song's music is ready: song id and its clip.
using ReadMp3Success = Delegate<int, std::shared_ptr<engine::AudioClip>>;
