/*
 * Ties one row's widgets to a language id, passes a click on as that id, and draws the row as
 * chosen or not when told which id is current.
 */
#include "screens/settings/LanguageItem.h"

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

void LanguageItem::Init(GameObject* obj, int id, const std::string& name, std::function<void(int)> callBack) {
    itemObj = obj;
    itemTrans = obj->transform();
    ItemID = id;
    clickCallBack = std::move(callBack);
    selectImage = Widget<Image>(itemTrans, "Image", "LanguageItem");
    languageName = Widget<Text>(itemTrans, "Text", "LanguageItem");
    backImage = obj->GetComponent<Image>();
    itemBtn = obj->GetComponent<Button>();
    SetText(languageName, name);
    if (itemBtn)
        itemBtn->onClick.AddListener([this] {
            if (clickCallBack) clickCallBack(ItemID);
        });
}

void LanguageItem::SetLanguageState(int index) {
    // The index is matched against the row's language id, not its place in the list, so the ids
    // need not be consecutive.
    selected_ = index == ItemID;
    SetSprite(selectImage, "SongPanel", selected_ ? "ic_on" : "ic_off");
    SetSprite(backImage, "SongPanel", selected_ ? "language_pre" : "language_nor");
}
