/*
 * Keeps images on the CPU and moves them to GL when they are bound. The factories fill in the
 * size, pixels or a source callback, and a serial, and leave the texture dirty; Bind then creates
 * the GL name, uploads, and applies filter and wrap where they changed. Update and UpdateRegion
 * touch no GL state: they mark the texture dirty for the next Bind. Images from Load are shared
 * through a cache by path and can decode their file again after giving up their pixels.
 */
#include "engine/render/Texture.h"

#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/render/ImageDecode.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
// Holds a reference to each loaded texture, so they live at least until ClearCache. The
// transparent comparator lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
std::string lastError;
// Starts at 1, so the field's default of 0 never equals a serial handed out here.
std::uint64_t nextSerial = 1;
}  // namespace

std::shared_ptr<Texture> Texture::FromRGBA(int w, int h, const unsigned char* rgba) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        lastError = "bad texture size " + std::to_string(w) + " x " + std::to_string(h);
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = w;
    t->height_ = h;
    // Filled with 255 first, so a null rgba gives an opaque white texture to draw on later.
    t->pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    if (rgba) std::memcpy(t->pixels_.data(), rgba, t->pixels_.size());
    t->serial_ = nextSerial++;
    return t;
}

std::shared_ptr<Texture> Texture::FromSource(int w, int h, std::function<const unsigned char*()> source,
                                             std::function<void()> uploaded, int channels) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || !source || (channels != 1 && channels != 4)) {
        lastError = "bad texture size " + std::to_string(w) + " x " + std::to_string(h);
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = w;
    t->height_ = h;
    t->source_ = std::move(source);
    t->uploaded_ = std::move(uploaded);
    t->channels_ = channels;
    t->serial_ = nextSerial++;
    return t;
}

// The result has no file_, so unlike a texture from Load it keeps its pixels after the upload.
std::shared_ptr<Texture> Texture::Decode(const unsigned char* bytes, size_t size, std::string* error) {
    std::shared_ptr<Texture> t(new Texture());
    std::string why;
    if (!DecodeImageRGBA(bytes, size, t->width_, t->height_, t->pixels_, &why)) {
        if (error) *error = "cannot decode image: " + why;
        return nullptr;
    }
    t->serial_ = nextSerial++;
    return t;
}

std::shared_ptr<Texture> Texture::Load(std::string_view path) {
    // Only successes are cached; a path that failed is looked up and decoded again on the next
    // call.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto bytes = Resources::LoadBytes(path);
    if (!bytes) {
        lastError = "no image at " + std::string(path);
        return nullptr;
    }
    std::string error;
    auto t = Decode(bytes->data(), bytes->size(), &error);
    if (!t) {
        lastError = std::string(path) + ": " + error;
        return nullptr;
    }
    t->name = std::string(path);
    // The bytes are moved out only after Decode has read them. From here on EnsurePixels can
    // rebuild the pixels from them.
    t->file_ = std::make_shared<const std::vector<unsigned char>>(std::move(*bytes));
    cache.emplace(std::string(path), t);
    return t;
}

const std::vector<unsigned char>& Texture::pixels() const {
    EnsurePixels();
    return pixels_;
}

bool Texture::EnsurePixels() const {
    // Without a file there is nothing to decode, so the answer is simply whether pixels are held;
    // a texture made FromSource gives false.
    if (!pixels_.empty() || !file_) return !pixels_.empty();
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // This text stays for the case where decoding works but the dimensions differ. Decoding goes
    // into locals, so a failure leaves the texture's own fields as they were.
    std::string why = "another size";
    if (!DecodeImageRGBA(file_->data(), file_->size(), w, h, px, &why) || w != width_ || h != height_) {
        Log::Error("texture \"" + name + "\" cannot be decoded again: " + why);
        return false;
    }
    pixels_ = std::move(px);
    return true;
}

const std::string& Texture::LastError() { return lastError; }
void Texture::ClearCache() { cache.clear(); }

const std::shared_ptr<Texture>& Texture::White() {
    static const unsigned char px[4] = {255, 255, 255, 255};
    static const std::shared_ptr<Texture> white = [] {
        auto t = FromRGBA(1, 1, px);
        t->name = "white";
        return t;
    }();
    return white;
}

Texture::~Texture() {
    // A name from an earlier context may since have been given to another texture in the current
    // one, and deleting it would destroy that texture.
    if (glName_ && glGeneration_ == gl::ContextGeneration()) {
        const GLuint n = glName_;
        glDeleteTextures(1, &n);
    }
}

