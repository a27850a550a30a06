#pragma once
// One row of the language screen: the language's name in its own language and a tick.
// Owned by LanguagePanel, which builds one per row of "CSV/language".
#include <functional>
#include <string>

#include "engine/scene/GameObject.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class LanguageItem {
public:
    int ItemID = -1;
    engine::Transform* itemTrans = nullptr;
    engine::GameObject* itemObj = nullptr;
    engine::Image* selectImage = nullptr;
    engine::Image* backImage = nullptr;
    engine::Text* languageName = nullptr;
    engine::Button* itemBtn = nullptr;
    std::function<void(int)> clickCallBack;

    // Finds the row's widgets below `obj` and reports clicks to `callBack`.
    void Init(engine::GameObject* obj, int id, const std::string& name, std::function<void(int)> callBack);
    // The tick and background of the chosen row, or of the others.
    void SetLanguageState(int index);
    bool Selected() const { return selected_; }

private:
    bool selected_ = false;
};
