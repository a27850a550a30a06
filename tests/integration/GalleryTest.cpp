// The widget gallery driven like a finger through --script: taps flip a toggle and press
// a button (but not a disabled one), drags move a slider and scroll a list through a drag
// relay; the report's "gallery" member and a capture show the result.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ui/Bitmap.h"

namespace fs = std::filesystem;

namespace {
std::string Bin() {
    const char* b = std::getenv("ZIMVORA_BIN");
    return std::string(b ? b : ZIMVORA_TEST_BINARY_DIR "/bin") + "/zimvora";
}

nlohmann::json RunGallery(const fs::path& dir, const std::string& script, int* exitCode) {
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd = Bin() + " --headless --gallery --data-dir " + (dir / "data").string() + " --script " +
                            (dir / "script.txt").string() + " --report " + (dir / "report.json").string() + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    *exitCode = std::system(cmd.c_str());
    std::ifstream in(dir / "report.json");
    if (!in) return {};
    return nlohmann::json::parse(in, nullptr, false);
}
}  // namespace

TEST(Gallery, TapsAndDragsChangeItsWidgets) {
    const fs::path dir = fs::path(ZIMVORA_TEST_BINARY_DIR) / "gallery-test";
    fs::remove_all(dir);
    const std::string shot = (dir / "after.png").string();
    // Canvas coordinates, top-left origin (as read off a capture of the gallery).
    const std::string script =
        "at 0.5 tap 56 272\n"                  // the Sound toggle's box
        "at 0.7 drag 390 370 500 370 0.3\n"    // the volume handle, to the right
        "at 1.2 tap 105 165\n"                 // Play
        "at 1.4 tap 630 165\n"                 // Locked: disabled
        "at 1.6 drag 360 1400 360 1250 0.3\n"  // the list, upwards
        "at 2.5 shot " +
        shot +
        "\n"
        "at 3 quit\n";
    int code = 0;
    const nlohmann::json report = RunGallery(dir, script, &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(report.is_object() && report.contains("gallery")) << report.dump();
    const auto& g = report["gallery"];
    EXPECT_EQ(g["toggles"]["SoundToggle"], true);
    EXPECT_EQ(g["toggles"]["VibrationToggle"], true) << "untouched";
    // The track spans x 204..576: the handle released at 500 gives (500 - 204) / 372.
    EXPECT_NEAR(g["slider"].get<double>(), (500.0 - 204.0) / 372.0, 0.01);
    EXPECT_EQ(g["clicks"]["PlayBtn"], 1);
    EXPECT_EQ(g["clicks"]["LockedBtn"], 0);
    EXPECT_EQ(g["itemClicks"], 0) << "the drag over a row is not a click";
    // The list followed the finger 150 units and coasted on to its end (544 - 264).
    EXPECT_NEAR(g["scroll"]["contentY"].get<double>(), 280, 1.0);
    EXPECT_GT(g["scroll"]["events"].get<int>(), 5);
    // The relay over the rows saw the same drag.
    EXPECT_EQ(g["relayDrags"]["begin"], 1);
    EXPECT_EQ(g["relayDrags"]["end"], 1);
    EXPECT_GT(g["relayDrags"]["drag"].get<int>(), 3);

    std::ifstream png(shot, std::ios::binary);
    ASSERT_TRUE(png) << "capture written";
    std::stringstream bytes;
    bytes << png.rdbuf();
    const std::string data = bytes.str();
    auto image = engine::Bitmap::Decode(reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 1560);
    // The Sound toggle's check mark is drawn now: cyan pixels inside its box (y down).
    int cyan = 0;
    for (int y = 250; y < 295; ++y)
        for (int x = 34; x < 78; ++x) {
            const auto* p = image->Pixel(x, y);
            if (p[0] < 80 && p[1] > 180 && p[2] > 180) ++cyan;
        }
    EXPECT_GT(cyan, 100);
}

TEST(Gallery, HeadlessRunsRepeatExactly) {
    const std::string script = "at 0.3 drag 360 1400 360 1200 0.2\nat 0.6 tap 56 272\nat 1.5 quit\n";
    int a = 0, b = 0;
    const auto r1 = RunGallery(fs::path(ZIMVORA_TEST_BINARY_DIR) / "gallery-repeat-1", script, &a);
    const auto r2 = RunGallery(fs::path(ZIMVORA_TEST_BINARY_DIR) / "gallery-repeat-2", script, &b);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 0);
    EXPECT_EQ(r1["gallery"], r2["gallery"]);
}
