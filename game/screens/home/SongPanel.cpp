#include "screens/home/SongPanel.h"

#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/MessageManager.h"
#include "screens/home/SongLogic.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(SongPanel);

namespace {
constexpr const char* kName = "SongPanel";
}

SongPanel::~SongPanel() { MessageManager::RemoveListener("OnHandleGold", goldListener_); }

void SongPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    titleText = Widget<Text>(r, "Anchor/Title", kName);
    goldText = Widget<Text>(r, "Anchor/DiamondBtn/Text", kName);
    songName = Widget<Text>(r, "Anchor/SongBG/SongName", kName);
    playBtn = Widget<Button>(r, "Anchor/PlayBtn", kName);
    playText = Widget<Text>(r, "Anchor/PlayBtn/Text", kName);
    if (playBtn) playBtn->onClick.AddListener([this] { SendBtnClickMessage(PanelBtnType::SongPanel_PlayBtn); });
    goldListener_ = Delegate<>(this, "gold", [this] { RefreshGold(); });
    MessageManager::AddListener("OnHandleGold", goldListener_);
}

void SongPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(playText, Lang(1));
}

void SongPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    RefreshGold();
    const SongList* s = SongListManager::Instance().GetSongByID(SongLogic::NextSongId());
    SetText(songName, s ? s->name + "  \xC2\xB7  " + s->author : std::string());
}

void SongPanel::RefreshGold() { SetText(goldText, std::to_string(UserDataCtrl::Instance().GoldNum())); }
