/*
 * Finds a font file for a name and script, shapes text with HarfBuzz and rasterises glyphs with
 * FreeType into shared atlas pages. Resolve leads through SpecFor, which lists candidate files, to
 * Open, which maps a file and builds a face. A face then serves Shape in font units and Glyph in
 * pixels, each from its own cache. All faces pack into the same pages, so when these run out the
 * glyph caches of every face are emptied together. Missing files can be requested through a
 * fetcher; FilesChanged then makes names resolve again.
 */
#include "engine/ui/Font.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
constexpr int kPageSize = 1024;
// At one byte per pixel a page takes 1 MB, so the atlas stops at 8 MB.
constexpr int kMaxPages = 8;
constexpr size_t kMaxShapedRuns = 8192;
// FreeType size objects kept per face. A size is only needed to rasterise a glyph missing
// from the cache; texts that zoom ask for a new pixel size nearly every frame, and each size
// of a CJK face holds a few kilobytes of hinting data, so the least recently used go.
constexpr size_t kMaxSizes = 8;

// SpecFor adds these after a font's own files, so they are the last resort, in this order.
const char* const kSystemSans[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

}  // namespace

// A font file mapped read-only: FreeType and HarfBuzz read the few tables and glyphs they
// need, so only those pages are ever loaded (a CJK collection is 20 MB, of which a screen
// of text touches a small part), and the pages are the system's file cache, not our heap.
struct FontFileData {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    // Hold this through a shared_ptr: a copied struct would unmap the same bytes twice.
    ~FontFileData() {
        if (bytes) ::munmap(const_cast<unsigned char*>(bytes), size);
    }
    const unsigned char* data() const { return bytes; }
};

namespace {

// Returns null when the file cannot be opened, is empty or cannot be mapped.
std::shared_ptr<FontFileData> ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::shared_ptr<FontFileData> data;
    // mmap refuses a length of zero, so an empty file counts as unreadable.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // The mapping outlives the descriptor, which is closed below in either case.
        void* m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (m != MAP_FAILED) {
            data = std::make_shared<FontFileData>();
            data->bytes = static_cast<const unsigned char*>(m);
            data->size = static_cast<std::size_t>(st.st_size);
        }
    }
    ::close(fd);
    return data;
}

bool InRange(std::uint32_t c, std::uint32_t a, std::uint32_t b) { return c >= a && c <= b; }

// Decodes one UTF-8 character at i and moves i past it; i must be below s.size(). Continuation
// bytes are not checked, which is enough for sorting text into scripts. The bytes E3 81 82 give
// 0x3000 + 0x40 + 0x02 = 0x3042, a kana.
std::uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is read as single bytes, so i never passes the
    // end.
    if (i + static_cast<size_t>(n) > s.size()) n = 1;
    std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
    i += static_cast<size_t>(n);
    return c;
}
}  // namespace

// ---- FontFace ------------------------------------------------------------------------

struct FontFace::Impl {
    // FreeType and HarfBuzz read straight from this mapping without copying it, so it has to
    // outlive every handle below.
    std::shared_ptr<FontFileData> data;
    FT_Face ft = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    hb_buffer_t* buffer = nullptr;
    // Pixel size -> FreeType size, with the count of size lookups at its last use.
    struct SizeEntry {
        FT_Size size = nullptr;
        std::uint64_t lastUse = 0;
    };
    std::map<int, SizeEntry> sizes;
    std::uint64_t sizeUses = 0;
    FT_Size SizeFor(int pixelSize);
    // Keyed by pixel size in the high 32 bits and glyph index in the low 32.
    std::unordered_map<std::uint64_t, GlyphImage> glyphs;
    std::unordered_map<std::string, std::vector<ShapedGlyph>> shaped;
};

// HarfBuzz objects go in reverse order of creation. FT_Done_Face also frees the face's size
// objects, so the sizes map needs no loop, and the file mapping is released only afterwards, with
// impl_.
FontFace::~FontFace() {
    if (!impl_) return;
    if (impl_->buffer) hb_buffer_destroy(impl_->buffer);
    if (impl_->hbFont) hb_font_destroy(impl_->hbFont);
    if (impl_->hbFace) hb_face_destroy(impl_->hbFace);
    if (impl_->blob) hb_blob_destroy(impl_->blob);
    if (impl_->ft) FT_Done_Face(impl_->ft);
}

