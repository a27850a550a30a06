/*
 * Counts what the pointer does to the gallery's widgets and mirrors those counts to the on-screen
 * labels and the run report. Start finds the widgets by path, takes over their initial values and
 * hooks a listener to each. The listeners change the public counters, and Publish rebuilds the
 * labels and the whole "gallery" member from them, so nothing is kept in the report alone. A
 * missing widget is logged and skipped while the others still work.
 */
#include "app/GalleryScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/core/Report.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/EventTriggerListener.h"

using namespace engine;

// No component is added by hand here: the screen logic has to come from the template, through the
// factory set up in RegisterComponent.
GameObject* GalleryScreen::Open() {
    GameObject* go = Resources::Instantiate(kTemplate);
    if (!go) {
        Log::Error("cannot open the gallery \"" + std::string(kTemplate) + "\": " + Resources::LastError());
        return nullptr;
    }
    go->SetName("Gallery");
    return go;
}

void GalleryScreen::Start() {
    Transform* root = transform();
    // Looks a path up below this object and logs a miss; callers must test for nullptr. An object
    // that exists but lacks the expected component is passed over without a log line.
    auto find = [root](const char* path) -> GameObject* {
        Transform* t = root->Find(path);
        if (!t) Log::Error(std::string("gallery: missing ") + path);
        return t ? t->gameObject() : nullptr;
    };
    for (const char* name : {"PlayBtn", "ShopBtn", "ShareBtn", "LockedBtn"}) {
        // The zero entry is made before the lookup, so a button that is missing or never tapped
        // still appears in the report with 0.
        clicks[name] = 0;
        if (GameObject* b = find((std::string("Safe/Buttons/") + name).c_str()))
            if (auto* btn = b->GetComponent<Button>())
                btn->onClick.AddListener([this, n = std::string(name)] {
                    ++clicks[n];
                    Publish();
                });
    }
    for (const char* name : {"SoundToggle", "VibrationToggle"}) {
        if (GameObject* t = find((std::string("Safe/Toggles/") + name).c_str()))
            if (auto* tg = t->GetComponent<Toggle>()) {
                // The starting state is read from the widget, because the listener only hears
                // later changes and the first Publish would otherwise lack it.
                toggles[name] = tg->isOn();
                tg->onValueChanged.AddListener([this, n = std::string(name)](bool on) {
                    toggles[n] = on;
                    Publish();
                });
            }
    }
    if (GameObject* v = find("Safe/Volume/Value")) sliderValue_ = v->GetComponent<Text>();
    if (GameObject* s = find("Safe/Volume"))
        if (auto* sl = s->GetComponent<Slider>()) {
            slider = sl->value();
            sl->onValueChanged.AddListener([this](float value) {
                slider = value;
                Publish();
            });
        }
    if (GameObject* l = find("Safe/List"))
        if (auto* sr = l->GetComponent<ScrollRect>()) {
            sr->onValueChanged.AddListener([this, sr](Vector2 n) {
                // Only the vertical part is kept. Without a content object contentY stays at its
                // last value.
                scroll = n.y;
                if (RectTransform* c = sr->content()) contentY = c->anchoredPosition().y;
                ++scrollEvents;
                Publish();
            });
            if (RectTransform* c = sr->content()) {
                // Listeners go to the rows present at this moment; a row added to the list later
                // is not counted.
                for (Transform* item : c->children())
                    if (auto* btn = item->gameObject()->GetComponent<Button>())
                        btn->onClick.AddListener([this] {
                            ++itemClicks;
                            Publish();
                        });
                // The relay watches drags over the list's rows while the list scrolls.
                EventTriggerListener* relay = EventTriggerListener::Get(c->gameObject());
                relay->OnEventBeginDrag = PointerEventDelegate(this, "begin", [this](PointerEventData&) {
                    ++relayBegin;
                    Publish();
                });
                // A drag step only counts and does not publish; the number reaches the report with
                // the next Publish, such as the one at the drag's end.
                relay->OnEventDrag = PointerEventDelegate(this, "drag", [this](PointerEventData&) { ++relayDrag; });
                relay->OnEventEndDrag = PointerEventDelegate(this, "end", [this](PointerEventData&) {
                    ++relayEnd;
                    Publish();
                });
            }
        }
    if (GameObject* st = find("Safe/Status")) status_ = st->GetComponent<Text>();
    // Publishing once before any input gives an untouched run its labels and its report member
    // too.
    Publish();
}

void GalleryScreen::Publish() {
    int total = 0;
    for (const auto& [k, v] : clicks) total += v;
    if (sliderValue_) sliderValue_.Get()->SetText(Number::FormatFixed(slider, 2));
    if (status_) {
        auto onOff = [](bool b) {
            return b ? std::string("<color=#00E5FF>on</color>") : std::string("<color=#FF3D8B>off</color>");
        };
        // The click figure joins buttons and rows: 3 button taps and 4 row taps show 7. The scroll
        // position is clamped for the label alone, so 1.04 reads as 1.00 here while the report
        // keeps 1.04. Indexing toggles adds a false entry for a toggle that was not found, which
        // then shows as "off".
        status_.Get()->SetText("Clicks <color=#FFC83D>" + std::to_string(total + itemClicks) + "</color>   Sound " +
                               onOff(toggles["SoundToggle"]) + "   Vibration " + onOff(toggles["VibrationToggle"]) +
                               "\nVolume <color=#FFC83D>" + Number::FormatFixed(slider, 2) + "</color>   List " +
                               Number::FormatFixed(std::clamp(scroll, 0.0f, 1.0f), 2) + "   Relay drags " +
                               std::to_string(relayBegin));
    }
    nlohmann::ordered_json j;
    j["clicks"] = clicks;
    j["itemClicks"] = itemClicks;
    j["toggles"] = toggles;
    j["slider"] = slider;
    j["scroll"] = {{"normalized", scroll}, {"contentY", contentY}, {"events", scrollEvents}};
    j["relayDrags"] = {{"begin", relayBegin}, {"drag", relayDrag}, {"end", relayEnd}};
    // The member is replaced as a whole, so the report holds the latest state and not a history.
    Report::Root()["gallery"] = j;
}

void GalleryScreen::RegisterComponent() {
    ComponentRegistry::Register(
        "GalleryScreen", [](GameObject& go, TemplateProps&) -> Component* { return go.AddComponent<GalleryScreen>(); });
}
