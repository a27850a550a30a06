#pragma once
// Sprite atlases: one PNG and one JSON of named rectangles, both under the built-in
// resources' "Atlas/" folder:
//
//   assets/Atlas/<Name>.png
//   assets/Atlas/<Name>.json
//   {
//     "image": "<Name>.png",            // optional, the PNG beside the JSON
//     "sprites": {
//       "btn_round": { "rect": [x, y, w, h],            // pixels, origin top-left
//                      "border": [left, bottom, right, top],  // optional 9-slice borders
//                      "pivot": [0.5, 0.5] },                 // optional
//       ...
//     }
//   }
//
// Atlases are addressed by name ("Game" = "Atlas/Game"); sprites in templates as
// "<Atlas>/<sprite>". Find keeps every atlas it loaded; Load always reads the files.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Sprite.h"

namespace engine {

class SpriteAtlas {
public:
    // Reads "Atlas/<name>" now; nullptr with `error` set when the JSON or the PNG is
    // missing or malformed.
    static std::shared_ptr<SpriteAtlas> Load(std::string_view name, std::string* error = nullptr);
    // Cached Load.
    static std::shared_ptr<SpriteAtlas> Find(std::string_view name, std::string* error = nullptr);
    // "<Atlas>/<sprite>" through Find; nullptr when either is missing.
    static std::shared_ptr<Sprite> FindSprite(std::string_view reference, std::string* error = nullptr);
    static void ClearCache();
    // Number of atlases read from disk so far (tests check caching with it).
    static int loadCount();

    const std::string& name() const { return name_; }
    const std::shared_ptr<Bitmap>& texture() const { return texture_; }
    std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const;
    const std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& sprites() const { return sprites_; }

private:
    std::string name_;
    std::shared_ptr<Bitmap> texture_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace engine
