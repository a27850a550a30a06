// A player's file through the whole import analysis: the MP3 checks, the ID3 tags, the
// decoder, the beat tracker and the designer. Whatever the bytes, the analysis ends with a
// song or a reason, and a song's map is in time order.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/SongImport.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("zimvora-fuzz-mp3-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "input.mp3";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fs::remove_all(dir / "cache");
    const SongAnalysis a = SongImport::Analyse(file.string(), (dir / "cache").string(), nullptr);
    if (a.ok()) {
        if (a.entries.empty() || a.seconds < SongImport::kMinSeconds || a.seconds > SongImport::kMaxSeconds)
            std::abort();
        for (std::size_t i = 1; i < a.entries.size(); ++i)
            if (a.entries[i].time < a.entries[i - 1].time) std::abort();
    } else if (!a.entries.empty() || !a.bytes.empty()) {
        std::abort();  // a refused file keeps nothing
    }
    return 0;
}
