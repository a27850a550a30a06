// The results screen in the real game: the run's result and diamonds stored once, the
// new-player layout, the suggested songs, the Next / Replay / Home routes and the preview
// that must not cancel the player's own choice.
#include "ResultsWorld.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "frame/GameMessages.h"
#include "screens/progression/RewardPanel.h"

#include "core/TextIds.h"
#include "data/LanguageListManager.h"
#include "data/SongCommonData.h"
#include "data/SongListManager.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "screens/home/SongPanel.h"
#include "screens/ingame/CelebrateLogic.h"
#include "screens/ingame/CelebratePanel.h"
#include "screens/ingame/TipPanel.h"

namespace {

class Results : public ResultsWorld {
protected:
    void SetUp() override {
        ResultsWorld::SetUp();
        SignedAllWeekAndRated();
        Until(4);  // past the start-up run
        RunEntry::starter = [this](int id, int scale) { started.emplace_back(id, scale); };
        RunEntry::restarter = [this] { ++restarts; };
    }
    // Ends a run of `song` with `stars`, `gold` diamonds picked up, and opens the results.
    CelebratePanel* EndRun(int song, int stars, int gold = 0, int jewelPercent = 0) {
        auto& pm = PlayerManager::Instance();
        pm.ToPalyMp3ID = song;
        pm.StarCount = stars;
        pm.PlayingGoldNum = gold;
        pm.UpdatePropertyVal(0, jewelPercent);
        pm.PlayingScore = 100 * stars;
        GameCtrl::Instance().curState = GameState::GameEnd;
        UIPanelManager::Instance().ClosePanel(PanelType::GamePanel);
        UIPanelManager::Instance().OpenPanel(PanelType::CelebratePanel);
        return View<CelebratePanel>(PanelType::CelebratePanel);
    }
    static CelebrateLogic* Logic() {
        return UIPanelManager::Instance().GetLogic<CelebrateLogic>(PanelType::CelebratePanel);
    }
    static bool Shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool Shown(engine::GameObject* g) { return g && g->activeInHierarchy(); }
    static void MakeReturning() {
        auto& u = UserDataCtrl::Instance();
        if (u.IsNewPlayer()) u.UpdateNewPlayer();
    }

