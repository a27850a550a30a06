// The daily sign-in, the music pass with its prize chest, the rating prompt and the home
// entry sequence in the real game world, pressed through the input layer.
#include "ResultsWorld.h"

#include <ctime>

#include "core/TextIds.h"
#include "data/LanguageListManager.h"
#include "data/PassListManager.h"
#include "data/UserDataCtrl.h"
#include "data/UserDataTables.h"
#include "engine/core/Time.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/home/SongPanel.h"
#include "screens/progression/GradePanel.h"
#include "screens/progression/PassPanel.h"
#include "screens/progression/SignPanel.h"

namespace {

std::int64_t Local(int y, int mo, int d, int h) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

class Progression : public ResultsWorld {
protected:
    void SetUp() override {
        ResultsWorld::SetUp();
        engine::Time::SetNow(Local(2026, 3, 10, 10));
        Until(4);
    }
    static UserDataCtrl& User() { return UserDataCtrl::Instance(); }
    static void OpenAndSettle(PanelType t) {
        UIPanelManager::Instance().OpenPanel(t);
        Frames(40);  // past the pop-in
    }
};

TEST_F(Progression, SignInPaysOncePerLocalDayAndTheVideoDoublesOnlyOnce) {
    auto& user = User();
    const int gold = user.GoldNum();
    OpenAndSettle(PanelType::SignPanel);
    Press(PanelType::SignPanel, "Anchor/ReceiveBtn");
    EXPECT_EQ(user.GoldNum(), gold + 100);
    EXPECT_EQ(user.SignDay(), 1);
    EXPECT_FALSE(Open(PanelType::SignPanel));
    // Later the same day: nothing to claim, the day's cell does nothing.
    OpenAndSettle(PanelType::SignPanel);
    auto* view = View<SignPanel>(PanelType::SignPanel);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->getBtn->gameObject()->activeSelf());
    view->OnHandleSignItem(1);
    EXPECT_EQ(user.SignDay(), 1);
    UIPanelManager::Instance().ClosePanel(PanelType::SignPanel);

    // The next day (over a month end the same rule holds: see the rules' table), day 2 is a
    // song or, every song being owned, 400 gold.
    engine::Time::SetNow(Local(2026, 3, 11, 0) + 60);
    OpenAndSettle(PanelType::SignPanel);
    const int before2 = user.GoldNum();
    Press(PanelType::SignPanel, "Anchor/ReceiveBtn");
    EXPECT_EQ(user.SignDay(), 2);
    EXPECT_TRUE(user.GoldNum() == before2 + 400 || user.GoldNum() == before2) << "a song or 400 gold";
    if (Open(PanelType::RewardPanel)) UIPanelManager::Instance().ClosePanel(PanelType::RewardPanel);

    // Day 3 by video: 600 in place of 300, credited when the video's reward arrives.
    engine::Time::SetNow(Local(2026, 3, 12, 9));
    OpenAndSettle(PanelType::SignPanel);
    ASSERT_TRUE(view->adBtn->gameObject()->activeSelf());
    const int before3 = user.GoldNum();
    Press(PanelType::SignPanel, "Anchor/ADBtn");
    WatchVideo();
    EXPECT_EQ(user.GoldNum(), before3 + 600);
    EXPECT_EQ(user.SignDay(), 3);
    // A second reward callback of the same day (a second video, a late callback) grants nothing.
    view->OnVideoReward();
    EXPECT_EQ(user.GoldNum(), before3 + 600);
    EXPECT_EQ(user.SignDay(), 3);

    // The clock set back to before the last claim gives no new day.
    engine::Time::SetNow(Local(2026, 2, 20, 9));
    EXPECT_FALSE(user.SignDayState());
    engine::Time::SetNow(Local(2026, 3, 13, 9));
    EXPECT_TRUE(user.SignDayState());
}

