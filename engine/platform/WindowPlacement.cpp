/*
 * Computes a window rectangle from integer screen sizes and keeps the player's last one as a small
 * JSON file. Fit and FitsOnADisplay are pure arithmetic on client rectangles plus the frame's
 * borders, while Load and Save share the path from FileIn and the same five keys. Load checks only
 * the file's form and the size's range, so whether the rectangle still lies on a screen is left to
 * FitsOnADisplay.
 */
#include "engine/platform/WindowPlacement.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace engine {

IntRect WindowPlacement::Fit(const IntRect& usable, const Borders& b, int refW, int refH, int minW, int minH) {
    const int availW = std::max(1, usable.w - b.left - b.right);
    const int availH = std::max(1, usable.h - b.top - b.bottom);
    // A whole multiple of the aspect in lowest terms (6 x 13 for 720 x 1560): the picture
    // then fills the client area exactly, with no letterbox bar, and is drawn straight into
    // the window. Height-bound for a portrait picture on a landscape screen; width-bound on
    // a narrow one.
    const int g = std::max(1, std::gcd(refW, refH));
    const int unitW = std::max(1, refW / g), unitH = std::max(1, refH / g);
    // The scarcer direction sets the multiple: for 720 x 1560, a usable 1920 x 1040 with a
    // 30-pixel title bar leaves 1920 x 1010, so k = min(320, 77) = 77 and the client area is 462 x
    // 1001.
    const int k = std::max(1, std::min(availW / unitW, availH / unitH));
    int w = k * unitW;
    int h = k * unitH;
    // The minimum is applied last, so it overrides both the aspect and the available space.
    w = std::max(w, minW);
    h = std::max(h, minH);
    IntRect r;
    r.w = w;
    r.h = h;
    r.x = usable.x + b.left + (availW - w) / 2;
    r.y = usable.y + b.top + (availH - h) / 2;
    return r;
}

bool WindowPlacement::FitsOnADisplay(const IntRect& r, const Borders& b, const std::vector<IntRect>& usable) {
    if (r.w <= 0 || r.h <= 0) return false;
    const int left = r.x - b.left, top = r.y - b.top, right = r.x + r.w + b.right, bottom = r.y + r.h + b.bottom;
    // A single display must hold the whole framed window: one straddling two displays fails, and
    // so does an empty list.
    return std::any_of(usable.begin(), usable.end(), [&](const IntRect& u) {
        return left >= u.x && top >= u.y && right <= u.x + u.w && bottom <= u.y + u.h;
    });
}

std::string WindowPlacement::FileIn(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "window.json").string();
}

std::optional<WindowPlacement> WindowPlacement::Load(const std::string& dataDir) {
    const std::string path = FileIn(dataDir);
    std::error_code ec;
    if (dataDir.empty() || !std::filesystem::exists(path, ec)) return std::nullopt;
    std::string error;
    const auto text = AtomicFile::Read(path, &error);
    if (!text) {
        Log::Warning("window: cannot read " + path + ": " + error);
        return std::nullopt;
    }
    // With exceptions off, bad JSON gives a discarded value, which the is_object test below
    // rejects.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    const auto num = [&j](const char* k) { return j.contains(k) && j[k].is_number_integer(); };
    if (!j.is_object() || !num("x") || !num("y") || !num("width") || !num("height")) {
        Log::Warning("window: ignoring the malformed placement in " + path);
        return std::nullopt;
    }
    WindowPlacement p;
    p.rect = {j["x"].get<int>(), j["y"].get<int>(), j["width"].get<int>(), j["height"].get<int>()};
    p.fullscreen = j.value("fullscreen", false);
    if (p.rect.w < 16 || p.rect.h < 16 || p.rect.w > 16384 || p.rect.h > 16384) {
        Log::Warning("window: ignoring the out-of-range size in " + path);
        return std::nullopt;
    }
    return p;
}

bool WindowPlacement::Save(const std::string& dataDir) const {
    // No folder means nowhere to write, which is not logged.
    if (dataDir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const nlohmann::json j = {
        {"x", rect.x}, {"y", rect.y}, {"width", rect.w}, {"height", rect.h}, {"fullscreen", fullscreen}};
    std::string error;
    if (!AtomicFile::Write(FileIn(dataDir), j.dump(2) + "\n", &error)) {
        Log::Warning("window: cannot save the placement: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
