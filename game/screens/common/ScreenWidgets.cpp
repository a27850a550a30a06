/*
 * Looks up widgets by path, changes them and forwards analytics events for the run's screens. Node
 * logs a missing path and returns null, and the setters accept null, so a template that lost a
 * node loses that one widget's updates and the screen code needs no checks of its own. SetSprite
 * also remembers, for the whole process, which atlases were missing.
 */
#include "screens/common/ScreenWidgets.h"

#include <set>

#include "data/LanguageListManager.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/AtlasManager.h"
#include "services/MetricsManager.h"
#include "services/TrackingManager.h"

using namespace engine;

namespace screens {

GameObject* Node(Transform* root, std::string_view path, std::string_view screen) {
    if (!root) return nullptr;
    if (path.empty()) return root->gameObject();
    Transform* t = root->Find(path);
    if (!t) {
        Log::Error(std::string(screen) + ": the template has no object \"" + std::string(path) + "\"");
        return nullptr;
    }
    return t->gameObject();
}

// Compares the object's own flag, not its parents', and skips the call when nothing would change.
void SetActive(GameObject* go, bool active) {
    if (go && go->activeSelf() != active) go->SetActive(active);
}
void SetActive(Component* c, bool active) {
    if (c) SetActive(c->gameObject(), active);
}
void BindWhileAlive(GameObject* g, std::function<void()> f, const std::shared_ptr<bool>& alive) {
    auto* b = g ? g->GetComponent<Button>() : nullptr;
    if (!b) return;
    std::weak_ptr<bool> weak = alive;
    // The listener holds the token weakly, so the button cannot keep it alive. What counts is that
    // the token still exists, not the value of the bool.
    b->onClick.AddListener([weak, f = std::move(f)] {
        if (weak.lock()) f();
    });
}

void SetEnabled(Component* c, bool enabled) {
    if (c && c->enabled() != enabled) c->SetEnabled(enabled);
}
void SetText(Text* t, const std::string& text) {
    if (t) t->SetText(text);
}

std::string Lang(int id) { return LanguageListManager::Instance().GetLanguageById(id); }
std::string Lang(TextId id) { return Lang(static_cast<int>(id)); }

// Texts carry "*" where a comma belongs: "Well* done" becomes "Well, done".
std::string Commas(std::string text) {
    for (char& c : text)
        if (c == '*') c = ',';
    return text;
}

bool SetSprite(Image* img, std::string_view atlas, std::string_view name, bool nativeSize) {
    if (!img) return false;
    static std::set<std::string, std::less<>> missing;
    // Asked before the asset lookup, so an absent atlas costs one lookup and one warning; it is
    // not looked for again in this process.
    if (missing.count(atlas)) return false;
    if (!Resources::Exists("Atlas/" + std::string(atlas))) {
        missing.emplace(atlas);
        Log::Warning("the atlas \"" + std::string(atlas) +
                     "\" is not among the assets yet; its sprites keep their authored look");
        return false;
    }
    auto sprite = AtlasManager::Instance().LoadSprite(atlas, name);
    if (!sprite) return false;
    // The sprite goes in first because the native size is taken from it.
    img->sprite = std::move(sprite);
    if (nativeSize) img->SetNativeSize();
    return true;
}

void Metrics(const std::string& event, const std::string& param, const std::string& value) {
    MetricsManager::Instance()->LoginEvent(event, param, value);
}
void Metrics(const std::string& event, const std::vector<MetricsParam>& params) {
    MetricsManager::Instance()->LoginEvent(event, params);
}
void Tracking(const std::string& event, const std::string& params) {
    if (params.empty())
        TrackingManager::Instance().Track(event);
    else
        TrackingManager::Instance().Track(event, params);
}

// "&" separates the pairs of a parameter text, so a song name "A & B" would cut its own value
// short; it is sent as "A * B".
std::string TrackingSafe(std::string name) {
    for (char& c : name)
        if (c == '&') c = '*';
    return name;
}

}  // namespace screens
