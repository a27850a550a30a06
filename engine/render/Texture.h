#pragma once
// A 2D RGBA texture. The pixels live on the CPU side and are uploaded to GL on first use
// (and again after an Update or when the GL context was recreated), so textures can be
// made before any context exists: headless runs without captures never create one.
// A texture loaded from a resource gives its CPU pixels up once they are on the GPU and keeps
// the file's bytes (a fraction of the decoded size) to decode again when they are needed
// (pixels(), an update, a new context).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextureFilter : int { Linear = 0, Nearest = 1 };
enum class TextureWrap : int { Clamp = 0, Repeat = 1 };

class Texture {
public:
    // Copies w * h * 4 bytes (rows top to bottom, straight alpha). nullptr on a bad size.
    static std::shared_ptr<Texture> FromRGBA(int w, int h, const unsigned char* rgba);
    // A texture without a copy of its own: `source` gives the w * h * 4 bytes whenever they
    // are uploaded (first use, after Update, in a new context), so an image the owner keeps
    // anyway is not held twice. `source` returning null uploads nothing. pixels() is empty.
    // `uploaded`, when given, runs after each upload (the owner may drop its pixels then).
    // `channels` 1 makes it a coverage texture: the source gives w * h bytes, stored as one
    // red channel on the GPU and sampled as white with that alpha.
    static std::shared_ptr<Texture> FromSource(int w, int h, std::function<const unsigned char*()> source,
                                               std::function<void()> uploaded = {}, int channels = 4);
    // A PNG (or any format stb_image reads) from the built-in resources, by path without
    // extension ("Atlas/Song"). Cached: the same path gives the same texture. nullptr
    // when missing or undecodable (LastError says why).
    static std::shared_ptr<Texture> Load(std::string_view resourcePath);
    static std::shared_ptr<Texture> Decode(const unsigned char* bytes, size_t size, std::string* error);
    static const std::string& LastError();
    static void ClearCache();
    // A 1 x 1 opaque white texture (untextured quads).
    static const std::shared_ptr<Texture>& White();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    // The CPU pixels; on a loaded texture that gave them up, decoded again.
    const std::vector<unsigned char>& pixels() const;
    // The CPU pixels are held now (false on a loaded texture after its upload).
    bool hasPixels() const { return !pixels_.empty(); }
    // Replaces all pixels (w * h * 4 bytes, same size); re-uploaded on next use. On a
    // texture made FromSource, `rgba` is not read: the source is read again at upload.
    void Update(const unsigned char* rgba);
    // Replaces a sub-rectangle (rows top to bottom).
    void UpdateRegion(int x, int y, int w, int h, const unsigned char* rgba);

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
    std::string name;

    // Render module: binds to the active texture unit, uploading if needed. Needs a context.
    void Bind() const;
    std::uint64_t Serial() const { return serial_; }  // identity for batching

private:
    Texture() = default;
    int width_ = 0, height_ = 0;
    // Fills pixels_ from the file again (loaded textures); false when it cannot.
    bool EnsurePixels() const;

    mutable std::vector<unsigned char> pixels_;
    // A loaded texture's file, while its pixels are still the file's: they can be read again.
    std::shared_ptr<const std::vector<unsigned char>> file_;
    std::function<const unsigned char*()> source_;
    std::function<void()> uploaded_;
    int channels_ = 4;
    mutable unsigned glName_ = 0;
    mutable int glGeneration_ = 0;
    mutable bool dirty_ = true;
    mutable bool allocated_ = false;  // glName_ has storage of this size
    mutable TextureFilter uploadedFilter_ = TextureFilter::Linear;
    mutable TextureWrap uploadedWrap_ = TextureWrap::Clamp;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
