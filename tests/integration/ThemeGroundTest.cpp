// The scenery themes as the player sees them: a run of the real executable, headless, with
// the theme equipped, captured before and after the theme's colour switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "IntegrationSupport.h"
#include "engine/render/Texture.h"

namespace {
namespace fs = std::filesystem;

std::shared_ptr<engine::Texture> ReadPng(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    return engine::Texture::Decode(bytes.data(), bytes.size(), &error);
}

// Median colour of the open ground on both sides of the track in the lower half of the
// frame, where no tile of the shipped map passes (the median skips passing sparks).
std::array<int, 3> GroundColour(const engine::Texture& img) {
    std::array<std::vector<int>, 3> ch;
    const int w = img.width();
    for (int y = 1000; y < 1500; y += 10)
        for (int x : {20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 130,
                      580, 590, 600, 610, 620, 630, 640, 650, 660, 670, 680, 690}) {
            const unsigned char* p = &img.pixels()[(static_cast<size_t>(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c) ch[c].push_back(p[c]);
        }
    std::array<int, 3> m{};
    for (int c = 0; c < 3; ++c) {
        std::nth_element(ch[c].begin(), ch[c].begin() + ch[c].size() / 2, ch[c].end());
        m[c] = ch[c][ch[c].size() / 2];
    }
    return m;
}

TEST(ThemeGround, TheLakeStaysDarkBlueGreenWaterAcrossItsColourSwitch) {
    TempDir dir;
    fs::create_directories(dir.path / "data" / "json");
    std::ofstream(dir.path / "data" / "json" / "userData.json")
        << R"({"NewPlayer": 0, "totalGameNum": 0, "sceneList": [1, 7], "sceneID": 7})";
    std::ofstream(dir.path / "shots.txt")
        << walkthrough::At(6, "shot " + (dir.path / "before.png").string())
        << walkthrough::At(30, "shot " + (dir.path / "after.png").string()) << walkthrough::At(30.2, "quit");
    const fs::path report = dir.path / "report.json";
    const RunResult r =
        RunGame({"--headless", "--data-dir", (dir.path / "data").string(), "--report", report.string(), "--song",
                 "1062", "--seed", "3", "--autoplay", "perfect", "--script", (dir.path / "shots.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    const auto j = ReadJson(report);
    ASSERT_EQ(j["runs"].size(), 1u);
    ASSERT_EQ(j["runs"][0]["scene"], 7);
    // 6 s is before the first colour switch, 30 s after it.
    for (const char* name : {"before.png", "after.png"}) {
        auto img = ReadPng(dir.path / name);
        ASSERT_NE(img, nullptr) << name;
        const auto c = GroundColour(*img);
        SCOPED_TRACE(std::string(name) + " ground " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                     std::to_string(c[2]));
        // Night water: dark, blue-green, with more blue than green (not a glowing green or
        // a grey-mauve wash).
        EXPECT_LE(*std::max_element(c.begin(), c.end()), 60);
        EXPECT_GE(c[1] - c[0], 20);
        EXPECT_GE(c[2], c[1]);
    }
}

// The neon sun of the first theme sits in a top corner at the same place on every screen
// shape: its bright disc (sun colours are full red, never white like the stars), in the
// top tenth's outer quarters, is centred 12 % of the width from the side and 4.5 % of the
// height from the top, and round.
TEST(ThemeGround, TheSunIsARoundDiscInTheSameCornerOnEveryScreenShape) {
    for (const auto& [w, h] : {std::pair{720, 1560}, std::pair{1080, 1440}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TempDir dir;
        fs::create_directories(dir.path / "data" / "json");
        std::ofstream(dir.path / "data" / "json" / "userData.json")
            << R"({"NewPlayer": 0, "totalGameNum": 0, "sceneList": [1], "sceneID": 1})";
        const fs::path shot = dir.path / "sky.png";
        const RunResult r =
            RunGame({"--headless", "--data-dir", (dir.path / "data").string(), "--song", "1062", "--seed", "3",
                     "--autoplay", "perfect", "--screen", std::to_string(w) + "x" + std::to_string(h), "--screenshot",
                     shot.string(), "--at", "8"});
        ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
        auto img = ReadPng(shot);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->width(), w);
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h / 10; ++y)
            for (int x = 0; x < w; ++x) {
                if (x >= w / 4 && x < w - w / 4) continue;  // the corners only
                const unsigned char* p = &img->pixels()[(static_cast<size_t>(y) * w + x) * 4];
                if (p[0] < 240 || p[2] > 200) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        ASSERT_GE(x1, 0) << "no sun in a top corner";
        const double cx = (x0 + x1) / 2.0 / w, cy = (y0 + y1) / 2.0 / h;
        const double dw = (x1 - x0 + 1.0) / h, dh = (y1 - y0 + 1.0) / h;
        SCOPED_TRACE("disc x " + std::to_string(x0) + ".." + std::to_string(x1) + " y " + std::to_string(y0) + ".." +
                     std::to_string(y1));
        EXPECT_NEAR(std::min(cx, 1 - cx), 0.12, 0.01);
        EXPECT_NEAR(cy, 0.045, 0.005);
        // A radius of 3.25 % of the height, as wide as it is high.
        EXPECT_NEAR(dw, 0.065, 0.008);
        EXPECT_NEAR(dh, 0.065, 0.008);
    }
}

}  // namespace
