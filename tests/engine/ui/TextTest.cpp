/*
 * Follows text from markup to pixels: splitting rich text into spans, choosing a font face for a
 * script, breaking and aligning lines, best fit and ellipsis, and drawing through masks, group
 * alpha and coverage bitmaps. The layout tests hand a TextSettings to LayoutText and inspect the
 * lines and glyphs that come back, without a node tree. The drawing tests build a canvas, take the
 * draw list from UISystem and in most cases rasterise it to count pixels. The font library is a
 * single shared object, so state set on it outlasts a test unless it is undone.
 */
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UITestUtil.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UISoftwareRaster.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using nlohmann::json;

TEST(RichText, ParsesColourAndSizeTagsAndKeepsTheRestAsWritten) {
    const struct {
        const char* input;
        // The text of each span in order. Colour and size tags are removed and split the text,
        // while <b> is removed without a split, so that row stays one span. Whatever is not a
        // well-formed known tag remains as text.
        std::vector<std::string> texts;
    } cases[] = {
        {"plain", {"plain"}},
        {"a<color=#FF0000>red</color>b", {"a", "red", "b"}},
        {"<size=40>big <color=#00FF00AA>green</color></size>!", {"big ", "green", "!"}},
        {"<color=red>named</color>", {"<color=red>named</color>"}},  // only #RRGGBB[AA] colours
        {"<u>x</u> </color> <size=-3>", {"<u>x</u> </color> <size=-3>"}},
        {"<b>bold</b> 3 < 4 > 2", {"bold 3 < 4 > 2"}},
        {"unclosed <color=#FFFFFF", {"unclosed <color=#FFFFFF"}},
    };
    for (const auto& c : cases) {
        const auto spans = ParseRichText(c.input, true);
        std::vector<std::string> texts;
        for (const auto& s : spans) texts.push_back(s.text);
        EXPECT_EQ(texts, c.texts) << c.input;
    }
    const auto spans = ParseRichText("<size=40>big <color=#00FF00AA>green</color></size>!", true);
    ASSERT_EQ(spans.size(), 3u);
    // Tags nest: "green" keeps the size 40 of the outer tag and adds its own colour. The "!" after
    // both closing tags has no size of its own. An empty optional means that no tag set the value.
    EXPECT_EQ(spans[0].size, 40.0f);
    EXPECT_FALSE(spans[0].color.has_value());
    EXPECT_EQ(spans[1].size, 40.0f);
    // The last two hex digits are the alpha: 0xAA is 170, about 0.667.
    EXPECT_NEAR(spans[1].color->a, 0xAA / 255.0f, 1e-4);
    EXPECT_FALSE(spans[2].size.has_value());
    // With the flag off nothing is parsed, and the tags come back as ordinary text.
    EXPECT_EQ(ParseRichText("<color=#FF0000>x</color>", false)[0].text, "<color=#FF0000>x</color>");
}

// Supplies the layout tests with ready settings at font size 30 and a glyph count for each line.
// It builds on UITest but needs no canvas, since LayoutText works from the settings alone.
class TextLayoutTest : public UITest {
protected:
    TextSettings Settings(float w, float h, FontScript script = FontScript::SimplifiedChinese) {
        TextSettings s;
        s.face = FontLibrary::Get().Resolve("Arial.ttf", script);
        s.fontSize = 30;
        // The box that wrapping, alignment, best fit and the ellipsis all measure against.
        s.extents = {w, h};
        return s;
    }
    // The characters of each laid line, rebuilt from glyph positions (one glyph per character
    // for these texts).
    static std::vector<int> GlyphsPerLine(const TextLayoutResult& r) {
        std::vector<int> n;
        for (const auto& l : r.lines) n.push_back(l.glyphCount);
        return n;
    }
};