    std::vector<std::pair<int, int>> started;
    int restarts = 0;
};

TEST_F(Results, NewPlayerLayoutGrantsOnceAndStopsBeingNew) {
    auto& user = UserDataCtrl::Instance();
    ASSERT_TRUE(user.IsNewPlayer());
    const int gold0 = user.GoldNum();
    CelebratePanel* v = EndRun(1004, 2, 7, 25);
    ASSERT_NE(v, nullptr);
    // ceil(1.25 * 7) = 9 diamonds, shown and granted.
    EXPECT_EQ(v->goldNum->text(), "+9");
    EXPECT_EQ(user.GoldNum(), gold0 + 9);
    EXPECT_EQ(v->diamondText->text(), std::to_string(gold0 + 9));
    EXPECT_EQ(user.GetSongStar(1004), 2);
    // Next only, with the pointing hand; no fragment bar.
    EXPECT_TRUE(Shown(v->nextBtn));
    EXPECT_FALSE(Shown(v->homeBtn));
    EXPECT_FALSE(Shown(v->restartBtn));
    EXPECT_TRUE(Shown(v->handObj));
    EXPECT_FALSE(Shown(v->fragmentObj));
    // No bare fragment count without its icon, no light trail; the list reaches up to Next.
    EXPECT_FALSE(Shown(v->scoreText));
    EXPECT_FALSE(Shown(v->effectTrans ? v->effectTrans->gameObject() : nullptr));
    engine::Vector3 next[4], list[4];
    dynamic_cast<engine::RectTransform*>(v->nextBtn->transform())->GetWorldCorners(next);
    v->songListRect->GetWorldCorners(list);
    EXPECT_LT(list[1].y, next[0].y);       // below Next...
    EXPECT_GT(list[1].y, next[0].y - 60);  // ...with no empty band between
    EXPECT_FALSE(user.IsNewPlayer());
    EXPECT_EQ(Events("rookie_firstoverpage"), 1);
    EXPECT_EQ(Events("overpage_enter"), 2);  // both services
    EXPECT_EQ(Events("diamond_gain"), 2);
    EXPECT_EQ(v->songName->text(), SongListManager::Instance().GetSongByID(1004)->name);

    // A language refresh re-localises but grants nothing again.
    UIPanelManager::Instance().RefreshLanguage();
    Frames(5);
    EXPECT_EQ(user.GoldNum(), gold0 + 9);
    EXPECT_EQ(Events("diamond_gain"), 2);

    // The next results screen has the returning player's layout.
    UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
    v = EndRun(1005, 1);
    EXPECT_TRUE(Shown(v->homeBtn));
    EXPECT_TRUE(Shown(v->restartBtn));
    EXPECT_FALSE(Shown(v->handObj));
    EXPECT_TRUE(Shown(v->fragmentObj));
    EXPECT_TRUE(Shown(v->scoreText));
    ASSERT_NE(v->effectTrans, nullptr);
    EXPECT_TRUE(Shown(v->effectTrans->gameObject()));
    EXPECT_EQ(v->effectTrans->parent(), v->songItemArr.front()->itemObj->transform());
    EXPECT_EQ(Events("rookie_firstoverpage"), 1);
    EXPECT_EQ(Events("rookie_secondoverpage"), 1);
}

TEST_F(Results, SavedResultKeepsTheBestAndEndlessComesWithTheFirstThreeStars) {
    MakeReturning();
    auto& user = UserDataCtrl::Instance();
    const struct {
        int stars, savedAfter;
        bool endlessAfter;
    } runs[] = {{2, 2, false}, {1, 2, false}, {3, 3, true}, {0, 3, true}};
    for (const auto& r : runs) {
        const int writes = user.WriteCount();
        CelebratePanel* v = EndRun(1001, r.stars);
        // Result, diamonds, fragments and counters: one write of the whole record.
        EXPECT_EQ(user.WriteCount(), writes + 1) << r.stars;
        std::ifstream file(user.FilePath());
        const auto saved = nlohmann::json::parse(file, nullptr, false);
        ASSERT_TRUE(saved.is_object());
        EXPECT_EQ(saved["goldCost"], user.GoldNum());
        EXPECT_EQ(user.GetSongStar(1001), r.savedAfter) << r.stars;
        EXPECT_EQ(user.IsEndless(1001), r.endlessAfter) << r.stars;
        EXPECT_EQ(v->replayText->text(), LanguageListManager::Instance().GetLanguageById(r.endlessAfter ? 78 : 67));
        GameCtrl::Instance().curState = GameState::None;  // no preview of the first row here
        Frames(200);
        // Lit stars come first, at full size once the sequence has played.
        for (size_t k = 0; k < v->starArr.size(); ++k)
            EXPECT_NEAR(v->starArr[k]->transform()->localScale().x, 1, 1e-3) << r.stars << " star " << k;
        UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
    }
}

// Every song but the event songs counts as owned by the save rule, so the list starts with
// the song after the played one (wrapping) and leaves the event songs out.
TEST_F(Results, SuggestedSongsStartAfterThePlayedOne) {
    MakeReturning();
    auto& songs = SongListManager::Instance();
    std::vector<const SongList*> kept;
    for (const SongList& s : songs.ReadData())
        if (s.lockState <= 3) kept.push_back(&s);
    ASSERT_GT(kept.size(), 3u);
    for (int played : {kept.front()->id, kept[kept.size() / 2]->id, kept.back()->id}) {
        const auto list = CelebrateLogic::BuildSongList(played);
        const int p = songs.GetSongIndexByID(played);
        ASSERT_EQ(list.size(), kept.size());
        EXPECT_EQ(list.front()->id, kept[static_cast<size_t>(p) % kept.size()]->id) << played;
        for (const SongList* s : list) EXPECT_LE(s->lockState, 3);
    }
    // The screen's rows follow that order, and Next suggests the first of them.
    CelebratePanel* v = EndRun(1004, 1);
    ASSERT_FALSE(v->songItemArr.empty());
    EXPECT_EQ(v->songItemArr.front()->SongID, CelebrateLogic::BuildSongList(1004).front()->id);
    EXPECT_EQ(Logic()->nextSong->id, v->songItemArr.front()->SongID);
    EXPECT_EQ(Logic()->nextSong->id, 1005);  // 1004 is the catalogue's first
}

// A player's own song is played from the "my" tab (their imported songs newest first, then
// the favourites): the suggestions go on with that tab's songs after it, wrapping round,
// then the catalogue's, and Next starts the first of them.
TEST_F(Results, AfterAnOwnSongNextFollowsTheMyTab) {
    MakeReturning();
    auto& songs = SongListManager::Instance();
    const auto mp3 = std::filesystem::path(engine::Device::persistentDataPath()) / "mp3";
    std::filesystem::create_directories(mp3);
    for (int id : {900001, 900002, 900003}) {
        SongList row = *songs.GetSongByID(1004);
        row.id = id;
        row.name = "Own " + std::to_string(id);
        row.isDownload = 1;  // its music in the data folder, as an imported song's is
        ASSERT_TRUE(songs.AddImported(row));
        std::filesystem::copy_file(ZIMVORA_TEST_BINARY_DIR "/streaming/mp3/1004.mp3",
                                   mp3 / (std::to_string(id) + ".mp3"));
    }
    UserDataCtrl::Instance().AddCollection(1010);
    const size_t catalogue = CelebrateLogic::BuildSongList(1004).size();
    const struct {
        int played;
        std::vector<int> first;
    } cases[] = {
        {900003, {900002, 900001, 1010}},
        {900002, {900001, 1010, 900003}},
        {900001, {1010, 900003, 900002}},  // past the last imported song: the favourites
    };
    for (const auto& c : cases) {
        const auto list = CelebrateLogic::BuildSongList(c.played);
        ASSERT_GE(list.size(), c.first.size());
        std::vector<int> ids;
        for (const SongList* s : list) ids.push_back(s->id);
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), c.first) << c.played;
        EXPECT_EQ(ids.back(), c.played) << "the played song comes last";
        EXPECT_EQ(list.size(), catalogue + 3) << "every catalogue song once, with the three own songs";
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no song twice";
    }

    CelebratePanel* v = EndRun(900002, 2);
    ASSERT_FALSE(v->songItemArr.empty());
    EXPECT_EQ(v->songItemArr.front()->SongID, 900001);
    Press(PanelType::CelebratePanel, "Anchor/NextBtn");
    ASSERT_TRUE(WaitFor([&] { return !started.empty(); }));
    EXPECT_EQ(started[0].first, 900001);
    EXPECT_EQ(RunEntry::EnterType(), "next");
}

