#pragma once
// Interactive widgets: a press changes their look (a colour tint of the target graphic, or
// a scale of the target), a disabled one (interactable false, or under a canvas group that
// is not interactable) shows the disabled tint and ignores the pointer.
//   Button  - onClick on press and release over it.
//   Toggle  - a click flips isOn; its graphic (a check mark) is shown while on.
//   Slider  - value between min and max from where the pointer presses or drags along
//             the fill area; the fill and the handle follow the value.
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;
class TemplateProps;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition : int { None = 0, ColorTint = 1, Scale = 2 };
    Selectable();

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ptr<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    float pressedScale = 0.94f;

    bool IsInteractable() const;
    bool pressed() const { return pressed_; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Awake() override;
    void LateUpdate() override { UpdateVisual(); }
    void OnDisable() override;
    void UpdateVisual();

    // Reads the keys every selectable shares.
    static void ReadProps(Selectable* s, GameObject& go, TemplateProps& p);

private:
    void PressScale(bool down);
    bool pressed_ = false;
    Vector3 baseScale_{1, 1, 1};
    bool scaled_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    const char* TypeName() const override { return "Button"; }
    UIEvent<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    static void RegisterComponent();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    const char* TypeName() const override { return "Toggle"; }
    Ptr<Graphic> graphic;
    // Toggles of one group are exclusive: turning one on turns the others off.
    Ptr<ToggleGroup> group;
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on, bool notify = true);
    void OnPointerClick(PointerEventData& e) override;
    void Start() override { SetIsOn(isOn_, false); }
    static void RegisterComponent();

private:
    bool isOn_ = false;
};

class ToggleGroup : public Component {
public:
    const char* TypeName() const override { return "ToggleGroup"; }
    // Whether clicking the toggle that is on turns it off (leaving none on).
    bool allowSwitchOff = false;
    // The group's toggles that are on (at most one once a toggle was switched).
    std::vector<Toggle*> ActiveToggles() const;
    static void RegisterComponent();

private:
    friend class Toggle;
    void NotifyOn(Toggle* on);
    std::vector<Ptr<Toggle>> toggles_;
};

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    const char* TypeName() const override { return "Slider"; }
    enum class Direction : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    Direction direction = Direction::LeftToRight;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Ptr<RectTransform> fillRect, handleRect;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v, bool notify = true);
    float normalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnDrag(PointerEventData& e) override;
    void Start() override { UpdateVisuals(); }
    void UpdateVisuals();
    static void RegisterComponent();

private:
    void UpdateFromPointer(Vector2 screen);
    float value_ = 0;
};

}  // namespace engine
