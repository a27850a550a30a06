// The home screen in the whole game world: the tabs' lists against the catalogue, rows
// pooled over a long catalogue, favourites, previews relayed to one at a time, every way a
// run starts (with its entry context), the row and card purchases, and the daily songs'
// cycle over plays and midnights. Buttons are pressed where they are drawn, through the
// input layer.
#include <algorithm>
#include <set>

#include "ContentServer.h"
#include "ResultsWorld.h"
#include "core/GameOptions.h"
#include "data/SongCommonData.h"
#include "data/SongListManager.h"
#include "data/UserDataTables.h"
#include "engine/input/Input.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/home/DailyRules.h"
#include "screens/home/MusicVisualiser.h"
#include "screens/home/SongLogic.h"
#include "screens/home/SongPanel.h"

using screens::SongTab;

namespace {

class Home : public ResultsWorld {
protected:
    // Downloadable songs come from a content server of their own.
    void Configure(engine::Options&) override {
        // Throttled, so that a download shows its progress over several frames.
        server_ = std::make_unique<testaudio::ContentServer>(ZIMVORA_TEST_BINARY_DIR "/content",
                                                             std::vector<std::string>{"--rate", "3000000"});
        ASSERT_TRUE(server_->ok());
        GameOptions::Current().contentUrl = server_->baseUrl();
    }
    void SetUp() override {
        ResultsWorld::SetUp();
        engine::Input::Start();  // presses go through the input layer
        if (const std::int64_t now = PinnedNow()) engine::Time::SetNow(now);
        // A returning player: the start-up run ends on the home screen.
        auto& u = UserDataCtrl::Instance();
        if (u.IsNewPlayer()) u.UpdateNewPlayer();
        SignedAllWeekAndRated();
        Until(4);
        RunEntry::starter = [this](int id, int scale) { started.emplace_back(id, scale); };
    }
    void TearDown() override {
        UserDataTables::Reset();
        engine::Time::ClearNow();
        ResultsWorld::TearDown();
    }
    // The device clock for the whole session (0: the system clock).
    virtual std::int64_t PinnedNow() { return 0; }
    // Opens the home screen afresh, as coming back from a run does.
    SongPanel* OpenHome() {
        UIPanelManager::Instance().ClosePanel(PanelType::SongPanel);
        UIPanelManager::Instance().OpenPanel(PanelType::SongPanel);
        Frames(2);
        return View<SongPanel>(PanelType::SongPanel);
    }
    static engine::GameObject* Obj(const std::string& path) {
        SongPanel* v = View<SongPanel>(PanelType::SongPanel);
        engine::Transform* t = v ? v->panelTrans->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    // Presses the widget at `path` (below the home screen's root) where it is drawn.
    static bool Press(const std::string& path) {
        engine::GameObject* g = Obj(path);
        if (!g || !g->activeInHierarchy() || !g->rectTransform()) return false;
        engine::Vector3 c[4];
        g->rectTransform()->GetWorldCorners(c);
        const float x = (c[0].x + c[2].x) / 2, y = (c[0].y + c[2].y) / 2;
        // World space of the screen canvas is the screen's pixels, origin bottom-left, as
        // the input layer takes them.
        engine::Input::InjectPointerDown(x, y);
        Frames(1);
        engine::Input::InjectPointerUp(x, y);
        Frames(1);
        return true;
    }
    static bool Shown(const std::string& path) {
        engine::GameObject* g = Obj(path);
        return g && g->activeInHierarchy();
    }
    static std::string TextAt(const std::string& path) {
        engine::GameObject* g = Obj(path);
        auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : std::string("<none>");
    }
    // The ids a tab should list, straight from the table.
    static std::vector<int> Expected(SongTab tab, int recommended) {
        std::vector<int> ids;
        for (const SongList* s : SongListManager::Instance().GetSongList()) {
            const bool hot = s->label == "hot", piano = s->label == "piano";
            const bool in = tab == SongTab::All     ? s->id != recommended
                            : tab == SongTab::Hot   ? hot
                            : tab == SongTab::Piano ? piano
                            : tab == SongTab::Quor  ? (!hot && !piano && s->lockState == 4)
                                                    : UserDataCtrl::Instance().IsExistCollection(s->id);
            if (in) ids.push_back(s->id);
        }
        return ids;
    }
    // Makes these songs unowned (as event items are), so their lock state's buttons show.
    static void Unowned(std::set<int> ids) {
        UserDataTables t = UserDataTables::FromGameTables();
        auto base = t.songLockState;
        t.songLockState = [base, ids](int id) -> std::optional<int> {
            if (ids.count(id)) return 4;
            return base ? base(id) : std::nullopt;
        };
        UserDataTables::Install(t);
    }
    static const char* kTabBtn(SongTab t) {
        static const char* names[] = {"tab/AllBtn", "tab/HotBtn", "tab/MyBtn", "tab/PianoBtn", "tab/QuorBtn"};
        return names[static_cast<int>(t)];
    }
    static const char* kViewport(SongTab t) {
        static const char* names[] = {"Viewport", "HotViewport", "EDMViewport", "PianoViewport", "QuorViewport"};
        return names[static_cast<int>(t)];
    }
    static std::string RowPath(SongTab t, int id) {
        return std::string("Anchor/SongList/") + kViewport(t) + "/Content/" + std::to_string(id);
    }

    std::vector<std::pair<int, int>> started;
    std::unique_ptr<testaudio::ContentServer> server_;
};

// Screen rectangle of a widget (min x, min y, max x, max y).
struct Box {
    float x0, y0, x1, y1;
};

TEST_F(Home, HeaderCountsSitClearOfTheirBarsInsideTheirBoxes) {
    OpenHome();
    const auto box = [](const std::string& path) {
        engine::GameObject* g = Obj(path);
        EXPECT_TRUE(g && g->rectTransform()) << path;
        if (!g || !g->rectTransform()) return Box{0, 0, 0, 0};
        engine::Vector3 c[4];
        g->rectTransform()->GetWorldCorners(c);
        return Box{c[0].x, c[0].y, c[2].x, c[2].y};
    };
    for (const char* page : {"Anchor/SongList/", "Anchor/GiftList/"})
        for (const char* widget : {"PassBtn", "FragmentBG"}) {
            const std::string at = std::string(page) + widget;
            SCOPED_TRACE(at);
            const Box card = box(at), bar = box(at + "/Slider"), count = box(at + "/Slider/Text");
            const Box tips = box(at + "/Tips");
            // The count neither covers the bar nor the tip below it, and stays on its card.
            const bool clearOfBar =
                count.y0 >= bar.y1 || count.y1 <= bar.y0 || count.x0 >= bar.x1 || count.x1 <= bar.x0;
            EXPECT_TRUE(clearOfBar) << "count " << count.y0 << ".." << count.y1 << ", bar " << bar.y0 << ".." << bar.y1;
            EXPECT_TRUE(count.y0 >= tips.y1 || count.y1 <= tips.y0);
            EXPECT_GE(count.x0, card.x0);
            EXPECT_LE(count.x1, card.x1);
            EXPECT_GE(count.y0, card.y0);
            EXPECT_LE(count.y1, card.y1);
            // A three-digit count fits its box at a readable size.
            auto* text = Obj(at + "/Slider/Text")->GetComponent<engine::Text>();
            ASSERT_NE(text, nullptr);
            text->SetText("152/400");
            EXPECT_TRUE(text->Layout().fits);
        }
}

TEST_F(Home, EveryTabListsItsSongsFromTheCatalogue) {
    UserDataCtrl::Instance().AddCollection(1003);
    SongPanel* v = OpenHome();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CurrentPage(), 1);
    ASSERT_GT(v->recommendId, 0);
    for (SongTab tab : {SongTab::Hot, SongTab::Piano, SongTab::Quor, SongTab::My, SongTab::All}) {
        ASSERT_TRUE(Press(std::string("Anchor/SongList/") + kTabBtn(tab))) << kTabBtn(tab);
        EXPECT_EQ(v->SelectedTab(), tab);
        const auto want = Expected(tab, v->recommendId);
        EXPECT_EQ(v->List(tab)->Songs(), want) << kTabBtn(tab);
        EXPECT_FALSE(want.empty()) << kTabBtn(tab);
        for (SongTab other : {SongTab::All, SongTab::Hot, SongTab::My, SongTab::Piano, SongTab::Quor})
            EXPECT_EQ(Shown(std::string("Anchor/SongList/") + kViewport(other)), other == tab);
        // The first row of the tab is drawn with its song.
        EXPECT_EQ(TextAt(RowPath(tab, want.front()) + "/SongName"),
                  SongListManager::Instance().GetSongByID(want.front())->name);
    }
    // The recommended song has its card and no All row.
    const auto& all = v->List(SongTab::All)->Songs();
    EXPECT_EQ(std::count(all.begin(), all.end(), v->recommendId), 0);
    EXPECT_EQ(TextAt("Anchor/SongList/RecommendBG/SongName"),
              SongListManager::Instance().GetSongByID(v->recommendId)->name);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(Home, FavouriteFromARowShowsUnderMyAfterTheTabIsEntered) {
    SongPanel* v = OpenHome();
    const int id = v->List(SongTab::All)->Songs().at(1);
    ASSERT_TRUE(Press(RowPath(SongTab::All, id) + "/CollectionBtn"));
    EXPECT_TRUE(UserDataCtrl::Instance().IsExistCollection(id));
    ASSERT_TRUE(Press("Anchor/SongList/tab/MyBtn"));
    EXPECT_EQ(v->List(SongTab::My)->Songs(), std::vector<int>{id});
    EXPECT_TRUE(Shown(RowPath(SongTab::My, id)));
    // Removing it while the tab is shown keeps the row until the tab is entered again;
    // pressing the shown tab again rebuilds nothing.
    ASSERT_TRUE(Press(RowPath(SongTab::My, id) + "/CollectionBtn"));
    EXPECT_FALSE(UserDataCtrl::Instance().IsExistCollection(id));
    ASSERT_TRUE(Press("Anchor/SongList/tab/MyBtn"));
    EXPECT_EQ(v->List(SongTab::My)->Songs(), std::vector<int>{id});
    ASSERT_TRUE(Press("Anchor/SongList/tab/AllBtn"));
    ASSERT_TRUE(Press("Anchor/SongList/tab/MyBtn"));
    EXPECT_TRUE(v->List(SongTab::My)->Songs().empty());
}

TEST_F(Home, SavedIdsTheCatalogueNoLongerHasAreSkipped) {
    // A favourite and a last song that no longer exist.
    auto& u = UserDataCtrl::Instance();
    u.AddCollection(424242);
    u.AddCollection(1005);
    SongPanel* v = OpenHome();
    ASSERT_TRUE(Press("Anchor/SongList/tab/MyBtn"));
    EXPECT_EQ(v->List(SongTab::My)->Songs(), std::vector<int>{1005});
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(Home, RunsStartFromRowCardAndDiscWithTheirContext) {
    SongPanel* v = OpenHome();
    const int id = v->List(SongTab::All)->Songs().at(0);
    ASSERT_TRUE(Press(RowPath(SongTab::All, id) + "/PlayBtn"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::make_pair(id, 1));
    EXPECT_EQ(RunEntry::EnterType(), "normal");
    EXPECT_EQ(RunEntry::Placement(), "homepage");
    ASSERT_TRUE(Press("Anchor/SongList/RecommendBG/PlayBtn"));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], std::make_pair(v->recommendId, 1));
    UserDataCtrl::Instance().RecordeSongID(1005);
    ASSERT_TRUE(Press("Anchor/SongList/CD/Icon"));
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2], std::make_pair(1005, 1));
}