void Texture::Update(const unsigned char* rgba) {
    if (source_) {
        dirty_ = true;
        return;
    }
    if (!rgba) return;
    // Bind may have emptied the vector after an upload, so it is brought back to full size before
    // the copy.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    std::memcpy(pixels_.data(), rgba, pixels_.size());
    file_.reset();  // changed: the file no longer holds these pixels
    dirty_ = true;
}

void Texture::UpdateRegion(int x, int y, int w, int h, const unsigned char* rgba) {
    if (source_) {
        dirty_ = true;
        return;
    }
    if (!rgba || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_) return;
    // The patch lands on a complete image, so dropped pixels are decoded first, which needs file_
    // and must come before the reset. If they cannot be had, the rest becomes transparent black.
    if (!EnsurePixels()) pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    file_.reset();
    // Source rows are packed at w pixels, target rows at width_. With width_ 8, x 2 and y 3 the
    // first row goes to byte (3 * 8 + 2) * 4 = 104.
    for (int row = 0; row < h; ++row)
        std::memcpy(&pixels_[(static_cast<size_t>(y + row) * width_ + x) * 4], rgba + static_cast<size_t>(row) * w * 4,
                    static_cast<size_t>(w) * 4);
    dirty_ = true;
}

void Texture::Bind() const {
    const int gen = gl::ContextGeneration();
    if (gen == 0) return;
    // glGeneration_ starts at 0, so the first bind comes through here too. Marking the texture
    // dirty makes it upload its pixels again into the new context.
    if (glGeneration_ != gen) {
        glName_ = 0;  // names of an earlier context are gone
        glGeneration_ = gen;
        dirty_ = true;
    }
    if (!glName_) {
        GLuint n = 0;
        glGenTextures(1, &n);
        glName_ = n;
        dirty_ = true;
        allocated_ = false;
    }
    glBindTexture(GL_TEXTURE_2D, glName_);
    if (dirty_) {
        // Rows are stored top to bottom; texture coordinate v = 0 is the first row, which is
        // how atlas rectangles are written.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The source callback is called only when an upload is due. The pointer belongs to the
        // owner or to pixels_, so it has to be used before uploaded_ runs or pixels_ is swapped
        // away below.
        const unsigned char* px = source_ ? source_() : EnsurePixels() ? pixels_.data() : nullptr;
        // Changes go into the storage already there: a new image would have the driver
        // allocate (and copy) a second one while the first may still be drawn from.
        GLint internal = GL_RGBA8;
        GLenum format = GL_RGBA;
#ifdef __EMSCRIPTEN__
        // WebGL has no texture swizzle: coverage is widened to white RGBA for the upload.
        std::vector<unsigned char> widened;
        // A coverage byte of 128 becomes 255, 255, 255, 128, the same values the swizzle gives on
        // other platforms.
        if (channels_ == 1 && px) {
            widened.assign(static_cast<size_t>(width_) * height_ * 4, 255);
            for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) widened[i * 4 + 3] = px[i];
            px = widened.data();
        }
#else
        // Rows are one byte per pixel here, so a width of 5 means 5 bytes per row. That relies on
        // the unpack alignment of 1 set above; GL's default of 4 would step 8 bytes.
        if (channels_ == 1) {
            internal = GL_R8;
            format = GL_RED;
            // Sampled as (1, 1, 1, coverage), as the RGBA glyphs were, so shaders need no change.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
#endif
        if (allocated_ && px) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, format, GL_UNSIGNED_BYTE, px);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, format, GL_UNSIGNED_BYTE, px);
            // With no pixels the call only reserves storage, and the flag stays false so the next
            // upload defines the image anew.
            allocated_ = px != nullptr;
        }
        dirty_ = false;
        // No real filter has this value, so the block below runs after each upload. A new GL name
        // needs that: its default minifying filter expects mipmaps, which are not made here.
        uploadedFilter_ = static_cast<TextureFilter>(-1);
        if (px && uploaded_) uploaded_();
        // A loaded texture decodes its file again when it needs its pixels.
        if (px && file_) std::vector<unsigned char>().swap(pixels_);
    }
    if (uploadedFilter_ != filter || uploadedWrap_ != wrap) {
        const GLint f = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
        const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
        uploadedFilter_ = filter;
        uploadedWrap_ = wrap;
    }
}

}  // namespace engine
