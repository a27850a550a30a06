/*
 * Checks how JSON node trees become rectangles: canvas scaling, anchors and pivots, layout groups,
 * content fitting and the safe area, and finally how the template loader reports bad components.
 * The layout tests build a tree with the Canvas helper, look nodes up by path, and compare screen
 * rectangles, canvas-unit rectangles or rectangles relative to a parent. Screen size and safe area
 * are device-wide state, so a test that needs particular values sets them before it builds its
 * tree. Tables that build a canvas clear the scene before each row, so only the current row's tree
 * is laid out.
 */
#include "UITestUtil.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace engine;
using nlohmann::json;

TEST_F(UITest, CanvasFitsTheReferenceCanvasOnAnyScreen) {
    const struct {
        int w, h;
        const char* match;
        // scale is screen pixels per canvas unit; width and height are the canvas size in units,
        // so each is the screen size divided by scale. "fit" takes the smaller of w / 720 and h /
        // 1560: for 1080x1920 that is min(1.5, 1.231), which gives 1560 units of height and about
        // 877 of width. "width" and "height" each use their own ratio alone.
        float scale, width, height;
    } cases[] = {
        {720, 1560, "fit", 1, 720, 1560},
        {1440, 3120, "fit", 2, 720, 1560},
        {450, 975, "fit", 0.625f, 720, 1560},
        {1080, 1920, "fit", 1920.0f / 1560.0f, 1080 * 1560.0f / 1920.0f, 1560},  // wider: height rules
        {720, 2000, "fit", 1, 720, 2000},                                        // taller: width rules
        {1080, 1920, "width", 1.5f, 720, 1280},
        {1080, 1920, "height", 1920.0f / 1560.0f, 1080 * 1560.0f / 1920.0f, 1560},
    };
    for (const auto& c : cases) {
        // The old tree goes first and the new size is set before Canvas() builds, so the
        // rectangles read below are laid out for this row's screen.
        Scene::Get().Clear();
        Device::SetScreenSize(c.w, c.h);
        GameObject* root =
            Canvas(json::array({{{"name", "Full"}, {"rect", {{"anchor", "stretch"}}}}}), {{"match", c.match}});
        // Plain Canvas is the helper function here, the one that returns a GameObject*, so the
        // component type has to be written with its namespace. The same holds for Rect and
        // engine::Rect.
        auto* canvas = root->GetComponent<engine::Canvas>();
        // 1080x1920 stands in the table three times, so the match mode is needed to tell the
        // failing row.
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4) << at;
        EXPECT_NEAR(root->rectTransform()->rect().width, c.width, 0.01) << at;
        EXPECT_NEAR(root->rectTransform()->rect().height, c.height, 0.01) << at;
        // World space is screen pixels: a stretched child covers the whole screen.
        const engine::Rect s = ScreenRect(Rect(root, "Full"));
        EXPECT_NEAR(s.x, 0, 0.01) << at;
        EXPECT_NEAR(s.y, 0, 0.01) << at;
        // The tolerance is wider than for canvas units because an error there is multiplied by the
        // scale, up to 2 in this table, on its way to pixels.
        EXPECT_NEAR(s.width, c.w, 0.05) << at;
        EXPECT_NEAR(s.height, c.h, 0.05) << at;
    }
}

