#pragma once
// Small helpers the run's screens share: widgets found by path below a screen's root,
// localised texts, sprites from the game's atlases, and the two analytics services.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextIds.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "services/MetricsParam.h"

namespace engine {
class Image;
class Text;
class Button;
class RectTransform;
}  // namespace engine

namespace screens {

// The object at `path` below `root` ("" is the root itself); nullptr when it is missing
// (logged as an error naming the screen, so a template that lost a node is noticed).
engine::GameObject* Node(engine::Transform* root, std::string_view path, std::string_view screen);

template <class T>
T* Widget(engine::Transform* root, std::string_view path, std::string_view screen) {
    engine::GameObject* go = Node(root, path, screen);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetActive(engine::GameObject* go, bool active);
void SetActive(engine::Component* c, bool active);  // the component's object
void SetEnabled(engine::Component* c, bool enabled);
void SetText(engine::Text* t, const std::string& text);
// Adds `f` to the click of the button on `g` (nothing when `g` has none); a press runs it
// only while `alive` (the screen's life token) still exists.
void BindWhileAlive(engine::GameObject* g, std::function<void()> f, const std::shared_ptr<bool>& alive);

// The text of `id` in the current language (a number only where a table supplies it).
std::string Lang(TextId id);
std::string Lang(int id);
// Every "*" of a text turned into ",".
std::string Commas(std::string text);

// Sets the sprite `name` of `atlas` on the image (optionally at its native size). An atlas
// that is not among the assets yet is reported once as a warning and the image keeps the
// look it was authored with, so the screen still reads while the art is being drawn.
// Returns whether the sprite was found.
bool SetSprite(engine::Image* img, std::string_view atlas, std::string_view name, bool nativeSize = false);

// The first analytics service (typed parameters) and the second one ("k=v&k=v").
void Metrics(const std::string& event, const std::string& param, const std::string& value);
void Metrics(const std::string& event, const std::vector<MetricsParam>& params);
void Tracking(const std::string& event, const std::string& params = {});
// A song name inside a second-service parameter text: every "&" becomes "*".
std::string TrackingSafe(std::string name);

}  // namespace screens