TEST_F(TextLayoutTest, BuiltInAndGameFontsResolveToRealFaces) {
    for (const char* name : {"Arial.ttf", "Font/PangMenZhengDaoBiao"}) {
        for (int s = 0; s < 4; ++s) {
            FontFace* f = FontLibrary::Get().Resolve(name, static_cast<FontScript>(s));
            ASSERT_NE(f, nullptr) << name;
            // The enum's value doubles as the face index inside the font collection, so the order
            // of the FontScript values has to match the order of faces in the file.
            EXPECT_EQ(f->index(), s) << name << ": the collection's face follows the script";
        }
    }
    EXPECT_NE(FontLibrary::Get().Resolve("Arial.ttf", FontScript::Japanese)->file(),
              FontLibrary::Get().Resolve("Font/PangMenZhengDaoBiao", FontScript::Japanese)->file());
    const struct {
        const char* language;
        const char* text;
        // A given language decides by itself, so "ko" wins even for "abc". Without one the
        // characters do: Hangul means Korean, and kana means Japanese even among ideographs.
        // Ideographs alone fit several scripts, so there the default language passed last decides;
        // with "en" the outcome is simplified Chinese.
        FontScript want;
    } cases[] = {
        {"ja", "漢字", FontScript::Japanese},
        {"ko", "abc", FontScript::Korean},
        {"zh-Hant", "中文", FontScript::TraditionalChinese},
        {"", "한국어", FontScript::Korean},
        {"", "ひらがなと漢字", FontScript::Japanese},
        {"", "中文", FontScript::SimplifiedChinese},
        {"en", "English", FontScript::SimplifiedChinese},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptForLanguage(c.language, c.text, "en"), c.want) << c.text;
    EXPECT_EQ(ScriptForLanguage("", "中文", "zh-Hant"), FontScript::TraditionalChinese) << "default language";
}

// A font file that is not there yet (the web build fetches its CJK collection on first
// use): the fetcher hears of it once, texts get the next file of the list meanwhile, and
// once the file is in place FilesChanged brings it in and changes the texts' layout key.
TEST_F(TextLayoutTest, AMissingFontFileIsAskedForOnceAndUsedOnceItHasCome) {
    // mkdtemp replaces the XXXXXX in place, so this has to be a writable array rather than a
    // pointer to a literal.
    char tmpl[] = "/tmp/zimvora-font-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    const std::string late = (dir / "Late.ttc").string();
    // This font and the collection below are read from the system, so both have to be installed at
    // these paths for the test to pass.
    const std::string fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    {
        std::ofstream spec(dir / "Late.json");
        // The order of the list is the order of preference: the late file first, the fallback only
        // while the late one is absent.
        spec << json{{"files", {late, fallback}}}.dump();
    }
    const std::string name = (dir / "Late").string();
    std::vector<std::string> asked;
    FontLibrary& lib = FontLibrary::Get();
    lib.SetFileFetcher([&asked](const std::string& path) { asked.push_back(path); });

    ASSERT_NE(lib.Resolve(name, FontScript::Japanese), nullptr);
    EXPECT_EQ(lib.Resolve(name, FontScript::Japanese)->file(), fallback);
    EXPECT_EQ(lib.Resolve(name, FontScript::Korean)->file(), fallback);
    // Three lookups for two scripts have gone by, and still there is one request. The fallback
    // exists, so it is not asked for.
    EXPECT_EQ(asked, std::vector<std::string>{late}) << "asked once, for the missing file only";
    EXPECT_TRUE(lib.awaitingFiles());

    // Kept so that the change can be seen below. A layout key that includes this number goes stale
    // when the set of font files changes.
    const int serial = lib.filesSerial();
    // A link makes the whole collection appear under the awaited name without copying it.
    std::filesystem::create_symlink(collection, late);
    EXPECT_EQ(lib.Resolve(name, FontScript::Korean)->file(), fallback) << "kept until the platform says so";
    lib.FilesChanged();
    EXPECT_NE(lib.filesSerial(), serial);
    EXPECT_FALSE(lib.awaitingFiles());
    FontFace* korean = lib.Resolve(name, FontScript::Korean);
    ASSERT_NE(korean, nullptr);
    EXPECT_EQ(korean->file(), late);
    // Korean is index 1 in the collection. The fallback served both scripts with one file, so the
    // index shows that the face was chosen afresh.
    EXPECT_EQ(korean->index(), 1) << "the collection's face for the script";
    EXPECT_EQ(asked.size(), 1u);

    // The fetcher holds a reference to the local vector, so it is taken out of the shared library
    // while that vector still exists.
    lib.SetFileFetcher(nullptr);
    lib.FilesChanged();
    std::filesystem::remove_all(dir);
}

