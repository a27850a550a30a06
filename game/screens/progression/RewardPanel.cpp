/*
 * Shows a single reward and passes it on when the player answers. OnAwaken finds the widgets and
 * starts listening, OnHandleRewardID stores the id and kind and fills the card, and OnReceive or
 * OnClose act on the stored pair. Both of these send the close click first, which ends in the
 * dialog being destroyed, so they continue with local copies. Listening lasts only until the first
 * close, so a reward has to be named while the dialog is open.
 */
#include "screens/progression/RewardPanel.h"

#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/GameTools.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(RewardPanel);

namespace {
constexpr const char* kName = "RewardPanel";
// These values are the second argument of the RewardID message and senders pass them as plain
// numbers (the sign-in sends 0 for a song and 1 for a ball), so they must not be renumbered.
enum Kind { kSong = 0, kBall = 1, kScene = 2, kPlaySong = 3, kBuySong = 4, kGold = 5 };
constexpr int kRewardTheme = 4;
}  // namespace

// The close-button timer calls back into this object, so it must be stopped before the members go.
RewardPanel::~RewardPanel() {
    Unlisten();
    showTweener.Kill();
    popIn_.Kill();
}

void RewardPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    songBG = Node(r, "Anchor/SongBG", kName);
    songIcon = Widget<Image>(r, "Anchor/SongBG/Icon", kName);
    receiveBtn = Widget<Button>(r, "Anchor/ReciveBtn", kName);
    receiveText = Widget<Text>(r, "Anchor/ReciveBtn/Text", kName);
    closeBtn = Widget<Button>(r, "Anchor/SongBG/CloseBtn", kName);
    songName = Widget<Text>(r, "Anchor/SongBG/SongName", kName);
    titleText = Widget<Text>(r, "Anchor/SongBG/Title", kName);
    if (GameObject* e = Node(r, "Anchor/SongBG/TH_UIEF_LightTrail_001", kName)) effectTrans = e->transform();
    handEffectTrans = Node(r, "Anchor/ReciveBtn/TH_UIEF_DrawArrow_001", kName);
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnClose(); });
    if (receiveBtn) receiveBtn->onClick.AddListener([this] { OnReceive(); });
    rewardListener_ = Delegate<int, int>(this, "reward id", [this](int id, int kind) { OnHandleRewardID(id, kind); });
    effectListener_ = Delegate<>(this, "show effect", [this] { OnHandleShowEffect(); });
    // The sign-in broadcasts its reward straight after OpenPanel, so both listeners have to be
    // registered while the dialog is being built.
    Messages::RewardID.Listen(rewardListener_);
    Messages::ShowEffect.Listen(effectListener_);
    listening_ = true;
    if (effectTrans) GameTools::UIEffectAdapt(effectTrans);
}

void RewardPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(receiveText, Lang(TextId::Receive));
    // The id stays -1 until a reward is named; a refresh before that leaves the card alone.
    if (rewardId >= 0) OnHandleRewardID(rewardId, rewardType);  // titles and names in the new language
}

void RewardPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    if (songBG) {
        Transform* card = songBG->transform();
        // The card starts at nothing, grows to 1.2 in 0.3 s and settles at 1.0 in another 0.2 s.
        // An earlier sequence is killed first so that two never drive the same scale.
        card->SetLocalScale({0, 0, 0});
        popIn_.Kill();
        popIn_ = Tweens::NewSequence();
        popIn_.Append(Tweens::Scale(card, 1.2f, 0.3f)).Append(Tweens::Scale(card, 1.0f, 0.2f));
    }
    SetActive(closeBtn, false);
    // A timer left from an earlier opening would bring the close button back too soon. The back
    // key does not wait for this timer, since it calls OnClose directly.
    showTweener.Kill();
    showTweener = Tweens::Delay(kCloseDelay).OnComplete([this] { SetActive(closeBtn, true); });
    AdsManager::Instance().HideBannerAd(false);
    SetActive(handEffectTrans, false);
    SetText(receiveText, Lang(TextId::Receive));
}

void RewardPanel::OnHandleShowEffect() { SetActive(handEffectTrans, true); }

