#pragma once
// The one unlock flow of ball skins and scenery themes, shared by every equip button (the
// HUD's skins pop-up, the store's skins list). The rules are a value type, UnlockRules:
// what the button shows and what a press does, from the item's facts alone. SkinUnlock
// reads those facts from the tables and the save record, runs the step the rules chose and
// tells the screen what changed. What differs between screens is the placement: the
// analytics texts, the unlock dialog's origin, the video placement, and whether items
// obtained elsewhere (sign-in, music pass) get a notice or open their screen.
#include <functional>
#include <string>

enum class SkinKind : int { Ball = 2, Scene = 3 };  // the unlock dialog's kinds

// What the equip button shows; the numbers are the lock types they come from.
enum class EquipState : int {
    Equip = 0,     // owned, not equipped: "equip", text 4
    Buy = 1,       // a price in diamonds: "jewelequip"
    Video = 2,     // a rewarded video unlocks it: "adlock", text 5
    Equipped = 3,  // already equipped: "equipped", text 3
    SignIn = 4,    // a sign-in reward: "adlock", text 70
    Pass = 5,      // a music-pass reward: "adlock", text 70
};

// What pressing the equip button does.
enum class UnlockStep : int {
    Equip,       // equip the item (owned, or nothing stands in the way)
    Buy,         // pay the price, then equip
    OfferVideo,  // too poor, a video is ready: the unlock-by-video dialog
    TooPoor,     // too poor, no video: notice text 74
    PlayVideo,   // play a rewarded video; the reward equips and owns the item
    SignIn,      // obtained by signing in
    Pass,        // obtained from the music pass
};

// The facts about one item that the rules read.
struct SkinFacts {
    int id = 0;
    int lockType = 0;  // 0 free, 1 diamonds, 2 rewarded video, 4 sign-in, 5 music pass
    int price = 0;
    bool owned = false;
    bool equipped = false;
};

struct UnlockRules {
    static EquipState StateOf(const SkinFacts& item, bool adReady);
    // `shownAsBuy`: the button shows a price right now (a video item drawn while no video
    // was ready is bought). A skin needs at least its price.
    static UnlockStep OnPress(const SkinFacts& item, bool adReady, bool shownAsBuy, int gold);
};

struct UnlockPlacement {
    std::string analytics;        // "placement=" of "unlock_skin": "gameplay", "shoppage", ...
    int lackOrigin = 0;           // origin sent to the unlock dialog: 2 the HUD, 1 the home screen
    std::string videoSuffix;      // the video placement is "ball_{id}&" / "scenes_{id}&" + this
    bool noticeElsewhere = true;  // sign-in and pass items: a notice (75 / 111), else their screen
};

inline const UnlockPlacement HudPlacement{"gameplay", 2, "prepare", true};
inline const UnlockPlacement StorePlacement{"shoppage", 1, "shop", false};

class SkinUnlock {
public:
    struct Callbacks {
        std::function<void()> goldChanged;         // a price was paid
        std::function<void()> equipped;            // the item is now the equipped one
        std::function<void(int id)> videoGranted;  // the video's reward owned and equipped it
    };

    // The facts of the item from the tables and the save record; nothing for an unknown id.
    static bool Facts(SkinKind kind, int id, SkinFacts& out);
    static EquipState State(SkinKind kind, int id);
    // Runs what a press on the item's equip button does, from `where`.
    static void Press(SkinKind kind, int id, bool shownAsBuy, const UnlockPlacement& where, const Callbacks& cb);
};
