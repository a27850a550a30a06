/*
 * Wires the home screen's nodes to their handlers and switches between a music, a shop and a gift
 * page. OnAwaken finds the nodes by path and must run before the panel opens, since later methods
 * work on what it found. OnOpenPanel resets the screen to the music page; messages and a per-frame
 * update then keep it current. ClosePanel halts the frame work through OpenState but leaves the
 * listeners in place until Dispose or the destructor. The music and gift pages carry the same
 * header, held in two Header structs that are updated together.
 */
#include "screens/home/SongPanel.h"

#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Time.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/EventTriggerListener.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/MonoUpdateManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/PanelLinks.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/DailyRules.h"
#include "screens/home/MusicVisualiser.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(SongPanel);

namespace {
constexpr const char* kName = "SongPanel";
}  // namespace

SongPanel::SongPanel() : visualiser(std::make_unique<MusicVisualiser>()) {}

// Clears the shared flag first, so callbacks that hold it can tell the panel is going before the
// rest is torn down. RemoveListeners does nothing here if Dispose has already run it.
SongPanel::~SongPanel() {
    *alive_ = false;
    RemoveListeners();
    if (visualiser) visualiser->Stop();
}

void SongPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    // Pages and overlays.
    GameObject* songList = Node(r, "Anchor/SongList", kName);
    songListRect = songList ? songList->rectTransform() : nullptr;
    giftList = Node(r, "Anchor/GiftList", kName);
    shopList = Node(r, "Anchor/ShopList", kName);
    shopPageObj = Node(r, "Anchor/ShopPanel", kName);
    passAnchor = Node(r, "PassAnchor", kName);
    SetActive(shopList, false);
    SetActive(passAnchor, false);

    // The scroll area of the music page and the tabs' viewports.
    scrollRect = songList ? songList->GetComponent<ScrollRect>() : nullptr;
    static constexpr const char* tabBtn[] = {"tab/AllBtn", "tab/HotBtn", "tab/MyBtn", "tab/PianoBtn", "tab/QuorBtn"};
    static constexpr const char* viewports[] = {"Viewport", "HotViewport", "EDMViewport", "PianoViewport",
                                                "QuorViewport"};
    Transform* page = songListRect;
    // The index picks the button, the viewport and the SongTab value together, so both path arrays
    // must follow the enum's order and have at least kSongTabCount entries.
    for (int i = 0; i < screens::kSongTabCount; ++i) {
        Tab& t = tabs_[static_cast<size_t>(i)];
        t.btn = Node(page, tabBtn[i], kName);
        t.label = Widget<Text>(page, std::string(tabBtn[i]) + "/Text", kName);
        GameObject* vp = Node(page, viewports[i], kName);
        t.viewport = vp ? vp->rectTransform() : nullptr;
        GameObject* content = Node(page, std::string(viewports[i]) + "/Content", kName);
        t.content = content ? content->rectTransform() : nullptr;
        // A fresh constant per pass, captured by value, ties each button to its own tab; capturing
        // `i` by reference would leave the handlers with a dead loop variable.
        const auto tab = static_cast<screens::SongTab>(i);
        BindWhileAlive(
            t.btn, [this, tab] { OnTabBtn(tab); }, alive_);
    }
    // The colour comes from the second tab's label when there is one, else from the first. Without
    // a first label the field keeps its earlier value.
    if (tabs_[0].label) originColor = tabs_[1].label ? tabs_[1].label->color : tabs_[0].label->color;

    // Bottom bar.
    musicBtn = Node(r, "Anchor/MusicBtn", kName);
    shopBtn = Node(r, "Anchor/ShopBtn", kName);
    giftBtn = Node(r, "Anchor/GiftBtn", kName);
    musicBtnImg = Widget<Image>(r, "Anchor/MusicBtn", kName);
    shopBtnImg = Widget<Image>(r, "Anchor/ShopBtn", kName);
    giftBtnImg = Widget<Image>(r, "Anchor/GiftBtn", kName);
    BindWhileAlive(
        musicBtn, [this] { OnMusicBtn(); }, alive_);
    BindWhileAlive(
        shopBtn, [this] { OnShopBtn(); }, alive_);
    BindWhileAlive(
        giftBtn, [this] { OnGiftBtn(); }, alive_);

    // Both headers, their buttons, the card, the visualiser lines.
    FindHeader(music, page, "Anchor/SongList");
    FindHeader(gift, giftList ? giftList->transform() : nullptr, "Anchor/GiftList");
    BindHeader(music);
    BindHeader(gift);
    InitHeader();

    // The music page slides with a drag that starts anywhere on it.
    if (songList) {
        if (auto* relay = EventTriggerListener::Get(songList)) {
            // These are assignments, so they replace a begin-drag or drag handler set on the same
            // relay before.
            relay->OnEventBeginDrag =
                PointerEventDelegate(this, "page begin drag", [this](PointerEventData& e) { OnPageBeginDrag(e); });
            relay->OnEventDrag =
                PointerEventDelegate(this, "page drag", [this](PointerEventData& e) { OnPageDrag(e); });
        }
    }
    // One listener serves all the tabs because btnType is read when the scroll happens. It runs on
    // each scroll change, which is affordable since Layout returns early until the first visible
    // row changes. The handle is kept for RemoveListeners.
    if (scrollRect)
        scrollListener_ = scrollRect->onValueChanged.AddListener([this](Vector2) {
            if (SongListView* l = List(btnType)) l->Layout();
        });

    // Gift page.
    Transform* g = giftList ? giftList->transform() : nullptr;
    dailyText = Widget<Text>(g, "Daily/Text", kName);
    dailyTime = Widget<Text>(g, "Daily/Time", kName);
    dailyInfoObj = Node(g, "Daily/Info", kName);
    dailyInfo = Widget<Text>(g, "Daily/Info", kName);
    dailyComplete = Node(g, "Daily/SongComplete", kName);
    dailyCompleteText = Widget<Text>(g, "Daily/SongComplete/Text", kName);

    InitShop();

    btnType = screens::SongTab::All;
    RefreshBtnState();
    InitDailyArr();

    // The update stays registered while the panel is closed; OnUpdaten itself checks OpenState.
    // The action is kept in a member because RemoveListeners needs it to unregister.
    update_ = Action(this, "SongPanel.OnUpdaten", [this] { OnUpdaten(); });
    MonoUpdateManager::RegisterUpdate(update_);
    visualiser->Start();
    AddListeners();
    SetRecommendBtnState();

    const Rect safe = Canvas::SafeArea();
    // The resting position of the music page, used on opening and on each press of the music
    // button. A safe area starting at y = 80 gives -(80 + 620) = -700.
    MinValue = -(safe.y + 620);
    UserDataCtrl::Instance().SaveQuorSongs();
}

