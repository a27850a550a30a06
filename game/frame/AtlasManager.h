#pragma once
// Hands out sprites by atlas name and sprite name. Each atlas ("Atlas/<name>" in the
// built-in resources) is loaded on its first use, into the engine's atlas cache that the
// templates' images share (SpriteAtlas::Find), and held here until Dispose.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/SpriteAtlas.h"
#include "frame/Singleton.h"

class AtlasManager : public Singleton<AtlasManager> {
public:
    // The sprite `imgName` of the atlas `atlasName`; nullptr when either is missing (the
    // missing atlas is logged once, and not retried until Dispose).
    std::shared_ptr<engine::Sprite> LoadSprite(std::string_view atlasName, std::string_view imgName);
    void Dispose() override;

private:
    friend class Singleton<AtlasManager>;
    AtlasManager() = default;
    std::map<std::string, std::shared_ptr<engine::SpriteAtlas>, std::less<>> spriteDic;
};
