#pragma once
// The rules of what brings a player back each day, as value types with no scene and no
// singleton: the daily sign-in (which day, what it pays, what its buttons show), the music
// pass (levels, the look of a level row, what a claim grants, where the list scrolls) and
// the rating prompt. The screens read the facts, ask these rules and act.
#include <cstdint>
#include <string>

// ---- daily sign-in ----------------------------------------------------------------------

struct SignInRules {
    static constexpr int kDays = 7;
    static constexpr int kSkinDayBall = 25;
    static constexpr int kNoSongGold = 400;

    enum class Kind : int { Gold, Song, Ball };
    struct Reward {
        Kind kind = Kind::Gold;
        int value = 0;      // gold amount, song id or ball id
        int videoGold = 0;  // gold a rewarded video pays instead; 0: no video on this day
    };

    // The reward of day `day` (0-6, the days signed before the claim); `randomSong` is a
    // song not yet owned, -1 when none is left (the song days then pay 400 gold).
    static Reward RewardOf(int day, int randomSong);
    // What the video pays when its reward arrives on `day`.
    static int VideoGold(int day);

    struct Facts {
        int signDay = 0;      // days signed so far, 0-7
        bool newDay = false;  // a new local day has begun since the last claim
        bool adReady = false;
    };
    static bool CanClaim(const Facts& f) { return f.signDay >= 0 && f.signDay < kDays && f.newDay; }
    // The video button shows on the three gold days that offer it, with a video ready.
    static bool ShowsVideo(const Facts& f);

    struct Cell {
        bool redDot = false;        // the day to claim now
        bool claimedCover = false;  // a day already claimed (never on the last cell)
    };
    static Cell CellOf(int itemId, const Facts& f);
};

// ---- music pass -------------------------------------------------------------------------

struct PassRules {
    static constexpr int kMaxShownLevel = 20;
    static constexpr int kComplete = 21;
    static constexpr int kOwnedSongGold = 1000;
    static constexpr int kVideoStars = 3;

    // The level badge (home header and pass screen) for (level, stars in it, stars it needs).
    struct Badge {
        int shownLevel = 0;
        float fill = 0;
        bool complete = false;  // shows text 131 in place of "{0} / {1}"
        std::string progress;   // "{pro} / {need}" when not complete
    };
    static Badge BadgeOf(int level, int pro, int need);

    // One row of the pass list. `freeState`/`passState`: 0 locked, 1 claimable, 2 claimed.
    struct RowFacts {
        int lv = 0;
        int freeState = 0;
        int passState = 0;
        int curLv = 0;     // the level being filled less one (GetLevel() - 1)
        bool show = true;  // false while the level-up animation is still to reveal rows
    };
    struct RowLook {
        bool mask = false;
        bool freeClaim = false, passClaim = false;
        bool freeLockShown = false, passLockShown = false;
        bool freeLockOpen = false, passLockOpen = false;  // "ic_unlocked", else "ic_locked"
        bool badgeUnlocked = false;                       // "lv_unlocked", else "lv_locked"
        bool unlockBtn = false;                           // the video button on the next level
    };
    static RowLook LookOf(const RowFacts& f);

    // What claiming a reward of (type, value) does.
    enum class Grant : int { Nothing, Song, Ball, Gold, Scene, Chest };
    struct Claim {
        Grant grant = Grant::Nothing;
        int value = 0;
    };
    // `songOwned`: the player already has the song (owned list or free song): 1000 gold.
    static Claim ClaimOf(int type, int value, bool songOwned);

    // The list content's local y that brings row `index` (-1: none) into view.
    static float ScrollTarget(int index);

    // "{0}D{1}H" / "{tip} {0}d{1}h" of a season end `remaining` seconds away; empty when
    // the season has ended.
    static std::string BadgeCountdown(const std::string& tip, std::int64_t remaining);
    static std::string PanelCountdown(std::int64_t remaining);
    static std::string PanelTips(const std::string& tip, std::int64_t remaining);
};

// ---- rating prompt ----------------------------------------------------------------------

struct GradeRules {
    static constexpr int kStars = 5;
    // The sprite of star image `i` (0-4) with `chosen` stars.
    static const char* StarSprite(int i, int chosen) { return i < chosen ? "star" : "star3"; }
    static bool ShowsConfirm(int chosen) { return chosen > 0; }
    // Confirming with `chosen` stars opens the store page only for five.
    static bool OpensStore(int chosen) { return chosen == kStars; }
    // The store page of this app.
    static std::string StoreAddress(const std::string& packageId) { return "market://details?id=" + packageId; }
};
