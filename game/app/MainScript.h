#pragma once
// Starts everything: sits on the scene's root object "Game". At creation it fixes the
// number culture, looks up the scene anchors and initialises the social SDK; before the
// first frame it starts analytics, opens the loading screen and loads the save record.
// It forwards app pause / resume to the state machine and disposes the screens at exit.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

class MainScript : public engine::Component {
public:
    const char* TypeName() const override { return "MainScript"; }
    bool ShowLog = true;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused);

    // The start-up steps in the order they ran ("culture", "anchors", ...).
    static const std::vector<std::string>& Steps() { return steps_; }
    static void RegisterComponent();

private:
    static void Step(const char* name);
    static inline std::vector<std::string> steps_;
};
