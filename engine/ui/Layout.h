#pragma once
// Automatic layout: layout groups place and size their active children inside their own
// rectangle minus padding; LayoutElement overrides a child's sizes; ContentSizeFitter sizes
// a rectangle to what its content prefers (scroll contents); SafeArea fits a rectangle to
// the screen's safe area. UILayout::Run does it for a canvas once per frame: preferred
// sizes bottom-up, then sizes and positions top-down. Children placed by a group are
// anchored to the group's top-left corner.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TextAnchor.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// Horizontal fraction (0, 0.5, 1) and vertical fraction from the top (0, 0.5, 1).
float AnchorFractionX(TextAnchor a);
float AnchorFractionY(TextAnchor a);
bool TextAnchorFromName(const std::string& name, TextAnchor& out);

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

class LayoutElement : public Component {
public:
    const char* TypeName() const override { return "LayoutElement"; }
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Computed bottom-up before SetLayout.
    virtual void CalculateLayout() = 0;
    // Places and sizes the children.
    virtual void SetLayout() = 0;
    float preferredSize(int axis) const { return preferred_[axis]; }
    float minSize(int axis) const { return min_[axis]; }

protected:
    // Active children that take part in layout.
    std::vector<RectTransform*> LayoutChildren() const;
    RectTransform* self() const;
    // Places `child` with its top-left corner at `pos` from this rectangle's top-left
    // (x right, y down) and the given size.
    void Place(RectTransform* child, Vector2 pos, Vector2 size) const;
    float preferred_[2] = {0, 0};
    float min_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;
    void CalculateLayout() override;
    void SetLayout() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    const char* TypeName() const override { return "HorizontalLayoutGroup"; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    const char* TypeName() const override { return "VerticalLayoutGroup"; }
};

class GridLayoutGroup : public LayoutGroup {
public:
    const char* TypeName() const override { return "GridLayoutGroup"; }
    enum class Corner : int { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis : int { Horizontal = 0, Vertical = 1 };
    enum class Constraint : int { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayout() override;
    void SetLayout() override;
    // Columns and rows for `n` children in the current width / height.
    void GridShape(int n, int& cols, int& rows) const;
};

class ContentSizeFitter : public Component {
public:
    const char* TypeName() const override { return "ContentSizeFitter"; }
    enum class Fit : int { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Unconstrained;
};

class SafeArea : public Component {
public:
    const char* TypeName() const override { return "SafeArea"; }
};

class UILayout {
public:
    static void Run(RectTransform* root);
    // Layout sizes of a rectangle as a parent group sees it.
    static float MinSize(RectTransform* rt, int axis);
    static float PreferredSize(RectTransform* rt, int axis);
    static float FlexibleSize(RectTransform* rt, int axis);
    static void RegisterComponents();
};

}  // namespace engine