// Shapes a run once per language and text. The reference stays good until the cache is emptied, by
// ClearGlyphCache or by a later Shape call that finds it over its limit.
const std::vector<ShapedGlyph>& FontFace::Shape(std::string_view utf8, std::string_view language) {
    std::string key;
    key.reserve(language.size() + 1 + utf8.size());
    // The separator keeps pairs apart: without it "j" with "ax" and "ja" with "x" would share a
    // key.
    key.append(language).push_back('\x1f');
    key.append(utf8);
    if (auto it = impl_->shaped.find(key); it != impl_->shaped.end()) return it->second;
    // The whole cache is dropped rather than single runs, and only on a miss, before the new run
    // is added.
    if (impl_->shaped.size() > kMaxShapedRuns) impl_->shaped.clear();
    hb_buffer_t* buf = impl_->buffer;
    hb_buffer_reset(buf);
    hb_buffer_add_utf8(buf, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
    hb_buffer_guess_segment_properties(buf);
    // The guess fills in script and language; direction is then forced, so right-to-left scripts
    // are laid out left to right too.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    if (!language.empty())
        hb_buffer_set_language(buf, hb_language_from_string(language.data(), static_cast<int>(language.size())));
    hb_shape(impl_->hbFont, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    std::vector<ShapedGlyph> out;
    out.reserve(n);
    // After shaping, codepoint holds a glyph index and cluster a byte offset into the UTF-8 text.
    // No scale was set on the font, so advances and offsets are in font units, to be scaled by
    // pixel size over units per em.
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance),
                       static_cast<float>(pos[i].x_offset), static_cast<float>(pos[i].y_offset)});
    return impl_->shaped.emplace(std::move(key), std::move(out)).first->second;
}

// The pointer holds until the glyph cache is cleared, which a later call for an uncached glyph can
// cause through Pack. Null means only that the size could not be set.
const GlyphImage* FontFace::Glyph(std::uint32_t glyph, int pixelSize) {
    // Sizes above 512 share the image made at 512, so a request for 600 gets the smaller bitmap.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | glyph;
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return &it->second;
    // Must precede FT_Load_Glyph, which loads at whatever size is active on the face.
    if (!impl_->SizeFor(pixelSize)) return nullptr;
    GlyphImage img;
    if (FT_Load_Glyph(impl_->ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(impl_->ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = impl_->ft->glyph->bitmap;
        // A space has no pixels: it keeps an image without a page and takes no atlas room.
        if (bm.width > 0 && bm.rows > 0) {
            // Pack may empty this very glyph map, so the new entry is inserted only after it
            // returns.
            img = FontLibrary::Get().Pack(static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.buffer, bm.pitch);
        }
        img.left = impl_->ft->glyph->bitmap_left;
        img.top = impl_->ft->glyph->bitmap_top;
    }
    // A glyph that fails to load is stored as an empty image, so it is not tried again on each
    // draw.
    return &impl_->glyphs.emplace(key, img).first->second;
}

// Activates the face's size object for a pixel size, made on first use; beyond kMaxSizes
// the least recently used one is released (glyphs already rasterised stay cached).
FT_Size FontFace::Impl::SizeFor(int pixelSize) {
    ++sizeUses;
    if (auto it = sizes.find(pixelSize); it != sizes.end()) {
        it->second.lastUse = sizeUses;
        FT_Activate_Size(it->second.size);
        return it->second.size;
    }
    if (sizes.size() >= kMaxSizes) {
        auto oldest = sizes.begin();
        // A linear search is enough for at most eight entries.
        for (auto it = sizes.begin(); it != sizes.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        FT_Done_Size(oldest->second.size);
        sizes.erase(oldest);
    }
    FT_Size size = nullptr;
    if (FT_New_Size(ft, &size) != 0) return nullptr;
    // FT_Set_Pixel_Sizes changes the active size, so the new one is activated first; otherwise a
    // cached size would be overwritten.
    FT_Activate_Size(size);
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    sizes[pixelSize] = {size, sizeUses};
    return size;
}

int FontFace::sizeObjects() const { return static_cast<int>(impl_->sizes.size()); }

// ---- FontLibrary ---------------------------------------------------------------------

struct FontLibrary::Impl {
    FT_Library ft = nullptr;
    std::map<std::string, std::shared_ptr<FontFileData>> files;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces;
    struct Spec {
        std::vector<std::string> files;
        int faces[4] = {0, 1, 2, 3};
    };
    std::map<std::string, Spec, std::less<>> specs;
    std::set<std::string, std::less<>> warned;
    // Resolved faces by font name and script (what texts ask every frame).
    std::map<std::string, FontFace*, std::less<>> resolved[4];
    std::function<void(const std::string&)> fetcher;
    // Paths already requested, so each goes to the current fetcher once.
    std::set<std::string, std::less<>> fetchAsked;
    int filesSerial = 0;
    bool awaiting = false;
    // Atlas pages: shelf packing, left to right, top to bottom.
    struct Page {
        std::shared_ptr<Bitmap> bitmap;
        // x and y are where the next glyph's cell begins; shelf is the height of the tallest cell
        // in the current row.
        int x = 0, y = 0, shelf = 0;
    };
    std::vector<Page> pages;

    FontFace* Open(const std::string& file, int index);
    Spec SpecFor(std::string_view name);
};

FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->ft) != 0) {
        impl_->ft = nullptr;
        Log::Error("FreeType cannot start: no text will be drawn");
    }
}