TEST_F(Results, NextRoutes) {
    auto& user = UserDataCtrl::Instance();
    // New player: the catalogue's first song, whatever the suggestion.
    EndRun(1004, 3);
    Logic()->IsNewPlayer = true;  // as read at the opening of the first results screen
    Press(PanelType::CelebratePanel, "Anchor/NextBtn");
    ASSERT_TRUE(WaitFor([&] { return !started.empty(); }));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, SongListManager::Instance().GetSongByIndex(0)->id);
    EXPECT_TRUE(Logic()->isNext);
    EXPECT_EQ(RunEntry::EnterType(), "next");
    EXPECT_EQ(Events("overpage_next"), 1);

    // Returning player, the suggestion is an unowned song and no video is ready.
    AdsManager::Install(std::make_unique<DesktopAdService>(DesktopAdService::Fill::None));
    Frames(60);
    UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);  // the started run's cover
    started.clear();
    Logic()->isNext = false;  // not the run a new player's Next started (that one brings the reward dialog)
    EndRun(1004, 1);
    // Only event songs are unowned by the save rule; one of them, priced, as the suggestion.
    static SongList priced = *SongListManager::Instance().GetSongByID(1062);
    priced.goldNum = 300;
    Logic()->nextSong = &priced;
    const SongList* next = Logic()->nextSong;
    ASSERT_FALSE(user.HasSong(next->id));
    ASSERT_GT(next->goldNum, 0);
    // Diamonds equal to the price: not enough, notice 74, nothing charged.
    user.UpdateGold(next->goldNum - user.GoldNum());
    Press(PanelType::CelebratePanel, "Anchor/NextBtn");
    Frames(2);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(user.GoldNum(), next->goldNum);
    EXPECT_FALSE(user.HasSong(next->id));
    ASSERT_TRUE(Open(PanelType::TipPanel));
    EXPECT_EQ(View<TipPanel>(PanelType::TipPanel)->tipText->text(),
              LanguageListManager::Instance().GetLanguageById(74));
    // One more diamond: bought and started.
    user.UpdateGold(1);
    Press(PanelType::CelebratePanel, "Anchor/NextBtn");
    ASSERT_TRUE(WaitFor([&] { return !started.empty(); }));
    EXPECT_TRUE(user.HasSong(next->id));
    EXPECT_EQ(user.GoldNum(), 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, next->id);

    // A ready video: it unlocks the song and starts it, without charging.
    UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);  // the started run's cover
    AdsManager::Install(nullptr);
    started.clear();
    EndRun(1004, 1);
    static SongList byVideo = *SongListManager::Instance().GetSongByID(1063);
    Logic()->nextSong = next = &byVideo;
    ASSERT_FALSE(user.HasSong(next->id));
    const int gold = user.GoldNum();
    Press(PanelType::CelebratePanel, "Anchor/NextBtn");
    ASSERT_TRUE(WaitFor([&] { return !started.empty(); }));  // after the half-second video
    EXPECT_TRUE(user.HasSong(next->id));
    EXPECT_EQ(user.GoldNum(), gold);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, next->id);
}