TEST_F(UITest, AnchorsPivotsAndStretchPlaceRectangles) {
    Device::SetScreenSize(1440, 3120);  // scale 2: canvas units are two pixels
    // The canvas is 720 x 1560 units. On a stretched axis the size is added to the parent's
    // extent, so TopBar's -48 means 720 - 48 = 672 units wide; on an axis with a single anchor it
    // is the extent itself, so 96 stays 96.
    GameObject* root = Canvas(json::array({
        {{"name", "TopBar"},
         {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"pos", {0, -24}}, {"size", {-48, 96}}}}},
        {{"name", "Corner"},
         {"rect", {{"anchor", "bottom-right"}, {"pivot", {1, 0}}, {"pos", {-10, 20}}, {"size", {100, 50}}}}},
        {{"name", "Inset"},
         {"rect", {{"anchor", "stretch"}, {"offsets", {10, 20, 30, 40}}}},
         {"children", json::array({{{"name", "Center"},
                                    {"rect", {{"anchor", "center"}, {"size", {60, 60}}, {"pivot", {0, 0}}}}}})}},
    }));
    const engine::Rect bar = ScreenRect(Rect(root, "TopBar"));
    // The 48 units taken off are split evenly by the pivot at 0.5: 24 units, or 48 pixels, on each
    // side, leaving 672 * 2 = 1344 pixels.
    EXPECT_FLOAT_EQ(bar.x, 48);
    EXPECT_FLOAT_EQ(bar.width, 1344);
    // Screen y grows upwards, so the top edge is y + height. The pivot at 1 makes that edge the
    // one that pos moves, 24 units below the top of the screen.
    EXPECT_FLOAT_EQ(bar.y + bar.height, 3120 - 48);
    EXPECT_FLOAT_EQ(bar.height, 192);
    const engine::Rect corner = ScreenRect(Rect(root, "Corner"));
    // The pivot (1, 0) makes pos move the bottom right corner: 10 units left of the screen's right
    // edge and 20 units above its bottom.
    EXPECT_FLOAT_EQ(corner.x + corner.width, 1440 - 20);
    EXPECT_FLOAT_EQ(corner.y, 40);
    const engine::Rect inset = ScreenRect(Rect(root, "Inset"));
    // Offsets are insets in the order left, bottom, right, top. Left and right take 10 + 30 = 40
    // units of the width, bottom and top take 20 + 40 = 60 of the height.
    EXPECT_FLOAT_EQ(inset.x, 20);
    EXPECT_FLOAT_EQ(inset.y, 40);
    EXPECT_FLOAT_EQ(inset.width, (720 - 40) * 2);
    EXPECT_FLOAT_EQ(inset.height, (1560 - 60) * 2);
    // A pivot at the bottom-left puts that corner on the parent's centre.
    const engine::Rect center = ScreenRect(Rect(root, "Inset/Center"));
    EXPECT_FLOAT_EQ(center.x, inset.x + inset.width / 2);
    EXPECT_FLOAT_EQ(center.y, inset.y + inset.height / 2);
}

namespace {
// A child with only a name and a size; where it goes is left to the layout group that it is put
// in.
json Box(const std::string& name, float w, float h) { return {{"name", name}, {"rect", {{"size", {w, h}}}}}; }
// Rectangle of a child relative to its parent's top-left corner, y down.
engine::Rect Local(RectTransform* parent, RectTransform* child) {
    // Corner 0 is the bottom left, 1 the top left and 2 the top right. World y grows upwards, so
    // the distance down is the parent's top minus the child's top. The result is in screen pixels
    // and equals canvas units only while the canvas scale is 1.
    Vector3 pc[4], cc[4];
    parent->GetWorldCorners(pc);
    child->GetWorldCorners(cc);
    return {cc[0].x - pc[1].x, pc[1].y - cc[1].y, cc[2].x - cc[0].x, cc[1].y - cc[0].y};
}
}  // namespace