FontLibrary::~FontLibrary() {
    // Faces must go before the library: FT_Done_FreeType frees any face still open, and their
    // destructors would then free it again.
    impl_->faces.clear();
    if (impl_->ft) FT_Done_FreeType(impl_->ft);
}

// Returns the one face shared by all users of a file and index. Faces stay open until the library
// is destroyed, so the pointer can be kept.
FontFace* FontLibrary::Impl::Open(const std::string& file, int index) {
    const auto key = std::make_pair(file, index);
    if (auto it = faces.find(key); it != faces.end()) return it->second.get();
    if (!ft) return nullptr;
    // Faces of one collection share a mapping. A failed read leaves a null entry, so the next call
    // tries the file again.
    auto& data = files[file];
    if (!data) data = ReadFile(file);
    if (!data) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft, data->data(), static_cast<FT_Long>(data->size), index, &face) != 0) {
        // The face is stored under index 0, so scripts that fall back here share one object. The
        // test for index 0 also ends the recursion.
        if (index != 0) return Open(file, 0);  // a single-face file serves every script
        return nullptr;
    }
    std::unique_ptr<FontFace> f(new FontFace());
    f->impl_ = std::make_unique<FontFace::Impl>();
    f->impl_->data = data;
    f->impl_->ft = face;
    f->impl_->blob = hb_blob_create(reinterpret_cast<const char*>(data->data()), static_cast<unsigned>(data->size),
                                    HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    f->impl_->hbFace = hb_face_create(f->impl_->blob, static_cast<unsigned>(index));
    f->impl_->hbFont = hb_font_create(f->impl_->hbFace);
    f->impl_->buffer = hb_buffer_create();
    f->upem_ = static_cast<float>(hb_face_get_upem(f->impl_->hbFace));
    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(f->impl_->hbFont, &ext)) {
        f->ascender_ = static_cast<float>(ext.ascender);
        // Font files give the descent as a negative number; it is kept as a positive distance, so
        // -200 becomes 200.
        f->descender_ = static_cast<float>(-ext.descender);
        f->lineGap_ = static_cast<float>(ext.line_gap);
    } else {
        f->ascender_ = static_cast<float>(face->ascender);
        f->descender_ = static_cast<float>(-face->descender);
        f->lineGap_ = 0;
    }
    f->file_ = file;
    f->index_ = index;
    return faces.emplace(key, std::move(f)).first->second.get();
}

