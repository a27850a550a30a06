// Pools: reuse by position near the hide position, parking, destroyed pools, missing rows
// and templates, and the shipped pool table.
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "core/Common.h"
#include "frame/GamePoolManager.h"
#include "frame/PoolConfigScriptableObject.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

namespace {

class GamePoolManagerTest : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        WriteAsset("Prefabs/Block.json", R"({ "name": "TH_Block", "rotation": [0, 90, 0], "scale": 2 })");
        WriteAsset("Prefabs/Effects/BlockEffect.json", R"({ "name": "BlockEffect" })");
        auto table = std::make_unique<PoolConfigScriptableObject>();
        table->configArr = {{PoolType::Block, "Prefabs/Block"},
                            {PoolType::Arrow, "Prefabs/NoArrow"},
                            {PoolType::Block, "Prefabs/Other"}};  // the first row of a kind counts
        table->effectArr = {{EffectPoolType::BlockEffect, "Prefabs/Effects/BlockEffect"}};
        PoolConfigScriptableObject::SetInstance(std::move(table));
        GamePoolManager::ResetForTests();
    }
    void TearDown() override {
        GamePoolManager::ResetForTests();
        PoolConfigScriptableObject::ResetInstance();
        FrameWorld::TearDown();
    }
    static GamePoolManager& P() { return GamePoolManager::Instance(); }
};

TEST_F(GamePoolManagerTest, ReuseByPosition) {
    GameObject* a = P().GetObjByPoolType(PoolType::Block);
    ASSERT_NE(a, nullptr);
    // Parked: under the scenes root, at the hide position, scale 1, authored rotation kept.
    EXPECT_EQ(a->transform()->parent(), GameCommons::ScenesParentTrans());
    EXPECT_EQ(a->name(), "TH_Block(Clone)");
    EXPECT_EQ(a->transform()->localPosition(), Common::HidePos);
    EXPECT_EQ(a->transform()->localScale(), Vector3::One());
    EXPECT_NEAR(a->transform()->localEulerAngles().y, 90, 1e-3f);

    // Not placed yet: the same instance again.
    EXPECT_EQ(P().GetObjByPoolType(PoolType::Block), a);
    // Within distance 2 of the hide position it still counts as free ...
    a->transform()->SetPosition({5001, 5001, 5000});
    EXPECT_EQ(P().GetObjByPoolType(PoolType::Block), a);
    // ... at distance 3 it is taken, so a second instance comes.
    a->transform()->SetPosition({5003, 5000, 5000});
    GameObject* b = P().GetObjByPoolType(PoolType::Block);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    b->transform()->SetPosition({0, 0, 10});
    // Given back by moving it to the hide position: the first free one in creation order.
    a->transform()->SetPosition(Common::HidePos);
    b->transform()->SetPosition(Common::HidePos);
    EXPECT_EQ(P().GetObjByPoolType(PoolType::Block), a);
    EXPECT_EQ(P().poolDic[PoolType::Block].size(), 2u);
    // Deactivating is not giving back: the pool never looks at the active flag.
    a->transform()->SetPosition({0, 0, 0});
    a->SetActive(false);
    EXPECT_EQ(P().GetObjByPoolType(PoolType::Block), b);

    // Effects live under the effects root, in their own lists.
    GameObject* e = P().GetEffectObjByType(EffectPoolType::BlockEffect);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->transform()->parent(), GameCommons::EffectTrans);
    EXPECT_EQ(P().GetEffectObjByType(EffectPoolType::BlockEffect), e);
    EXPECT_EQ(P().poolDic.size(), 1u);
    EXPECT_EQ(P().effectDic.size(), 1u);
}

TEST_F(GamePoolManagerTest, DestroyPoolAndDestroyedInstances) {
    engine::Ptr<GameObject> a(P().GetObjByPoolType(PoolType::Block));
    a->transform()->SetPosition({0, 0, 0});
    engine::Ptr<GameObject> b(P().GetObjByPoolType(PoolType::Block));
    P().DestroyPool(PoolType::Block);
    EXPECT_TRUE(a == nullptr);  // at once, not at the end of the frame
    EXPECT_TRUE(b == nullptr);
    EXPECT_EQ(P().poolDic.count(PoolType::Block), 0u);
    GameObject* fresh = P().GetObjByPoolType(PoolType::Block);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(P().poolDic[PoolType::Block].size(), 1u);
    P().DestroyPool(PoolType::Diamond);  // no list: nothing happens
    P().DestroyPool(EffectPoolType::BoomEffect);

    // An instance destroyed by its user leaves the list instead of being handed out.
    engine::Scene::DestroyImmediate(fresh);
    GameObject* next = P().GetObjByPoolType(PoolType::Block);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(P().poolDic[PoolType::Block].size(), 1u);
}

TEST_F(GamePoolManagerTest, MissingRowsAndTemplates) {
    LogCapture log;
    EXPECT_EQ(P().GetObjByPoolType(PoolType::Diamond), nullptr);
    EXPECT_EQ(P().GetEffectObjByType(EffectPoolType::BoomEffect), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"the poolClassConfig is null==========",
                                                                    "the poolClassConfig is null=========="}));
    log.Clear();
    EXPECT_EQ(P().GetObjByPoolType(PoolType::Arrow), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"the path obj is null, check the pathPrefabs/NoArrow"}));
    EXPECT_EQ(P().poolDic.count(PoolType::Arrow), 0u);
}

TEST(PoolConfigTest, RowsAndShippedTable) {
    LogCapture log;
    auto t = PoolConfigScriptableObject::FromJson(nlohmann::json::parse(R"({
        "configArr": [ { "poolType": "Block", "prefabPath": "P/A" }, { "poolType": 9, "prefabPath": "P/B" },
                       { "poolType": "Nope", "prefabPath": "P/C" }, { "poolType": "Block", "prefabPath": "P/D" } ],
        "effectArr": [ { "effectType": "BoomEffect" } ] })"),
                                                  "test");
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"the pool table test configArr row 2: needs a known kind and a prefabPath",
                                        "the pool table test effectArr row 0: needs a known kind and a prefabPath"}));
    ASSERT_NE(t.GetConfigByType(PoolType::Block), nullptr);
    EXPECT_EQ(t.GetConfigByType(PoolType::Block)->prefabPath, "P/A");
    EXPECT_EQ(t.GetConfigByType(PoolType::Block_New)->prefabPath, "P/B");
    EXPECT_EQ(t.GetConfigByType(EffectPoolType::BoomEffect), nullptr);

    // The shipped table has a row for every kind the game acquires.
    engine::Resources::SetRoot(std::string(ZIMVORA_TEST_SOURCE_DIR) + "/assets");
    PoolConfigScriptableObject::ResetInstance();
    log.Clear();
    auto& shipped = PoolConfigScriptableObject::Instance();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (int v : {1, 2, 3, 4, 5, 6, 8, 9, 10})
        EXPECT_NE(shipped.GetConfigByType(static_cast<PoolType>(v)), nullptr) << v;
    for (int v : {1, 4, 5, 8, 9, 10, 11, 12})
        EXPECT_NE(shipped.GetConfigByType(static_cast<EffectPoolType>(v)), nullptr) << v;
    PoolConfigScriptableObject::ResetInstance();
}

}  // namespace