TEST_F(Home, BuyingARowNeedsMoreGoldThanItsPrice) {
    // Two gold-only songs left unowned: the card takes one, a row shows the other.
    std::set<int> unowned;
    for (const SongList* s : SongListManager::Instance().GetSongList())
        if (s->lockState == 1 && s->goldNum > 0 && unowned.size() < 2) unowned.insert(s->id);
    ASSERT_EQ(unowned.size(), 2u);
    Unowned(unowned);
    SongPanel* v = OpenHome();
    unowned.erase(v->recommendId);
    const SongList* song = SongListManager::Instance().GetSongByID(*unowned.begin());
    auto& u = UserDataCtrl::Instance();
    u.UpdateGold(song->goldNum - u.GoldNum());
    const std::string row = RowPath(SongTab::All, song->id);
    // Scroll the song's row into view.
    const auto& ids = v->List(SongTab::All)->Songs();
    const auto index = std::find(ids.begin(), ids.end(), song->id) - ids.begin();
    v->List(SongTab::All)
        ->content()
        ->SetAnchoredPosition({0, static_cast<float>(index) * v->List(SongTab::All)->RowPitch()});
    v->List(SongTab::All)->Layout();
    ASSERT_TRUE(Shown(row));
    // Gold only: one button, at the place of the video button; no play.
    EXPECT_TRUE(Shown(row + "/DiamondsBtn"));
    EXPECT_FALSE(Shown(row + "/ADBtn"));
    EXPECT_FALSE(Shown(row + "/PlayBtn"));
    EXPECT_EQ(Obj(row + "/DiamondsBtn")->transform()->localPosition().x,
              Obj(row + "/ADBtn")->transform()->localPosition().x);
    EXPECT_EQ(TextAt(row + "/DiamondsBtn/Text"), std::to_string(song->goldNum));
    // Exactly the price: not sold.
    ASSERT_TRUE(Press(row + "/DiamondsBtn"));
    EXPECT_FALSE(u.HasSong(song->id));
    EXPECT_EQ(u.GoldNum(), song->goldNum);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(Open(PanelType::TipPanel) || Open(PanelType::LackPanel));
    UIPanelManager::Instance().ClosePanel(PanelType::TipPanel);
    UIPanelManager::Instance().ClosePanel(PanelType::LackPanel);
    // One more: sold, saved, started with the entry word "money".
    u.UpdateGold(1);
    ASSERT_TRUE(Press(row + "/DiamondsBtn"));
    EXPECT_TRUE(u.HasSong(song->id));
    EXPECT_EQ(u.GoldNum(), 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, song->id);
    EXPECT_EQ(RunEntry::EnterType(), "money");
    EXPECT_EQ(TextAt("Anchor/SongList/DiamondBtn/Text"), "1");
    EXPECT_GE(Events("diamond_cost"), 1);
}