TEST_F(TextLayoutTest, WrapsLatinAtSpacesAndCJKBetweenCharacters) {
    TextSettings s = Settings(200, 1000);
    TextLayoutResult r = LayoutText("one two three nine seven six", s);
    ASSERT_GT(r.lines.size(), 1u);
    // The half unit leaves room for rounding in the summed advances.
    for (const auto& l : r.lines) EXPECT_LE(l.width, 200.5f);
    EXPECT_TRUE(r.fits);
    // Lines break only at spaces: every glyph count matches whole words.
    int total = 0;
    for (int n : GlyphsPerLine(r)) total += n;
    // 3 + 3 + 5 + 4 + 5 + 3 letters. A word cut in two would not change this sum, but a drawn
    // space would.
    EXPECT_EQ(total, 23) << "spaces are not drawn";

    // 12 ideographs of about 30 units each in 200 units: several per line, no spaces needed.
    r = LayoutText("点击屏幕开始节奏点击屏幕开", s);
    ASSERT_GE(r.lines.size(), 2u);
    // 200 / 30 is 6.67, so six whole characters fit.
    EXPECT_EQ(GlyphsPerLine(r)[0], 6);
    // A full-width comma never starts a line: it stays with the character before it.
    r = LayoutText("点击屏幕开始，节奏", s);
    ASSERT_GE(r.lines.size(), 2u);
    // Six characters would fit, but then the comma would open the second line. The break moves
    // back by one, which leaves five and takes the sixth down with the comma.
    EXPECT_EQ(GlyphsPerLine(r)[0], 5) << "the comma's character moves down with it";

    // Explicit newlines, empty lines included.
    r = LayoutText("a\n\nb", s);
    // Two newlines in a row make an empty line, which counts as a line of its own.
    EXPECT_EQ(r.lines.size(), 3u);
    // A word longer than the width is cut, and the layout says it does not fit.
    r = LayoutText("Supercalifragilisticexpialidocious", s);
    EXPECT_GT(r.lines.size(), 1u);
    // Cutting inside the word keeps the lines within the width, yet fits stays false. Best fit can
    // therefore tell a broken word from a proper wrap and try a smaller size.
    EXPECT_FALSE(r.fits);
    // Without wrapping a line is as long as it needs.
    s.wrap = false;
    r = LayoutText("one two three four five six", s);
    EXPECT_EQ(r.lines.size(), 1u);
    // The width reported is that of the text, not of the box, so it may exceed the 200 allowed.
    EXPECT_GT(r.width, 200);
}

TEST_F(TextLayoutTest, AlignsLinesAndAppliesLineSpacing) {
    TextSettings s = Settings(400, 300);
    s.wrap = false;
    // The reference for the others: its lines start at the left and its block at the top, so every
    // shift below is measured from it.
    const TextLayoutResult left = LayoutText("Hi\nthere", s);
    s.alignment = TextAnchor::MiddleCenter;
    const TextLayoutResult center = LayoutText("Hi\nthere", s);
    s.alignment = TextAnchor::LowerRight;
    const TextLayoutResult right = LayoutText("Hi\nthere", s);
    ASSERT_EQ(left.lines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Each line is aligned by its own width, so the short "Hi" moves further than "there".
        // Centring moves a line by half of its free width, right alignment by all of it.
        const float w = left.lines[i].width;
        const float x0 = left.glyphs[static_cast<size_t>(left.lines[i].firstGlyph)].x;
        EXPECT_NEAR(center.glyphs[static_cast<size_t>(center.lines[i].firstGlyph)].x - x0, (400 - w) / 2, 0.01);
        EXPECT_NEAR(right.glyphs[static_cast<size_t>(right.lines[i].firstGlyph)].x - x0, 400 - w, 0.01);
    }
    // Vertically the block moves as a whole, by half or all of the height that the two lines leave
    // free in the 300.
    EXPECT_NEAR(center.lines[0].baseline - left.lines[0].baseline, (300 - left.height) / 2, 0.01);
    EXPECT_NEAR(right.lines[0].baseline - left.lines[0].baseline, 300 - left.height, 0.01);
    // Back to the first alignment, so that line spacing is the only difference from left and the
    // baseline distance has to double exactly.
    s.alignment = TextAnchor::UpperLeft;
    s.lineSpacing = 2;
    const TextLayoutResult spaced = LayoutText("Hi\nthere", s);
    EXPECT_NEAR(spaced.lines[1].baseline - spaced.lines[0].baseline,
                2 * (left.lines[1].baseline - left.lines[0].baseline), 0.01);
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
    TextSettings s = Settings(300, 90);
    s.bestFit = true;
    s.minSize = 10;
    s.maxSize = 60;
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const TextLayoutResult fit = LayoutText(text, s);
    EXPECT_TRUE(fit.fits);
    EXPECT_GT(fit.fontSize, 10);
    EXPECT_LT(fit.fontSize, 60);
    // A copy with the search turned off, so that fontSize is used as given. If one unit more
    // overflows, the size found was the largest that fits.
    TextSettings bigger = s;
    bigger.bestFit = false;
    bigger.fontSize = fit.fontSize + 1;
    EXPECT_FALSE(LayoutText(text, bigger).fits) << "one size up no longer fits";
    // A short text takes the maximum; one that never fits gets the minimum.
    EXPECT_EQ(LayoutText("Hi", s).fontSize, 60);
    // The box is lower than even the smallest text, so no size fits. The result is then minSize,
    // although it overflows.
    s.extents = {20, 5};
    EXPECT_EQ(LayoutText(text, s).fontSize, 10);
}

