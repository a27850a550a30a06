// The store side of the home screen in the whole game world: the daily diamond gift over a
// midnight, the video gift, the skins list's tabs, the equip button's buy / video / elsewhere
// paths, and the bonus values. Buttons are pressed where they are drawn.
#include <ctime>

#include "ContentServer.h"
#include "ResultsWorld.h"
#include "core/GameOptions.h"
#include "data/JsonDataTool.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/UserDataTables.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "gameplay/BlockScene.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/SongPanel.h"
#include "services/AdsManager.h"

namespace {

// 2026-12-24 23:59:00 local time: a minute before midnight.
std::int64_t LocalTime(int y, int mon, int d, int h, int min) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2026 and 12 are stored as 126 and 11.
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = min;
    // A negative value leaves it to mktime to work out whether summer time holds on that date; 0
    // would claim standard time and shift a summer date by an hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// The world these store tests share: a local content server, a clock set just before midnight, and
// helpers that open the store or its skins list and read widgets by object path. Paths start below
// the screen's root, as in Press. Reads go through the built widgets, so a test sees what the
// screen shows as well as what the user data holds.
class Store : public ResultsWorld {
protected:
    // Called from ScreensWorld::SetUp before the scene is instantiated, so the content address
    // already points at the local server when the game is built.
    void Configure(engine::Options&) override {
        server_ =
            std::make_unique<testaudio::ContentServer>(ZIMVORA_TEST_BINARY_DIR "/content", std::vector<std::string>{});
        ASSERT_TRUE(server_->ok());
        GameOptions::Current().contentUrl = server_->baseUrl();
    }
    void SetUp() override {
        ResultsWorld::SetUp();
        engine::Input::Start();
        // Set one minute before the day changes, so the gift test can move to the next date with a
        // single further SetNow.
        engine::Time::SetNow(LocalTime(2026, 12, 24, 23, 59));
        auto& u = UserDataCtrl::Instance();
        if (u.IsNewPlayer()) u.UpdateNewPlayer();
        // Steps frames up to four seconds of game time, at most 240 at 60 a second; if the clock
        // is already past that, no frame is stepped.
        Until(4);
        AdsManager::Instance().HideBannerAd(true);  // the banner would cover the bottom bar
    }
    void TearDown() override {
        // The lookups put in by Unowned and the set clock are global, not part of the fixture, so
        // they are dropped here or the next test would start with them.
        UserDataTables::Reset();
        engine::Time::ClearNow();
        ResultsWorld::TearDown();
    }
    SongPanel* OpenStore() {
        // Closed first so that opening is a real entry to the screen even when it is already up,
        // as on the second call after midnight.
        UIPanelManager::Instance().ClosePanel(PanelType::SongPanel);
        UIPanelManager::Instance().OpenPanel(PanelType::SongPanel);
        Frames(2);
        // The home entry's pop-ups (the daily sign-in) are not what these tests are about.
        for (PanelType t : {PanelType::SignPanel, PanelType::PassPanel})
            if (Open(t)) UIPanelManager::Instance().ClosePanel(t);
        // Hidden again now that the screen has been opened anew, because Press fails on a covered
        // widget.
        AdsManager::Instance().HideBannerAd(true);
        Frames(2);
        Press(PanelType::SongPanel, "Anchor/ShopBtn");
        Frames(2);
        return View<SongPanel>(PanelType::SongPanel);
    }
    SongPanel* OpenSkins() {
        SongPanel* home = OpenStore();
        Press(PanelType::SongPanel, "Anchor/ShopPanel/BallBG/ReceiveBtn");
        Frames(2);
        return home;
    }
    // These balls and themes are not owned (as event items are), so their lock types act.
    static void Unowned(std::set<int> balls, std::set<int> scenes) {
        // Starts from the game's own tables so that only the two lock lookups change; the tests
        // install this before they open the skins list.
        UserDataTables t = UserDataTables::FromGameTables();
        // The old lookups are copied out first: the new lambdas outlive this call and fall back on
        // them, and the fields they came from are overwritten below.
        auto pb = t.playerLockType, ps = t.sceneLockType;
        // A listed id answers 4, any other id gets the old answer, or none if there was no lookup.
        // With Unowned({2}, {}), ball 2 gives 4 while ball 3 still goes to pb.
        t.playerLockType = [pb, balls](int id) -> std::optional<int> {
            if (balls.count(id)) return 4;
            return pb ? pb(id) : std::nullopt;
        };
        t.sceneLockType = [ps, scenes](int id) -> std::optional<int> {
            if (scenes.count(id)) return 4;
            return ps ? ps(id) : std::nullopt;
        };
        UserDataTables::Install(t);
    }
    // A screen that is not built or a path that is not found also gives false, so a false result
    // alone does not show that the widget exists.
    static bool Shown(PanelType t, const std::string& path) {
        BaseLogic* l = UIPanelManager::Instance().GetLogic(t);
        engine::Transform* n = l && l->uiPanel ? l->uiPanel->panelTrans->Find(path) : nullptr;
        return n && n->gameObject()->activeInHierarchy();
    }
    // The image at `path` is drawn (the red dots are switched on and off this way).
    static bool Lit(PanelType t, const std::string& path) {
        BaseLogic* l = UIPanelManager::Instance().GetLogic(t);
        engine::Transform* n = l && l->uiPanel ? l->uiPanel->panelTrans->Find(path) : nullptr;
        auto* img = n ? n->gameObject()->GetComponent<engine::Image>() : nullptr;
        // Both switches count: an enabled image under an inactive parent is not lit, nor is a
        // disabled image on an active object.
        return img && img->enabled() && n->gameObject()->activeInHierarchy();
    }
    // Gives an empty string when the screen, the object or its text component is missing, so a
    // comparison with real text fails instead of crashing.
    static std::string TextAt(PanelType t, const std::string& path) {
        BaseLogic* l = UIPanelManager::Instance().GetLogic(t);
        engine::Transform* n = l && l->uiPanel ? l->uiPanel->panelTrans->Find(path) : nullptr;
        auto* text = n ? n->gameObject()->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "";
    }
    static constexpr PanelType kHome = PanelType::SongPanel;
    std::unique_ptr<testaudio::ContentServer> server_;
};

TEST_F(Store, TheFreeGiftIsSavedAtOnceThenTheVideoGiftUntilMidnight) {
    auto& user = UserDataCtrl::Instance();
    // Later balances are checked relative to this one, so the test does not depend on what a new
    // save starts with.
    const int gold = user.GoldNum();
    OpenStore();
    ASSERT_TRUE(Shown(kHome, "Anchor/ShopPanel"));
    EXPECT_TRUE(Lit(kHome, "Anchor/ShopBtn/Red")) << "the free gift waits: the bar's dot is on";
    EXPECT_EQ(TextAt(kHome, "Anchor/ShopPanel/DailyBG/Text"), "+50");
    Press(kHome, "Anchor/ShopPanel/DailyBG/ReceiveBtn");
    // Credited and saved before the icons have flown: a fresh read of the save has it.
    EXPECT_EQ(user.GoldNum(), gold + 50);
    const auto saved = JsonDataTool::ReadJson<UserData>(engine::Device::persistentDataPath() + "/json/userData.json");
    EXPECT_EQ(saved.goldCost, gold + 50);
    EXPECT_FALSE(user.GetShopDailyState());
    EXPECT_FALSE(Shown(kHome, "Anchor/ShopPanel/DailyBG/ReceiveBtn"));
    EXPECT_TRUE(Shown(kHome, "Anchor/ShopPanel/DailyBG/ADBtn"));
    EXPECT_EQ(TextAt(kHome, "Anchor/ShopPanel/DailyBG/Text"), "+200");
    EXPECT_FALSE(Lit(kHome, "Anchor/ShopBtn/Red")) << "no ball dot is set";
    // One second of game time, after which the displayed count must have caught up with the
    // balance.
    Frames(60);
    EXPECT_EQ(TextAt(kHome, "Anchor/ShopPanel/DiamondBtn/Text"), std::to_string(gold + 50));

    // The video gift, as often as videos are watched.
    for (int i = 1; i <= 2; ++i) {
        Press(kHome, "Anchor/ShopPanel/DailyBG/ADBtn");
        WatchVideo();
        // The balance is gold + 250 after the first video and gold + 450 after the second, so the
        // button has to stay usable after a reward.
        EXPECT_EQ(user.GoldNum(), gold + 50 + 200 * i);
    }

    // Past midnight the free gift is back.
    engine::Time::SetNow(LocalTime(2026, 12, 25, 0, 0) + 1);
    // The state follows the clock at once; the buttons are read only after the store has been
    // opened again.
    EXPECT_TRUE(user.GetShopDailyState());
    OpenStore();
    EXPECT_TRUE(Shown(kHome, "Anchor/ShopPanel/DailyBG/ReceiveBtn"));
    EXPECT_EQ(TextAt(kHome, "Anchor/ShopPanel/DailyBG/Text"), "+50");
}

TEST_F(Store, TheSkinsTabsShowTheirCellsAndTheSceneTabPutsTheEquippedBallBack) {
    SongPanel* home = OpenSkins();
    ASSERT_TRUE(Shown(kHome, "Anchor/ShopList"));
    // Counted against the data tables, so adding a ball or theme does not break the test.
    EXPECT_EQ(home->playerItemArr.size(), PlayerInfoManager::Instance().ReadData().size());
    EXPECT_EQ(home->sceneItemArr.size(), SceneListManager::Instance().ReadData().size());
    EXPECT_TRUE(Shown(kHome, "Anchor/ShopList/EquipPlayerBtn"));
    EXPECT_FALSE(Shown(kHome, "Anchor/ShopList/EquipSceneBtn"));
    const int equipped = UserDataCtrl::Instance().PlayerID();
    // Cells are named by item id, so the last part of the path is the id expected in
    // selectPlayerId.
    Press(kHome, "Anchor/ShopList/ItemList/Viewport/Content/3");
    EXPECT_EQ(home->selectPlayerId, 3);
    EXPECT_EQ(PlayerManager::Instance().CurrentPlayer()->PlayerID(), 3);
    Press(kHome, "Anchor/ShopList/SceneBtn");
    EXPECT_TRUE(Shown(kHome, "Anchor/ShopList/EquipSceneBtn"));
    EXPECT_TRUE(Shown(kHome, "Anchor/ShopList/ItemList/SceneViewport"));
    EXPECT_FALSE(Shown(kHome, "Anchor/ShopList/ItemList/Viewport"));
    EXPECT_EQ(home->selectPlayerId, equipped);
    // The ball in the world must go back too, not just the selection in the list, or the preview
    // of ball 3 would remain.
    EXPECT_EQ(PlayerManager::Instance().CurrentPlayer()->PlayerID(), equipped);
    Press(kHome, "Anchor/ShopList/CloseBtn");
    EXPECT_FALSE(Shown(kHome, "Anchor/ShopList"));
}

TEST_F(Store, BuyingABallWithExactlyItsPriceEquipsItAndAddsItsBonus) {
    Unowned({2}, {});
    auto& user = UserDataCtrl::Instance();
    // UpdateGold takes a change, not a new balance: from 120 this adds 180, from 500 it takes 200,
    // and both end at 300.
    user.UpdateGold(300 - user.GoldNum());  // ball 2 costs 300
    SongPanel* home = OpenSkins();
    Press(kHome, "Anchor/ShopList/ItemList/Viewport/Content/2");
    EXPECT_TRUE(home->playerEquip.ShowsPrice());
    // Before the purchase the ball's own bonus appears in brackets; afterwards the text is the
    // plain total, 102% if totalJewel is 2.
    EXPECT_NE(TextAt(kHome, "Anchor/ShopList/DisplayVal/DiamondBG/Text").find("(+2%)"), std::string::npos);
    Press(kHome, "Anchor/ShopList/EquipPlayerBtn");
    EXPECT_EQ(user.GoldNum(), 0);
    EXPECT_EQ(user.PlayerID(), 2);
    EXPECT_TRUE(user.IsExistPlayer(2));
    EXPECT_EQ(TextAt(kHome, "Anchor/ShopList/EquipPlayerBtn/Text"), screens::Lang(TextId::Equipped));
    EXPECT_EQ(TextAt(kHome, "Anchor/ShopList/DisplayVal/DiamondBG/Text"), std::to_string(100 + home->totalJewel) + "%");
    // A lower bound, since other owned items may add to the total.
    EXPECT_GE(home->totalJewel, 2);
    EXPECT_EQ(Events("unlock_skin"), 1);
}

TEST_F(Store, AVideoRewardEquipsTheItemItWasForEvenWhenTheSelectionMovedOn) {
    Unowned({4}, {3});
    auto& user = UserDataCtrl::Instance();
    SongPanel* home = OpenSkins();
    Press(kHome, "Anchor/ShopList/ItemList/Viewport/Content/4");  // lock type 2: a video
    ASSERT_TRUE(Shown(kHome, "Anchor/ShopList/EquipPlayerBtn/AD"));
    Press(kHome, "Anchor/ShopList/EquipPlayerBtn");
    // The handler is called directly because the video covers the list, and Press would fail on a
    // covered cell.
    home->OnPlayerItemClick(1);  // the player looks at another ball while the video plays (under it)
    WatchVideo();
    EXPECT_EQ(user.PlayerID(), 4);
    // The selection was moved to ball 1 above, so finding 4 here shows that the reward brought it
    // back.
    EXPECT_EQ(home->selectPlayerId, 4);
    EXPECT_EQ(TextAt(kHome, "Anchor/ShopList/EquipPlayerBtn/Text"), screens::Lang(TextId::Equipped));

    // The same for a theme.
    Press(kHome, "Anchor/ShopList/SceneBtn");
    Press(kHome, "Anchor/ShopList/ItemList/SceneViewport/Content/3");
    ASSERT_TRUE(Shown(kHome, "Anchor/ShopList/EquipSceneBtn/AD"));
    Press(kHome, "Anchor/ShopList/EquipSceneBtn");
    home->OnSceneItemClick(1);
    WatchVideo();
    EXPECT_EQ(user.SceneID(), 3);
    EXPECT_EQ(home->selectSceneId, 3);
}

TEST_F(Store, TheThemeEquippedInTheListIsTheNextRunsEvenForAReturningPlayer) {
    auto& user = UserDataCtrl::Instance();
    // Raised only from zero; any other count already makes this a returning player.
    if (user.TotalGameNum() == 0) user.UpdateTotalGameNum();  // a run was finished before
    OpenSkins();
    Press(kHome, "Anchor/ShopList/SceneBtn");
    Press(kHome, "Anchor/ShopList/ItemList/SceneViewport/Content/5");
    Press(kHome, "Anchor/ShopList/EquipSceneBtn");
    // Theme 5 was not passed to Unowned and a single press must equip it; the test stops here if
    // it did not, as the rest relies on it.
    ASSERT_EQ(user.SceneID(), 5);
    Press(kHome, "Anchor/ShopList/CloseBtn");
    // Song 1004's own theme is 1: the equipped one still wins for this run.
    GameCtrl::Instance().GameReady(1004, 1);
    Frames(2);
    // Must hold before the next line, which dereferences the scene.
    ASSERT_NE(BlockManager::Instance().CurrentScene(), nullptr);
    EXPECT_EQ(BlockManager::Instance().CurrentScene()->SceneID, 5);
    // Starting a song with another theme must leave the saved choice alone as well.
    EXPECT_EQ(user.SceneID(), 5);
}

}  // namespace
