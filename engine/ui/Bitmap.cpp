/*
 * Builds, decodes, frees and exports CPU pixel buffers whose length must equal width * height *
 * channels. The factories set the size fields and the buffer together, giving nullptr instead of a
 * bitmap on bad sizes or undecodable input. ReleasePixels and EnsurePixels form a pair around the
 * `reload` callback: one empties the buffer, the other refills it, and WritePng refills before it
 * reads.
 */
#include "engine/ui/Bitmap.h"

#include "engine/core/Log.h"
#include "engine/render/ImageDecode.h"

#include <stb/stb_image_write.h>

namespace engine {

std::shared_ptr<Bitmap> Bitmap::Create(int w, int h, std::uint32_t fill) {
    if (w <= 0 || h <= 0) return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->width = w;
    b->height = h;
    // Widening w first makes the whole product size_t, so large sizes don't overflow int.
    b->rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < b->rgba.size(); i += 4) {
        // `fill` is read as 0xRRGGBBAA: 0xFF800040 gives the bytes 255, 128, 0, 64.
        b->rgba[i] = static_cast<std::uint8_t>(fill >> 24);
        b->rgba[i + 1] = static_cast<std::uint8_t>(fill >> 16);
        b->rgba[i + 2] = static_cast<std::uint8_t>(fill >> 8);
        b->rgba[i + 3] = static_cast<std::uint8_t>(fill);
    }
    return b;
}

const std::shared_ptr<Bitmap>& Bitmap::White() {
    static std::shared_ptr<Bitmap> white = [] {
        auto b = Create(1, 1, 0xFFFFFFFFu);
        b->name = "White";
        return b;
    }();
    return white;
}

std::shared_ptr<Bitmap> Bitmap::CreateCoverage(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->width = w;
    b->height = h;
    b->channels = 1;
    b->rgba.assign(static_cast<size_t>(w) * h, 0);
    return b;
}

std::shared_ptr<Bitmap> Bitmap::Decode(const unsigned char* bytes, size_t size, std::string* error) {
    auto b = std::make_shared<Bitmap>();
    if (!DecodeImageRGBA(bytes, size, b->width, b->height, b->rgba, error)) return nullptr;
    return b;
}

bool Bitmap::ReleasePixels() {
    if (!reload || rgba.empty()) return false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(rgba);
    return true;
}

bool Bitmap::EnsurePixels() const {
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * channels;
    if (rgba.size() == size) return true;
    // Reloading gives back the same picture, so a const bitmap may do it (bitmaps are
    // always made through make_shared, never as const objects).
    auto& self = const_cast<Bitmap&>(*this);
    // The size is checked again after the callback, so a reload that reports success with a
    // wrongly sized buffer still counts as failed.
    if (self.reload && self.reload(self) && self.rgba.size() == size) return true;
    Log::Error("bitmap \"" + name + "\": its pixels could not be read again; drawn transparent");
    self.rgba.assign(size, 0);
    return false;
}

bool Bitmap::WritePng(const std::string& path) const {
    EnsurePixels();
    if (channels == 1) {
        // Written as the RGBA it draws as: white with the coverage as alpha.
        std::vector<std::uint8_t> out(static_cast<size_t>(width) * height * 4, 255);
        // One byte per pixel here, so i is the pixel index: coverage 200 becomes 255, 255, 255,
        // 200.
        for (size_t i = 0; i < rgba.size(); ++i) out[i * 4 + 3] = rgba[i];
        return stbi_write_png(path.c_str(), width, height, 4, out.data(), width * 4) != 0;
    }
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
