/*
 * Keeps a list of enabled canvases, fits each root canvas to the screen and walks its object tree
 * to draw it or to gather raycast targets. Canvases enter and leave the list through OnEnable,
 * OnDisable and OnDestroy; RootCanvases filters and sorts it for the static layout and draw calls.
 * Drawing and raycasting share Walk, so both see the same order, masks and groups. Layout has to
 * run before drawing for the graphics to use current rectangles.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/platform/Device.h"
#include "engine/render/BaseRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIKinds.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
// Raw, non-owning pointers in enabling order, which changes when a canvas is switched off and on;
// RootCanvases therefore sorts by serial instead of relying on it.
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> v;
    return v;
}
std::uint64_t nextSerial = 0;
std::optional<Rect> safeArea;

// No `a` means unclipped, so the result is just `b`. Rectangles that don't meet give a zero size,
// not a negative one: x ranges 0..100 and 150..200 give x0 = 150, x1 = 100 and width 0. That empty
// rectangle still counts as a clip, unlike nullopt.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->xMin(), b.xMin()), y0 = std::max(a->yMin(), b.yMin());
    const float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

Canvas::Canvas() { wantsLateUpdate = false; }

RectTransform* Canvas::rectTransform() const { return gameObject()->rectTransform(); }

void Canvas::Awake() {
    // Numbered once in Awake, so disabling and enabling a canvas again doesn't move it among
    // canvases of equal sortingOrder.
    serial_ = ++nextSerial;
    UISystem::Install();
}

void Canvas::OnEnable() {
    auto& v = Enabled();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
    // UpdateLayout clamps the screen size to at least 1, so -1 never matches and the next layout
    // places the root again.
    lastScreenW_ = lastScreenH_ = -1;
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }
void Canvas::OnDestroy() { std::erase(Enabled(), this); }

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Enabled()) {
        if (!c->isActiveAndEnabled()) continue;
        bool nested = false;
        // Any enabled canvas further up makes this one nested. Walk on the outer canvas already
        // descends into it, so listing it too would draw it twice. Below a disabled canvas it
        // counts as a root.
        for (Transform* p = c->transform()->parent(); p && !nested; p = p->parent())
            if (auto* pc = p->gameObject()->GetComponent<Canvas>(); pc && pc->enabled()) nested = true;
        if (!nested) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->serial_ < b->serial_;
    });
    return out;
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : RootCanvases()) c->UpdateLayout();
}

void Canvas::DrawAll(UIDrawList& list) {
    for (Canvas* c : RootCanvases()) c->Draw(list);
}

Rect Canvas::SafeArea() {
    if (safeArea) return *safeArea;
    return {0, 0, static_cast<float>(Device::screenWidth()), static_cast<float>(Device::screenHeight())};
}

void Canvas::SetSafeArea(std::optional<Rect> area) { safeArea = area; }

void Canvas::UpdateLayout() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const int sw = std::max(1, Device::screenWidth()), sh = std::max(1, Device::screenHeight());
    const float fx = static_cast<float>(sw) / std::max(1.0f, referenceResolution.x);
    const float fy = static_cast<float>(sh) / std::max(1.0f, referenceResolution.y);
    // Fit takes the smaller factor so the whole reference area stays visible. A 1080 x 1920 screen
    // with the 720 x 1560 reference gives fx = 1.5 and fy = 1.23, so s = 1.23 and the canvas
    // measures 877.5 x 1560 units.
    float s = std::min(fx, fy);
    if (match == CanvasMatch::Width) s = fx;
    if (match == CanvasMatch::Height) s = fy;
    const Vector2 size{static_cast<float>(sw) / s, static_cast<float>(sh) / s};
    // The root is written only when something differs; comparing its size and scale as well as the
    // screen restores them if other code changed them.
    if (sw != lastScreenW_ || sh != lastScreenH_ || !(rt->sizeDelta() == size) || rt->localScale().x != s) {
        lastScreenW_ = sw;
        lastScreenH_ = sh;
        scale_ = s;
        size_ = size;
        rt->SetLocalRotation(Quaternion::Identity());
        rt->SetLocalScale({s, s, 1});
        rt->SetSizeDelta(size);
        // The position is that of the pivot, so a pivot of 0.5, 0.5 goes to the screen centre and
        // the bottom-left corner lands on 0, 0.
        rt->SetPosition({rt->pivot().x * static_cast<float>(sw), rt->pivot().y * static_cast<float>(sh), 0});
    }
    // Runs on every call, even when the root was unchanged, because content below it may have
    // changed.
    UILayout::Run(rt);
}

void Canvas::Draw(UIDrawList& list) { Walk(transform(), 1.0f, std::nullopt, true, &list, nullptr); }

void Canvas::CollectRaycastTargets(std::vector<RaycastCandidate>& out) {
    Walk(transform(), 1.0f, std::nullopt, true, nullptr, &out);
}

// Alpha, clip and blocks are passed by value, so what an object changes reaches its own graphics
// and its children but not its siblings. Callers pass either `list` or `hits` and null for the
// other.
void Canvas::Walk(Transform* t, float alpha, std::optional<Rect> clip, bool blocks, UIDrawList* list,
                  std::vector<RaycastCandidate>* hits) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || !t->IsAlive()) return;
    std::uint16_t kinds = 0;
    // Groups and masks are applied in a pass of their own, before any graphic, so their position
    // among the object's components doesn't matter.
    for (const auto& c : go->components()) {
        const std::uint16_t k = UIKindsOf(c.get());
        kinds |= k;
        if (!(k & (kUICanvasGroup | kUIMask)) || !c->IsAlive() || !c->enabled()) continue;
        if (k & kUICanvasGroup) {
            const auto* g = static_cast<const CanvasGroup*>(c.get());
            // Nested groups multiply: 0.5 inside 0.5 draws at 0.25, or at 0.5 if the inner one
            // ignores its parents. The clip is not affected by that flag.
            alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        } else {
            clip = Intersect(clip, static_cast<const RectMask2D*>(c.get())->ScreenRect());
        }
    }
    // Only a drawing walk stops at zero alpha; raycasts depend on `blocks`, so invisible graphics
    // can still be hit.
    if (list && alpha <= 0.0f && !hits) return;
    if (kinds & (kUIGraphic | kUICanvasRenderer)) {
        for (const auto& c : go->components()) {
            const std::uint16_t k = UIKindsOf(c.get());
            if (!(k & (kUIGraphic | kUICanvasRenderer)) || !c->IsAlive() || !c->enabled()) continue;
            if (k & kUICanvasRenderer) {
                auto* r = static_cast<BaseRenderer*>(c.get());
                if (list && r->drawnByCanvas) list->AddRenderer(r);
                continue;
            }
            auto* g = static_cast<Graphic*>(c.get());
            if (list && alpha > 0.0f) {
                UIMeshBuilder mesh(*list, t->localToWorldMatrix(), alpha, clip);
                g->Populate(mesh);
            }
            if (hits && blocks && g->raycastTarget) hits->push_back({g, clip});
        }
    }
    // Children come after their parent's graphics and in sibling order, so later ones are drawn on
    // top.
    for (Transform* child : t->children()) Walk(child, alpha, clip, blocks, list, hits);
}

}  // namespace engine

// ---- templates -----------------------------------------------------------------------

#include "engine/resources/Template.h"
#include "engine/ui/UITemplates.h"

namespace engine {

void Canvas::RegisterComponent() {
    ComponentRegistry::Register("Canvas", [](GameObject& go, TemplateProps& p) -> Component* {
        // Checked before AddComponent, so a failed template leaves no Canvas on the object.
        if (!go.rectTransform()) {
            p.Fail("a Canvas needs a rectangle (\"rect\")");
            return nullptr;
        }
        auto* c = go.AddComponent<Canvas>();
        c->referenceResolution = p.Vec2("referenceResolution", c->referenceResolution);
        if (c->referenceResolution.x <= 0 || c->referenceResolution.y <= 0)
            p.Fail("'referenceResolution' must be positive");
        // The choice's index is cast straight to CanvasMatch, so the names must stay in the enum's
        // order.
        c->match = static_cast<CanvasMatch>(uitemplates::Choice(p, "match", {"fit", "width", "height"}, 0));
        c->sortingOrder = p.Int("sortingOrder", 0);
        return c;
    });
    ComponentRegistry::Register("CanvasGroup", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* g = go.AddComponent<CanvasGroup>();
        g->alpha = std::clamp(p.Float("alpha", 1), 0.0f, 1.0f);
        g->interactable = p.Bool("interactable", true);
        g->blocksRaycasts = p.Bool("blocksRaycasts", true);
        g->ignoreParentGroups = p.Bool("ignoreParentGroups", false);
        return g;
    });
    ComponentRegistry::Register(
        "RectMask2D", [](GameObject& go, TemplateProps&) -> Component* { return go.AddComponent<RectMask2D>(); });
}

}  // namespace engine
