#pragma once
// The equip button of a skins list (the HUD's pop-up, the store's ball and theme tabs): one
// look per EquipState — its sprite, its caption, the video badge "AD" or the price "Jewel".
#include <string>

#include "screens/common/SkinUnlock.h"

namespace engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

struct EquipButton {
    engine::GameObject* obj = nullptr;
    engine::Image* image = nullptr;
    engine::Text* text = nullptr;         // "Text": equip, equipped, obtained elsewhere
    engine::GameObject* ad = nullptr;     // "AD"
    engine::Text* adText = nullptr;       // "AD/Text"
    engine::GameObject* jewel = nullptr;  // "Jewel"
    engine::Text* jewelText = nullptr;    // "Jewel/Text": the price

    // Finds the button at `path` below `root` and its parts; `owner` names the screen in logs.
    void Find(engine::Transform* root, const std::string& path, const std::string& owner);
    void Show(EquipState state, int price);
    // The item of `kind` and `id`, from the tables and the save record.
    void Show(SkinKind kind, int id);
    // The button shows a price right now (a press buys, even a video item).
    bool ShowsPrice() const;
};
