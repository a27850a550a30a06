// The unlock rules of ball skins and scenery themes, from the item's facts alone.
#include <gtest/gtest.h>

#include "screens/common/SkinUnlock.h"

// In each row the values after the leading 7 are lock type, price, owned and equipped. The first
// row has owned false and equipped true, so equipped has to be decided before ownership. Only lock
// type 2 appears with both ad states: ready gives Video, not ready falls back to Buy.
TEST(UnlockRules, WhatTheEquipButtonShows) {
    const struct {
        const char* what;
        SkinFacts item;
        bool adReady;
        EquipState state;
    } cases[] = {
        {"equipped wins over everything", {7, 1, 500, false, true}, true, EquipState::Equipped},
        {"owned", {7, 1, 500, true, false}, true, EquipState::Equip},
        {"price", {7, 1, 500, false, false}, true, EquipState::Buy},
        {"video, ready", {7, 2, 500, false, false}, true, EquipState::Video},
        {"video, none ready: bought instead", {7, 2, 500, false, false}, false, EquipState::Buy},
        {"sign-in reward", {7, 4, 0, false, false}, true, EquipState::SignIn},
        {"pass reward", {7, 5, 0, false, false}, false, EquipState::Pass},
        {"lock type outside the table's range", {7, 9, 0, false, false}, true, EquipState::Equip},
    };
    // The row's text is streamed into the failure message, and EXPECT lets the remaining rows run
    // after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(UnlockRules::StateOf(c.item, c.adReady), c.state) << c.what;
}

TEST(UnlockRules, WhatAPressDoes) {
    const struct {
        const char* what;
        SkinFacts item;
        // shownAsBuy carries what the button displayed into the press. With a video ready, an item
        // of type 2 and price 500 plays the video when this is false, but is bought with 600 gold
        // when it is true.
        bool adReady, shownAsBuy;
        // The price check is inclusive: 500 gold buys at price 500, 499 does not. The 9999 in the
        // sign-in and pass rows shows that gold cannot replace those rewards.
        int gold;
        UnlockStep step;
    } cases[] = {
        {"owned: equip", {7, 1, 500, true, false}, true, false, 0, UnlockStep::Equip},
        {"exactly the price is enough", {7, 1, 500, false, false}, true, false, 500, UnlockStep::Buy},
        {"one short, video ready: the dialog", {7, 1, 500, false, false}, true, false, 499, UnlockStep::OfferVideo},
        {"one short, no video: notice", {7, 1, 500, false, false}, false, false, 499, UnlockStep::TooPoor},
        {"video item, ready", {7, 2, 500, false, false}, true, false, 0, UnlockStep::PlayVideo},
        {"video item, none ready: priced", {7, 2, 500, false, false}, false, false, 600, UnlockStep::Buy},
        {"video item shown with a price is bought", {7, 2, 500, false, false}, true, true, 600, UnlockStep::Buy},
        {"sign-in item", {7, 4, 0, false, false}, true, false, 9999, UnlockStep::SignIn},
        {"pass item", {7, 5, 0, false, false}, true, false, 9999, UnlockStep::Pass},
        {"free lock type", {7, 0, 0, false, false}, true, false, 0, UnlockStep::Equip},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnlockRules::OnPress(c.item, c.adReady, c.shownAsBuy, c.gold), c.step) << c.what;
}