TEST_F(UITest, VerticalGroupAppliesPaddingSpacingAndAlignment) {
    const struct {
        const char* align;
        // Where A lands, and the share of free width that moves a child right. Padding is left,
        // right, top, bottom. For middle-center the inner width is 300 - 40 = 260, so A starts at
        // 10 + (260 - 100) / 2 = 90; the rows take 50 + 5 + 70 = 125 of the inner 340, so it
        // starts at 20 + 215 / 2 = 127.5 down.
        float firstX, firstY, crossFraction;
    } cases[] = {
        {"upper-left", 10, 20, 0},
        {"middle-center", 10 + (300 - 10 - 30 - 100) / 2.0f, 20 + (400 - 20 - 40 - 50 - 5 - 70) / 2.0f, 0.5f},
        {"lower-right", 300 - 30 - 100, 400 - 40 - 50 - 5 - 70, 1},
    };
    for (const auto& c : cases) {
        Scene::Get().Clear();
        GameObject* root = Canvas(json::array({{{"name", "Group"},
                                                {"rect", {{"size", {300, 400}}}},
                                                {"components", json::array({{{"type", "VerticalLayoutGroup"},
                                                                             {"padding", {10, 30, 20, 40}},
                                                                             {"spacing", 5},
                                                                             {"childAlignment", c.align}}})},
                                                {"children", json::array({Box("A", 100, 50), Box("B", 80, 70)})}}}));
        RectTransform* g = Rect(root, "Group");
        const engine::Rect a = Local(g, Rect(root, "Group/A"));
        const engine::Rect b = Local(g, Rect(root, "Group/B"));
        EXPECT_NEAR(a.x, c.firstX, 0.01) << c.align;
        EXPECT_NEAR(a.y, c.firstY, 0.01) << c.align;
        EXPECT_NEAR(b.y, a.y + 50 + 5, 0.01) << c.align;  // spacing between rows
        EXPECT_NEAR(a.width, 100, 0.01) << c.align;       // sizes kept: the group does not control them
        // Narrower children align on the cross axis too.
        EXPECT_NEAR(b.x - a.x, (100 - 80) * c.crossFraction, 0.01) << c.align;
    }
}

TEST_F(UITest, HorizontalGroupControlsAndExpandsChildSizes) {
    // Only A and B take part in the row. A has no LayoutElement, so its own width of 10 serves as
    // its preferred width, while B asks for 100 in place of its 10.
    GameObject* root = Canvas(json::array(
        {{{"name", "Row"},
          {"rect", {{"size", {500, 100}}}},
          {"components", json::array({{{"type", "HorizontalLayoutGroup"},
                                       {"padding", {10, 10, 10, 10}},
                                       {"spacing", 20},
                                       {"controlChildWidth", true},
                                       {"controlChildHeight", true},
                                       {"forceExpandWidth", true},
                                       {"forceExpandHeight", true}}})},
          {"children", json::array({
                           Box("A", 10, 10),
                           {{"name", "B"},
                            {"rect", {{"size", {10, 10}}}},
                            {"components", json::array({{{"type", "LayoutElement"}, {"preferredWidth", 100}}})}},
                           {{"name", "Hidden"}, {"active", false}, {"rect", {{"size", {10, 10}}}}},
                           {{"name", "Free"},
                            {"rect", {{"size", {33, 33}}}},
                            {"components", json::array({{{"type", "LayoutElement"}, {"ignoreLayout", true}}})}},
                       })}}}));
    RectTransform* row = Rect(root, "Row");
    const engine::Rect a = Local(row, Rect(root, "Row/A"));
    const engine::Rect b = Local(row, Rect(root, "Row/B"));
    // 480 inner width - 20 spacing = 460: preferred 10 + 100, the remaining 350 shared equally.
    EXPECT_NEAR(a.x, 10, 0.01);
    // This also shows that Hidden and Free take no share: a third child would add another 20 of
    // spacing and split what is left three ways.
    EXPECT_NEAR(a.width, 10 + 175, 0.01);
    // Left padding 10, then A's 185, then the spacing of 20, which makes 215.
    EXPECT_NEAR(b.x, 10 + 185 + 20, 0.01);
    EXPECT_NEAR(b.width, 100 + 175, 0.01);
    // The height is controlled and expanded as well, so A fills the inner 100 - 10 - 10 instead of
    // keeping its own 10.
    EXPECT_NEAR(a.height, 80, 0.01);
    EXPECT_NEAR(a.y, 10, 0.01);
    // Ignored and inactive children keep their own rectangles.
    EXPECT_EQ(Rect(root, "Row/Free")->rect().width, 33);
}

