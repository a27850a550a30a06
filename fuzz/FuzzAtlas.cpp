// A sprite atlas description read from the resources, against a small picture.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PngEncoder.h"
#include "engine/resources/Resources.h"
#include "engine/ui/SpriteAtlas.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs for the first input only: later inputs share the folder and its 64 by 64 picture, and
    // only the description changes.
    static const fs::path root = [] {
        engine::Log::SetConsoleEnabled(false);
        char tmpl[] = "/tmp/zimvora-fuzz-atlas-XXXXXX";
        const fs::path r = mkdtemp(tmpl);
        fs::create_directories(r / "Atlas");
        const std::vector<unsigned char> pixels(64 * 64 * 4, 200);
        std::vector<unsigned char> png;
        engine::EncodePngRgb(64, 64, pixels.data(), png, nullptr);
        // The temporary stream closes at the end of the statement, so the picture is complete on
        // disk before anything loads it.
        std::ofstream(r / "Atlas" / "F.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        engine::Resources::SetRoot(r);
        return r;
    }();
    std::ofstream(root / "Atlas" / "F.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Each input reuses the name "F", so without this a load could be answered from an earlier
    // input's cached data.
    engine::Resources::ClearCache();
    std::string error;
    (void)engine::SpriteAtlas::Load("F", &error);
    return 0;
}