TEST_F(Progression, PassClaimsGrantAtTheClaimAndTheChestPays) {
    auto& user = User();
    // Seven stars: levels 1 and 2 done (3 + 3), the third row being filled.
    user.UpdateTotalStar(7);
    user.UpdatePassData(PassListManager::Instance().GetLevel(), 1, 1);
    ASSERT_EQ(PassListManager::Instance().GetLevel(), 4);
    OpenAndSettle(PanelType::PassPanel);
    auto* pass = View<PassPanel>(PanelType::PassPanel);
    ASSERT_NE(pass, nullptr);
    ASSERT_GE(pass->passItemArr.size(), 3u);

    // Level 1's free gold is credited and saved before its icons fly.
    const int gold = user.GoldNum();
    const int writes = user.WriteCount();
    Press(pass->passItemArr[0]->freeClaimBtn);
    EXPECT_EQ(user.GoldNum(), gold + 100);
    EXPECT_GT(user.WriteCount(), writes);
    EXPECT_EQ(user.GetPassByLV(1)->freeDrawState, 2);
    EXPECT_FALSE(pass->passItemArr[0]->freeClaimBtn->gameObject()->activeSelf());

    // Level 2's premium ball is owned at the claim; closing the dialog loses nothing.
    ASSERT_FALSE(user.IsExistPlayer(21));
    Press(pass->passItemArr[1]->passClaimBtn);
    EXPECT_TRUE(user.IsExistPlayer(21));
    EXPECT_EQ(user.GetPassByLV(2)->passDrawState, 2);
    ASSERT_TRUE(Open(PanelType::RewardPanel));
    UIPanelManager::Instance().ClosePanel(PanelType::RewardPanel);
    EXPECT_TRUE(user.IsExistPlayer(21));

    // Level 2's free chest: it opens by itself, its prize is saved as it shows, and it is
    // paid (once) when collected.
    const int goldBefore = user.GoldNum();
    Press(pass->passItemArr[1]->freeClaimBtn);
    ASSERT_TRUE(pass->chestOverlay.Shown());
    Frames(60 * 5);  // the hint after 1 s, the opening 3 s later
    ASSERT_EQ(pass->chestOverlay.chestState, 1);
    const ChestPrize prize = pass->chestOverlay.gift;
    ASSERT_TRUE(prize.valid());
    if (prize.kind() == ChestPrize::Gold) {
        EXPECT_EQ(user.PendingChestPrize().giftId, prize.giftId) << "saved while it shows";
    }
    Frames(60 * 4);
    EXPECT_TRUE(user.PendingChestPrize().empty());
    if (prize.kind() == ChestPrize::Gold) {
        EXPECT_EQ(user.GoldNum(), goldBefore + prize.value());
    }
    if (prize.kind() == ChestPrize::Ball) {
        EXPECT_TRUE(user.IsExistPlayer(prize.value()));
    }
}

TEST_F(Progression, PassVideoAddsThreeStarsAndTheCompletePassShowsTwenty) {
    auto& user = User();
    OpenAndSettle(PanelType::PassPanel);
    auto* pass = View<PassPanel>(PanelType::PassPanel);
    ASSERT_NE(pass, nullptr);
    // The unlock button sits on the level after the one being filled (level 2 at the start).
    ASSERT_TRUE(pass->passItemArr[1]->adBtn->gameObject()->activeSelf());
    Press(pass->passItemArr[1]->adBtn);
    WatchVideo();
    EXPECT_EQ(user.TotalStarCount(), 3);
    UIPanelManager::Instance().ClosePanel(PanelType::PassPanel);

    user.UpdateTotalStar(150);  // every level but the last row's endless one
    OpenAndSettle(PanelType::PassPanel);
    EXPECT_EQ(pass->lvText->text(), "20");
    EXPECT_FLOAT_EQ(pass->progressImage->fillAmount, 1);
}

TEST_F(Progression, RatingRecordsTheAnswerAndOnlyFiveStarsOpenTheStore) {
    auto& user = User();
    OpenAndSettle(PanelType::GradePanel);
    auto* grade = View<GradePanel>(PanelType::GradePanel);
    ASSERT_NE(grade, nullptr);
    EXPECT_FALSE(grade->confirmBtn->gameObject()->activeSelf());
    // "No" leaves the prompt unanswered.
    Press(PanelType::GradePanel, "Anchor/NoBtn");
    EXPECT_FALSE(Open(PanelType::GradePanel));
    EXPECT_FALSE(user.IsAlreadyGrade());

    OpenAndSettle(PanelType::GradePanel);
    Press(PanelType::GradePanel, "Anchor/bg/4");
    Press(PanelType::GradePanel, "Anchor/ConfirmBtn");
    EXPECT_TRUE(user.IsAlreadyGrade());
    EXPECT_FALSE(Report().contains("urls"));

    OpenAndSettle(PanelType::GradePanel);
    Press(PanelType::GradePanel, "Anchor/bg/5");
    Press(PanelType::GradePanel, "Anchor/ConfirmBtn");
    EXPECT_FALSE(Open(PanelType::GradePanel));
    ASSERT_TRUE(Report().contains("urls"));
    EXPECT_EQ(Report()["urls"].back()["url"], "market://details?id=com.morvane.zimvora");
}