TEST_F(UITest, GridPlacesCellsByCornerAxisAndConstraint) {
    json cells = json::array();
    // The 1 x 1 size differs from the 100 x 50 cells, so the size checks below pass only if the
    // grid itself sizes its children.
    for (int i = 0; i < 5; ++i) cells.push_back(Box("C" + std::to_string(i), 1, 1));
    const struct {
        json props;
        // Index of the child to check, followed by its top left corner from the grid's top left, y
        // down. One step is 100 + 10 = 110 across and 50 + 10 = 60 down. Cell 4 in three columns
        // is row 1, column 1, so it sits at (120, 70). In the flexible row three columns take 320,
        // and a fourth would need 430 of the 380 available, so cell 3 starts the second row.
        int cell;
        float x, y;
    } cases[] = {
        // 3 columns of 100 with 10 spacing in 400 - 20 padding: 320 used, left aligned.
        {{{"constraint", "columns"}, {"constraintCount", 3}}, 4, 10 + 110, 10 + 60},
        // Centred: (380 - 320) / 2 to the right.
        {{{"constraint", "columns"}, {"constraintCount", 3}, {"childAlignment", "upper-center"}}, 0, 10 + 30, 10},
        // From the upper right corner, the first cell is at the right.
        {{{"constraint", "columns"}, {"constraintCount", 3}, {"startCorner", "upper-right"}}, 0, 10 + 220, 10},
        // Vertical axis with 2 rows: cells go down first.
        {{{"constraint", "rows"}, {"constraintCount", 2}, {"startAxis", "vertical"}}, 1, 10, 10 + 60},
        // Flexible: as many 100-wide columns as fit in 380 (3).
        {json::object(), 3, 10, 10 + 60},
    };
    for (const auto& c : cases) {
        Scene::Get().Clear();
        json grid = {{"type", "GridLayoutGroup"}, {"padding", 10}, {"cellSize", {100, 50}}, {"spacing", {10, 10}}};
        // Adds the row's keys to the shared settings. None of the rows names padding, cellSize or
        // spacing, so those hold throughout the table.
        grid.update(c.props);
        GameObject* root = Canvas(json::array({{{"name", "Grid"},
                                                {"rect", {{"size", {400, 300}}}},
                                                {"components", json::array({grid})},
                                                {"children", cells}}}));
        RectTransform* g = Rect(root, "Grid");
        // The path is a temporary string that lives until the end of the whole statement, so the
        // c_str() pointer is valid during the lookup.
        const engine::Rect r = Local(g, Rect(root, ("Grid/C" + std::to_string(c.cell)).c_str()));
        EXPECT_NEAR(r.x, c.x, 0.01) << c.props.dump();
        EXPECT_NEAR(r.y, c.y, 0.01) << c.props.dump();
        EXPECT_NEAR(r.width, 100, 0.01);
        EXPECT_NEAR(r.height, 50, 0.01);
    }
}

TEST_F(UITest, ContentSizeFitterGrowsContentWithItsRows) {
    json rows = json::array();
    for (int i = 0; i < 7; ++i) rows.push_back(Box("R" + std::to_string(i), 100, 40));
    // Content starts with a height of 0, so the height measured below comes entirely from the
    // fitter. The group supplies the preferred height, and the fitter writes it to the rectangle.
    GameObject* root = Canvas(json::array(
        {{{"name", "Content"},
          {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, 0}}}},
          {"components", json::array({{{"type", "VerticalLayoutGroup"}, {"padding", {0, 0, 8, 12}}, {"spacing", 4}},
                                      {{"type", "ContentSizeFitter"}, {"vertical", "preferred"}}})},
          {"children", rows}}}));
    RectTransform* content = Rect(root, "Content");
    // Top padding 8, seven rows of 40, six gaps of 4 and bottom padding 12 make 324.
    EXPECT_NEAR(content->rect().height, 8 + 7 * 40 + 6 * 4 + 12, 0.01);
    Find(root, "Content/R6")->gameObject()->SetActive(false);
    // No frame runs in this test, so the layout is brought up to date by hand before the height is
    // read again. R6 takes its gap with it: six rows and five gaps make 280.
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(content->rect().height, 8 + 6 * 40 + 5 * 4 + 12, 0.01);
}

