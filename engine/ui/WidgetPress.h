#pragma once
// Where a finger would press a widget: the centre of its rectangle, when the widget (or one
// of its children) is the topmost UI target there. The autoplay bot, the test helpers and
// scripted presses find their point here and then go through Input's Inject* calls like any
// finger, so a press reaches exactly what a player's would: a hidden, covered or unbound
// widget is not pressed.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// The press point in screen pixels, or nothing when a press there would not reach `widget`.
std::optional<Vector2> PressPoint(GameObject* widget);

// The widget at `path` ("Game/UIRoot/FirstLayer/GamePanel(Clone)/Anchor/PauseBtn"), and its
// press point; nothing, with the reason in `why`, when it is missing or cannot be reached.
std::optional<Vector2> PressPointOf(std::string_view path, std::string* why = nullptr);

}  // namespace engine