TEST_F(TextLayoutTest, EllipsisCutsWhatOverflowsAndLeavesWhatFits) {
    // A box of about two lines at the smallest size, as a song row's title has.
    TextSettings s = Settings(330, 56);
    // With all three on, the layout wraps and shrinks first, and the ellipsis comes in only when
    // size 18 is still too tall for the 56 units.
    s.wrap = true;
    s.bestFit = true;
    s.minSize = 18;
    s.maxSize = 32;
    s.ellipsis = true;
    // Eighty letters without a space, so lines can break only inside the word.
    const std::string unbroken = std::string(40, 'A') + std::string(40, 'B');
    // cut says whether the text is still too tall for the box at the smallest size. The case with
    // a multi-byte start checks that cutting also works where bytes and characters do not match.
    struct Case {
        std::string text;
        bool cut;
    } cases[] = {
        {unbroken, true},  // one 80-byte word
        {"A very long spaced title that goes on and on for a while, and then on and on for a while more", true},
        {"\xE6\x98\x9F\xE5\x85\x89" + std::string(120, 'x'), true},  // multi-byte start
        {"Short title", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s.extents = {330, 56};
        const TextLayoutResult r = LayoutText(c.text, s);
        EXPECT_LE(r.height, 56.5f);
        EXPECT_LE(r.width, 330.5f);
        ASSERT_FALSE(r.glyphs.empty());
        // Without the flag the same text runs past its box: the fault the flag is for.
        TextSettings plain = s;
        plain.ellipsis = false;
        const TextLayoutResult whole = LayoutText(c.text, plain);
        if (!c.cut) {
            // A text that fits has to come out with the same number of glyphs whether the flag is
            // on or off.
            EXPECT_EQ(r.glyphs.size(), whole.glyphs.size());
            continue;
        }
        EXPECT_GT(whole.height, 56.5f);
        EXPECT_EQ(r.fontSize, 18) << "cut only once the smallest size does not fit";
        // A start of the text, then the ellipsis in place of the next character.
        ASSERT_LT(r.glyphs.size(), whole.glyphs.size());
        // The last glyph is the ellipsis, so the comparison with the uncut text stops one short of
        // it. Both layouts end up at size 18 with the same face, so their glyph numbers can be
        // compared directly.
        const size_t last = r.glyphs.size() - 1;
        for (size_t g = 0; g < last; ++g) EXPECT_EQ(r.glyphs[g].glyph, whole.glyphs[g].glyph);
        EXPECT_NE(r.glyphs[last].glyph, whole.glyphs[last].glyph);
    }
    // A box lower than one line still keeps one line.
    s.extents = {330, 4};
    // At 4 units high not even one line fits. The height limit is then ignored, but the width
    // limit still holds.
    const TextLayoutResult one = LayoutText(unbroken, s);
    EXPECT_EQ(one.lines.size(), 1u);
    EXPECT_LE(one.width, 330.5f);
}

TEST_F(TextLayoutTest, RichTextSizesAndColoursReachTheGlyphs) {
    TextSettings s = Settings(600, 200);
    // The b gets its size from the outer tag and its colour from the inner one. The a and c lie
    // outside both, so they keep the 30 from Settings and plain white.
    const TextLayoutResult r = LayoutText("a<size=60><color=#FF0000>b</color></size>c", s);
    ASSERT_EQ(r.glyphs.size(), 3u);
    EXPECT_EQ(r.glyphs[0].size, 30);
    EXPECT_EQ(r.glyphs[1].size, 60);
    EXPECT_EQ(r.glyphs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(r.glyphs[2].color, Color::White());
    // The line is as tall as its largest glyph.
    EXPECT_GT(r.lines[0].baseline, LayoutText("abc", s).lines[0].baseline * 1.9f);
}

TEST_F(UITest, TextDrawsInsideItsRectangleAndMasksCutIt) {
    // The label is 300 wide inside a mask of 150, and its eight letters may not wrap, so the text
    // is bound to run past the mask's right edge.
    GameObject* root = Canvas(json::array({
        {{"name", "Bg"},
         {"rect", {{"anchor", "stretch"}}},
         {"components", json::array({{{"type", "Image"}, {"color", "#000000"}}})}},
        {{"name", "Mask"},
         {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"pos", {100, 100}}, {"size", {150, 200}}}},
         {"components", json::array({{{"type", "RectMask2D"}}})},
         {"children", json::array({{{"name", "Label"},
                                    {"rect", {{"anchor", "left"}, {"pivot", {0, 0.5}}, {"size", {300, 200}}}},
                                    {"components", json::array({{{"type", "Text"},
                                                                 {"text", "WWWWWWWW"},
                                                                 {"size", 60},
                                                                 {"wrap", false},
                                                                 {"align", "middle-left"}}})}}})}},
    }));
    (void)root;
    const UIDrawList& list = UISystem::Get().BuildDrawList();
    auto target = Bitmap::Create(720, 1560, 0x000000FFu);
    RasterizeDrawList(list, *target);
    // Bright pixels only inside the mask (x 100..250, y 100..300 from the bottom).
    int inside = 0, outside = 0;
    for (int y = 0; y < 1560; ++y)
        for (int x = 0; x < 720; ++x) {
            // Bitmap rows run from the top down while UI coordinates run from the bottom up: row 0
            // is 1559 from the bottom.
            const int fromBottom = 1559 - y;
            // The red channel is enough to tell light text from the black background. The
            // threshold skips the faint pixels at glyph edges.
            if (target->Pixel(x, y)[0] < 128) continue;
            if (x >= 100 && x < 250 && fromBottom >= 100 && fromBottom < 300)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 2000) << "the text is drawn";
    EXPECT_EQ(outside, 0) << "nothing leaks past the mask";
}

