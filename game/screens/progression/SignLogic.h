#pragma once
// Controller of the daily sign-in. It handles no clicks; the claim itself is SignIn::Claim,
// which the view calls for the claim button and for a rewarded video's reward alike.
#include "frame/BaseLogic.h"

class SignLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::SignPanel; }
    void OnHandleCallBack(PanelBtnType) override {}
};

// One claim of today's sign-in reward. The day is checked at the moment of the claim, so a
// video reward that arrives after the day was claimed (a second tap, the claim button
// pressed while the video played) grants nothing. The reward and the counted day are saved
// in one write before anything is shown.
struct SignIn {
    struct Result {
        bool claimed = false;
        int day = 0;      // the day index that was claimed (0-6)
        int gold = 0;     // gold credited
        int songId = -1;  // song gained
        int ballId = -1;  // ball gained
    };
    // `videoGold` > 0: the video's gold in place of the day's reward.
    static Result Claim(int videoGold = 0);
};