TEST_F(UITest, TextPreferredSizeDrivesAFittedLabel) {
    GameObject* root = Canvas(json::array(
        {{{"name", "Label"},
          {"rect", {{"size", {10, 10}}}},
          {"components",
           json::array({{{"type", "Text"}, {"text", "Hello"}, {"size", 40}},
                        {{"type", "ContentSizeFitter"}, {"horizontal", "preferred"}, {"vertical", "preferred"}}})}}}));
    auto* text = Find(root, "Label")->gameObject()->GetComponent<Text>();
    const engine::Rect r = Rect(root, "Label")->rect();
    // The limits are loose because the exact width depends on the font file in use. They still
    // rule out the original 10 x 10 rectangle.
    EXPECT_GT(r.width, 60);
    EXPECT_LT(r.width, 140);
    EXPECT_GT(r.height, 40);
    // The fitted rectangle holds the text on one line.
    EXPECT_EQ(text->Layout().lines.size(), 1u);
    EXPECT_TRUE(text->Layout().fits);
}

TEST_F(UITest, SafeAreaFitsItsRectangleToTheScreensSafeArea) {
    Device::SetScreenSize(1080, 2340);
    // 60 pixels are kept free at the bottom and 120 at the top, which leaves a height of 2160. The
    // canvas scale is 1.5 on this screen, so in canvas units the insets are 40 and 80.
    Canvas::SetSafeArea(engine::Rect{0, 60, 1080, 2340 - 60 - 120});
    GameObject* root = Canvas(json::array({{{"name", "Safe"},
                                            {"rect", {{"anchor", "stretch"}}},
                                            {"components", json::array({{{"type", "SafeArea"}}})}}}));
    const engine::Rect s = ScreenRect(Rect(root, "Safe"));
    EXPECT_NEAR(s.y, 60, 0.05);
    EXPECT_NEAR(s.y + s.height, 2340 - 120, 0.05);
    EXPECT_NEAR(s.width, 1080, 0.05);
}

TEST_F(UITest, TemplateErrorsNameTheNode) {
    const struct {
        json component;
        // A fragment that the error has to contain, not the whole text.
        const char* message;
    } cases[] = {
        {{{"type", "GridLayoutGroup"}, {"constraint", "diagonal"}}, "'constraint' must be one of"},
        {{{"type", "Image"}, {"sprite", "Shapes/nope"}}, "has no sprite \"nope\""},
        {{{"type", "Image"}, {"sprite", "NoSuchAtlas/x"}}, "no such atlas"},
        {{{"type", "Text"}, {"style", "nope"}}, "no text style 'nope'"},
        {{{"type", "Text"}, {"colour", "#FFFFFF"}}, "unknown key 'colour'"},
        {{{"type", "ScrollRect"}, {"content", "Missing"}}, "names no node 'Missing'"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a row cannot pass on the message of the row before it.
        std::string error;
        // The faulty component sits on a child rather than on the root, so the error has to carry
        // the path down the tree as well as the template's name.
        json node = {{"name", "Root"},
                     {"rect", {{"size", {10, 10}}}},
                     {"children", json::array({{{"name", "Bad"}, {"components", json::array({c.component})}}})}};
        // A failed build returns null and writes the reason to error. Both are checked, because a
        // null result alone would not show that the intended fault was the one found.
        EXPECT_EQ(TemplateLoader::Build(node, "Panel/Test", nullptr, &error), nullptr) << c.component.dump();
        EXPECT_NE(error.find("Panel/Test: Root/Bad"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