TEST_F(Home, OnePreviewAtATimeAcrossRowsAndCard) {
    SongPanel* v = OpenHome();
    const auto& ids = v->List(SongTab::All)->Songs();
    const int a = ids.at(0), b = ids.at(1);
    const std::string ra = RowPath(SongTab::All, a), rb = RowPath(SongTab::All, b);
    ASSERT_TRUE(Press(ra + "/PlayAudition"));
    EXPECT_TRUE(Shown(ra + "/Mask")) << "loading shows on the row";
    ASSERT_TRUE(WaitFor([&] { return Shown(ra + "/PauseAudition"); }))
        << a << " mask " << Shown(ra + "/Mask") << " play " << Shown(ra + "/PlayAudition") << " tip "
        << Open(PanelType::TipPanel) << " row " << Shown(ra) << " loading " << v->preview->loadingId << " playing "
        << v->preview->playingId;
    EXPECT_FALSE(Shown(ra + "/Mask"));
    EXPECT_FALSE(Shown("Anchor/SongList/RecommendBG/CD/PauseAudioBtn"));
    // A downloaded song's preview shows its progress on the row's mask.
    ASSERT_TRUE(Press("Anchor/SongList/tab/QuorBtn"));
    const int q = v->List(SongTab::Quor)->Songs().at(0);
    const std::string rq = RowPath(SongTab::Quor, q);
    ASSERT_FALSE(SongCommonData::InLocal(q));
    ASSERT_TRUE(Press(rq + "/PlayAudition"));
    EXPECT_FALSE(Shown(ra + "/PauseAudition")) << "a second preview stops the first";
    bool partial = false;
    ASSERT_TRUE(WaitFor([&] {
        auto* mask = Obj(rq + "/Mask")->GetComponent<engine::Image>();
        partial = partial || (Shown(rq + "/Mask") && mask->fillAmount > 0 && mask->fillAmount < 1);
        return Shown(rq + "/PauseAudition");
    }));
    EXPECT_TRUE(partial) << "the mask shrank as the song came in";
    EXPECT_FALSE(Shown(rq + "/Mask"));
    EXPECT_GE(Events("song_down_success"), 1);
    ASSERT_TRUE(Press("Anchor/SongList/tab/AllBtn"));
    // A second preview stops the first.
    ASSERT_TRUE(Press(rb + "/PlayAudition"));
    EXPECT_FALSE(Shown(ra + "/PauseAudition"));
    EXPECT_TRUE(Shown(ra + "/PlayAudition"));
    ASSERT_TRUE(WaitFor([&] { return Shown(rb + "/PauseAudition"); }))
        << b << " " << Shown(rb) << " " << Shown(rb + "/Mask") << " " << Open(PanelType::TipPanel) << " "
        << (Errors().empty() ? "" : Errors().back());
    // The card's preview resets every row; its pause control shows on both pages.
    ASSERT_TRUE(Press("Anchor/SongList/RecommendBG/CD/PlayAudioBtn"));
    EXPECT_FALSE(Shown(rb + "/PauseAudition"));
    ASSERT_TRUE(WaitFor([&] { return Shown("Anchor/SongList/RecommendBG/CD/PauseAudioBtn"); }));
    EXPECT_FALSE(Obj("Anchor/GiftList/RecommendBG/CD/PlayAudioBtn")->activeSelf());
    // Stopping it resumes the last played song: every control back at rest.
    ASSERT_TRUE(Press("Anchor/SongList/RecommendBG/CD/PauseAudioBtn"));
    EXPECT_TRUE(Shown("Anchor/SongList/RecommendBG/CD/PlayAudioBtn"));
    for (int id : {a, b}) EXPECT_FALSE(Shown(RowPath(SongTab::All, id) + "/PauseAudition"));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The session starts at 10:00 local time on some day.
class HomeDaily : public Home {
protected:
    std::int64_t PinnedNow() override {
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 2;
        tm.tm_mday = 14;
        tm.tm_hour = 10;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }
};

TEST_F(HomeDaily, TwoPlaysADayAndANewSetAtMidnight) {
    const std::int64_t morning = PinnedNow();
    auto& u = UserDataCtrl::Instance();
    SongPanel* v = OpenHome();
    Frames(2);  // a new save's reset time is in the past: the first frame resets
    ASSERT_TRUE(Press("Anchor/GiftBtn"));
    EXPECT_EQ(v->CurrentPage(), 3);
    EXPECT_EQ(u.DailyNum(), 21);
    const std::vector<int> first = u.DailyList();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NE(TextAt("Anchor/GiftList/Daily/Text").find("2/2"), std::string::npos);
    // The count-down to local midnight, 14 hours after 10:00 (less the seconds played).
    EXPECT_EQ(TextAt("Anchor/GiftList/Daily/Time"), home::FormatCountdown(morning + 14 * 3600 - engine::Time::Now()));
    EXPECT_EQ(TextAt("Anchor/GiftList/Daily/Time").substr(0, 3), "13:");
    // A daily song the player does not own plays, at double fragments, "daily"/"homepage".
    ASSERT_TRUE(Press("Anchor/GiftList/Daily/DailySongArr/Cell1/PlayBtn"));
    ASSERT_TRUE(WaitFor([&] { return !started.empty(); }));
    EXPECT_EQ(started.back(), std::make_pair(first[0], 2));
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);  // the run would close it
    EXPECT_EQ(RunEntry::EnterType(), "daily");
    EXPECT_EQ(RunEntry::Placement(), "homepage");
    EXPECT_EQ(u.DailyNum(), 10);
    // Shown again: a new set without the songs just offered, one play left.
    ASSERT_TRUE(Press("Anchor/MusicBtn"));
    ASSERT_TRUE(Press("Anchor/GiftBtn"));
    EXPECT_EQ(u.DailyNum(), 11);
    const std::vector<int> second = u.DailyList();
    for (int id : second) EXPECT_EQ(std::count(first.begin(), first.end(), id), 0) << id;
    EXPECT_NE(TextAt("Anchor/GiftList/Daily/Text").find("1/2"), std::string::npos);
    ASSERT_TRUE(Press("Anchor/GiftList/Daily/DailySongArr/Cell2/PlayBtn"));
    ASSERT_TRUE(WaitFor([&] { return started.size() == 2; }));
    EXPECT_EQ(started.back(), std::make_pair(second[1], 2));
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
    EXPECT_EQ(u.DailyNum(), 0);
    ASSERT_TRUE(Press("Anchor/MusicBtn"));
    ASSERT_TRUE(Press("Anchor/GiftBtn"));
    EXPECT_TRUE(Shown("Anchor/GiftList/Daily/SongComplete"));
    EXPECT_FALSE(Shown("Anchor/GiftList/Daily/Info"));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Shown("Anchor/GiftList/Daily/DailySongArr/Cell" + std::to_string(i)));
    // Past local midnight: two plays and a new set.
    engine::Time::SetNow(morning + 14 * 3600 + 5);
    Frames(2);
    EXPECT_EQ(u.DailyNum(), 21);
    EXPECT_FALSE(Shown("Anchor/GiftList/Daily/SongComplete"));
    EXPECT_NE(TextAt("Anchor/GiftList/Daily/Text").find("2/2"), std::string::npos);
    EXPECT_TRUE(Shown("Anchor/GiftList/Daily/DailySongArr/Cell1"));
    // The played songs stay locked in the song list.
    for (int id : {first[0], second[1]})
        EXPECT_EQ(UserDataCtrl::Instance().HasSong(id), SongListManager::Instance().GetSongByID(id)->lockState != 4);
}

