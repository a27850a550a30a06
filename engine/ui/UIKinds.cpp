#include "engine/ui/UIKinds.h"

#include <unordered_map>

#include "engine/render/BaseRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

std::uint16_t UIKindsOf(const Component* c) {
    static std::unordered_map<std::uint64_t, std::uint16_t> cache;
    const std::uint64_t id = c->InstanceId();
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    if (cache.size() > 200000) cache.clear();  // ids of long-gone components
    std::uint16_t k = 0;
    if (dynamic_cast<const Graphic*>(c)) k |= kUIGraphic;
    if (dynamic_cast<const CanvasGroup*>(c)) k |= kUICanvasGroup;
    if (dynamic_cast<const RectMask2D*>(c)) k |= kUIMask;
    if (dynamic_cast<const BaseRenderer*>(c)) k |= kUICanvasRenderer;
    if (dynamic_cast<const LayoutGroup*>(c)) k |= kUILayoutGroup;
    if (dynamic_cast<const LayoutElement*>(c)) k |= kUILayoutElement;
    if (dynamic_cast<const ContentSizeFitter*>(c)) k |= kUISizeFitter;
    if (dynamic_cast<const SafeArea*>(c)) k |= kUISafeArea;
    if (dynamic_cast<const Canvas*>(c)) k |= kUICanvas;
    cache.emplace(id, k);
    return k;
}

}  // namespace engine