// The pair is stored before anything is drawn because RefreshLanguage, OnReceive and OnClose read
// it later. An unknown kind is stored too, but leaves the card as it was, and Receive then only
// closes the dialog.
void RewardPanel::OnHandleRewardID(int id, int kind) {
    rewardId = id;
    rewardType = kind;
    switch (kind) {
        case kSong: {
            const SongList* s = SongListManager::Instance().GetSongByID(id);
            // With an unknown song id the icon is left as it is and the name is blank.
            if (s) SetSprite(songIcon, "Song", s->icon);
            SetText(songName, s ? s->name : std::string());
            SetText(titleText, Lang(TextId::SongGranted));
            break;
        }
        case kBall:
            SetSprite(songIcon, "Equip", PlayerInfoManager::Instance().GetPlayerIconByID(id));
            SetText(songName, Lang(TextId::Ball));
            SetText(titleText, Lang(TextId::BallGranted));
            break;
        case kScene:
            if (const SceneInfo* sc = SceneListManager::Instance().GetSceneInfoById(id))
                SetSprite(songIcon, "Scene", sc->icon);
            SetText(songName, Lang(TextId::LastSignInDay));
            SetText(titleText, Lang(TextId::ThemeGranted));
            break;
        case kPlaySong:
        case kBuySong:
            // The card shows the theme, while rewardId remains the id of the song that OnReceive
            // plays or buys.
            if (const SceneInfo* sc = SceneListManager::Instance().GetSceneInfoById(kRewardTheme))
                SetSprite(songIcon, "Scene", sc->icon);
            SetText(songName, Lang(TextId::LastSignInDay));
            SetText(titleText, Lang(TextId::ThemeGranted));
            // The theme is equipped as soon as the reward is shown, not on Receive. A language
            // refresh runs this case again, and the check then skips the second update.
            if (UserDataCtrl::Instance().SceneID() != kRewardTheme)
                UserDataCtrl::Instance().UpdateSceneID(kRewardTheme);
            break;
        case kGold:
            // The amount is also the sprite's name: 50 loads "50" from "Pass" and reads "X50", so
            // a new amount needs a sprite of that name.
            SetSprite(songIcon, "Pass", std::to_string(id));
            SetText(songName, "X" + std::to_string(id));
            SetText(titleText, Lang(TextId::GoldGranted));
            break;
        default:
            return;
    }
    if (songIcon) songIcon->SetNativeSize();
}

void RewardPanel::OnReceive() {
    // The controller destroys this dialog as it closes: what the reward needs is copied first.
    const int id = rewardId, kind = rewardType;
    // This reaches RewardLogic, whose ClosePanel destroys the panel, so nothing below may touch a
    // member.
    SendBtnClickMessage(PanelBtnType::RewardPanel_CloseBtn);
    auto& user = UserDataCtrl::Instance();
    switch (kind) {
        case kSong:
        case kPlaySong:
            RunEntry::StartSong(id, 1);
            break;
        case kBall:
            user.UpdatePlayerID(id);
            PlayerManager::Instance().InitPlayer();
            RunEntry::StartSong(user.LastSongID(), 1);
            Tracking("unlock_skin",
                     "skin_type=ball&skin_name=" + std::to_string(id) + "&unlock_way=reward&placement=rewardpage");
            break;
        case kScene:
            user.UpdateSceneID(id);
            RunEntry::StartSong(user.LastSongID(), 1);
            Tracking("unlock_skin",
                     "skin_type=scene&skin_name=" + std::to_string(id) + "&unlock_way=reward&placement=rewardpage");
            break;
        case kBuySong:
            // The purchase is made only here: closing the dialog instead takes no gold and adds no
            // song.
            user.UpdateGold(-SongListManager::Instance().GetSongCost(id));
            user.AddSongData(id);
            RunEntry::StartSong(id, 1);
            Messages::Gold.BroadcastIfHeard();
            break;
        case kGold:
            Messages::RewardDiamond.BroadcastIfHeard(id);
            break;
        default:
            break;
    }
}

void RewardPanel::OnClose() {
    const int id = rewardId, kind = rewardType;
    SendBtnClickMessage(PanelBtnType::RewardPanel_CloseBtn);
    // The gold is granted whichever button the player takes.
    if (kind == kGold && Messages::RewardDiamond.Heard()) Messages::RewardDiamond.Broadcast(id);
}

// Called from closing, disposal and the destructor; the flag lets only the first call remove the
// delegates.
void RewardPanel::Unlisten() {
    if (!listening_) return;
    listening_ = false;
    Messages::RewardID.Unlisten(rewardListener_);
    Messages::ShowEffect.Unlisten(effectListener_);
}

void RewardPanel::ClosePanel() {
    Unlisten();
    // The sign-in opens this dialog over itself, so it is closed along with it unless its own
    // claim has already done that.
    if (UIPanelManager::Instance().IsOpen(PanelType::SignPanel))
        UIPanelManager::Instance().ClosePanel(PanelType::SignPanel);
    BasePanel::ClosePanel();
    AdsManager::Instance().HideBannerAd(true);
}

void RewardPanel::Dispose() {
    Unlisten();
    showTweener.Kill();
    popIn_.Kill();
    BasePanel::Dispose();
}
