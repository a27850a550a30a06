#pragma once
// The collaboration event screen: five daily task rows, the count-down to the daily
// reset, a points bar with four prizes and an animated introduction. Rows are rebuilt at
// every opening and at every daily reset. Claimed tasks and prizes are saved at the press;
// a prize's gold is credited then too, and only flies to the counter when the reward
// dialog closes.
#include <array>
#include <memory>
#include <vector>

#include "data/UserData.h"
#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"
#include "frame/Delegate.h"
#include "screens/home/QuorItem.h"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

class QuorPanel : public BasePanel {
public:
    ~QuorPanel() override;
    void OnAwaken() override;
    void OnOpenPanel() override;
    void RefreshLanguage() override;
    void ClosePanel() override;
    void Dispose() override;

    void RefreshDailyItem();
    // The points, the bar and each prize's marks, from the save record.
    void RefreshPrizes();
    void ShowIntro();
    void HideIntro();
    void OnPrizeBtn(int n);
    void OnHandleRewardDiamond(int amount);
    void OnUpdaten();

    static constexpr const char* prefabPath = "Panel/UIItem/QuorItem";
    std::vector<std::unique_ptr<QuorItem>> quorItemArr;
    bool panelState = false;
    DateTime endTime;
    int prizeState = 0;                     // prizes claimed
    std::array<int, 4> reward{0, 0, 0, 0};  // per prize: 0 not reached, 1 claimable, 2 claimed
    float scaleTime = 0.4f, delayTime = 0.05f, breathRate = 1, startValue = 0.2f;
    int sign = 1;
    bool flyDiamondState = false;

private:
    void DailyReset();
    void ShowGold();

    engine::Text *diamonText = nullptr, *myPrizeNumText = nullptr, *bottomTotalText = nullptr, *titleText = nullptr,
                 *quorTimeText = nullptr, *lotteryText = nullptr, *myQuorNumText = nullptr, *bottomText = nullptr,
                 *introTitleText = nullptr;
    std::array<engine::Text*, 3> partText{};
    std::array<engine::Image*, 4> pointImage{}, getImage{}, prizeIcon{};
    std::array<engine::GameObject*, 4> claimedMark{};
    engine::Image* progressImage = nullptr;
    engine::Transform *topTrans = nullptr, *leftArrowTrans = nullptr, *rightArrowTrans = nullptr,
                      *anchorTrans = nullptr, *introAnchorTrans = nullptr, *dailyTrans = nullptr,
                      *bottomMusicTrans = nullptr, *tapTrans = nullptr;
    std::array<engine::Transform*, 3> partTrans{};
    engine::Sequence infoTweener;
    engine::Tween musicTween, prizeTween;
    Delegate<int> rewardDiamondListener_;
    Delegate<int, int> activityListener_;
    Delegate<> fragmentListener_, infoListener_;
    Action update_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
