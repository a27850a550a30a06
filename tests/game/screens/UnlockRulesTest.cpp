// The unlock rules of ball skins and scenery themes, from the item's facts alone.
#include <gtest/gtest.h>

#include "screens/common/SkinUnlock.h"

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
    for (const auto& c : cases) EXPECT_EQ(UnlockRules::StateOf(c.item, c.adReady), c.state) << c.what;
}

TEST(UnlockRules, WhatAPressDoes) {
    const struct {
        const char* what;
        SkinFacts item;
        bool adReady, shownAsBuy;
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

// Both halves of the rules over the same facts: lock type x owned x gold x equipped x video
// ready, for an item priced 300. A row reads: what the button shows, what a press does.
TEST(UnlockRules, LockTypeOwnedGoldEquippedAndVideo) {
    const struct {
        int lockType;
        bool owned;
        int gold;
        bool equipped, adReady;
        EquipState state;
        UnlockStep step;
    } cases[] = {
        // Owned items equip whatever they cost and however they are obtained.
        {1, true, 0, false, false, EquipState::Equip, UnlockStep::Equip},
        {5, true, 0, false, true, EquipState::Equip, UnlockStep::Equip},
        {1, true, 0, true, true, EquipState::Equipped, UnlockStep::Equip},
        // Free items.
        {0, false, 0, false, true, EquipState::Equip, UnlockStep::Equip},
        // Lock type 3 means nothing: equipped without payment.
        {3, false, 0, false, false, EquipState::Equipped, UnlockStep::Equip},
        // Diamonds: at least the price buys; short of it, the video dialog or the notice.
        {1, false, 300, false, false, EquipState::Buy, UnlockStep::Buy},
        {1, false, 1000, false, true, EquipState::Buy, UnlockStep::Buy},
        {1, false, 299, false, true, EquipState::Buy, UnlockStep::OfferVideo},
        {1, false, 299, false, false, EquipState::Buy, UnlockStep::TooPoor},
        // Video items: a video when one is ready, else bought like a diamond item.
        {2, false, 0, false, true, EquipState::Video, UnlockStep::PlayVideo},
        {2, false, 300, false, false, EquipState::Buy, UnlockStep::Buy},
        {2, false, 299, false, false, EquipState::Buy, UnlockStep::TooPoor},
        // Sign-in and pass items point elsewhere, rich or not.
        {4, false, 99999, false, true, EquipState::SignIn, UnlockStep::SignIn},
        {4, false, 0, false, false, EquipState::SignIn, UnlockStep::SignIn},
        {5, false, 99999, false, true, EquipState::Pass, UnlockStep::Pass},
        {5, false, 0, false, false, EquipState::Pass, UnlockStep::Pass},
    };
    for (const auto& c : cases) {
        const SkinFacts item{7, c.lockType, 300, c.owned, c.equipped};
        const EquipState state = UnlockRules::StateOf(item, c.adReady);
        EXPECT_EQ(state, c.state) << "lock " << c.lockType << " owned " << c.owned << " gold " << c.gold;
        const bool shownAsBuy = state == EquipState::Buy;
        EXPECT_EQ(UnlockRules::OnPress(item, c.adReady, shownAsBuy, c.gold), c.step)
            << "lock " << c.lockType << " owned " << c.owned << " gold " << c.gold << " video " << c.adReady;
    }
}
