/*
 * Turns text with simple tags into positioned glyphs. ParseRichText makes spans, ShapeSpans turns
 * them into unsplittable clusters measured in font units, BreakLines groups clusters into lines,
 * and Arrange scales, places and aligns the glyphs. Since shaping does not depend on size,
 * LayoutFitted shapes once and repeats only Arrange while it searches for the best size.
 * LayoutText wraps this and, when an ellipsis is wanted, searches for the longest start of the
 * text that fits. Positions are in the rectangle's units with y growing downwards from its top.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Number.h"

namespace engine {

namespace {

// Reads the UTF-8 character at byte i, which must lie inside s. E3 80 81 gives 3, then 0xC0, then
// 0x3001. A stray continuation byte or a sequence cut off by the end yields the single byte's
// value.
std::uint32_t Decode(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + static_cast<size_t>(n) > s.size()) n = 1;
    std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
    return c;
}

bool InRange(std::uint32_t c, std::uint32_t a, std::uint32_t b) { return c >= a && c <= b; }

// Characters between which a line may break without a space (CJK writing).
bool IsCJK(std::uint32_t c) {
    // The first range also takes in kana and CJK punctuation, so the two lists below have to keep
    // punctuation on the right line.
    return InRange(c, 0x2E80, 0x9FFF) || InRange(c, 0xAC00, 0xD7AF) || InRange(c, 0xF900, 0xFAFF) ||
           InRange(c, 0xFF00, 0xFFEF) || InRange(c, 0x20000, 0x2FFFF);
}
// No line starts with these...
bool NoBreakBefore(std::uint32_t c) {
    static const std::uint32_t list[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0xFF09, 0x300D,
                                         0x300F, 0x3011, 0x300B, 0x3009, 0x30FC, 0x2026, 0x3063, 0x30C3, 0x3041, 0x3043,
                                         0x3045, 0x3047, 0x3049, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
                                         0x30E7, 0x3083, 0x3085, 0x3087, ',',    '.',    '!',    '?',    ':',    ';',
                                         ')',    ']',    '}',    0x00BB, 0x201D, 0x2019};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}
// ...and none ends with these.
bool NoBreakAfter(std::uint32_t c) {
    static const std::uint32_t list[] = {0xFF08, 0x300C, 0x300E, 0x3010, 0x300A, 0x3008,
                                         '(',    '[',    '{',    0x00AB, 0x201C, 0x2018};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}
bool IsSpace(std::uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

// A cluster: the glyphs of one or more characters that cannot be split.
struct Cluster {
    // Line breaking compares the last character of one cluster with the first of the next, so both
    // are kept.
    std::uint32_t first;  // first character
    std::uint32_t last;   // last character
    // Index into the spans, which gives the cluster its size and colour.
    int span;
    // Half-open range in Shaped::glyphs.
    size_t glyphBegin, glyphEnd;
    float advance;  // font units
    // A newline cluster has no glyphs and no width; it ends a line and belongs to none.
    bool newline = false;
};

// Holds no sizes, so the same shaping serves each size that best fit tries.
struct Shaped {
    std::vector<Cluster> clusters;
    std::vector<ShapedGlyph> glyphs;
};

// Each span is shaped on its own, and each piece between newlines too, so no ligature or kerning
// reaches across a tag or a line end.
Shaped ShapeSpans(const std::vector<RichSpan>& spans, FontFace* face, const std::string& language) {
    Shaped out;
    for (int si = 0; si < static_cast<int>(spans.size()); ++si) {
        std::string_view text = spans[static_cast<size_t>(si)].text;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t nl = text.find('\n', start);
            const std::string_view part =
                text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            if (!part.empty()) {
                const auto& g = face->Shape(part, language);
                const size_t base = out.glyphs.size();
                out.glyphs.insert(out.glyphs.end(), g.begin(), g.end());
                // Group glyphs by cluster (left to right text: clusters ascend).
                size_t i = 0;
                while (i < g.size()) {
                    size_t j = i + 1;
                    while (j < g.size() && g[j].cluster == g[i].cluster) ++j;
                    const size_t cbeg = g[i].cluster;
                    // A cluster's bytes run up to the next cluster's start. For "e" followed by a
                    // combining acute (65 CC 81) as one cluster, cend is 3; k starts at 2, steps
                    // back over the continuation byte to 1, and `last` becomes U+0301.
                    const size_t cend = j < g.size() ? g[j].cluster : part.size();
                    Cluster c;
                    c.first = Decode(part, cbeg);
                    // The last character of the cluster.
                    size_t k = cend > cbeg ? cend - 1 : cbeg;
                    while (k > cbeg && (static_cast<unsigned char>(part[k]) & 0xC0) == 0x80) --k;
                    c.last = Decode(part, k);
                    c.span = si;
                    // i and j count within this piece; adding base makes them indices into the
                    // combined list.
                    c.glyphBegin = base + i;
                    c.glyphEnd = base + j;
                    c.advance = 0;
                    for (size_t q = i; q < j; ++q) c.advance += g[q].advance;
                    out.clusters.push_back(c);
                    i = j;
                }
            }
            if (nl == std::string_view::npos) break;
            Cluster br{'\n', '\n', si, out.glyphs.size(), out.glyphs.size(), 0, true};
            out.clusters.push_back(br);
            start = nl + 1;
        }
    }
    return out;
}

// brokeWord marks a line cut where no break was allowed. Arrange reports it as not fitting, so
// best fit goes on to a smaller size.
struct LineSpan {
    size_t begin, end;  // clusters [begin, end)
    float width;
    bool brokeWord;
};

// Breaks clusters into lines no wider than maxWidth (infinite = only at newlines).
std::vector<LineSpan> BreakLines(const Shaped& s, const std::vector<float>& sizeOf, float unitScale, float maxWidth) {
    // Greedy: each line takes clusters until one overflows, then goes back to the last allowed
    // break. The outer test is <= so that empty text gives one empty line, and "a\n" gives two.
    std::vector<LineSpan> lines;
    const auto& cl = s.clusters;
    size_t begin = 0;
    while (begin <= cl.size()) {
        float width = 0;
        size_t lastBreak = std::string::npos;  // break allowed before cluster lastBreak
        float widthAtBreak = 0;
        size_t i = begin;
        bool ended = false, brokeWord = false;
        for (; i < cl.size(); ++i) {
            const Cluster& c = cl[i];
            if (c.newline) {
                ended = true;
                break;
            }
            const float adv = c.advance * sizeOf[static_cast<size_t>(c.span)] * unitScale;
            if (i > begin) {
                const Cluster& p = cl[i - 1];
                // A break is allowed after a run of spaces, or beside a CJK character unless the
                // punctuation lists forbid it. The lists do not apply after a space.
                const bool opportunity =
                    (IsSpace(p.last) && !IsSpace(c.first)) || ((IsCJK(p.last) || IsCJK(c.first)) && !IsSpace(c.first) &&
                                                               !NoBreakBefore(c.first) && !NoBreakAfter(p.last));
                if (opportunity) {
                    // Noted before the overflow test, so a line can also break right before the
                    // cluster that does not fit.
                    lastBreak = i;
                    widthAtBreak = width;
                }
            }
            // Spaces never overflow a line; they hang past its end. i > begin keeps at least one
            // cluster on a line, without which a very narrow box would loop for ever. The 0.01
            // absorbs rounding.
            if (!IsSpace(c.first) && width + adv > maxWidth + 0.01f && i > begin) {
                // With all characters 10 wide and maxWidth 100, "hello world" overflows at "d".
                // The line goes back to "w", where the width was 60, and the trailing space is
                // then taken off to leave 50.
                if (lastBreak != std::string::npos && lastBreak > begin) {
                    i = lastBreak;
                    width = widthAtBreak;
                } else {
                    brokeWord = true;
                }
                break;
            }
            width += adv;
        }
        // Trailing spaces do not count towards the width.
        size_t end = i;
        float w = width;
        for (size_t k = end; k > begin && IsSpace(cl[k - 1].first); --k)
            w -= cl[k - 1].advance * sizeOf[static_cast<size_t>(cl[k - 1].span)] * unitScale;
        lines.push_back({begin, end, std::max(0.0f, w), brokeWord});
        if (i >= cl.size()) break;
        // Steps over the newline itself. Spaces after it stay, so indentation survives.
        begin = ended ? i + 1 : i;
        if (!ended)
            while (begin < cl.size() && IsSpace(cl[begin].first) && !cl[begin].newline)
                ++begin;  // a wrapped line starts with no spaces
        if (begin >= cl.size() && !ended) break;
    }
    return lines;
}

// Lays out at one given size. Lines are first placed from the top-left corner, then moved by the
// alignment once the total height is known. st.face must not be null; LayoutFitted checks that.
TextLayoutResult Arrange(const std::vector<RichSpan>& spans, const Shaped& s, const TextSettings& st, float fontSize) {
    TextLayoutResult r;
    r.fontSize = fontSize;
    FontFace* face = st.face;
    const float unit = 1.0f / face->unitsPerEm();
    // Under best fit, size tags shrink along with the text: with a set size of 40 and 20 being
    // tried, <size=60> becomes 30. The lower bound of 1 avoids dividing by zero.
    const float scaleTags = fontSize / std::max(1.0f, st.fontSize);
    std::vector<float> sizeOf;
    for (const auto& sp : spans) sizeOf.push_back(sp.size ? *sp.size * (st.bestFit ? scaleTags : 1.0f) : fontSize);
    const float maxWidth = st.wrap ? st.extents.x : 1e30f;
    const auto lines = BreakLines(s, sizeOf, unit, maxWidth);

    // The descent is added below, so it counts as a positive distance under the baseline.
    const float asc = face->ascender() * unit, desc = face->descender() * unit, gap = face->lineGap() * unit;
    float y = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const LineSpan& ls = lines[li];
        float size = 0;
        for (size_t k = ls.begin; k < ls.end; ++k)
            size = std::max(size, sizeOf[static_cast<size_t>(s.clusters[k].span)]);
        // After a final newline ls.begin is one past the last cluster, hence the clamped index.
        if (size <= 0) {
            // An empty line takes the size of the span it sits in.
            const size_t at = std::min(ls.begin, s.clusters.empty() ? 0 : s.clusters.size() - 1);
            size = s.clusters.empty() ? fontSize : sizeOf[static_cast<size_t>(s.clusters[at].span)];
        }
        // The largest size on a line sets its height, so one big word pushes the following lines
        // down.
        const float height = (asc + desc + gap) * size * st.lineSpacing;
        TextLine line;
        line.baseline = y + asc * size;
        line.height = height;
        line.size = size;
        line.width = ls.width;
        // The first line is kept even when it is too tall. Line gap and spacing are left out of
        // the test, since they would lie below the last line.
        if (st.truncate && li > 0 && y + (asc + desc) * size > st.extents.y + 0.5f) {
            r.fits = false;
            break;
        }
        if (ls.brokeWord) r.fits = false;
        line.firstGlyph = static_cast<int>(r.glyphs.size());
        float x = 0;
        for (size_t k = ls.begin; k < ls.end; ++k) {
            const Cluster& c = s.clusters[k];
            const float sz = sizeOf[static_cast<size_t>(c.span)];
            const Color col = spans[static_cast<size_t>(c.span)].color.value_or(st.color);
            for (size_t g = c.glyphBegin; g < c.glyphEnd; ++g) {
                const ShapedGlyph& sg = s.glyphs[g];
                // Spaces produce no glyph but still move x. Font offsets grow upwards, so offsetY
                // is subtracted.
                if (!IsSpace(c.first))
                    r.glyphs.push_back(
                        {sg.glyph, x + sg.offsetX * unit * sz, line.baseline - sg.offsetY * unit * sz, sz, col});
                x += sg.advance * unit * sz;
            }
        }
        line.glyphCount = static_cast<int>(r.glyphs.size()) - line.firstGlyph;
        r.lines.push_back(line);
        r.width = std::max(r.width, line.width);
        y += height;
    }
    // The last line needs no spacing below it.
    if (!r.lines.empty()) {
        const TextLine& last = r.lines.back();
        r.height = last.baseline + desc * last.size;
    }
    if (r.height > st.extents.y + 0.5f) r.fits = false;
    // With wrap off, width does not clear `fits`, so best fit then goes by height alone.
    if (st.wrap && r.width > st.extents.x + 0.5f) r.fits = false;

    // Alignment inside the rectangle.
    const float fx = AnchorFractionX(st.alignment), fy = AnchorFractionY(st.alignment);
    // Negative when the text is too tall: height 120 in a box of 100 with fy 0.5 gives -10,
    // spreading the overflow evenly.
    const float dy = (st.extents.y - r.height) * fy;
    for (const TextLine& line : r.lines) {
        // line.width leaves out trailing spaces, so they do not pull centred or right-aligned text
        // aside.
        const float dx = (st.extents.x - line.width) * fx;
        for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            r.glyphs[static_cast<size_t>(g)].x += dx;
            r.glyphs[static_cast<size_t>(g)].y += dy;
        }
    }
    for (TextLine& line : r.lines) line.baseline += dy;
    return r;
}

}  // namespace

// Unknown tags, bad values and closing tags with nothing open stay in the text as written. Tags
// left open apply to the end. Empty text gives no spans when rich, and one empty span when not.
std::vector<RichSpan> ParseRichText(std::string_view text, bool rich) {
    std::vector<RichSpan> out;
    if (!rich) {
        out.push_back({std::string(text), std::nullopt, std::nullopt});
        return out;
    }
    // Separate stacks let colour and size tags overlap without being nested properly.
    std::vector<Color> colors;
    std::vector<float> sizes;
    std::string cur;
    // Must run before either stack changes, because the span takes its colour and size from the
    // tops at this moment.
    auto flush = [&] {
        if (cur.empty()) return;
        RichSpan s{cur, std::nullopt, std::nullopt};
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        out.push_back(std::move(s));
        cur.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag.rfind("color=", 0) == 0) {
                    std::string v(tag.substr(6));
                    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
                    Color c;
                    // Only the "#" form is taken; <color=red> stays visible as text.
                    if (!v.empty() && v[0] == '#' && Color::TryParseHtml(v.c_str(), c)) {
                        flush();
                        colors.push_back(c);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    const auto v = Number::ParseFloat(tag.substr(5));
                    if (v && *v > 0 && *v < 1000) {
                        flush();
                        sizes.push_back(*v);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/size" && !sizes.empty()) {
                    flush();
                    sizes.pop_back();
                } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
                } else {
                    handled = false;
                }
                // Bold and italic tags get here as handled and vanish without effect. Otherwise
                // the "<" is added as plain text and scanning goes on behind it.
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        cur.push_back(text[i]);
        ++i;
    }
    flush();
    return out;
}

namespace {

// Without a face the result is empty. Best fit halves the range of whole sizes, which relies on a
// smaller size fitting wherever a larger one does.
TextLayoutResult LayoutFitted(std::string_view text, const TextSettings& st) {
    TextLayoutResult empty;
    empty.fontSize = st.fontSize;
    if (!st.face) return empty;
    const auto spans = ParseRichText(text, st.richText);
    const Shaped shaped = ShapeSpans(spans, st.face, st.language);
    if (!st.bestFit) return Arrange(spans, shaped, st, st.fontSize);
    // The largest whole size between min and max at which the text fits.
    int lo = static_cast<int>(std::floor(st.minSize)), hi = static_cast<int>(std::floor(st.maxSize));
    if (hi < lo) std::swap(lo, hi);
    TextLayoutResult best = Arrange(spans, shaped, st, static_cast<float>(lo));
    // Nothing smaller may be tried, so the minimum is returned with `fits` false.
    if (!best.fits) return best;
    while (lo < hi) {
        // From 10 to 40 this tries 25, then 33 if that fits, then 29 if 33 does not. Rounding up
        // matters: with lo 10 and hi 11, rounding down would try 10 again and never end.
        const int mid = (lo + hi + 1) / 2;
        TextLayoutResult r = Arrange(spans, shaped, st, static_cast<float>(mid));
        if (r.fits) {
            lo = mid;
            best = std::move(r);
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

}  // namespace

TextLayoutResult LayoutText(std::string_view text, const TextSettings& st) {
    TextLayoutResult r = LayoutFitted(text, st);
    if (!st.ellipsis || !st.face) return r;
    // Tests the measured box, not `fits`, which a broken word also clears.
    const auto inside = [&st](const TextLayoutResult& x) {
        return x.height <= st.extents.y + 0.5f && x.width <= st.extents.x + 0.5f;
    };
    // A word broken inside the rectangle still reads; only text past its edges is cut.
    if (inside(r)) return r;
    // At the size best fit ended on, the longest start of the text that fits with the
    // ellipsis after it (character boundaries, found by halving).
    TextSettings cut = st;
    cut.ellipsis = false;
    // Equal limits pin best fit to the size already found. cut.fontSize stays as set in that case,
    // because Arrange scales the size tags by the ratio of the two.
    cut.minSize = cut.maxSize = r.fontSize;
    if (!cut.bestFit) cut.fontSize = r.fontSize;
    const std::vector<ShapedGlyph>& dots = st.face->Shape("\xE2\x80\xA6", st.language);
    // Glyph 0 means the face lacks the ellipsis character, so three dots stand in.
    const std::string_view mark = !dots.empty() && dots[0].glyph != 0 ? "\xE2\x80\xA6" : "...";
    std::vector<size_t> ends;  // byte ends of the first 1, 2, ... characters
    // A character ends where the next byte is not a continuation byte: "aé" takes 1 + 2 bytes and
    // gives 1 and 3.
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    // Lays out the first `chars` characters plus the mark; zero gives the mark alone. Trailing
    // blanks go so that the mark sits against the last word, and a tag still open colours the mark
    // too.
    const auto attempt = [&](size_t chars) {
        std::string head(text.substr(0, chars ? ends[chars - 1] : 0));
        while (!head.empty() && (head.back() == ' ' || head.back() == '\n' || head.back() == '\t')) head.pop_back();
        head += mark;
        return LayoutFitted(head, cut);
    };
    // The whole text is known not to fit, so at least one character is dropped: 12 characters
    // start with hi at 11.
    size_t lo = 0, hi = ends.empty() ? 0 : ends.size() - 1;
    // The fallback if no longer start fits, returned even when the mark alone is too wide.
    TextLayoutResult best = attempt(0);
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        TextLayoutResult t = attempt(mid);
        if (inside(t)) {
            lo = mid;
            best = std::move(t);
        } else {
            hi = mid - 1;
        }
    }
    best.fits = false;  // the text shown is not the whole text
    return best;
}

}  // namespace engine
