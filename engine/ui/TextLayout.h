#pragma once
// Lays out a text in a rectangle: rich-text tags, shaping, line breaking, alignment, line
// spacing and best fit. Shaped runs are cached by the font, so laying out again (another
// width, another size while fitting) costs only the line breaking.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/Layout.h"

namespace engine {

// One stretch of text with the same style. Colour and size come from <color=#RRGGBB[AA]>
// and <size=N> tags (nestable, closed by </color> and </size>); <b> and <i> are accepted
// and ignored. Anything else that looks like a tag is shown as written.
struct RichSpan {
    std::string text;
    std::optional<Color> color;
    std::optional<float> size;
};
std::vector<RichSpan> ParseRichText(std::string_view text, bool rich);

struct TextSettings {
    FontFace* face = nullptr;
    std::string language;  // BCP 47 code for shaping
    float fontSize = 34;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = false;  // drop lines below the rectangle
    // Text that does not fit (at the smallest size, with best fit) is cut at a character
    // and ends in an ellipsis, on as many lines as the rectangle holds (at least one).
    bool ellipsis = false;
    float lineSpacing = 1;
    bool richText = true;
    bool bestFit = false;
    float minSize = 10, maxSize = 40;
    Vector2 extents;  // the rectangle's size
};

struct LaidGlyph {
    std::uint32_t glyph;
    float x, y;  // pen position (baseline) from the rectangle's top-left, y down
    float size;  // font size of this glyph
    Color color;
};

struct TextLine {
    int firstGlyph = 0, glyphCount = 0;
    float width = 0;
    float baseline = 0;  // from the top, y down
    float height = 0;
    float size = 0;  // largest font size on the line
};

struct TextLayoutResult {
    std::vector<LaidGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0, height = 0;  // of the laid text
    float fontSize = 0;           // after best fit
    bool fits = true;             // no line cut and no word broken inside
};

TextLayoutResult LayoutText(std::string_view text, const TextSettings& settings);

}  // namespace engine