// The run a new player's first Next started ends with the reward dialog for song 1026;
// its receive button starts that song, and the dialog is gone (destroyed) after closing.
TEST_F(Results, TheRunAfterTheFirstNextEndsWithTheRewardDialog) {
    EndRun(1004, 3);
    Logic()->IsNewPlayer = true;
    Press(PanelType::CelebratePanel, "Anchor/NextBtn");
    ASSERT_TRUE(WaitFor([&] { return !started.empty(); }));
    started.clear();
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
    EndRun(1004, 2);
    ASSERT_TRUE(Open(PanelType::RewardPanel));
    auto* dialog = View<RewardPanel>(PanelType::RewardPanel);
    EXPECT_EQ(dialog->rewardId, 1026);
    EXPECT_EQ(dialog->rewardType, 0);
    EXPECT_EQ(dialog->songName->text(), SongListManager::Instance().GetSongByID(1026)->name);
    EXPECT_EQ(dialog->titleText->text(), LanguageListManager::Instance().GetLanguageById(18));
    EXPECT_FALSE(dialog->closeBtn->gameObject()->activeSelf());  // hidden for four seconds
    Frames(60 * 4 + 5);
    EXPECT_TRUE(dialog->closeBtn->gameObject()->activeSelf());
    Press(PanelType::RewardPanel, "Anchor/ReciveBtn");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, 1026);
    Frames(2);
    EXPECT_EQ(UIPanelManager::Instance().GetLogic(PanelType::RewardPanel), nullptr);

    // A dialog for gold grants it whether the player receives or closes it; themes 3 and 4
    // make theme 4 current as soon as they show.
    int granted = 0;
    Messages::RewardDiamond.Listen(Delegate<int>::Anonymous([&](int n) { granted += n; }));
    UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
    Messages::RewardID.Broadcast(500, 5);
    EXPECT_EQ(View<RewardPanel>(PanelType::RewardPanel)->songName->text(), "X500");
    View<RewardPanel>(PanelType::RewardPanel)->OnClose();
    EXPECT_EQ(granted, 500);
    Frames(2);
    UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
    ASSERT_NE(UserDataCtrl::Instance().SceneID(), 4);
    Messages::RewardID.Broadcast(1005, 3);
    EXPECT_EQ(UserDataCtrl::Instance().SceneID(), 4);
}

