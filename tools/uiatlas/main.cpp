// uiatlas OUTDIR: draws the "Shapes" atlas, white anti-aliased shapes that UI images tint
// (plus the night gradient, in its own colours), and writes Shapes.png and Shapes.json in
// the atlas format of engine/ui/SpriteAtlas.h.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/Bitmap.h"

using engine::Bitmap;

namespace {

constexpr int kSize = 512;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Signed distance to a rounded rectangle centred at the origin.
float RoundRect(float x, float y, float hw, float hh, float r) {
    const float qx = std::fabs(x) - (hw - r), qy = std::fabs(y) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

struct Entry {
    std::string name;
    int x, y, w, h;
    int border[4];  // left, bottom, right, top
};

struct Sheet {
    std::shared_ptr<Bitmap> bmp = Bitmap::Create(kSize, kSize, 0xFFFFFF00u);
    std::vector<Entry> entries;

    // Coverage from a signed distance (negative inside), anti-aliased over one pixel.
    void Shape(const Entry& e, const std::function<float(float, float)>& alpha) {
        for (int py = 0; py < e.h; ++py)
            for (int px = 0; px < e.w; ++px) {
                const float x = static_cast<float>(px) + 0.5f - static_cast<float>(e.w) * 0.5f;
                const float y = static_cast<float>(e.h) * 0.5f - (static_cast<float>(py) + 0.5f);
                auto* d = bmp->Pixel(e.x + px, e.y + py);
                d[0] = d[1] = d[2] = 255;
                d[3] = static_cast<std::uint8_t>(std::lround(Clamp01(alpha(x, y)) * 255.0f));
            }
        entries.push_back(e);
    }
};

float Fill(float sd) { return Clamp01(0.5f - sd); }

float Star(float x, float y, float outer, float inner) {
    // Inside test of a five-pointed star, by angle sector, with a soft edge.
    const float pi = 3.14159265f;
    const float a = std::atan2(x, y);  // 0 at the top
    const float r = std::sqrt(x * x + y * y);
    const float sector = 2 * pi / 5;
    float t = std::fmod(a + 2 * pi, sector) / sector;  // 0..1 across one point
    t = std::fabs(t - 0.5f) * 2;                       // 1 at the point, 0 between points
    // Edge radius along a straight line between the tip and the inner vertex.
    const float edge = inner + (outer - inner) * t * t * 0.6f + (outer - inner) * t * 0.4f;
    return Fill(r - edge);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: uiatlas OUTDIR\n");
        return 2;
    }
    const std::string out = argv[1];
    Sheet s;
    // 9-slice cards and buttons.
    s.Shape({"rounded", 0, 0, 96, 96, {32, 32, 32, 32}},
            [](float x, float y) { return Fill(RoundRect(x, y, 47, 47, 28)); });
    s.Shape({"rounded_small", 100, 0, 48, 48, {16, 16, 16, 16}},
            [](float x, float y) { return Fill(RoundRect(x, y, 23, 23, 12)); });
    s.Shape({"pill", 152, 0, 128, 64, {32, 32, 32, 32}},
            [](float x, float y) { return Fill(RoundRect(x, y, 63, 31, 31)); });
    s.Shape({"outline", 284, 0, 96, 96, {32, 32, 32, 32}}, [](float x, float y) {
        const float d = RoundRect(x, y, 46, 46, 28);
        return Fill(std::fabs(d + 2.5f) - 2.5f);
    });
    // Soft glow: a rounded rectangle fading out over 40 pixels.
    s.Shape({"glow", 384, 0, 128, 128, {56, 56, 56, 56}}, [](float x, float y) {
        const float d = RoundRect(x, y, 24, 24, 16);
        const float t = Clamp01(1 - d / 40.0f);
        return d <= 0 ? 1.0f : t * t * 0.9f;
    });
    s.Shape({"circle", 0, 100, 96, 96, {0, 0, 0, 0}},
            [](float x, float y) { return Fill(std::sqrt(x * x + y * y) - 47); });
    s.Shape({"ring", 100, 100, 96, 96, {0, 0, 0, 0}},
            [](float x, float y) { return Fill(std::fabs(std::sqrt(x * x + y * y) - 42) - 5); });
    s.Shape({"knob", 200, 100, 96, 96, {0, 0, 0, 0}}, [](float x, float y) {
        const float r = std::sqrt(x * x + (y + 3) * (y + 3));
        const float body = Fill(std::sqrt(x * x + y * y) - 40);
        const float shade = Clamp01(1 - (r - 38) / 8) * 0.35f;
        return std::max(body, shade);
    });
    s.Shape({"check", 300, 136, 96, 96, {0, 0, 0, 0}}, [](float x, float y) {
        // Two thick strokes: (-28,2)->(-8,-20) and (-8,-20)->(30,22).
        auto seg = [](float px, float py, float ax, float ay, float bx, float by) {
            const float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
            const float t = std::fmax(0.0f, std::fmin(1.0f, (wx * vx + wy * vy) / (vx * vx + vy * vy)));
            const float dx = wx - vx * t, dy = wy - vy * t;
            return std::sqrt(dx * dx + dy * dy);
        };
        const float d = std::min(seg(x, y, -28, 2, -8, -20), seg(x, y, -8, -20, 30, 22)) - 7;
        return Fill(d);
    });
    s.Shape({"star", 400, 140, 96, 96, {0, 0, 0, 0}}, [](float x, float y) { return Star(x, y, 46, 19); });
    s.Shape({"square", 0, 200, 16, 16, {0, 0, 0, 0}}, [](float, float) { return 1.0f; });
    // The night gradient, drawn in its own colours: #1B1140 at the top to #0B0A1A below.
    {
        Entry e{"night", 20, 200, 8, 256, {0, 0, 0, 0}};
        for (int py = 0; py < e.h; ++py) {
            const float t = static_cast<float>(py) / static_cast<float>(e.h - 1);
            const float r = 0x1B + (0x0B - 0x1B) * t, g = 0x11 + (0x0A - 0x11) * t, b = 0x40 + (0x1A - 0x40) * t;
            for (int px = 0; px < e.w; ++px) {
                auto* d = s.bmp->Pixel(e.x + px, e.y + py);
                d[0] = static_cast<std::uint8_t>(std::lround(r));
                d[1] = static_cast<std::uint8_t>(std::lround(g));
                d[2] = static_cast<std::uint8_t>(std::lround(b));
                d[3] = 255;
            }
        }
        s.entries.push_back(e);
    }
    // A vertical white-to-clear fade (sheens on cards and bars).
    {
        Entry e{"fade", 32, 200, 8, 128, {0, 0, 0, 0}};
        for (int py = 0; py < e.h; ++py)
            for (int px = 0; px < e.w; ++px) {
                auto* d = s.bmp->Pixel(e.x + px, e.y + py);
                d[0] = d[1] = d[2] = 255;
                d[3] = static_cast<std::uint8_t>(std::lround(255.0f * (1 - static_cast<float>(py) / 127.0f)));
            }
        s.entries.push_back(e);
    }

    // Repeat each sprite's edge pixels two pixels outwards so that filtering at a sprite's
    // edge never samples its neighbour (the gradient's sides would darken otherwise).
    for (const auto& e : s.entries)
        for (int py = -2; py < e.h + 2; ++py)
            for (int px = -2; px < e.w + 2; ++px) {
                if (px >= 0 && px < e.w && py >= 0 && py < e.h) continue;
                const int x = e.x + px, y = e.y + py;
                if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
                const int sx = e.x + std::clamp(px, 0, e.w - 1), sy = e.y + std::clamp(py, 0, e.h - 1);
                const auto* src = s.bmp->Pixel(sx, sy);
                auto* dst = s.bmp->Pixel(x, y);
                for (int k = 0; k < 4; ++k) dst[k] = src[k];
            }

    // The sheet is cropped below its last sprite (and that sprite's repeated edge), rounded up
    // to four rows: rows nobody samples would only take memory on the CPU and the GPU.
    int used = 0;
    for (const auto& e : s.entries) used = std::max(used, e.y + e.h + 2);
    const int height = std::min(kSize, (used + 3) / 4 * 4);
    if (height < kSize) {
        auto cropped = Bitmap::Create(kSize, height, 0xFFFFFF00u);
        std::copy(s.bmp->rgba.begin(), s.bmp->rgba.begin() + static_cast<std::ptrdiff_t>(cropped->rgba.size()),
                  cropped->rgba.begin());
        s.bmp = cropped;
    }

    nlohmann::ordered_json j;
    j["image"] = "Shapes.png";
    j["sprites"] = nlohmann::ordered_json::object();
    for (const auto& e : s.entries) {
        nlohmann::ordered_json sp;
        sp["rect"] = {e.x, e.y, e.w, e.h};
        if (e.border[0] || e.border[1] || e.border[2] || e.border[3])
            sp["border"] = {e.border[0], e.border[1], e.border[2], e.border[3]};
        j["sprites"][e.name] = sp;
    }
    if (!s.bmp->WritePng(out + "/Shapes.png")) {
        std::fprintf(stderr, "uiatlas: cannot write %s/Shapes.png\n", out.c_str());
        return 1;
    }
    std::ofstream js(out + "/Shapes.json");
    js << j.dump(2) << "\n";
    if (!js) {
        std::fprintf(stderr, "uiatlas: cannot write %s/Shapes.json\n", out.c_str());
        return 1;
    }
    return 0;
}
