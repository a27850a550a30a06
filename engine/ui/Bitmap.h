#pragma once
// CPU-side RGBA8 pixels (rows top to bottom, straight alpha) that UI drawing uploads to a
// texture when it draws: atlas pages, the glyph cache, generated shapes. `version` grows on
// every change so the drawing side knows when to upload again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 1;
    std::string name;

    static std::shared_ptr<Bitmap> Create(int w, int h, std::uint32_t fill = 0);
    // A 1 x 1 opaque white bitmap shared by untextured quads.
    static const std::shared_ptr<Bitmap>& White();
    // PNG (or any format stb_image reads) from memory; nullptr with `error` set on failure.
    static std::shared_ptr<Bitmap> Decode(const unsigned char* bytes, size_t size, std::string* error);
    bool WritePng(const std::string& path) const;

    std::uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    void Touch() { ++version; }
};

}  // namespace engine