TEST_F(Results, ReplayAndHome) {
    MakeReturning();
    EndRun(1005, 2);
    Press(PanelType::CelebratePanel, "Anchor/RestartBtn");
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(Open(PanelType::CelebratePanel));
    EXPECT_EQ(RunEntry::EnterType(), "replay");
    EXPECT_EQ(Events("overpage_replay"), 1);

    EndRun(1005, 2);
    Press(PanelType::CelebratePanel, "Anchor/HomeBtn");
    EXPECT_FALSE(Open(PanelType::CelebratePanel));
    EXPECT_TRUE(Open(PanelType::SongPanel));
    // The home screen's disc starts the last played song.
    UserDataCtrl::Instance().RecordeSongID(1005);
    ASSERT_NE(View<SongPanel>(PanelType::SongPanel), nullptr);
    Press(PanelType::SongPanel, "Anchor/SongList/CD/Icon");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, 1005);
}

// Left alone, the screen previews its first row once the stars have played. Once the
// player has chosen a song (Next, or a row's play), that preview is called off: it would
// cancel every download in flight, the player's own among them.
TEST_F(Results, DelayedPreviewNeverFollowsThePlayersChoice) {
    MakeReturning();
    CelebratePanel::LastAuditionID = -1;
    CelebratePanel* v = EndRun(1004, 2);
    Until(engine::Time::time() + 3);  // final delay 1 + 2 x 0.5 s, with margin
    ASSERT_FALSE(v->songItemArr.empty());
    EXPECT_EQ(CelebratePanel::LastAuditionID, v->songItemArr.front()->SongID);

    const struct {
        const char* what;
        std::function<void(CelebratePanel*)> choose;
    } choices[] = {
        {"Next", [](CelebratePanel*) { Press(PanelType::CelebratePanel, "Anchor/NextBtn"); }},
        {"row play", [](CelebratePanel* p) { Logic()->OnHandlePlay(p->songItemArr.back()->SongID, 0); }},
    };
    for (const auto& c : choices) {
        UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
        CelebratePanel::LastAuditionID = -1;
        v = EndRun(1004, 2);
        RunEntry::starter = [](int, int) {};  // the chosen song's download is still running
        c.choose(v);
        GameCtrl::Instance().curState = GameState::GameEnd;
        Until(engine::Time::time() + 3);
        EXPECT_EQ(CelebratePanel::LastAuditionID, -1) << c.what;
        for (auto& row : v->songItemArr) EXPECT_FALSE(row->auditionState) << c.what;
    }
}

// The run's score is the screen's headline, with the song's best before it: "New best!"
// when beaten (or first set), "Best N" otherwise.
TEST_F(Results, HeadlineShowsTheScoreAgainstTheSongsBest) {
    MakeReturning();
    auto& lang = LanguageListManager::Instance();
    auto best = [&](int n) {
        std::string t = lang.GetLanguageById(static_cast<int>(TextId::ResultsBest));
        return t.replace(t.find("{0}"), 3, std::to_string(n));
    };
    const std::string newBest = lang.GetLanguageById(static_cast<int>(TextId::ResultsNewBest));
    const struct {
        int stars;  // EndRun scores 100 per star
        std::string line;
    } runs[] = {{2, newBest}, {1, best(200)}, {2, best(200)}, {3, newBest}};
    for (const auto& r : runs) {
        CelebratePanel* v = EndRun(1013, r.stars);
        EXPECT_EQ(v->headlineValue->text(), std::to_string(100 * r.stars));
        EXPECT_EQ(v->headlineBest->text(), r.line) << r.stars;
        EXPECT_EQ(v->headlineLabel->text(), lang.GetLanguageById(static_cast<int>(TextId::ResultsScore)));
        UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
    }
}

