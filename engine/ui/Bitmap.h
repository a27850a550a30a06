#pragma once
// CPU-side RGBA8 pixels (rows top to bottom, straight alpha) that UI drawing uploads to a
// texture when it draws: atlas pages, the glyph cache, generated shapes. `version` grows on
// every change so the drawing side knows when to upload again.
//
// A bitmap read from a file (an atlas page) can give its pixels up once they are on the GPU
// and read them again when someone needs them: `reload` brings them back, ReleasePixels
// drops them, and Pixel / EnsurePixels reload on demand. Bitmaps that are drawn into (the
// glyph cache, generated shapes) have no `reload` and always keep their pixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Bitmap {
    int width = 0, height = 0;
    // 4: RGBA8. 1: coverage only, one byte per pixel, read as white with that alpha (the glyph
    // cache: a quarter of the memory on the CPU and on the GPU).
    int channels = 4;
    std::vector<std::uint8_t> rgba;  // width * height * channels bytes
    std::uint64_t version = 1;
    std::string name;
    // Fills `rgba` with the width * height picture again; false when it cannot.
    std::function<bool(Bitmap&)> reload;

    static std::shared_ptr<Bitmap> Create(int w, int h, std::uint32_t fill = 0);
    // A coverage-only bitmap (channels 1), fully transparent.
    static std::shared_ptr<Bitmap> CreateCoverage(int w, int h);
    // A 1 x 1 opaque white bitmap shared by untextured quads.
    static const std::shared_ptr<Bitmap>& White();
    // PNG (or any format stb_image reads) from memory; nullptr with `error` set on failure.
    static std::shared_ptr<Bitmap> Decode(const unsigned char* bytes, size_t size, std::string* error);
    bool WritePng(const std::string& path) const;

    // Drops the pixels when `reload` can bring them back; true when they were dropped.
    bool ReleasePixels();
    // Makes `rgba` hold the pixels, reloading dropped ones. False when they could not be read
    // (logged once per attempt); `rgba` then holds transparent pixels of the right size, so
    // readers never index an empty buffer.
    bool EnsurePixels() const;
    bool hasPixels() const { return !rgba.empty(); }

    std::uint8_t* Pixel(int x, int y) {
        if (rgba.empty()) EnsurePixels();
        return &rgba[(static_cast<size_t>(y) * width + x) * channels];
    }
    const std::uint8_t* Pixel(int x, int y) const {
        if (rgba.empty()) EnsurePixels();
        return &rgba[(static_cast<size_t>(y) * width + x) * channels];
    }
    // Channel c (0 red … 3 alpha) of a pixel as RGBA, whatever the storage.
    std::uint8_t Channel(int x, int y, int c) const {
        const std::uint8_t* p = Pixel(x, y);
        if (channels == 1) return c == 3 ? p[0] : 255;
        return p[c];
    }
    void Touch() { ++version; }
};

}  // namespace engine