TEST_F(Progression, HomeEntryShowsTheSignInFirstAndTheStarsFlyAfterIt) {
    auto& user = User();
    user.UpdateObtainedStar(4);  // the first row (3) and one more: level 2 to 3
    if (Open(PanelType::SongPanel)) UIPanelManager::Instance().ClosePanel(PanelType::SongPanel);
    UIPanelManager::Instance().OpenPanel(PanelType::SongPanel);
    ASSERT_TRUE(Open(PanelType::SignPanel));
    EXPECT_EQ(user.UpLevel(), 1);
    Frames(120);
    EXPECT_EQ(user.ObtainedStar(), 4) << "the stars wait for the pop-up";
    Frames(40);
    Press(PanelType::SignPanel, "Anchor/CloseBtn");
    Frames(120);
    EXPECT_EQ(user.ObtainedStar(), 0);
    EXPECT_EQ(user.TotalStarCount(), 4);
    auto* home = View<SongPanel>(PanelType::SongPanel);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->progress.passShowState);
    EXPECT_EQ(home->progress.sides[0].lv->text(), "3");
    EXPECT_EQ(home->progress.sides[1].lv->text(), "3");
}

TEST_F(Progression, ASeasonEndingInTheTablesLaterShowsTheCountdownsThePastOneHidesThem) {
    // The shipped season has ended: no count-down on the pass screen.
    OpenAndSettle(PanelType::PassPanel);
    auto* pass = View<PassPanel>(PanelType::PassPanel);
    ASSERT_NE(pass, nullptr);
    EXPECT_FALSE(pass->endTimeText->enabled());
    UIPanelManager::Instance().DestroyPanel(PanelType::PassPanel);
    Frames(1);

    // A new season in the tables, 3 days, 5 hours and some minutes away.
    const std::int64_t end = engine::Time::Now() + 3 * 86400 + 5 * 3600 + 600;
    UserDataTables tables = UserDataTables::Current();
    tables.passSeasonEnd = [end] { return std::optional<std::int64_t>(end); };
    UserDataTables::Install(tables);
    struct Restore {
        ~Restore() { UserDataTables::Reset(); }
    } restore;

    ASSERT_EQ(UIPanelManager::Instance().GetLogic(PanelType::SongPanel), nullptr) << "the home is built after this";
    UIPanelManager::Instance().OpenPanel(PanelType::SongPanel);
    if (Open(PanelType::SignPanel)) UIPanelManager::Instance().ClosePanel(PanelType::SignPanel);
    if (Open(PanelType::GradePanel)) UIPanelManager::Instance().ClosePanel(PanelType::GradePanel);
    Frames(2);
    auto* home = View<SongPanel>(PanelType::SongPanel);
    ASSERT_NE(home, nullptr);
    const std::string tip = LanguageListManager::Instance().GetLanguageById(static_cast<int>(TextId::PassTimePrefix));
    for (auto& side : home->progress.sides) {
        ASSERT_NE(side.tips, nullptr);
        EXPECT_TRUE(side.tips->enabled());
        EXPECT_EQ(side.tips->text(), tip + " 3D5H");
    }
    OpenAndSettle(PanelType::PassPanel);
    pass = View<PassPanel>(PanelType::PassPanel);
    EXPECT_TRUE(pass->endTimeText->enabled());
    EXPECT_EQ(pass->endTimeText->text(), "3D5H");
    EXPECT_EQ(pass->tipsText->text(), tip + " 3d5h");
}

// The vertical extent of a widget on the screen.
std::pair<float, float> Span(engine::Component* c) {
    auto* rt = dynamic_cast<engine::RectTransform*>(c->gameObject()->transform());
    engine::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    return {std::min(corners[0].y, corners[1].y), std::max(corners[0].y, corners[1].y)};
}
bool Apart(engine::Component* a, engine::Component* b) {
    const auto [a0, a1] = Span(a);
    const auto [b0, b1] = Span(b);
    return a1 <= b0 || b1 <= a0;
}

