#pragma once
// Controller of the death screen: counts five seconds from the opening; a revive sets the
// game state GameRevive, a decline or the time-out ends the run (GameEnd).
#include "engine/tween/Timer.h"
#include "frame/BaseLogic.h"

class DiedPanel;

class DiedLogic : public BaseLogic {
public:
    static constexpr int TEN = 10;
    static constexpr float kCountDown = 5;
    // A death screen ended without a revive; the results screen clears it when it opens.
    static inline bool TimeDone = false;

    DiedPanel* diedPanel = nullptr;
    engine::Timer registerTime;

    ~DiedLogic() override;
    void RegisterPanel() override;
    void SetLogicBtnType() override { btnType = PanelBtnType::DiedPanel; }
    void OnHandleCallBack(PanelBtnType type) override;
    // Back declines the revive, as the "no" button does.
    void OnBackKey() override { OnHandleCallBack(PanelBtnType::DiePanel_NoBtn); }
    void OpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

private:
    void EndWithoutRevive();
};