// Fills one header from paths relative to its page, so both pages must use the same node names
// below their root. The page is stored before the null test, which lets BindHeader skip a header
// that has none. Call it once per header: the lines and stars are appended, and a second call
// would list them twice.
void SongPanel::FindHeader(Header& h, Transform* p, const char* what) {
    h.page = p;
    if (!p) return;
    const std::string s = std::string(kName) + " " + what;
    h.goldText = Widget<Text>(p, "DiamondBtn/Text", s);
    h.cdIcon = Widget<Image>(p, "CD/Icon", s);
    if (GameObject* line = Node(p, "Line", s))
        for (int i = 0; i < line->transform()->childCount(); ++i) h.lines.push_back(line->transform()->GetChild(i));
    h.card = Node(p, "RecommendBG", s);
    h.songName = Widget<Text>(p, "RecommendBG/SongName", s);
    h.songInfo = Widget<Text>(p, "RecommendBG/SongInfo", s);
    h.level = Widget<Text>(p, "RecommendBG/Level", s);
    h.levelBG = Widget<Image>(p, "RecommendBG/LevelBG", s);
    h.cdImage = Widget<Image>(p, "RecommendBG/CD", s);
    h.mask = Widget<Image>(p, "RecommendBG/CD/Mask", s);
    h.playAudio = Node(p, "RecommendBG/CD/PlayAudioBtn", s);
    h.pauseAudio = Node(p, "RecommendBG/CD/PauseAudioBtn", s);
    h.playBtn = Node(p, "RecommendBG/PlayBtn", s);
    h.playText = Widget<Text>(p, "RecommendBG/PlayBtn/Text", s);
    h.adBtn = Node(p, "RecommendBG/ADBtn", s);
    h.adText = Widget<Text>(p, "RecommendBG/ADBtn/Text", s);
    h.diamondsBtn = Node(p, "RecommendBG/DiamondsBtn", s);
    h.diamondsText = Widget<Text>(p, "RecommendBG/DiamondsBtn/Text", s);
    h.collectImage = Widget<Image>(p, "RecommendBG/CollectionBtn/Image", s);
    h.star = Node(p, "RecommendBG/Star", s);
    if (h.star)
        for (int i = 0; i < h.star->transform()->childCount(); ++i)
            if (auto* img = h.star->transform()->GetChild(i)->gameObject()->GetComponent<Image>())
                h.stars.push_back(img);
    h.passBtn = Node(p, "PassBtn", s);
    h.fragmentBG = Node(p, "FragmentBG", s);
    h.signAnchor = Node(p, "SignAnchor", s);
    h.settingBtn = Node(p, "SettingBtn", s);
}