// Builds the list of files to try for a name, either from a JSON description or from a font file
// named directly. The result is kept per name and FilesChanged does not drop it.
FontLibrary::Impl::Spec FontLibrary::Impl::SpecFor(std::string_view name) {
    if (auto it = specs.find(name); it != specs.end()) return it->second;
    Spec spec;
    const bool builtin = name.empty() || name == "Arial.ttf" || name == "Arial";
    if (!builtin) {
        if (const nlohmann::json* j = Resources::LoadJson(name); j && j->is_object()) {
            if (j->contains("files") && (*j)["files"].is_array())
                for (const auto& f : (*j)["files"])
                    if (f.is_string()) {
                        std::string p = f.get<std::string>();
                        if (!p.empty() && p[0] != '/') {
                            // A path that does not resolve is kept as written, so ResolveUncached
                            // can still hand it to the fetcher.
                            if (auto r = Resources::Resolve(p)) p = r->string();
                        }
                        spec.files.push_back(p);
                    }
            // The order must match the values of FontScript, which index faces. A description with
            // only "ko": 0 gives {0, 0, 2, 3}.
            static const char* const keys[4] = {"ja", "ko", "zh-Hans", "zh-Hant"};
            if (j->contains("faces") && (*j)["faces"].is_object())
                for (int i = 0; i < 4; ++i)
                    if ((*j)["faces"].contains(keys[i]) && (*j)["faces"][keys[i]].is_number_integer())
                        spec.faces[i] = (*j)["faces"][keys[i]].get<int>();
        } else if (auto r = Resources::Resolve(name)) {
            const auto ext = r->extension().string();
            if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") spec.files.push_back(r->string());
        }
        // Warns only when the name yields no file entry at all; listed files that are absent are
        // dealt with in ResolveUncached.
        if (spec.files.empty() && !warned.count(name)) {
            warned.insert(std::string(name));
            Log::Warning("font \"" + std::string(name) + "\" not found, using the built-in font");
        }
    }
    for (const char* s : kSystemSans) spec.files.emplace_back(s);
    specs.emplace(std::string(name), spec);
    return spec;
}

FontFace* FontLibrary::Resolve(std::string_view fontName, FontScript script) {
    auto& resolved = impl_->resolved[static_cast<int>(script) & 3];
    if (auto it = resolved.find(fontName); it != resolved.end()) return it->second;
    FontFace* face = ResolveUncached(fontName, script);
    // Failures are cached too, so a font that cannot be opened is not looked up on disk every
    // frame. FilesChanged clears this.
    resolved.emplace(std::string(fontName), face);
    return face;
}

// Takes the first listed file that exists and opens. While a missing one is being fetched, later
// entries serve in its place, so text can be drawn with a fallback until FilesChanged is called.
FontFace* FontLibrary::ResolveUncached(std::string_view fontName, FontScript script) {
    const Impl::Spec spec = impl_->SpecFor(fontName);
    for (const auto& file : spec.files) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            // insert reports true only for a path not asked for before.
            if (impl_->fetcher && impl_->fetchAsked.insert(file).second) {
                impl_->awaiting = true;
                impl_->fetcher(file);
            }
            continue;
        }
        if (FontFace* f = impl_->Open(file, spec.faces[static_cast<int>(script)])) return f;
    }
    std::string key(1, '\x1f');  // its own key: the "not found" warning is another
    key += fontName;
    if (!impl_->warned.count(key)) {
        impl_->warned.insert(key);
        Log::Error("no font file can be opened for \"" + std::string(fontName) + "\"");
    }
    return nullptr;
}

// Empties every face's cache along with the pages, because cached images hold positions in pages
// about to be reused. Pointers from Glyph and references from Shape end here.
void FontLibrary::ClearGlyphCache() {
    for (auto& [k, f] : impl_->faces) {
        f->impl_->glyphs.clear();
        f->impl_->shaped.clear();
    }
    for (auto& p : impl_->pages) {
        // Blanking keeps old coverage out of the gaps between the glyphs packed next.
        std::fill(p.bitmap->rgba.begin(), p.bitmap->rgba.end(), 0);
        p.bitmap->Touch();
        p.x = p.y = p.shelf = 0;
    }
}

void FontLibrary::SetFileFetcher(std::function<void(const std::string& path)> fetcher) {
    impl_->fetcher = std::move(fetcher);
    // A new fetcher may be asked again for files the previous one was asked for.
    impl_->fetchAsked.clear();
}

// Faces already opened stay alive (laid-out texts point at them); only the choice of face
// per name is made again.
void FontLibrary::FilesChanged() {
    for (auto& r : impl_->resolved) r.clear();
    // Callers can compare this count with the last one they saw to learn that names may resolve to
    // other faces.
    ++impl_->filesSerial;
    impl_->awaiting = false;
}