TEST_F(UITest, CanvasGroupAlphaFadesEverythingBelowIt) {
    GameObject* root = Canvas(json::array(
        {{{"name", "Group"},
          {"rect", {{"anchor", "stretch"}}},
          {"components", json::array({{{"type", "CanvasGroup"}, {"alpha", 0.5}}})},
          {"children", json::array({{{"name", "Img"},
                                     {"rect", {{"anchor", "stretch"}}},
                                     {"components", json::array({{{"type", "Image"}, {"color", "#FFFFFFCC"}}})}}})}}}));
    const UIDrawList& list = UISystem::Get().BuildDrawList();
    ASSERT_FALSE(list.vertices().empty());
    // 0xCC is 204, or 0.8 of 255, and the group halves it to 0.4.
    EXPECT_NEAR(list.vertices()[0].color.a, 0.5f * 0.8f, 1e-4);
    Find(root, "Group")->gameObject()->GetComponent<CanvasGroup>()->alpha = 0;
    // At alpha 0 the image adds no vertices at all, rather than invisible ones. The new value is
    // picked up by the next build without any other call.
    EXPECT_TRUE(UISystem::Get().BuildDrawList().vertices().empty());
}

// Glyph pages keep one byte of coverage per pixel; every reader sees them as white with that
// alpha: pixel reads, a PNG of the page, and the software rasteriser tinting glyphs.
TEST_F(UITest, CoverageBitmapsReadAsWhiteWithTheirAlpha) {
    auto page = Bitmap::CreateCoverage(4, 2);
    ASSERT_TRUE(page);
    // One byte for each of the 4 x 2 pixels, despite the field's name; four channels would take
    // 32.
    EXPECT_EQ(page->rgba.size(), 8u);
    // Writes the stored byte directly. With one byte per pixel, index 1 from here would already be
    // the neighbouring pixel. Channel is the read that expands coverage to colour and alpha.
    page->Pixel(1, 0)[0] = 200;
    EXPECT_EQ(page->Channel(1, 0, 0), 255);
    EXPECT_EQ(page->Channel(1, 0, 3), 200);
    EXPECT_EQ(page->Channel(2, 1, 3), 0);

    const auto png = std::filesystem::temp_directory_path() / ("coverage-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(page->WritePng(png.string()));
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(png);
    // Reading the file back shows what the writer really stored: four channels, white, with the
    // coverage of 200 as alpha.
    auto back = Bitmap::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, 4);
    const std::uint8_t* p = back->Pixel(1, 0);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 200);

    // Red text on black: drawn pixels are red, never white or grey from a mis-read page.
    Canvas(json::array({{{"name", "Label"},
                         {"rect", {{"anchor", "stretch"}}},
                         {"components", json::array({{{"type", "Text"},
                                                      {"text", "WWWW"},
                                                      {"size", 80},
                                                      {"color", "#FF0000"},
                                                      {"align", "middle-center"}}})}}}));
    auto target = Bitmap::Create(720, 1560, 0x000000FFu);
    RasterizeDrawList(UISystem::Get().BuildDrawList(), *target);
    int red = 0, other = 0;
    for (int y = 0; y < 1560; ++y)
        for (int x = 0; x < 720; ++x) {
            const std::uint8_t* d = target->Pixel(x, y);
            if (d[0] > 200) ++red;
            // Pure red leaves green and blue near zero, so a white or grey pixel would be counted
            // here.
            if (d[1] > 8 || d[2] > 8) ++other;
        }
    EXPECT_GT(red, 1000);
    EXPECT_EQ(other, 0);
}