TEST_F(Progression, AClaimButtonCoversNeitherTheCaptionNorTheIconOfItsReward) {
    User().UpdateTotalStar(3 + 3);  // levels 1 and 2 reached: both sides claimable there
    User().SetPassData(1, 1, 1);
    User().SetPassData(2, 1, 1);
    OpenAndSettle(PanelType::PassPanel);
    auto* pass = View<PassPanel>(PanelType::PassPanel);
    ASSERT_NE(pass, nullptr);
    int checked = 0;
    for (const auto& row : pass->passItemArr) {
        for (bool premium : {false, true}) {
            engine::Button* claim = premium ? row->passClaimBtn : row->freeClaimBtn;
            engine::Text* caption = premium ? row->passText : row->freeText;
            engine::Image* icon = premium ? row->passIcon : row->freeIcon;
            if (!claim || !claim->gameObject()->activeInHierarchy() || !caption || caption->text().empty()) continue;
            EXPECT_TRUE(Apart(claim, caption)) << "level " << row->LVID << (premium ? " premium" : " free");
            auto [i0, i1] = Span(icon);
            const float mid = (i0 + i1) / 2, half = (i1 - i0) / 2 * icon->transform()->localScale().y;
            EXPECT_GE(mid - half, Span(caption).second - 1) << "icon over the caption, level " << row->LVID;
            ++checked;
        }
    }
    EXPECT_GE(checked, 3) << "claimable rewards with captions on screen";
    // Claimed: the button goes and the caption is back where it was.
    const float before = Span(pass->passItemArr[0]->freeText).first;
    Press(PanelType::PassPanel, "Anchor/PassList/Viewport/Content/PassItem_1/FreeIconBG/FreeClaimBtn");
    if (Open(PanelType::RewardPanel)) UIPanelManager::Instance().ClosePanel(PanelType::RewardPanel);
    Frames(2);
    EXPECT_FALSE(pass->passItemArr[0]->freeClaimBtn->gameObject()->activeSelf());
    EXPECT_LT(Span(pass->passItemArr[0]->freeText).first, before) << "lowered again";
}

// A widget's rectangle on the screen, and whether two of them share any area.
struct ScreenRect {
    float x0, y0, x1, y1;
};
ScreenRect RectOf(engine::Component* c) {
    auto* rt = dynamic_cast<engine::RectTransform*>(c->gameObject()->transform());
    engine::Vector3 k[4];
    rt->GetWorldCorners(k);
    ScreenRect r{k[0].x, k[0].y, k[0].x, k[0].y};
    for (const auto& p : k) {
        r.x0 = std::min(r.x0, p.x), r.x1 = std::max(r.x1, p.x);
        r.y0 = std::min(r.y0, p.y), r.y1 = std::max(r.y1, p.y);
    }
    return r;
}
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The next level's "+3 Stars" video pill sits on its top line, between two rows: it must
// hide nothing of either, neither the rewards' lock icons, claim buttons, icons and captions
// nor the level badges. Checked with the rows above claimable and not.
TEST_F(Progression, TheVideoPillCoversNothingOfTheRowsAroundIt) {
    const struct {
        int stars;
        bool claimable;
    } cases[] = {{3, true}, {3, false}, {6, true}};
    for (const auto& c : cases) {
        User().UpdateTotalStar(c.stars - User().TotalStarCount());
        for (int lv = 1; lv <= 2; ++lv) User().SetPassData(lv, c.claimable ? 1 : 0, c.claimable ? 1 : 0);
        OpenAndSettle(PanelType::PassPanel);
        auto* pass = View<PassPanel>(PanelType::PassPanel);
        ASSERT_NE(pass, nullptr);
        int pills = 0;
        for (const auto& row : pass->passItemArr) {
            if (!row->adBtn || !row->adBtn->gameObject()->activeInHierarchy()) continue;
            ++pills;
            const ScreenRect pill = RectOf(row->adBtn);
            for (const auto& other : pass->passItemArr) {
                std::vector<std::pair<const char*, engine::Component*>> parts = {
                    {"free lock", other->freeLockState}, {"premium lock", other->passLockState},
                    {"free claim", other->freeClaimBtn}, {"premium claim", other->passClaimBtn},
                    {"free icon", other->freeIcon},      {"premium icon", other->passIcon},
                    {"free caption", other->freeText},   {"premium caption", other->passText},
                    {"level badge", other->lvIcon}};
                for (const auto& [what, part] : parts) {
                    if (!part || !part->gameObject()->activeInHierarchy()) continue;
                    if (!part->enabled()) continue;
                    if (auto* t = dynamic_cast<engine::Text*>(part); t && t->text().empty()) continue;
                    EXPECT_FALSE(Overlap(pill, RectOf(part)))
                        << "level " << row->LVID << "'s pill over level " << other->LVID << "'s " << what << " ("
                        << c.stars << " stars" << (c.claimable ? ", claimable" : "") << ")";
                }
            }
        }
        EXPECT_EQ(pills, 1) << c.stars << " stars";
        UIPanelManager::Instance().DestroyPanel(PanelType::PassPanel);
        Frames(1);
    }
}

TEST_F(Progression, GoldNeverGoesBelowZero) {
    auto& user = User();
    user.UpdateGold(-user.GoldNum());
    user.UpdateGold(100);
    EXPECT_FALSE(user.TrySpendGold(101));
    EXPECT_EQ(user.GoldNum(), 100);
    EXPECT_TRUE(user.TrySpendGold(100));
    EXPECT_EQ(user.GoldNum(), 0);
    user.UpdateGold(-50);  // a caller's fault: the balance stops at zero
    EXPECT_EQ(user.GoldNum(), 0);
}

}  // namespace