// The screen is built while a run is readied, rows and all, so the frame that ends the run
// only fills them in. Rows built ahead serve one opening for the same songs; an opening for
// other songs, or a second one, builds its own.
TEST_F(Results, RowsBuiltAheadServeOneOpeningOfTheSameSongs) {
    MakeReturning();
    auto& panels = UIPanelManager::Instance();
    auto rows = [](CelebratePanel* v) {
        std::vector<SongItem*> r;
        for (auto& i : v->songItemArr) r.push_back(i.get());
        return r;
    };
    const size_t opened = Report()["screens"].size();
    PlayerManager::Instance().ToPalyMp3ID = 1004;
    panels.Preload(PanelType::CelebratePanel);
    auto* v = View<CelebratePanel>(PanelType::CelebratePanel);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(Open(PanelType::CelebratePanel));
    EXPECT_EQ(Report()["screens"].size(), opened);  // built, not opened
    const auto warm = rows(v);
    ASSERT_EQ(warm.size(), CelebrateLogic::BuildSongList(1004).size());
    EXPECT_EQ(warm.front()->SongID, 1005);

    EXPECT_EQ(EndRun(1004, 3), v);
    EXPECT_EQ(rows(v), warm);
    panels.ClosePanel(PanelType::CelebratePanel);

    // Used once: the next opening builds fresh rows.
    EndRun(1004, 1);
    EXPECT_NE(rows(v).front(), warm.front());
    panels.ClosePanel(PanelType::CelebratePanel);

    // Built for another song: rebuilt for the song that was played.
    PlayerManager::Instance().ToPalyMp3ID = 1004;
    panels.Preload(PanelType::CelebratePanel);
    const auto other = rows(v);
    EndRun(1005, 1);
    ASSERT_FALSE(v->songItemArr.empty());
    EXPECT_NE(rows(v).front(), other.front());
    EXPECT_EQ(v->songItemArr.front()->SongID, CelebrateLogic::BuildSongList(1005).front()->id);

    // An open screen is left alone.
    const auto shown = rows(v);
    panels.Preload(PanelType::CelebratePanel);
    EXPECT_TRUE(Open(PanelType::CelebratePanel));
    EXPECT_EQ(rows(v), shown);
}

// Readying a run builds the results screen ahead, closed.
TEST_F(Results, ReadyingARunBuildsTheResultsScreenClosed) {
    MakeReturning();
    UIPanelManager::Instance().DestroyPanel(PanelType::CelebratePanel);
    Frames(2);
    ASSERT_EQ(UIPanelManager::Instance().GetLogic(PanelType::CelebratePanel), nullptr);
    UIPanelManager::Instance().ClosePanel(PanelType::GamePanel);
    GameCtrl::Instance().GameReady(1004, 1);
    ASSERT_TRUE(WaitFor([] { return Open(PanelType::GamePanel); }));
    auto* v = View<CelebratePanel>(PanelType::CelebratePanel);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(Open(PanelType::CelebratePanel));
    EXPECT_EQ(v->songItemArr.size(), CelebrateLogic::BuildSongList(1004).size());
}

// The pages asked for ahead of the results screen, read from its templates, are every page
// its opening draws: the screen's own sprites, its rows' and the song covers they show.
TEST_F(Results, TheAtlasesReadFromTheTemplatesAreEveryPageTheOpenScreenDraws) {
    MakeReturning();
    auto& panels = UIPanelManager::Instance();
    std::vector<std::shared_ptr<engine::Bitmap>> asked;
    for (const auto& name : panels.TextureAtlases(PanelType::CelebratePanel))
        if (auto atlas = engine::SpriteAtlas::Find(name)) asked.push_back(atlas->texture());
    CelebratePanel* v = EndRun(1004, 3);
    ASSERT_FALSE(v->songItemArr.empty());
    Frames(3);
    int drawn = 0;
    for (auto* image : v->panelObj->GetComponentsInChildren<engine::Image>(false)) {
        if (!image->sprite || !image->sprite->texture) continue;
        ++drawn;
        EXPECT_NE(std::find(asked.begin(), asked.end(), image->sprite->texture), asked.end())
            << PathOf(image->gameObject());
    }
    EXPECT_GT(drawn, 10);
    const auto names = panels.TextureAtlases(PanelType::CelebratePanel);
    EXPECT_NE(std::find(names.begin(), names.end(), SongItem::kIconAtlas), names.end());
}

}  // namespace