int FontLibrary::filesSerial() const { return impl_->filesSerial; }
bool FontLibrary::awaitingFiles() const { return impl_->awaiting; }

int FontLibrary::atlasPages() const { return static_cast<int>(impl_->pages.size()); }
int FontLibrary::openFaces() const { return static_cast<int>(impl_->faces.size()); }

// Copies a coverage bitmap into the first page with room and returns its place. On an empty page a
// 10 by 12 glyph lands at (1, 1), x becomes 11 and shelf 13, so the next glyph starts at column 12
// with column 11 left blank.
GlyphImage FontLibrary::Pack(int w, int h, const unsigned char* coverage, int pitch) {
    GlyphImage img;
    // A glyph wider or taller than 1022 cannot fit with its border and comes back without a page.
    if (w + 2 > kPageSize || h + 2 > kPageSize) return img;
    auto& pages = impl_->pages;
    Impl::Page* page = nullptr;
    for (auto& p : pages) {
        // Too wide for the rest of the row: close it and start a new shelf below. With a shelf of
        // 13, y goes from 0 to 14.
        if (p.x + w + 1 > kPageSize) {
            p.x = 0;
            p.y += p.shelf + 1;
            p.shelf = 0;
        }
        if (p.y + h + 1 <= kPageSize) {
            page = &p;
            break;
        }
    }
    if (!page) {
        if (static_cast<int>(pages.size()) >= kMaxPages) {
            // Every page is full: start over. Texts look their glyphs up again when drawn.
            ClearGlyphCache();
            // Its cursor was just reset and the size check above has passed, so the glyph fits.
            page = &pages.front();
        } else {
            Impl::Page p;
            // Coverage only: glyphs are drawn white tinted by the vertex colour.
            p.bitmap = Bitmap::CreateCoverage(kPageSize, kPageSize);
            p.bitmap->name = "GlyphAtlas" + std::to_string(pages.size());
            pages.push_back(std::move(p));
            page = &pages.back();
        }
    }
    const int x0 = page->x + 1, y0 = page->y + 1;
    for (int row = 0; row < h; ++row) {
        // Rows are pitch bytes apart in the source, which may be more than the glyph's width.
        const unsigned char* src = coverage + row * pitch;
        std::uint8_t* dst = page->bitmap->Pixel(x0, y0 + row);
        std::copy(src, src + w, dst);
    }
    page->bitmap->Touch();
    page->x += w + 1;
    page->shelf = std::max(page->shelf, h + 1);
    // The image shares ownership of the page bitmap.
    img.page = page->bitmap;
    img.x = x0;
    img.y = y0;
    img.width = w;
    img.height = h;
    return img;
}

// ---- languages -----------------------------------------------------------------------

FontScript ScriptForLanguage(std::string_view language, std::string_view text, std::string_view defaultLanguage) {
    // Leaves out untouched when the code is unknown.
    auto byCode = [](std::string_view code, FontScript& out) {
        if (code == "ja")
            out = FontScript::Japanese;
        else if (code == "ko")
            out = FontScript::Korean;
        else if (code == "zh-Hant" || code == "zh-TW" || code == "zh-HK")
            out = FontScript::TraditionalChinese;
        else if (code == "zh-Hans" || code == "zh" || code == "zh-CN")
            out = FontScript::SimplifiedChinese;
        else
            return false;
        return true;
    };
    FontScript s = FontScript::SimplifiedChinese;
    if (byCode(language, s)) return s;
    // Han characters are common to all four scripts and decide nothing, so only kana and hangul
    // are looked for.
    bool kana = false, hangul = false;
    for (size_t i = 0; i < text.size();) {
        const std::uint32_t c = NextCodepoint(text, i);
        if (InRange(c, 0x3040, 0x30FF) || InRange(c, 0x31F0, 0x31FF)) kana = true;
        if (InRange(c, 0xAC00, 0xD7AF) || InRange(c, 0x1100, 0x11FF) || InRange(c, 0x3130, 0x318F)) hangul = true;
    }
    // Hangul wins when a text contains both.
    if (hangul) return FontScript::Korean;
    if (kana) return FontScript::Japanese;
    if (byCode(defaultLanguage, s)) return s;
    return FontScript::SimplifiedChinese;
}

}  // namespace engine
