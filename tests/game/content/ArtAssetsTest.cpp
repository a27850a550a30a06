// The built art and sounds against what the screens and the run ask for: every sprite name
// a screen loads exists in its atlas, every sprite has visible pixels, nine-slice borders
// fit inside their sprite, and every one-shot sound decodes as a short clip that starts
// and ends quietly (no click on play or cut); the committed SVG sources are exactly what
// their generator writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/resources/Resources.h"
#include "engine/ui/SpriteAtlas.h"

namespace fs = std::filesystem;

namespace {

fs::path SourceDir() {
    const char* env = std::getenv("ZIMVORA_SOURCE");
    return env ? fs::path(env) : fs::path(ZIMVORA_TEST_SOURCE_DIR);
}

fs::path AssetsDir() {
    const char* env = std::getenv("ZIMVORA_ASSETS");
    return env ? fs::path(env) : fs::path(ZIMVORA_TEST_BINARY_DIR) / "assets";
}

class ArtAssets : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetRoot(AssetsDir());
        engine::SpriteAtlas::ClearCache();
    }
    void TearDown() override {
        engine::SpriteAtlas::ClearCache();
        engine::Resources::SetRoot("assets");
    }
};

// Sprites the screens load by name (table-driven ones, such as covers and skin icons, are
// checked against the tables by the content test).
const std::map<std::string, std::vector<std::string>>& ScreenSprites() {
    static const std::map<std::string, std::vector<std::string>> names = {
        {"Game",
         {"star", "star1", "star2", "star3", "great", "perfect", "perfect1", "newrecord", "ball_pre", "Easy", "Normal",
          "Hard", "hot", "piano", "new"}},
        {"SongPanel",
         {"equip",     "jewelequip",   "adlock",   "equipped",       "shop",           "shop_nor", "music",
          "music_nor", "gift",         "gift_nor", "ic_collect_pre", "ic_collect_nor", "ball",     "ball_active",
          "scene",     "scene_active", "ic_jewel", "fragmenticon",   "state1",         "state2",   "open",
          "close",     "ic_on",        "ic_off",   "language_pre",   "language_nor"}},
        {"Celebrate",
         {"chest1", "chest2", "chest3", "Box_1A", "Box_1B", "Box_1C", "Box_2A", "Box_2B", "Box_2C", "Box_3A", "Box_3B",
          "Box_3C", "endless", "replay"}},
        {"Pass",
         {"ic_unlocked", "ic_locked", "lv_unlocked", "lv_locked", "100", "200", "300", "400", "ball", "scenes"}},
        {"Quor", {"img_list_nor", "img_list_pre", "img_list_get"}},
    };
    return names;
}

const char* const kAtlases[] = {"Game", "Celebrate", "SongPanel", "Song", "Pass", "Equip", "Scene", "Quor"};

}  // namespace

TEST_F(ArtAssets, EveryAtlasLoadsWithVisibleSpritesAndBordersThatFit) {
    for (const char* name : kAtlases) {
        std::string error;
        auto atlas = engine::SpriteAtlas::Load(name, &error);
        ASSERT_NE(atlas, nullptr) << name << ": " << error;
        ASSERT_FALSE(atlas->sprites().empty()) << name;
        const auto& tex = atlas->texture();
        ASSERT_NE(tex, nullptr) << name;
        float lowest = 0;
        for (const auto& [sprite, s] : atlas->sprites()) lowest = std::max(lowest, s->rect.y + s->rect.height);
        // Empty rows under the lowest sprite would only cost texture memory.
        EXPECT_LE(static_cast<float>(tex->height) - lowest, 4.0f) << name << " ends below its sprites";
        for (const auto& [sprite, s] : atlas->sprites()) {
            const auto& r = s->rect;
            ASSERT_GE(r.x, 0) << name << "/" << sprite;
            ASSERT_GE(r.y, 0) << name << "/" << sprite;
            ASSERT_LE(r.x + r.width, tex->width) << name << "/" << sprite;
            ASSERT_LE(r.y + r.height, tex->height) << name << "/" << sprite;
            // A broken source rasterises to an empty rectangle: demand real coverage.
            long covered = 0;
            for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                    covered += tex->Pixel(x, y)[3] > 32;
            EXPECT_GE(covered, static_cast<long>(r.width * r.height * 0.05)) << name << "/" << sprite << " is empty";
            if (s->hasBorder()) {
                EXPECT_LT(s->border.x + s->border.z, r.width) << name << "/" << sprite << " left + right border";
                EXPECT_LT(s->border.y + s->border.w, r.height) << name << "/" << sprite << " bottom + top border";
            }
        }
    }
}

// Sprites sharing texels draw pieces of each other (the loading screen's title glow showed a
// sliver of the check mark at its corner), and filtering reads one texel beyond a sprite's
// edge: every two sprites of an atlas keep at least two texels apart.
TEST_F(ArtAssets, SpritesOfAnAtlasKeepApart) {
    constexpr float kGap = 2;
    std::vector<const char*> atlases(std::begin(kAtlases), std::end(kAtlases));
    atlases.push_back("Shapes");  // the widgets' shapes, drawn by the build
    for (const char* name : atlases) {
        std::string error;
        auto atlas = engine::SpriteAtlas::Load(name, &error);
        ASSERT_NE(atlas, nullptr) << name << ": " << error;
        std::vector<std::pair<std::string, engine::Rect>> rects;
        for (const auto& [sprite, sp] : atlas->sprites()) rects.emplace_back(sprite, sp->rect);
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const engine::Rect& a = rects[i].second;
                const engine::Rect& b = rects[j].second;
                const float gapX = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
                const float gapY = std::max(b.y - (a.y + a.height), a.y - (b.y + b.height));
                EXPECT_GE(std::max(gapX, gapY), kGap) << name << ": " << rects[i].first << " and " << rects[j].first;
            }
    }
}

TEST_F(ArtAssets, EverySpriteTheScreensNameExists) {
    for (const auto& [atlasName, sprites] : ScreenSprites()) {
        auto atlas = engine::SpriteAtlas::Find(atlasName);
        ASSERT_NE(atlas, nullptr) << atlasName;
        for (const auto& s : sprites) EXPECT_NE(atlas->GetSprite(s), nullptr) << atlasName << "/" << s;
    }
}

TEST_F(ArtAssets, OneShotSoundsAreShortCleanClips) {
    for (const char* name : {"star", "diamond", "ding", "success", "fail", "star_1", "star_2", "star_3", "click"}) {
        std::string error;
        auto clip = engine::AudioClip::LoadResource(std::string("Audio/") + name, &error);
        ASSERT_NE(clip, nullptr) << name << ": " << error;
        EXPECT_EQ(clip->frequency(), 44100) << name;
        EXPECT_GT(clip->length(), 0.05) << name;
        EXPECT_LT(clip->length(), 2.5) << name;
        const std::int64_t n = clip->samples();
        float peak = 0;
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c) peak = std::max(peak, std::fabs(clip->Sample(i, c)));
        EXPECT_GT(peak, 0.5f) << name << " is too quiet";
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_LT(std::fabs(clip->Sample(0, 0)), 0.05f) << name << " starts with a click";
        EXPECT_LT(std::fabs(clip->Sample(n - 1, 1)), 0.01f) << name << " ends with a click";
    }
}

TEST(ArtSources, MatchTheGenerator) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const fs::path script = SourceDir() / "content" / "art" / "generate.py";
    ASSERT_TRUE(fs::exists(script)) << script;
    const std::string cmd = "python3 '" + script.string() + "' --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "content/art is stale: run python3 content/art/generate.py";
}
