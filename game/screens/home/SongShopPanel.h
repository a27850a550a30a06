#pragma once
// The home screen's store page ("Anchor/ShopPanel"), a plain view the home screen owns: the
// daily diamond gift (free once a day, then as often as a video is watched), the card that
// opens the skins list, and the music-pass card with the season's count-down. The
// page's buttons that lead elsewhere report to the home screen through `callBack`.
#include <functional>
#include <memory>

#include "data/UserData.h"
#include "engine/tween/Tween.h"
#include "frame/PanelType.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

class SongShopPanel {
public:
    static constexpr int kFreeGift = 50;
    static constexpr int kVideoGift = 200;
    // The pass card's preview is song curIndex + kPassSongBase.
    static constexpr int kPassSongBase = 1062;

    SongShopPanel(engine::Transform* page, std::function<void(PanelBtnType)> callBack);
    ~SongShopPanel();

    void SetPanelState(bool state);
    bool PanelState() const;
    void OnUpdaten();
    void RefreshLanguage();
    void SetBallRedState(bool state);
    void RefreshDailyBtn();
    void RefreshGold();

    void OnDailyFreeBtn();
    void OnDailyADBtn();

    engine::Image* ballRedImage = nullptr;
    int curIndex = 1;
    DateTime endTime;

private:
    void FlyDiamonds(std::function<void()> arrived);
    void PlayPassPreview();

    engine::RectTransform* panelTrans = nullptr;
    engine::GameObject* panelObj = nullptr;
    std::function<void(PanelBtnType)> callBack;
    engine::Text *dailyTitleText = nullptr, *ballTitleText = nullptr, *passTitleText = nullptr,
                 *dailyInfoText = nullptr, *dailyReceiveText = nullptr, *dailyADText = nullptr,
                 *dailyDiamondText = nullptr, *ballInfoText = nullptr, *ballViewText = nullptr, *passNameText = nullptr,
                 *passInfoText = nullptr, *passTimeText = nullptr, *passTimeTitle = nullptr, *diamondText = nullptr;
    engine::Image *iconImage = nullptr, *blackImage = nullptr, *redImage = nullptr;
    engine::GameObject *dailyReviveBtn = nullptr, *dailyADBtn = nullptr, *ballViewBtn = nullptr, *passInfoBtn = nullptr,
                       *settingBtn = nullptr;
    engine::Tween colorTweener;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
