#pragma once
// The widget gallery (--gallery): a screen that shows every widget kind and a line in
// each of the ten languages, for looking at the UI and for tests that tap and drag it. It
// counts what the pointer did to it and keeps that in the run report's "gallery" member.
#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class GalleryScreen : public engine::Component {
public:
    const char* TypeName() const override { return "GalleryScreen"; }
    static constexpr const char* kTemplate = "Panel/Gallery";

    // Builds the gallery on top of everything; nullptr (logged) when its template fails.
    static engine::GameObject* Open();

    void Start() override;
    void OnDestroy() override { Publish(); }

    std::map<std::string, int> clicks;
    int itemClicks = 0;
    std::map<std::string, bool> toggles;
    float slider = 0;
    float scroll = 1;
    float contentY = 0;
    int scrollEvents = 0;
    int relayBegin = 0, relayDrag = 0, relayEnd = 0;

    static void RegisterComponent();

private:
    void Publish();
    engine::Ptr<engine::Text> status_;
    engine::Ptr<engine::Text> sliderValue_;
};
