// The header anchors that other screens fill: the music-pass badge, the fragment bar, the
// daily sign-in button and the store page. Each is laid out on both pages; a control whose
// screen is not part of this build is hidden rather than left dead.
#include "engine/scene/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/common/PanelLinks.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/SongPanel.h"

using namespace engine;
using namespace screens;

void SongPanel::InitHeader() {
    Transform* diamond = music.goldText ? music.goldText->transform()->parent() : nullptr;
    progress.Bind(music.page, gift.page, panelTrans.Get(), diamond);
    progress.goldShown = [this] { OnHandleGold(); };
    RefreshHeader();
}

void SongPanel::RefreshHeader() {
    const bool pass = screens::PanelBuilt(PanelType::PassPanel);
    const bool sign = screens::PanelBuilt(PanelType::SignPanel);
    const bool settings = screens::PanelBuilt(PanelType::SettingPanel);
    for (Header* h : {&music, &gift}) {
        SetActive(h->passBtn, pass);
        SetActive(h->signAnchor, sign);
        SetActive(h->settingBtn, settings);
    }
    // The store page has no content in this build: its bar button stays hidden.
    const bool shop = shopPanel && shopPanel->transform()->childCount() > 0;
    SetActive(shopBtn, shop);
    // Without the store the two other bar buttons share the bar.
    const float step = shop ? 240.0f : 120.0f;
    if (auto* m = musicBtn ? musicBtn->rectTransform() : nullptr)
        m->SetAnchoredPosition({shop ? 0.0f : -step, m->anchoredPosition().y});
    if (auto* g = giftBtn ? giftBtn->rectTransform() : nullptr) g->SetAnchoredPosition({step, g->anchoredPosition().y});
}
