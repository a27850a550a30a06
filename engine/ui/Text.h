#pragma once
// A block of text in its rectangle: font by name (see Font.h), size, colour, alignment,
// wrapping, best fit between two sizes, line spacing, simple rich text (<color>, <size>),
// an optional shadow and outline. The CJK variant of the font follows the text's language
// (or, when it has none, the characters it contains and then the default language).
// The layout is cached until the text, a setting or the rectangle changes; glyphs come
// from the shared glyph atlas at the pixel size the text appears on screen. Not a raycast
// target by default, so labels never take a press from the button under them.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text : public Graphic {
public:
    Text();
    const char* TypeName() const override { return "Text"; }

    const std::string& text() const { return text_; }
    void SetText(std::string_view t);
    const std::string& font() const { return font_; }
    void SetFont(std::string_view fontName);

    float fontSize = 34;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;       // false: lines only end at "\n"
    bool truncate = false;  // drop lines that fall below the rectangle
    bool ellipsis = false;  // cut what does not fit with "…" (text from outside: titles, names)
    bool bestFit = false;
    float minSize = 10, maxSize = 40;
    float lineSpacing = 1;
    bool richText = true;
    std::string language;  // "" = from the content, then the default language
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.5f};
    Vector2 shadowOffset{2, -2};
    bool outline = false;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 2;

    // The language texts without their own follow (the game sets it when the player
    // changes language).
    static void SetDefaultLanguage(std::string_view code);
    static const std::string& defaultLanguage();

    // The layout for the current rectangle (recomputed only when something changed).
    const TextLayoutResult& Layout();
    FontFace* Face();
    float PreferredWidth() override;
    float PreferredHeight() override;
    void Populate(UIMeshBuilder& mesh) override;

    static void RegisterComponent();

private:
    TextSettings Settings(Vector2 extents);
    std::string text_, font_ = "Arial.ttf";
    TextLayoutResult layout_;
    std::string layoutKey_;
    std::string KeyFor(Vector2 extents) const;
};

}  // namespace engine
