#pragma once
// The home screen's view: three pages in one screen object, switched by the bottom bar —
// the music page ("Anchor/SongList": header with the recommended card, the spinning disc
// and the visualiser, over five song tabs), the store page ("Anchor/ShopPanel") and the
// gift page ("Anchor/GiftList": a copy of the header and the daily songs). Created on the
// first opening and kept while closed; the selected tab survives, every opening shows the
// music page. Its controller (SongLogic) decides what a row's press starts.
//
// One class split by concern, the files sharing this header:
//   SongPanel.cpp            creation, opening, closing, bottom bar, gold, disc, frame work
//   SongPanel_Tabs.cpp       the song tabs and their pooled lists, the sliding music page
//   SongPanel_Recommend.cpp  the recommended card, the preview relay, home music, song start
//   SongPanel_Daily.cpp      the gift page's daily songs
//   SongPanel_Header.cpp     the header anchors of the pass badge, fragment bar, sign-in, store
//   SongPanel_Shop.cpp       the store page's callbacks and the skins list (ball and theme tabs)
//   SongPanel_Visualiser.cpp the band heights of the music visualiser onto its lines
#include <array>
#include <memory>
#include <vector>

#include "data/PlayerInfo.h"
#include "data/SceneInfo.h"
#include "data/UserData.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"
#include "frame/Delegate.h"
#include "screens/common/EquipButton.h"
#include "screens/common/PlayerItem.h"
#include "screens/common/SongItem.h"
#include "screens/common/SongRules.h"
#include "screens/home/DailySongItem.h"
#include "screens/home/HomeProgress.h"
#include "screens/home/SceneItem.h"
#include "screens/home/SongListView.h"
#include "screens/home/SongShopPanel.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
struct PointerEventData;
}  // namespace engine
class MusicVisualiser;

class SongPanel : public BasePanel {
public:
    SongPanel();
    ~SongPanel() override;

    // ---- SongPanel.cpp ----
    void OnAwaken() override;
    void RefreshLanguage() override;
    void ForceRefresh() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;
    // 1 music page, 2 store page, 3 gift page.
    void SetBottomBtn(int state);
    void OnMusicBtn();
    void OnShopBtn();
    void OnGiftBtn();
    void OnHandleGold();
    void RefreshCDIcon();
    void OnUpdaten();
    int CurrentPage() const { return page_; }

    // ---- SongPanel_Tabs.cpp ----
    void InitSongList(const std::vector<const SongList*>& songLists, SongItem::CallBack callback);
    void OnTabBtn(screens::SongTab tab);
    void RefreshBtnState();
    void RefreshCollectionList(int songId);
    void RefreshSongStar();
    void RefreshSelectState(int songId);
    void SetMusicPageTop(float top);
    void OnPageBeginDrag(engine::PointerEventData& e);
    void OnPageDrag(engine::PointerEventData& e);
    SongListView* List(screens::SongTab tab) { return lists_[static_cast<int>(tab)].get(); }
    screens::SongTab SelectedTab() const { return btnType; }
    // Every bound row of every tab.
    void ForEachRow(const std::function<void(SongItem&)>& fn);

    // ---- SongPanel_Recommend.cpp ----
    void RefreshRecommendSong();
    void SetRecommondSongState();
    void RefreshRecommondState();
    void RefreshRecommendStar(bool owned);
    void RefreshRecommondCollect();
    void RefreshRecommendLV();
    void SetRecommendBtnState();
    void PlayDelayMusic();
    void OnHandleAuditionID(int songId);
    void OnHandleDelayAuditionID(int songId);
    void OnRecommendPlay();
    void OnRecommendBuy();
    void OnRecommendAd();
    void OnRecommendCollect();
    void OnRecommendPreview();
    void OnRecommendPause();
    void OnDiscIcon();
    // Starts a run from this screen (placement "homepage").
    static void StartSong(int songId, const std::string& enterType, int scale);

    // ---- SongPanel_Daily.cpp ----
    void InitDailyArr();
    void RefreshDailyArr();
    void RefreshDailyTime();
    void OnHandlePlayBtn(int id);

    // ---- SongPanel_Header.cpp ----
    void InitHeader();
    void RefreshHeader();

    // ---- SongPanel_Shop.cpp ----
    void InitShop();
    // The cells of both tabs, in catalogue order (once, by the controller).
    void InitPlayerItemArr(const std::vector<PlayerInfo>& playerList, const std::vector<SceneInfo>& sceneList);
    void OnHandleShopCallBack(PanelBtnType type);
    // The ball whose cell shows a red dot (-1: none).
    void OnHandlePoint(int ballId);
    void OnHandleLackUnlock();
    void RefreshShop();
    void RefreshPlayerItem();
    void RefreshSceneItem();
    void RefreshDisplayValue();
    // 1 the ball tab, 2 the theme tab.
    void SetPlayerState(int state);
    void OnPlayerItemClick(int id);
    void OnSceneItemClick(int id);
    void RefreshEquipPlayerState();
    void RefreshEquipSceneState();
    void OnEquipPlayerBtn();
    void OnEquipSceneBtn();
    void OnHandleHideBallList();
    void RefreshShopLanguage();
    bool ShopListShown() const;

    std::vector<std::unique_ptr<PlayerItem>> playerItemArr;
    std::vector<std::unique_ptr<SceneItem>> sceneItemArr;
    int selectPlayerId = -1, selectSceneId = -1;
    int totalScore = 0, totalJewel = 0;
    int shopTab = 1;
    std::unique_ptr<SongShopPanel> shopPanel;
    EquipButton playerEquip, sceneEquip;

