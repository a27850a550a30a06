#pragma once
// Fonts for UI text: FreeType rasterises, HarfBuzz shapes. A font is found by the name a
// text carries:
//   - "" / "Arial.ttf" / "Arial": the built-in sans font, Noto Sans CJK (Debian's
//     fonts-noto-cjk), which covers all ten game languages;
//   - "Font/<Name>": a font description in the built-in resources,
//       { "files": ["/usr/share/fonts/.../X.ttc", "Font/Own.ttf"],   // first that exists
//         "faces": { "ja": 0, "ko": 1, "zh-Hans": 2, "zh-Hant": 3 } } // face per script
//     or a font file itself ("Font/Own" resolving to a .ttf / .otf / .ttc).
// A collection's faces differ in how CJK characters are drawn; the face is picked by the
// text's language so that Japanese, Korean and both Chinese scripts look right.
// Glyphs are rasterised once per pixel size into shared atlas pages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Bitmap.h"

namespace engine {

// The CJK variant a text is drawn in (index of the face in a Noto CJK collection).
enum class FontScript : int { Japanese = 0, Korean = 1, SimplifiedChinese = 2, TraditionalChinese = 3 };

struct ShapedGlyph {
    std::uint32_t glyph;
    std::uint32_t cluster;   // byte offset of its characters in the shaped text
    float advance;           // font units
    float offsetX, offsetY;  // font units
};

struct GlyphImage {
    std::shared_ptr<Bitmap> page;             // nullptr for an empty glyph (a space)
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the page
    int left = 0, top = 0;                    // bearing from the pen position, pixels
};

class FontFace {
public:
    ~FontFace();
    float unitsPerEm() const { return upem_; }
    // Line metrics in font units (descender positive downwards).
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineGap() const { return lineGap_; }
    const std::string& file() const { return file_; }
    int index() const { return index_; }

    // Shapes one run of text (cached). `language` is a BCP 47 code ("ja", "zh-Hant").
    const std::vector<ShapedGlyph>& Shape(std::string_view utf8, std::string_view language);
    // The rasterised glyph at a pixel size (cached); nullptr when the glyph cannot be drawn.
    const GlyphImage* Glyph(std::uint32_t glyph, int pixelSize);
    // FreeType size objects held (a few recently used pixel sizes, not every size drawn).
    int sizeObjects() const;

private:
    friend class FontLibrary;
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float upem_ = 1000, ascender_ = 880, descender_ = 120, lineGap_ = 0;
    std::string file_;
    int index_ = 0;
};

class FontLibrary {
public:
    static FontLibrary& Get();
    // The face for a font name and script; nullptr (logged once per name) when no font
    // file can be opened at all.
    FontFace* Resolve(std::string_view fontName, FontScript script);
    // The built-in fallback name.
    static constexpr const char* kDefaultFont = "Arial.ttf";
    // Forgets shaped runs and glyph images (the atlas pages are rebuilt on demand).
    void ClearGlyphCache();
    // A listed font file that is not there may be fetched by the platform (the web build
    // fetches its large CJK collection when a text first asks for it, and draws with the
    // next file of the list meanwhile). The fetcher hears of each missing path once; when
    // the file is in place, FilesChanged() makes texts resolve their font and lay out again.
    void SetFileFetcher(std::function<void(const std::string& path)> fetcher);
    void FilesChanged();
    // Changes with each FilesChanged (part of a text's layout key).
    int filesSerial() const;
    // A missing file was handed to the fetcher and FilesChanged has not come since: texts
    // leave out the characters the fallback cannot draw (rather than show boxes) until then.
    bool awaitingFiles() const;
    int atlasPages() const;
    // Faces opened so far (each holds its font's tables).
    int openFaces() const;

    // Shared atlas pages.
    GlyphImage Pack(int w, int h, const unsigned char* coverage, int pitch);

private:
    FontFace* ResolveUncached(std::string_view fontName, FontScript script);
    FontLibrary();
    ~FontLibrary();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Text languages by code ("en", "zh-Hans", "zh-Hant", "fr", "ko", "ja", "es", "pt", "ru",
// "id"): the CJK variant for a text in that language ("" = decide from the text itself,
// then the default language).
FontScript ScriptForLanguage(std::string_view language, std::string_view text, std::string_view defaultLanguage);

}  // namespace engine