// Both headers share the panel's own handlers, so a press does the same on the music page as on
// the gift page.
void SongPanel::BindHeader(Header& h) {
    if (!h.page) return;
    Transform* p = h.page;
    // Looks up the nodes that FindHeader does not store as objects, and yields null when the path
    // is not found.
    auto node = [p](const char* path) {
        Transform* t = p->Find(path);
        return t ? t->gameObject() : nullptr;
    };
    BindWhileAlive(
        h.settingBtn, [] { UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel); }, alive_);
    BindWhileAlive(
        node("CD/Icon"), [this] { OnDiscIcon(); }, alive_);
    BindWhileAlive(
        h.playBtn, [this] { OnRecommendPlay(); }, alive_);
    BindWhileAlive(
        h.diamondsBtn, [this] { OnRecommendBuy(); }, alive_);
    BindWhileAlive(
        h.adBtn, [this] { OnRecommendAd(); }, alive_);
    BindWhileAlive(
        node("RecommendBG/CollectionBtn"), [this] { OnRecommendCollect(); }, alive_);
    // The whole card starts the preview, as its play button does, while pausing needs the pause
    // button.
    BindWhileAlive(
        h.card, [this] { OnRecommendPreview(); }, alive_);
    BindWhileAlive(
        h.playAudio, [this] { OnRecommendPreview(); }, alive_);
    BindWhileAlive(
        h.pauseAudio, [this] { OnRecommendPause(); }, alive_);
}

// Each delegate is kept in a member because RemoveListeners must pass the same one to Unlisten. A
// message added here needs its counterpart there, or its handler would still point at the panel
// after it is destroyed.
void SongPanel::AddListeners() {
    auditionListener_ = Delegate<int>(this, "SongPanel.OnHandleAuditionID", [this](int id) { OnHandleAuditionID(id); });
    delayAuditionListener_ =
        Delegate<int>(this, "SongPanel.OnHandleDelayAuditionID", [this](int id) { OnHandleDelayAuditionID(id); });
    goldListener_ = Delegate<>(this, "SongPanel.OnHandleGold", [this] { OnHandleGold(); });
    endlessListener_ =
        Delegate<>(this, "SongPanel.OnHandleEndless", [this] { ForEachRow([](SongItem& r) { r.RefreshEndless(); }); });
    // The gift message takes the same path as a press on the gift button, so other screens can
    // send the player to that page.
    giftListener_ = Delegate<>(this, "SongPanel.OnHandleGiftBtn", [this] { OnGiftBtn(); });
    starListener_ = Delegate<>(this, "SongPanel.RefreshSongStar", [this] { RefreshSongStar(); });
    pointListener_ = Delegate<int>(this, "SongPanel.OnHandlePoint", [this](int id) { OnHandlePoint(id); });
    lackUnlockListener_ = Delegate<>(this, "SongPanel.OnHandleLackUnlock", [this] { OnHandleLackUnlock(); });
    // The imported song's id is ignored, as the whole tab is refreshed.
    importedListener_ = Delegate<int>(this, "SongPanel.OnHandleSongImported", [this](int) { RefreshMyTab(); });
    Messages::SongImported.Listen(importedListener_);
    Messages::Point.Listen(pointListener_);
    Messages::LackUnlock.Listen(lackUnlockListener_);
    Messages::AuditionID.Listen(auditionListener_);
    Messages::DelayAuditionID.Listen(delayAuditionListener_);
    Messages::Gold.Listen(goldListener_);
    Messages::Endless.Listen(endlessListener_);
    Messages::GiftBtn.Listen(giftListener_);
    Messages::RefreshSongStar.Listen(starListener_);
    listening_ = true;
}