TEST_F(Home, ADailyListCutShortIsPickedAnew) {
    auto& u = UserDataCtrl::Instance();
    u.UpdateDailyTime();
    u.UpdateDailyList({1005});  // the set-picked flag says three songs are saved
    u.UpdateDailyNum(21);
    OpenHome();
    ASSERT_TRUE(Press("Anchor/GiftBtn"));
    EXPECT_EQ(u.DailyList().size(), 3u);
    EXPECT_EQ(u.DailyNum(), 21);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Shown("Anchor/GiftList/Daily/DailySongArr/Cell" + std::to_string(i)));
}

TEST_F(Home, TheVisualiserWorkerLivesWithTheViewAndIdlesWhenClosed) {
    SongPanel* v = OpenHome();
    ASSERT_TRUE(v->visualiser->Running());
    EXPECT_TRUE(v->visualiser->IsOpen());
    // The last played song starts a second after the screen opened; the lines follow it.
    ASSERT_TRUE(WaitFor([] { return AudioManager::Instance().IsAudiotionPlaying(); }));
    float tallest = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (engine::Transform* line : v->music.lines) tallest = std::max(tallest, line->localScale().y);
        return tallest > 0.11f;  // silence keeps every line at the 0.1 floor
    })) << "tallest line "
        << tallest;
    UIPanelManager::Instance().ClosePanel(PanelType::SongPanel);
    EXPECT_FALSE(v->visualiser->IsOpen());
    v->Dispose();
    EXPECT_FALSE(v->visualiser->Running());
}

}  // namespace