    // ---- SongPanel_Import.cpp ----
    // The "my" tab's rows: imported songs, then favourites.
    std::vector<int> MyTabSongs(const std::vector<int>& listedFavourites) const;
    // Lists the "my" tab again (an import ended, a song was removed).
    void RefreshMyTab();
    // The import bar over the music page: the running import's file, progress and cancel
    // button, shown while the import queue is busy.
    void UpdateImportBar();
    // The empty "my" tab says how to add songs.
    void UpdateMyHint();
    // Removes an imported song after a press on its row's remove button.
    void RemoveImportedSong(int songId);

    // ---- SongPanel_Visualiser.cpp ----
    void UpdateVisualiser(float dt);

    // Fields (read by the controller and the tests).
    static constexpr const char* prefabPath = "Panel/UIItem/SongItem";
    static constexpr float MaxValue = 187;
    float MinValue = -620;
    screens::SongTab btnType = screens::SongTab::All;
    bool OpenState = false;
    int recommendId = 0;
    bool recommendState = false;
    std::string recommendLv;
    SongItem::CallBack clickCallback;
    std::vector<std::unique_ptr<DailySongItem>> dailyArr;
    DateTime nextDateTime;
    std::shared_ptr<PreviewState> preview = std::make_shared<PreviewState>();
    std::unique_ptr<MusicVisualiser> visualiser;
    engine::Tween playTweener;

    // Widgets of both pages that carry the same header.
    struct Header {
        engine::Transform* page = nullptr;
        engine::Text* goldText = nullptr;
        engine::Image* cdIcon = nullptr;
        std::vector<engine::Transform*> lines;
        // The recommended card.
        engine::GameObject* card = nullptr;
        engine::Text *songName = nullptr, *songInfo = nullptr, *level = nullptr, *diamondsText = nullptr;
        engine::Text *playText = nullptr, *adText = nullptr;
        engine::Image *levelBG = nullptr, *cdImage = nullptr, *mask = nullptr, *collectImage = nullptr;
        engine::GameObject *playBtn = nullptr, *adBtn = nullptr, *diamondsBtn = nullptr, *star = nullptr;
        engine::GameObject *playAudio = nullptr, *pauseAudio = nullptr;
        std::vector<engine::Image*> stars;
        // The header anchors other screens fill (hidden while their screens are missing).
        engine::GameObject *passBtn = nullptr, *fragmentBG = nullptr, *signAnchor = nullptr, *settingBtn = nullptr;
    };
    Header music, gift;
    // The pass badge, fragment bar and sign-in button of both headers.
    HomeProgress progress;

private:
    void FindHeader(Header& h, engine::Transform* page, const char* what);
    void BindHeader(Header& h);
    void ShowRecommendMask(bool on, float fill);
    void AddListeners();
    void RemoveListeners();

    struct ImportBar {
        engine::GameObject* root = nullptr;
        engine::Text *title = nullptr, *file = nullptr, *cancelText = nullptr;
        engine::Image* fill = nullptr;
    } importBar_;
    engine::GameObject* myHint_ = nullptr;  // the empty "my" tab: how to add songs
    Delegate<int> importedListener_;

    int page_ = 1;
    float curTime = 0;
    engine::Vector2 beginPoint, beginPos;
    engine::RectTransform* songListRect = nullptr;
    engine::Ptr<engine::ScrollRect> scrollRect;  // destroyed with the scene, maybe before this panel
    engine::GameObject *shopList = nullptr, *giftList = nullptr, *shopPageObj = nullptr, *passAnchor = nullptr;
    engine::Image *musicBtnImg = nullptr, *shopBtnImg = nullptr, *giftBtnImg = nullptr;
    engine::GameObject *shopBtn = nullptr, *musicBtn = nullptr, *giftBtn = nullptr;
    engine::Color originColor;
    struct Tab {
        engine::GameObject* btn = nullptr;
        engine::Text* label = nullptr;
        engine::RectTransform* viewport = nullptr;
        engine::RectTransform* content = nullptr;
    };
    std::array<Tab, screens::kSongTabCount> tabs_{};
    std::array<std::unique_ptr<SongListView>, screens::kSongTabCount> lists_;
    // Gift page.
    engine::Text *dailyText = nullptr, *dailyTime = nullptr, *dailyInfo = nullptr, *dailyCompleteText = nullptr;
    engine::GameObject *dailyInfoObj = nullptr, *dailyComplete = nullptr;

    // Skins list widgets.
    struct ShopListWidgets {
        engine::ScrollRect* scroll = nullptr;
        engine::GameObject *viewport = nullptr, *sceneViewport = nullptr;
        engine::RectTransform *content = nullptr, *sceneContent = nullptr;
        engine::Image *playerTabImage = nullptr, *sceneTabImage = nullptr, *playerTabRed = nullptr,
                      *shopBtnRed = nullptr;
        engine::Text *diamondValue = nullptr, *scoreValue = nullptr, *diamondLabel = nullptr, *scoreLabel = nullptr;
        engine::Text* note = nullptr;
        engine::Image *diamondSignal = nullptr, *scoreSignal = nullptr;
    } list_;
    Delegate<int> pointListener_;
    Delegate<> lackUnlockListener_;

    Delegate<int> auditionListener_, delayAuditionListener_;
    Delegate<> goldListener_, endlessListener_, giftListener_, starListener_;
    Action update_;
    int scrollListener_ = 0;
    bool listening_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
