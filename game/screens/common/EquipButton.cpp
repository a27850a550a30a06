/*
 * Turns an item's unlock state into the look of one button. Find caches the button's parts once;
 * the overload taking an item works out its state and price and passes them to the one taking a
 * state, which sets every part anew, so one button can move between states.
 */
#include "screens/common/EquipButton.h"

#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

void EquipButton::Find(Transform* root, const std::string& path, const std::string& owner) {
    obj = Node(root, path, owner);
    image = Widget<Image>(root, path, owner);
    text = Widget<Text>(root, path + "/Text", owner);
    ad = Node(root, path + "/AD", owner);
    adText = Widget<Text>(root, path + "/AD/Text", owner);
    jewel = Node(root, path + "/Jewel", owner);
    jewelText = Widget<Text>(root, path + "/Jewel/Text", owner);
}

void EquipButton::Show(EquipState state, int price) {
    // Video and Buy hide the main caption because their own badge or price takes its place.
    SetEnabled(text, state == EquipState::Equip || state == EquipState::Equipped || state == EquipState::SignIn ||
                         state == EquipState::Pass);
    SetActive(ad, state == EquipState::Video);
    SetActive(jewel, state == EquipState::Buy);
    if (state == EquipState::Buy) SetText(jewelText, std::to_string(price));
    SetText(adText, Lang(TextId::EquipByVideo));
    // Indexed by the numeric value of EquipState, so reordering or extending that enum needs the
    // same change here; a value above 5 would read past the end.
    static const char* sprites[] = {"equip", "jewelequip", "adlock", "equipped", "adlock", "adlock"};
    SetSprite(image, "SongPanel", sprites[static_cast<int>(state)]);
    if (!text) return;
    if (state == EquipState::Equip) {
        text->SetText(Lang(TextId::Equip));
        // Set in each branch, since Equipped turns the caption white.
        text->color = Color::Black();
    } else if (state == EquipState::Equipped) {
        text->SetText(Lang(TextId::Equipped));
        text->color = Color::White();
    } else if (state == EquipState::SignIn || state == EquipState::Pass) {
        text->SetText(Lang(TextId::ObtainElsewhere));
        text->color = Color::Black();
    }
}

void EquipButton::Show(SkinKind kind, int id) {
    // Any kind other than Ball is priced from the scene table.
    const int price = kind == SkinKind::Ball ? PlayerInfoManager::Instance().GetJewelValueByID(id)
                                             : SceneListManager::Instance().GetJewelValueById(id);
    Show(SkinUnlock::State(kind, id), price);
}

// True after a Show with Buy, false after one with any other state.
bool EquipButton::ShowsPrice() const { return jewel && jewel->activeSelf(); }
