/*
 * Offers a locked song, ball or scene in exchange for a rewarded video. A LackType message stores
 * the item and its origin and dresses the dialog, the claim button announces the reward and
 * requests the video, and the video's callback unlocks the item and closes the dialog. The origin
 * in panelState has to last until ClosePanel, which uses it to decide whether the ball and the
 * banner are brought back.
 */
#include "screens/ingame/LackPanel.h"

#include "audio/AudioManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/BlockManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(LackPanel);

namespace {
constexpr const char* kName = "LackPanel";
constexpr int kSong = 1, kBall = 2, kScene = 3;
// Origin 0 needs no constant: ClosePanel gives it no branch of its own and goes straight to the
// banner call.
constexpr int kFromSkins = 1, kFromHud = 2;
}  // namespace

// The listener's lambda holds this panel's pointer, so it has to leave the message before the
// object is gone.
LackPanel::~LackPanel() { Messages::LackType.Unlisten(lackListener_); }

void LackPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    closeBtn = Widget<Button>(r, "Anchor/CloseBtn", kName);
    claimBtn = Widget<Button>(r, "Anchor/ADBtn", kName);
    musicIcon = Widget<Image>(r, "Anchor/bg/MusicIcon", kName);
    musicName = Widget<Text>(r, "Anchor/bg/MusicName", kName);
    borderImage = Widget<Image>(r, "Anchor/bg/Border", kName);
    adTip = Widget<Text>(r, "Anchor/bg/ADTip", kName);
    ballADTip = Widget<Text>(r, "Anchor/bg/BallADTip", kName);
    titleText = Widget<Text>(r, "Anchor/bg/Text", kName);
    claimText = Widget<Text>(r, "Anchor/ADBtn/Text", kName);
    if (closeBtn) closeBtn->onClick.AddListener([] { UIPanelManager::Instance().ClosePanel(PanelType::LackPanel); });
    if (claimBtn) claimBtn->onClick.AddListener([this] { OnClaim(); });
    // Kept in a member so that the destructor can pass the same delegate to Unlisten.
    lackListener_ =
        Delegate<int, int, int>(this, "lack type", [this](int t, int id, int o) { OnHandleLackType(t, id, o); });
    Messages::LackType.Listen(lackListener_);
}

void LackPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(adTip, Lang(TextId::LackVideoTip));
    SetText(ballADTip, Lang(TextId::LackVideoTip));
    SetText(titleText, Lang(TextId::LackTitle));
    SetText(claimText, Lang(TextId::WatchAndClaim));
}

void LackPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    AdsManager::Instance().HideBannerAd(false);
}

void LackPanel::OnHandleLackType(int type, int id, int origin) {
    curType = type;
    curId = id;
    panelState = origin;
    SetEnabled(borderImage, type == kBall);
    SetActive(adTip, type != kBall);
    SetActive(ballADTip, type != kSong);
    if (type == kSong) {
        const SongList* s = SongListManager::Instance().GetSongByID(id);
        // The lookup can return null for an unknown id; the name is then blanked and the icon is
        // left as it was.
        SetText(musicName, s ? s->name : std::string());
        if (s) SetSprite(musicIcon, "Song", s->icon, true);
    } else {
        SetText(musicName, "");
        if (type == kBall)
            SetSprite(musicIcon, "Equip", PlayerInfoManager::Instance().GetPlayerIconByID(id), true);
        else if (const SceneInfo* sc = SceneListManager::Instance().GetSceneInfoById(id))
            SetSprite(musicIcon, "Scene", sc->icon, true);
    }
    // The ball is hidden only when the dialog covers the skins list; ClosePanel shows it again for
    // the same origin.
    if (origin == kFromSkins) PlayerManager::Instance().DisplayPlayerState(false);
}

void LackPanel::OnClaim() {
    // Copied now because the reward arrives later through a callback, and another LackType message
    // could have changed the fields by then.
    const int type = curType, id = curId;
    std::string reward;
    if (type == kSong)
        reward = "reward_type=unlocksong&reward_song=" + std::to_string(id);
    else if (type == kBall)
        reward = "reward_type=unlockshop&reward_shop=ball_" + std::to_string(id);
    else
        reward = "reward_type=unlockshop&reward_shop=scene_" + std::to_string(id);
    // Sent before the video is requested, so listeners already hold the reward text when it
    // starts. For ball 3 it reads reward_type=unlockshop&reward_shop=ball_3.
    Messages::RewardType.BroadcastIfHeard(reward);
    AdsManager::Instance().ShowRewardAd([this, type, id] { OnRewarded(type, id); }, "lack&lack");
}

// Works from the type and id captured at the claim, not from curType and curId. Any type other
// than the three known ones unlocks nothing and just closes the dialog.
void LackPanel::OnRewarded(int type, int id) {
    auto& user = UserDataCtrl::Instance();
    if (type == kScene || type == kBall) {
        const char* kind = type == kScene ? "scene" : "ball";
        Tracking("unlock_skin", std::string("skin_type=") + kind + "&skin_name=" + std::to_string(id) +
                                    "&unlock_way=ad&placement=lackpanel");
        if (type == kScene) {
            user.UpdateSceneID(id);
            BlockManager::Instance().equipNewScene = true;  // the next run keeps it
        } else
            user.UpdatePlayerID(id);
        // Follows the user data update, so a listener that rebuilds its list, as GamePanel's
        // OnHandleLackUnlock does, reads the new state.
        Messages::LackUnlock.BroadcastIfHeard();
    } else if (type == kSong) {
        // The entry source and the song's ownership are both recorded before StartSong, so the run
        // begins with them in place.
        RunEntry::Set("ad", "lackpanel");
        user.AddSongData(id);
        AudioManager::Instance().StopBGMusic();
        RunEntry::StartSong(id, 1);
    }
    UIPanelManager::Instance().ClosePanel(PanelType::LackPanel);
}

void LackPanel::ClosePanel() {
    BasePanel::ClosePanel();
    // Opened from the HUD, the dialog leaves both the ball and the banner alone, so the banner
    // state set in OnOpenPanel stays.
    if (panelState == kFromHud) return;
    if (panelState == kFromSkins) {
        PlayerManager::Instance().DisplayPlayerState(true);
        // Clearing the origin keeps a second close from showing the ball again.
        panelState = 0;
    }
    AdsManager::Instance().HideBannerAd(true);
}
