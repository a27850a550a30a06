/*
 * Sizes and places UI rectangles in two walks over the tree. The first goes from the leaves up,
 * and each enabled group works out its minimum and preferred size from its children; the second
 * goes from the root down, fixing a rectangle's own size before its group places the children. The
 * UILayout size queries link the two: they combine layout elements, group results and graphics
 * into one answer per axis, where axis 0 is width and 1 is height. Groups compute positions from
 * the upper left with y downwards, and Place converts them to anchored coordinates. The end of the
 * code registers the components with templates.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIKinds.h"
#include "engine/ui/UITemplates.h"

namespace engine {

// Anchors are numbered row by row in a 3x3 grid, so the remainder gives the column and the
// quotient the row. Lower-center is 7: x = 0.5, y = 1. The y fraction counts from the top,
// matching the downward y of the groups.
float AnchorFractionX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
float AnchorFractionY(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

bool TextAnchorFromName(const std::string& name, TextAnchor& out) {
    // The position in this list is cast to TextAnchor, so the order has to match the enum.
    static const char* const names[] = {"upper-left",   "upper-center", "upper-right",  "middle-left", "center",
                                        "middle-right", "lower-left",   "lower-center", "lower-right"};
    for (int i = 0; i < 9; ++i)
        if (name == names[i] || (i == 4 && name == "middle-center")) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    // An unknown name leaves out untouched.
    return false;
}

// ---- sizes ---------------------------------------------------------------------------

namespace {
float RectSize(const RectTransform* rt, int axis) {
    const Rect r = rt->rect();
    return axis == 0 ? r.width : r.height;
}
}  // namespace

// An enabled LayoutElement with a value of 0 or more overrides the group; a negative value means
// it has no say. Without either the minimum is 0, whatever the rectangle's current size.
float UILayout::MinSize(RectTransform* rt, int axis) {
    GameObject* go = rt->gameObject();
    if (auto* le = FindUI<LayoutElement>(go, kUILayoutElement); le && le->enabled()) {
        const float v = axis == 0 ? le->minWidth : le->minHeight;
        if (v >= 0) return v;
    }
    // This figure comes from the group's CalculateLayout, so children have to be calculated before
    // their parent asks.
    if (auto* g = FindUI<LayoutGroup>(go, kUILayoutGroup); g && g->enabled()) return g->minSize(axis);
    return 0;
}

// The first source with an answer wins: layout element, group, graphic, then the current size. An
// element's value is raised to the minimum, so preferred 50 with minimum 80 gives 80.
float UILayout::PreferredSize(RectTransform* rt, int axis) {
    GameObject* go = rt->gameObject();
    float v = -1;
    if (auto* le = FindUI<LayoutElement>(go, kUILayoutElement); le && le->enabled())
        v = axis == 0 ? le->preferredWidth : le->preferredHeight;
    if (v >= 0) return std::max(v, MinSize(rt, axis));
    if (auto* g = FindUI<LayoutGroup>(go, kUILayoutGroup); g && g->enabled()) return g->preferredSize(axis);
    for (const auto& c : go->components())
        if (UIKindsOf(c.get()) & kUIGraphic) {
            // The kind flag tested above is what makes this static_cast valid.
            auto* gr = static_cast<Graphic*>(c.get());
            if (!gr->IsAlive() || !gr->enabled()) continue;
            const float p = axis == 0 ? gr->PreferredWidth() : gr->PreferredHeight();
            // The first live, enabled graphic with a preference decides; later ones are not asked.
            if (p >= 0) return std::max(p, MinSize(rt, axis));
        }
    // With no preference anywhere the rectangle asks to stay as large as it is now, or its minimum
    // if that is larger.
    return std::max(RectSize(rt, axis), MinSize(rt, axis));
}

// Comes from a LayoutElement alone: a nested group does not pass on the flexible sizes of its
// children. 0 means no share of the free space.
float UILayout::FlexibleSize(RectTransform* rt, int axis) {
    if (auto* le = FindUI<LayoutElement>(rt->gameObject(), kUILayoutElement); le && le->enabled()) {
        const float v = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (v >= 0) return v;
    }
    return 0;
}

// ---- LayoutGroup ---------------------------------------------------------------------

RectTransform* LayoutGroup::self() const { return gameObject()->rectTransform(); }

// Both the measuring and the placing step take their children from here, in hierarchy order, so
// they agree on who counts. Inactive children and those with ignoreLayout leave no gap.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform()->children()) {
        auto* rt = t->AsRect();
        if (!rt || !rt->IsAlive() || !rt->gameObject()->activeSelf()) continue;
        if (auto* le = FindUI<LayoutElement>(rt->gameObject(), kUILayoutElement);
            le && le->enabled() && le->ignoreLayout)
            continue;
        out.push_back(rt);
    }
    return out;
}

// pos is the child's top left corner, measured from the parent's top left with y down. Position
// (10, 20), size (100, 40) and a centred pivot give an anchored position of (60, -40).
void LayoutGroup::Place(RectTransform* child, Vector2 pos, Vector2 size) const {
    const Vector2 pivot = child->pivot();
    const Vector2 anchor{0, 1};
    const Vector2 ap{pos.x + size.x * pivot.x, -(pos.y + size.y * (1 - pivot.y))};
    // Both anchors go to the parent's top left, which makes sizeDelta the full size. Each value is
    // compared first, so a layout that has settled calls no setters.
    if (!(child->anchorMin() == anchor) || !(child->anchorMax() == anchor)) child->SetAnchors(anchor, anchor);
    if (!(child->sizeDelta() == size)) child->SetSizeDelta(size);
    if (!(child->anchoredPosition() == ap)) child->SetAnchoredPosition(ap);
}

// ---- horizontal / vertical -----------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::CalculateLayout() {
    const auto kids = LayoutChildren();
    const int main = vertical_ ? 1 : 0;
    for (int axis = 0; axis < 2; ++axis) {
        // When the group does not control an axis, the child's current size serves as both its
        // preferred and its minimum size.
        const bool control = axis == 0 ? childControlWidth : childControlHeight;
        const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
        float total = 0, totalMin = 0;
        for (RectTransform* c : kids) {
            const float pref = control ? UILayout::PreferredSize(c, axis) : RectSize(c, axis);
            const float mn = control ? UILayout::MinSize(c, axis) : pref;
            // Sizes add up along the main axis, while the largest child decides across it.
            if (axis == main) {
                total += pref;
                totalMin += mn;
            } else {
                total = std::max(total, pref);
                totalMin = std::max(totalMin, mn);
            }
        }
        // The test for no children matters: size() - 1 is unsigned and would wrap round to a huge
        // number. An empty group measures just its padding.
        if (axis == main && !kids.empty()) {
            total += spacing * static_cast<float>(kids.size() - 1);
            totalMin += spacing * static_cast<float>(kids.size() - 1);
        }
        preferred_[axis] = total + pad;
        min_[axis] = totalMin + pad;
    }
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    const auto kids = LayoutChildren();
    if (kids.empty()) return;
    const Rect r = self()->rect();
    const int main = vertical_ ? 1 : 0;
    const int cross = 1 - main;
    // These arrays are indexed by axis, so the code below serves rows and columns alike through
    // main and cross.
    const float avail[2] = {r.width - padding.horizontal(), r.height - padding.vertical()};
    const float start[2] = {padding.left, padding.top};
    const float align[2] = {AnchorFractionX(childAlignment), AnchorFractionY(childAlignment)};
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};

    const size_t n = kids.size();
    std::vector<float> size(n), mins(n), flex(n);
    float sumPref = 0, sumMin = 0, sumFlex = 0;
    for (size_t i = 0; i < n; ++i) {
        size[i] = control[main] ? UILayout::PreferredSize(kids[i], main) : RectSize(kids[i], main);
        mins[i] = control[main] ? UILayout::MinSize(kids[i], main) : size[i];
        flex[i] = UILayout::FlexibleSize(kids[i], main);
        // Force expand gives each child a weight of at least 1, so children without a flexible
        // size share the free space too.
        if (expand[main]) flex[i] = std::max(flex[i], 1.0f);
        sumPref += size[i];
        sumMin += mins[i];
        sumFlex += flex[i];
    }
    const float spaceTotal = spacing * static_cast<float>(n - 1);
    // Free space once all children have their preferred size; negative when they do not fit.
    float extra = avail[main] - sumPref - spaceTotal;
    if (control[main]) {
        if (extra > 0 && sumFlex > 0) {
            // Free space is split by weight. With 300 available, preferred sizes 50 and 100 and
            // weights 1 and 2, the extra 150 is split into 50 and 100, giving 100 and 200.
            for (size_t i = 0; i < n; ++i) size[i] += extra * flex[i] / sumFlex;
            extra = 0;
        } else if (extra < 0 && sumPref > sumMin) {
            // Not enough room: shrink each child between its minimum and preferred size.
            const float t = std::clamp((avail[main] - spaceTotal - sumMin) / (sumPref - sumMin), 0.0f, 1.0f);
            // Minimums 20 and 40, preferred 60 and 120, with 120 available give t = 0.5 and sizes
            // 40 and 80. If even the minimums do not fit, t is 0 and the children run past the
            // end.
            for (size_t i = 0; i < n; ++i) size[i] = mins[i] + (size[i] - mins[i]) * t;
            extra = 0;
        }
    } else if (expand[main] && extra > 0) {
        // Children keep their size; the free space is shared out between them as gaps.
        const float gap = extra / static_cast<float>(n);
        // Half a gap goes on either side of each child: 60 free units and three children give a
        // gap of 20, so 10 before the first, 20 plus spacing between neighbours and 10 after the
        // last.
        float pos = start[main];
        for (size_t i = 0; i < n; ++i) {
            Vector2 p, s;
            float crossSize = RectSize(kids[i], cross);
            if (control[cross]) {
                crossSize =
                    expand[cross] ? avail[cross] : std::min(UILayout::PreferredSize(kids[i], cross), avail[cross]);
            }
            // The leftover across the line is divided by the alignment fraction: 100 available,
            // size 40 and a centred alignment leave 30 in front.
            const float crossPos = start[cross] + (avail[cross] - crossSize) * align[cross];
            const float mainPos = pos + gap * 0.5f;
            if (main == 0) {
                p = {mainPos, crossPos};
                s = {size[i], crossSize};
            } else {
                p = {crossPos, mainPos};
                s = {crossSize, size[i]};
            }
            Place(kids[i], p, s);
            pos += size[i] + gap + spacing;
        }
        return;
    }
    // Alignment matters just when no child took up the free space. The max keeps children that do
    // not fit starting at the padding edge, so they overflow at the far end alone.
    float pos = start[main] + std::max(0.0f, extra) * align[main];
    for (size_t i = 0; i < n; ++i) {
        float crossSize = RectSize(kids[i], cross);
        if (control[cross]) {
            const float pref = UILayout::PreferredSize(kids[i], cross);
            // Across the line weights are not compared with each other: a flexible size above 0
            // fills the whole width or height, as force expand does.
            const bool fill = expand[cross] || UILayout::FlexibleSize(kids[i], cross) > 0;
            crossSize =
                fill ? avail[cross] : std::clamp(pref, UILayout::MinSize(kids[i], cross), std::max(0.0f, avail[cross]));
        }
        const float crossPos = start[cross] + (avail[cross] - crossSize) * align[cross];
        Vector2 p, s;
        if (main == 0) {
            p = {pos, crossPos};
            s = {size[i], crossSize};
        } else {
            p = {crossPos, pos};
            s = {crossSize, size[i]};
        }
        Place(kids[i], p, s);
        pos += size[i] + spacing;
    }
}

// ---- grid ----------------------------------------------------------------------------

void GridLayoutGroup::GridShape(int n, int& cols, int& rows) const {
    // Callers pass n of at least 1. The divisions below round up, so 7 children in 3 columns need
    // 3 rows.
    const Rect r = self()->rect();
    if (constraint == Constraint::FixedColumnCount) {
        cols = std::max(1, constraintCount);
        rows = std::max(1, (n + cols - 1) / cols);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        cols = std::max(1, (n + rows - 1) / rows);
    } else {
        // One spacing is added because a row has one gap fewer than cells: width 320, cells of 100
        // and spacing 10 give 330 / 110 = 3 columns. The 0.001 keeps rounding from losing a column
        // on an exact fit.
        const float w = r.width - padding.horizontal() + spacing.x + 0.001f;
        // At least one column, even if the rectangle is narrower than a cell; the inner max rules
        // out a division by zero.
        cols = std::max(1, static_cast<int>(std::floor(w / std::max(1.0f, cellSize.x + spacing.x))));
        rows = std::max(1, (n + cols - 1) / cols);
        // Filling column by column, the height decides how many rows fit and the columns follow
        // from that.
        if (startAxis == Axis::Vertical) {
            const float h = r.height - padding.vertical() + spacing.y + 0.001f;
            rows = std::max(1, static_cast<int>(std::floor(h / std::max(1.0f, cellSize.y + spacing.y))));
            cols = std::max(1, (n + rows - 1) / rows);
        }
    }
}

void GridLayoutGroup::CalculateLayout() {
    const int n = static_cast<int>(LayoutChildren().size());
    int cols = 1, rows = 1;
    // The shape depends on the rectangle's size at this moment, before Apply changes it, when the
    // constraint is flexible. An empty grid is shaped as if it had one child, then given no rows,
    // so its height is just the padding.
    GridShape(std::max(n, 1), cols, rows);
    if (n == 0) rows = 0;
    const float cw = static_cast<float>(cols) * cellSize.x + static_cast<float>(std::max(0, cols - 1)) * spacing.x;
    const float ch = static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    preferred_[0] = cw + padding.horizontal();
    preferred_[1] = ch + padding.vertical();
    // A fixed column count cannot wrap, so it needs its full width; the other constraints ask for
    // a single cell. The minimum height equals the preferred one, as cells do not shrink.
    min_[0] = (constraint == Constraint::FixedColumnCount ? cw : cellSize.x) + padding.horizontal();
    min_[1] = preferred_[1];
}

void GridLayoutGroup::SetLayout() {
    const auto kids = LayoutChildren();
    const int n = static_cast<int>(kids.size());
    if (n == 0) return;
    int cols = 1, rows = 1;
    GridShape(n, cols, rows);
    // The cells actually used, so that alignment centres a short last row's grid as a whole.
    const int usedCols = startAxis == Axis::Horizontal ? std::min(cols, n) : cols;
    // Filling downwards, two children where four rows would fit count as two rows, so a centred
    // grid is centred on those two.
    const int usedRows = startAxis == Axis::Vertical ? std::min(rows, n) : rows;
    const Rect r = self()->rect();
    const float needW = static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x;
    const float needH = static_cast<float>(usedRows) * cellSize.y + static_cast<float>(usedRows - 1) * spacing.y;
    // Padding plus a share of the leftover width: 320 wide, two cells of 100 with spacing 10 need
    // 210, so centring starts at 55. A grid wider than the room has a negative leftover and sticks
    // out on the left when centred or right-aligned.
    const float x0 = padding.left + (r.width - padding.horizontal() - needW) * AnchorFractionX(childAlignment);
    const float y0 = padding.top + (r.height - padding.vertical() - needH) * AnchorFractionY(childAlignment);
    const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int cx, cy;
        // The child's index becomes a cell: with 3 columns, index 4 filled row by row is column 1,
        // row 1.
        if (startAxis == Axis::Horizontal) {
            cx = i % cols;
            cy = i / cols;
        } else {
            cx = i / rows;
            cy = i % rows;
        }
        // Starting from the right or the bottom mirrors the cell: with 3 columns, column 0 becomes
        // 2, so a short last row ends up at the right.
        if (right) cx = usedCols - 1 - cx;
        if (lower) cy = usedRows - 1 - cy;
        Place(kids[static_cast<size_t>(i)],
              {x0 + static_cast<float>(cx) * (cellSize.x + spacing.x),
               y0 + static_cast<float>(cy) * (cellSize.y + spacing.y)},
              cellSize);
    }
}

// ---- the pass ------------------------------------------------------------------------

namespace {

// Children come first because a group's figures build on those of the groups nested in it.
// Children with ignoreLayout are visited as well, as they may hold groups of their own.
void Calculate(RectTransform* rt) {
    for (Transform* c : rt->children())
        if (auto* rc = c->AsRect(); rc && rc->IsAlive() && rc->gameObject()->activeSelf()) Calculate(rc);
    if (auto* g = FindUI<LayoutGroup>(rt->gameObject(), kUILayoutGroup); g && g->enabled()) g->CalculateLayout();
}

// The order in here matters: the safe area and the fitter settle this rectangle's size, then its
// group reads that size to place the children, and only then do the children do the same.
void Apply(RectTransform* rt) {
    GameObject* go = rt->gameObject();
    if (auto* sa = FindUI<SafeArea>(go, kUISafeArea); sa && sa->enabled()) {
        const Rect area = Canvas::SafeArea();
        // Guards the divisions below against a screen size of zero.
        const float sw = std::max(1.0f, static_cast<float>(Device::screenWidth()));
        const float sh = std::max(1.0f, static_cast<float>(Device::screenHeight()));
        // Screen pixels become anchor fractions: from 50 to 950 on a 1000 pixel high screen gives
        // 0.05 to 0.95. Anchors refer to the parent, so the result fits the screen if the parent
        // spans all of it.
        const Vector2 mn{area.xMin() / sw, area.yMin() / sh}, mx{area.xMax() / sw, area.yMax() / sh};
        if (!(rt->anchorMin() == mn) || !(rt->anchorMax() == mx) || !(rt->sizeDelta() == Vector2{}) ||
            !(rt->anchoredPosition() == Vector2{})) {
            rt->SetAnchors(mn, mx);
            rt->SetSizeDelta({});
            rt->SetAnchoredPosition({});
        }
    }
    if (auto* f = FindUI<ContentSizeFitter>(go, kUISizeFitter); f && f->enabled()) {
        const ContentSizeFitter::Fit fits[2] = {f->horizontalFit, f->verticalFit};
        // Width is set before height is asked for, so a graphic whose height depends on its width
        // can answer for the new width.
        for (int axis = 0; axis < 2; ++axis) {
            if (fits[axis] == ContentSizeFitter::Fit::Unconstrained) continue;
            float want = fits[axis] == ContentSizeFitter::Fit::MinSize ? UILayout::MinSize(rt, axis)
                                                                       : UILayout::PreferredSize(rt, axis);
            if (auto* g = FindUI<LayoutGroup>(go, kUILayoutGroup);
                !g && fits[axis] == ContentSizeFitter::Fit::PreferredSize) {
                // A fitted graphic (a Text) asks for its own preferred size.
                for (const auto& c : go->components())
                    if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->enabled()) {
                        // The loop does not stop at the first answer: the last enabled graphic
                        // with a preference decides, and it also replaces a value from a
                        // LayoutElement.
                        const float p = axis == 0 ? gr->PreferredWidth() : gr->PreferredHeight();
                        if (p >= 0) want = p;
                    }
            }
            // The tolerance keeps tiny rounding differences from resizing the rectangle on each
            // pass.
            if (std::fabs(RectSize(rt, axis) - want) > 0.001f) rt->SetSizeWithCurrentAnchors(axis, want);
        }
    }
    if (auto* g = FindUI<LayoutGroup>(go, kUILayoutGroup); g && g->enabled()) g->SetLayout();
    for (Transform* c : rt->children())
        if (auto* rc = c->AsRect(); rc && rc->IsAlive() && rc->gameObject()->activeSelf()) Apply(rc);
}

}  // namespace

void UILayout::Run(RectTransform* root) {
    if (!root) return;
    // The whole tree is measured before anything moves, so placing a group can rely on the figures
    // of all groups below it.
    Calculate(root);
    Apply(root);
}

// ---- templates -----------------------------------------------------------------------

void UILayout::RegisterComponents() {
    using namespace uitemplates;
    ComponentRegistry::Register("LayoutElement", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* e = go.AddComponent<LayoutElement>();
        e->ignoreLayout = p.Bool("ignoreLayout", false);
        // -1 stands for no preference, while 0 is a real request for no space.
        e->minWidth = p.Float("minWidth", -1);
        e->minHeight = p.Float("minHeight", -1);
        e->preferredWidth = p.Float("preferredWidth", -1);
        e->preferredHeight = p.Float("preferredHeight", -1);
        e->flexibleWidth = p.Float("flexibleWidth", -1);
        e->flexibleHeight = p.Float("flexibleHeight", -1);
        return e;
    });
    // Shared by the row and column groups. With no keys given, children keep their own sizes and
    // are packed from the upper left.
    auto hv = [](HorizontalOrVerticalLayoutGroup* g, TemplateProps& p) {
        g->padding = Padding(p, "padding");
        g->spacing = p.Float("spacing", 0);
        g->childAlignment = Anchor(p, "childAlignment", TextAnchor::UpperLeft);
        g->childControlWidth = p.Bool("controlChildWidth", false);
        g->childControlHeight = p.Bool("controlChildHeight", false);
        g->childForceExpandWidth = p.Bool("forceExpandWidth", false);
        g->childForceExpandHeight = p.Bool("forceExpandHeight", false);
        return g;
    };
    ComponentRegistry::Register("HorizontalLayoutGroup", [hv](GameObject& go, TemplateProps& p) -> Component* {
        return hv(go.AddComponent<HorizontalLayoutGroup>(), p);
    });
    ComponentRegistry::Register("VerticalLayoutGroup", [hv](GameObject& go, TemplateProps& p) -> Component* {
        return hv(go.AddComponent<VerticalLayoutGroup>(), p);
    });
    ComponentRegistry::Register("GridLayoutGroup", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* g = go.AddComponent<GridLayoutGroup>();
        g->padding = Padding(p, "padding");
        g->childAlignment = Anchor(p, "childAlignment", TextAnchor::UpperLeft);
        // The component's own defaults are passed in, so an absent key leaves them unchanged.
        g->cellSize = p.Vec2("cellSize", g->cellSize);
        g->spacing = p.Vec2("spacing", g->spacing);
        // The names follow the enum order, as the index is cast; startAxis and constraint work the
        // same way.
        g->startCorner = static_cast<GridLayoutGroup::Corner>(
            Choice(p, "startCorner", {"upper-left", "upper-right", "lower-left", "lower-right"}, 0));
        g->startAxis = static_cast<GridLayoutGroup::Axis>(Choice(p, "startAxis", {"horizontal", "vertical"}, 0));
        g->constraint =
            static_cast<GridLayoutGroup::Constraint>(Choice(p, "constraint", {"flexible", "columns", "rows"}, 0));
        g->constraintCount = p.Int("constraintCount", g->constraintCount);
        // GridShape also raises a smaller count to 1, so it never divides by zero.
        if (g->constraintCount < 1) p.Fail("'constraintCount' must be at least 1");
        return g;
    });
    ComponentRegistry::Register("ContentSizeFitter", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* f = go.AddComponent<ContentSizeFitter>();
        // The names stand in the order of the Fit values, and an absent key leaves the axis
        // unconstrained.
        f->horizontalFit =
            static_cast<ContentSizeFitter::Fit>(Choice(p, "horizontal", {"unconstrained", "min", "preferred"}, 0));
        f->verticalFit =
            static_cast<ContentSizeFitter::Fit>(Choice(p, "vertical", {"unconstrained", "min", "preferred"}, 0));
        return f;
    });
    // Takes no settings: Apply does all the work when it meets the component.
    ComponentRegistry::Register(
        "SafeArea", [](GameObject& go, TemplateProps&) -> Component* { return go.AddComponent<SafeArea>(); });
}

}  // namespace engine
