#pragma once
// The music pass: the level header with its bar and season count-down, one row per level
// with a free and a premium reward, the information overlay, and the prize chest of a
// chest reward. Levels come from the stars counted into the pass; new levels since the
// screen was last closed are revealed by the level-up animation. Every reward is granted
// and saved when it is claimed: a dialog or an animation only shows it.
#include <memory>
#include <vector>

#include "data/PassItemList.h"
#include "data/UserData.h"
#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"
#include "frame/Delegate.h"
#include "frame/MonoUpdateManager.h"
#include "screens/common/ChestOverlay.h"
#include "screens/progression/PassItem.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

class PassPanel : public BasePanel {
public:
    static constexpr const char* itemPath = "Panel/UIItem/PassItem";
    static constexpr const char* itemPath1 = "Panel/UIItem/PassItem1";

    ~PassPanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

    void InitePassList(const std::vector<PassItemList>& itemArr);
    void RefreshPass();
    void RefreshPassItemState(bool show);
    void OnHandleItemClick(int code, int value);
    void DrawLottery(int type, int value);
    void PlayItemAnimation();
    void PlayPassItemAnimation(int lv);
    void OnHandlePassMessage();
    void OnUnlockByVideo();
    void OnScroll(float normalizedY);
    void OnUpdate();
    void SetInfoShown(bool shown);
    // The prize chest of a chest reward of `chestType` (1-3).
    void OpenChest(int chestType);
    void OnChestOpened(ChestPrize prize);
    void OnChestCollected(ChestPrize prize);

    engine::Transform* anchorTrans = nullptr;
    engine::RectTransform* passListTrans = nullptr;
    engine::GameObject* passInfoTrans = nullptr;
    engine::RectTransform* lastBottomTrans = nullptr;
    engine::GameObject* passClockTrans = nullptr;
    engine::Ptr<engine::ScrollRect> scrollRect;  // destroyed with the scene, maybe before this panel
    engine::Image* progressImage = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Button* infoBtn = nullptr;
    engine::Button* tapBtn = nullptr;
    engine::Text *closeText = nullptr, *tapText = nullptr, *lvText = nullptr, *tipsText = nullptr,
                 *progressText = nullptr, *diamondText = nullptr, *endsText = nullptr, *endTimeText = nullptr;
    engine::Text* tipTexts[4] = {};
    std::vector<std::unique_ptr<PassItem>> passItemArr;
    DateTime endTime;
    bool HideState = false;
    std::string tipStr;

    // Where the gold of a claim flies from and to (set in OnAwaken).
    engine::Transform* goldTarget = nullptr;
    engine::GameObject* chestMaskTrans = nullptr;
    ChestOverlay chestOverlay;

private:
    PassItem* RowBefore(int lv);
    void ShowGold();
    engine::Tween scrollTween_, bottomTween_, tapPulse_;
    Delegate<> passListener_;
    Action update_;
    int scrollListener_ = 0;
    bool built_ = false;
};