void SongPanel::RemoveListeners() {
    // Both Dispose and the destructor come here. The flag makes the second call a no-op, and also
    // the first if OnAwaken never got as far as AddListeners.
    if (!listening_) return;
    listening_ = false;
    Messages::AuditionID.Unlisten(auditionListener_);
    Messages::DelayAuditionID.Unlisten(delayAuditionListener_);
    Messages::Gold.Unlisten(goldListener_);
    Messages::Endless.Unlisten(endlessListener_);
    Messages::GiftBtn.Unlisten(giftListener_);
    Messages::RefreshSongStar.Unlisten(starListener_);
    Messages::Point.Unlisten(pointListener_);
    Messages::LackUnlock.Unlisten(lackUnlockListener_);
    Messages::SongImported.Unlisten(importedListener_);
    if (update_) MonoUpdateManager::RemoveUpdate(update_);
    update_ = Action();
    if (scrollRect && scrollListener_) scrollRect->onValueChanged.RemoveListener(scrollListener_);
    // Zero stands for no scroll listener, which the test above relies on.
    scrollListener_ = 0;
}

void SongPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    static constexpr TextId tabText[] = {TextId::TabAll, TextId::Hot, TextId::TabMine, TextId::Piano};
    // The texts follow the tab order, so index 3 is the piano tab. The loop stops at 4 and sets no
    // text on the fifth tab's label; raising the limit needs another entry in tabText.
    for (int i = 0; i < 4; ++i) SetText(tabs_[static_cast<size_t>(i)].label, Lang(tabText[i]));
    for (Header* h : {&music, &gift}) {
        SetText(h->playText, Lang(TextId::Play));
        SetText(h->adText, Lang(TextId::Play));
    }
    SetText(dailyInfo, Lang(TextId::DailyInfo));
    SetText(dailyCompleteText, Lang(TextId::DailyComplete));
    ForEachRow([](SongItem& r) { r.RefreshLanuage(); });
    progress.RefreshLanguage();
    for (auto& d : dailyArr) d->RefreshItemLanguage();
    RefreshRecommendLV();
    RefreshShopLanguage();
    // The count is joined to the translated phrase here, so it is rebuilt on each language
    // refresh: one play left ends in "1/2".
    SetText(dailyText, Lang(TextId::DailyPlaysLeft) + " " +
                           std::to_string(home::DailyPlaysLeft(UserDataCtrl::Instance().DailyNum())) + "/2");
}

void SongPanel::ForceRefresh() { RefreshLanguage(); }

void SongPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    RefreshSongStar();
    RefreshCDIcon();
    // Set before OnMusicBtn below, whose delayed action starts the home music only while this is
    // true.
    OpenState = true;
    visualiser->SetOpen(true);
    SetMusicPageTop(MinValue);
    OnHandleGold();
    RefreshRecommendSong();
    RefreshHeader();
    progress.OnOpen();
    nextDateTime = UserDataCtrl::Instance().GetNextDailyTime();
    // Opening goes through the music button's own handler, so the screen starts on the music page
    // whichever page was showing when it closed.
    OnMusicBtn();
    RefreshRecommondState();
    RefreshSongStar();
    SetActive(passAnchor, false);
}

void SongPanel::ClosePanel() {
    // The ball preview is put back only when no run is being readied: the run controller
    // closes this screen once the run's ball stands on its first tile, and putting the
    // preview back then would move that ball off the track.
    if (!AudioGameLinks::RunActive()) PlayerManager::Instance().DisplayPlayerState(false);
    SetActive(shopList, false);
    // The shop panel holds a state of its own, which OnUpdaten reads, so it is told to close as
    // well as having its page object hidden.
    if (shopPanel) shopPanel->SetPanelState(false);
    SetActive(shopPageObj, false);
    BasePanel::ClosePanel();
    playTweener.Kill();
    // The handle is emptied too, so a later Pause from OnGiftBtn does not reach the killed tween.
    playTweener = Tween();
    // From here OnUpdaten returns at once, and a home music action still waiting will start
    // nothing.
    OpenState = false;
    visualiser->SetOpen(false);
}

