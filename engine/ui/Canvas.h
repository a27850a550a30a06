#pragma once
// The root of a screen-space UI. The canvas scales its rectangle from the reference
// resolution (720 x 1560) to the screen so that the whole reference canvas fits ("fit";
// or matches the width or the height only), places it so that world space equals screen
// pixels with the origin at the bottom-left, and sets its RectTransform's size to the
// screen in canvas units. Every frame it runs the layout groups below it; every drawn frame
// it turns its graphics into one draw list, drawn in one pass; the event system asks it
// for the graphics under the pointer. Canvases draw and receive events by sortingOrder.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class Graphic;
class RectTransform;

enum class CanvasMatch : int { Fit = 0, Width = 1, Height = 2 };

struct RaycastCandidate {
    Graphic* graphic = nullptr;
    std::optional<Rect> clip;  // screen pixels
};

class Canvas : public Component {
public:
    Canvas();
    const char* TypeName() const override { return "Canvas"; }

    Vector2 referenceResolution{720, 1560};
    CanvasMatch match = CanvasMatch::Fit;
    int sortingOrder = 0;

    // Screen pixels per canvas unit, and the canvas size in canvas units (after the last
    // layout).
    float scaleFactor() const { return scale_; }
    Vector2 size() const { return size_; }
    RectTransform* rectTransform() const;

    // Sizes the root and runs every layout group and size fitter below it.
    void UpdateLayout();
    // Appends this canvas' graphics to the draw list (parents before children).
    void Draw(UIDrawList& list);
    // The raycast targets in draw order, with their masks; inactive subtrees, disabled
    // graphics and groups that do not block raycasts are left out.
    void CollectRaycastTargets(std::vector<RaycastCandidate>& out);

    // Root canvases (no canvas above them), sorted by sortingOrder then by age.
    static std::vector<Canvas*> RootCanvases();
    // Lays out every root canvas now (layout otherwise runs once per frame, late).
    static void ForceUpdateCanvases();
    // Draws every root canvas into one list.
    static void DrawAll(UIDrawList& list);

    // The screen's safe area in pixels (origin bottom-left); the whole screen when unset.
    static Rect SafeArea();
    static void SetSafeArea(std::optional<Rect> area);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void RegisterComponent();

private:
    void Walk(Transform* t, float alpha, std::optional<Rect> clip, bool blocks, UIDrawList* list,
              std::vector<RaycastCandidate>* hits);
    float scale_ = 1;
    Vector2 size_{720, 1560};
    int lastScreenW_ = -1, lastScreenH_ = -1;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
