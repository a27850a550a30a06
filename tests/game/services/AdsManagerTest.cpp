// The device rules of advertising: which devices never get ads.
#include <gtest/gtest.h>

#include "engine/resources/Resources.h"
#include "services/AdsManager.h"

TEST(AdsDeviceRules, TabletsWithLittleMemoryAndListedModelsHaveNoAds) {
    // The root is set before the load below, so the model list comes from the assets beside the
    // test binary.
    engine::Resources::SetRoot(ZIMVORA_TEST_BINARY_DIR "/assets");
    const auto& models = AdsManager::ResourceLoadMobileModel();
    ASSERT_EQ(models.size(), 42u);
    const struct {
        // Memory counts against tablets alone: 1126 is still forbidden and 1127 is allowed, while
        // a phone with 512 passes. Listed models are refused on both kinds of device, ignoring
        // case but matching the whole name, so RMX2020X is allowed.
        bool pad;
        int memory;
        const char* model;
        bool forbidden;
    } cases[] = {
        {true, 1024, "Desktop", true},    {true, 1126, "Desktop", true},    {true, 1127, "Desktop", false},
        {false, 512, "Desktop", false},   {false, 8192, "RMX2020", true},   {false, 8192, "rmx2020", true},
        {false, 8192, "TECNO-bf7", true}, {false, 8192, "RMX2020X", false}, {false, 8192, "", false},
        {true, 4096, "merlin", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdsManager::IsForbidden({c.pad, c.memory, c.model}, models), c.forbidden)
            << (c.pad ? "tablet " : "phone ") << c.memory << " MB, model '" << c.model << "'";
}
