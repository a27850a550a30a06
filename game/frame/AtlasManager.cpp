#include "frame/AtlasManager.h"

#include "engine/core/Log.h"

std::shared_ptr<engine::Sprite> AtlasManager::LoadSprite(std::string_view atlasName, std::string_view imgName) {
    auto it = spriteDic.find(atlasName);
    if (it == spriteDic.end()) {
        std::string error;
        // The engine's cache: templates find their sprites there, so an atlas both use is
        // decoded and uploaded once.
        auto atlas = engine::SpriteAtlas::Find(atlasName, &error);
        if (!atlas) engine::Log::Error(error);
        // A missing atlas is remembered as missing so a list of a hundred rows logs it once.
        it = spriteDic.emplace(std::string(atlasName), std::move(atlas)).first;
    }
    if (!it->second) return nullptr;
    return it->second->GetSprite(imgName);
}

void AtlasManager::Dispose() { spriteDic.clear(); }