TEST_F(TextLayoutTest, GlyphsAtManySizesKeepFewSizeObjectsAndRasteriseTheSameAgain) {
    FontFace* face = FontLibrary::Get().Resolve("Arial.ttf", FontScript::SimplifiedChinese);
    ASSERT_NE(face, nullptr);
    // The glyph's number within this face, not a character code. at(0) throws if shaping gives
    // nothing.
    const std::uint32_t glyph = face->Shape("W", "en").at(0).glyph;
    // A text zooming in: a new pixel size every frame.
    std::vector<GlyphImage> first;
    for (int px = 10; px < 70; ++px) {
        const GlyphImage* g = face->Glyph(glyph, px);
        ASSERT_NE(g, nullptr) << px;
        // Copied by value, because the cache behind the pointer is cleared further down and these
        // images are compared after that.
        first.push_back(*g);
    }
    // Sixty sizes were asked for, but no more than eight size objects may remain, so older ones
    // have to be released along the way.
    EXPECT_LE(face->sizeObjects(), 8);
    EXPECT_GT(first.back().width, first.front().width);
    // Sizes whose objects were released rasterise to the same images when asked again.
    FontLibrary::Get().ClearGlyphCache();
    for (int px : {10, 11, 40, 69}) {
        const GlyphImage* g = face->Glyph(glyph, px);
        ASSERT_NE(g, nullptr) << px;
        // The first image was made at 10 pixels, so size 40 is at index 30 and size 69 at index
        // 59.
        const GlyphImage& was = first[static_cast<size_t>(px - 10)];
        EXPECT_EQ(std::tie(g->width, g->height, g->left, g->top), std::tie(was.width, was.height, was.left, was.top))
            << px;
    }
    // Setting up released sizes again has to respect the same limit.
    EXPECT_LE(face->sizeObjects(), 8);
}
