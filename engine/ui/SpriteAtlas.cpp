/*
 * Loads sprite atlases by name and hands out their sprites as shared pointers. Load checks the
 * JSON entries against the picture's size, leaves decoding to the bitmap's reload callback, and
 * gives up the whole atlas at the first bad sprite. Find puts a process-wide cache in front of
 * Load, and FindSprite splits a reference and goes through Find. The sprites of an atlas share one
 * Bitmap, so filling its pixels once serves them all.
 */
#include "engine/ui/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/ImageDecode.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
// Built on first call, so other static initialisers may use it whatever their order. std::less<>
// lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> cache;
    return cache;
}
// Counts calls to Load, failed ones included; a cache hit in Find does not raise it.
int loads = 0;

// Needs an array of exactly n numbers. On false, `out` may already hold the first few, so callers
// must not read it.
bool Floats(const nlohmann::json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
        // A number too large for a float (1e39) becomes infinite, and every rule below
        // would then pass or fail by accident.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}
}  // namespace

int SpriteAtlas::loadCount() { return loads; }

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(std::string_view name, std::string* error) {
    ++loads;
    auto fail = [&](std::string why) -> std::shared_ptr<SpriteAtlas> {
        if (error) *error = "atlas \"Atlas/" + std::string(name) + "\": " + why;
        return nullptr;
    };
    const std::string base = "Atlas/" + std::string(name);
    const nlohmann::json* j = Resources::LoadJson(base);
    if (!j) return fail("no such atlas (" + Resources::LastError() + ")");
    if (!j->is_object() || !j->contains("sprites") || !(*j)["sprites"].is_object())
        return fail("the JSON needs a \"sprites\" object");
    std::string image = std::string(name) + ".png";
    if (j->contains("image")) {
        if (!(*j)["image"].is_string()) return fail("\"image\" must be a file name");
        image = (*j)["image"].get<std::string>();
    }
    // The resolved path is kept for the reload callback; the bytes serve only to read the
    // picture's dimensions.
    const auto path = Resources::Resolve("Atlas/" + image);
    auto bytes = Resources::LoadBytes("Atlas/" + image);
    if (!path || !bytes) return fail("missing image \"" + image + "\"");
    // The picture is decoded when it is first drawn or read, not here: a headless run that
    // draws nothing never decodes it, and a drawn one gives the pixels up once they are on the
    // GPU. It is read from its file again then (the file stays in the system's cache; a copy
    // of its bytes here would be one more thing held for every atlas).
    auto bitmap = std::make_shared<Bitmap>();
    // The size is needed before any pixels are: the rectangle checks below and Sprite::UV both use
    // it.
    if (!ImageSize(bytes->data(), bytes->size(), bitmap->width, bitmap->height))
        return fail("cannot decode \"" + image + "\": not an image file of a readable size");
    bytes.reset();
    bitmap->name = base;
    // The callback holds the path by value and gets the bitmap as an argument. Capturing the
    // shared pointer would make the bitmap own itself and never be freed.
    bitmap->reload = [file = *path](Bitmap& b) {
        auto failed = [&b](const std::string& why) {
            Log::Error("atlas picture \"" + b.name + "\" cannot be decoded: " + why);
            return false;
        };
        // Opened at the end so that tellg gives the file's length. A file that did not open counts
        // as -1, which max turns into an empty buffer before the size test reports it.
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        std::vector<unsigned char> png(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)));
        in.seekg(0);
        if (size <= 0 || !in.read(reinterpret_cast<char*>(png.data()), size))
            return failed("cannot read " + file.string());
        int w = 0, h = 0;
        std::string why;
        if (!DecodeImageRGBA(png.data(), png.size(), w, h, b.rgba, &why)) return failed(why);
        // The sprite rectangles were checked against the size read at load; with another size they
        // would cut out the wrong areas.
        if (w != b.width || h != b.height) return failed("the picture changed size");
        return true;
    };

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name_ = std::string(name);
    atlas->texture_ = bitmap;
    for (auto it = (*j)["sprites"].begin(); it != (*j)["sprites"].end(); ++it) {
        const auto& s = it.value();
        auto sprite = std::make_shared<Sprite>();
        sprite->name = it.key();
        sprite->texture = bitmap;
        float r[4];
        if (!s.is_object() || !s.contains("rect") || !Floats(s["rect"], r, 4))
            return fail("sprite \"" + it.key() + "\" needs \"rect\": [x, y, w, h]");
        // Touching the edge is allowed: in an image 128 wide, x 96 with w 32 ends at 128 and
        // passes, while x 97 ends at 129 and fails.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > bitmap->width ||
            r[1] + r[3] > bitmap->height)
            return fail("sprite \"" + it.key() + "\" lies outside the image");
        sprite->rect = {r[0], r[1], r[2], r[3]};
        if (s.contains("border")) {
            float b[4];
            if (!Floats(s["border"], b, 4) || b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0)
                return fail("sprite \"" + it.key() + "\": \"border\" must be [left, bottom, right, top]");
            sprite->border = {b[0], b[1], b[2], b[3]};
        }
        // Values outside 0 to 1 are accepted, and without the key Sprite's centre pivot stays.
        if (s.contains("pivot")) {
            float p[2];
            if (!Floats(s["pivot"], p, 2)) return fail("sprite \"" + it.key() + "\": \"pivot\" must be [x, y]");
            sprite->pivot = {p[0], p[1]};
        }
        atlas->sprites_[it.key()] = sprite;
    }
    return atlas;
}

// Only successes are cached, so a failed name is read again on the next call.
std::shared_ptr<SpriteAtlas> SpriteAtlas::Find(std::string_view name, std::string* error) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto atlas = Load(name, error);
    if (atlas) cache[std::string(name)] = atlas;
    return atlas;
}

std::shared_ptr<Sprite> SpriteAtlas::FindSprite(std::string_view reference, std::string* error) {
    // The last slash separates the two parts, so an atlas name may itself hold slashes:
    // "Menu/Game/star" is sprite "star" of atlas "Menu/Game".
    const size_t slash = reference.rfind('/');
    if (slash == std::string_view::npos) {
        if (error) *error = "sprite reference \"" + std::string(reference) + "\" must be \"<Atlas>/<sprite>\"";
        return nullptr;
    }
    auto atlas = Find(reference.substr(0, slash), error);
    if (!atlas) return nullptr;
    auto sprite = atlas->GetSprite(reference.substr(slash + 1));
    if (!sprite && error)
        *error = "atlas \"" + std::string(reference.substr(0, slash)) + "\" has no sprite \"" +
                 std::string(reference.substr(slash + 1)) + "\"";
    return sprite;
}

// Drops only the cache's references. Sprites held elsewhere stay valid and keep their bitmap,
// while a later Find builds new objects.
void SpriteAtlas::ClearCache() { Cache().clear(); }

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
    auto it = sprites_.find(spriteName);
    return it == sprites_.end() ? nullptr : it->second;
}

}  // namespace engine
