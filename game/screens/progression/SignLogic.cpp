/*
 * Claims one sign-in day: it checks the saved day, picks either the video's gold or the day's own
 * reward, and saves reward and day in one call. The returned Result tells the view what to show.
 */
#include "screens/progression/SignLogic.h"

#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "frame/ClassRegistry.h"
#include "screens/common/ProgressionRules.h"

REGISTER_LOGIC(SignLogic);

SignIn::Result SignIn::Claim(int videoGold) {
    auto& user = UserDataCtrl::Instance();
    Result r;
    r.day = user.SignDay();
    if (!SignInRules::CanClaim({r.day, user.SignDayState(), false})) {
        engine::Log::Info("sign-in: day " + std::to_string(r.day) + " already claimed, nothing granted");
        return r;
    }
    if (videoGold > 0) {
        r.gold = videoGold;
    } else {
        // A song is drawn only for indices 1 and 5; other days pass -1.
        const int song = (r.day == 1 || r.day == 5) ? SongListManager::Instance().GetRandomUnlockSong() : -1;
        const auto reward = SignInRules::RewardOf(r.day, song);
        switch (reward.kind) {
            case SignInRules::Kind::Gold:
                r.gold = reward.value;
                break;
            case SignInRules::Kind::Song:
                r.songId = reward.value;
                break;
            case SignInRules::Kind::Ball:
                r.ballId = reward.value;
                break;
        }
    }
    // Whatever the reward did not set keeps its default, 0 gold or id -1.
    user.ClaimSignDay(r.gold, r.songId, r.ballId);
    r.claimed = true;
    return r;
}