void SongPanel::Dispose() {
    BasePanel::Dispose();
    RemoveListeners();
    visualiser->Stop();
}

// The states are 1 for music, 2 for shop and 3 for gift. State 2, for example, gives the icons
// "shop", "music_nor" and "gift_nor", shows the shop and hides the other two pages. Another value
// would hide all three.
void SongPanel::SetBottomBtn(int state) {
    page_ = state;
    SetSprite(shopBtnImg, "SongPanel", state == 2 ? "shop" : "shop_nor");
    SetSprite(musicBtnImg, "SongPanel", state == 1 ? "music" : "music_nor");
    SetSprite(giftBtnImg, "SongPanel", state == 3 ? "gift" : "gift_nor");
    // Once a shop panel exists it controls its own visibility; until then the bare page object is
    // switched.
    if (shopPanel)
        shopPanel->SetPanelState(state == 2);
    else
        SetActive(shopPageObj, state == 2);
    SetActive(songListRect, state == 1);
    SetActive(giftList, state == 3);
}

void SongPanel::OnMusicBtn() {
    // The other tabs, My and Quor, are not in this list and keep their scroll position.
    for (screens::SongTab t : {screens::SongTab::All, screens::SongTab::Hot, screens::SongTab::Piano})
        if (SongListView* l = List(t)) l->ScrollToTop();
    SetMusicPageTop(MinValue);
    SetBottomBtn(1);
    PlayerManager::Instance().DisplayPlayerState(false);
    std::weak_ptr<bool> alive = alive_;
    // The music waits for the action given to SlowStop. OpenState is read when that action runs,
    // so closing the screen in between leaves the home music off.
    AudioManager::Instance().SlowStop(Action(this, "SongPanel home music", [this, alive] {
        if (alive.lock() && OpenState) PlayDelayMusic();
    }));
}

void SongPanel::OnShopBtn() { SetBottomBtn(2); }

void SongPanel::OnGiftBtn() {
    // Paused and not killed, so the tween remains usable; ClosePanel is what ends it.
    playTweener.Pause();
    SetBottomBtn(3);
    RefreshDailyArr();
    PlayerManager::Instance().DisplayPlayerState(false);
}

// Reads the balance afresh, so the gold message needs no amount and OnOpenPanel can call this
// directly to bring the counters up to date.
void SongPanel::OnHandleGold() {
    const std::string gold = std::to_string(UserDataCtrl::Instance().GoldNum());
    SetText(music.goldText, gold);
    SetText(gift.goldText, gold);
    if (shopPanel) shopPanel->RefreshGold();
    // The skins list's own counter, once that overlay has one.
    if (Transform* t = shopList ? shopList->transform()->Find("DiamondBtn/Text") : nullptr)
        SetText(t->gameObject()->GetComponent<Text>(), gold);
}

void SongPanel::RefreshCDIcon() {
    const SongList* song = SongListManager::Instance().Find(UserDataCtrl::Instance().LastSongID());
    // If the last song is not in the catalogue, the first one supplies the icon. With an empty
    // catalogue both discs keep the picture they have.
    if (!song) song = SongListManager::Instance().GetSongByIndex(0);
    if (!song) return;
    SetSprite(music.cdIcon, "Song", song->icon);
    SetSprite(gift.cdIcon, "Song", song->icon);
}

void SongPanel::OnUpdaten() {
    // Everything below runs only while the screen is open, so the discs stop turning and the
    // countdown texts are not refreshed on a closed panel.
    if (!OpenState) return;
    UpdateImportBar();
    RefreshDailyTime();
    if (shopPanel && shopPanel->PanelState()) shopPanel->OnUpdaten();
    progress.RefreshCountdown();
    const float dt = Time::deltaTime();
    for (Image* cd : {music.cdIcon, gift.cdIcon})
        if (cd) {
            Transform* t = cd->transform();
            // Scaling by the frame time keeps the speed independent of the frame rate: a dt of
            // 0.02 turns the disc by 0.2. The step is multiplied onto the current rotation, so the
            // disc resumes from where it stopped. Both discs get the same step, including the one
            // on the hidden page.
            t->SetLocalRotation(t->localRotation() * Quaternion::AngleAxis(dt * 10, {0, 0, -1}));
        }
    UpdateVisualiser(dt);
}
