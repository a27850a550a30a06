/*
 * Checks small helpers: cutting a copy suffix off a name, shuffling a run of integers, scaling an
 * effect tree, working out the aspect factor and mapping language indices to fonts and codes.
 * Results are compared with literals, except the shuffle, which is judged by a statistical bound
 * under a fixed seed. The scaling test overwrites a static ratio and adds objects to the shared
 * scene, so it restores the one and clears the other before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/GameCommons.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "frame/GameTools.h"

using namespace engine;

// The third case pins the cut to the last "(": cutting seven characters from the first one would
// turn "a(b)c(Clone)" into "aone)".
TEST(GameTools, RemoveNameStripsTheCopySuffix) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SongPanel(Clone)", "SongPanel"},
        {"Block", "Block"},
        {"a(b)c(Clone)", "a(b)c"},
        {"Odd(", "Odd"},  // fewer than seven characters after "(": removes to the end
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GameTools::RemoveName(c.in), c.out) << c.in;
}

TEST(GameTools, GetRandomArrIsAUniformPermutation) {
    Random::Seed(20261223);
    std::map<std::vector<int>, int> seen;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        auto a = GameTools::GetRandomArr(1, 3);
        auto sorted = a;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3}));
        ++seen[a];
    }
    // Must hold before the sum below, which visits only permutations that were drawn and would
    // miss the share of an absent one.
    ASSERT_EQ(seen.size(), 6u);
    // Chi-square with 5 degrees of freedom; 20.5 is the 0.999 quantile. The seed is fixed,
    // so the figure is the same on every run.
    double chi = 0;
    const double expected = draws / 6.0;
    // Each permutation is expected 10000 times, so a count of 10100 adds 100 * 100 / 10000 = 1.
    for (const auto& [perm, n] : seen) chi += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi, 20.5);
    EXPECT_TRUE(GameTools::GetRandomArr(5, 0).empty());
    EXPECT_TRUE(GameTools::GetRandomArr(5, -2).empty());
}

TEST(GameTools, UIEffectAdaptScalesEveryLevelByTheAspectFactor) {
    const float saved = GameCommons::AspectRatio;
    GameCommons::AspectRatio = 1.25f;
    GameObject* effect = GameObject::Create("Effect");
    GameObject* child = GameObject::Create("c", effect->transform());
    GameObject* grand = GameObject::Create("g", child->transform());
    GameTools::UIEffectAdapt(effect->transform());
    EXPECT_FLOAT_EQ(effect->transform()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(child->transform()->localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(grand->transform()->localScale().y, 1.25f);
    // Local scales multiply down the tree: 1 * 1.25 * 1.25 = 1.5625.
    EXPECT_FLOAT_EQ(grand->transform()->lossyScale().z, 1.5625f);
    GameCommons::AspectRatio = saved;
    Scene::Get().Clear();
}

TEST(GameCommons, AspectFactorGrowsAwayFromTheReferenceShape) {
    const struct {
        float w, h, factor;
    } cases[] = {
        {720, 1560, 1.0f}, {1080, 1920, 1.21875f}, {1536, 2048, 1.625f}, {1080, 2400, 1.02564f}, {1440, 3120, 1.0f},
    };
    // The reference is 1560 / 720 = 2.1667. For 1080x1920 the factor is 2.1667 / 1.7778 = 1.21875;
    // the taller 1080x2400 gives 2.2222 / 2.1667, so both directions end above 1.
    for (const auto& c : cases)
        EXPECT_NEAR(GameCommons::ComputeAspectRatio(c.w, c.h), c.factor, 1e-3f) << c.w << "x" << c.h;
}

TEST(GameTools, EveryLanguageGetsTheBoldFont) {
    for (int lang = 1; lang <= 10; ++lang)
        EXPECT_EQ(GameTools::FontForLanguage(lang), "Font/PangMenZhengDaoBiao") << lang;
    EXPECT_STREQ(GameTools::LanguageCode(3), "zh-Hant");
    EXPECT_STREQ(GameTools::LanguageCode(6), "ja");
    EXPECT_STREQ(GameTools::LanguageCode(0), "en");
    EXPECT_STREQ(GameTools::LanguageCode(11), "en");
}
