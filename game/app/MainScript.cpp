/*
 * Runs the start-up in two stages and records each step by name in a static list and in the run
 * report. Awake sets the locale, the anchors and the social SDK; Start then begins analytics,
 * triggers the game's first action and installs the services that depend on the options.
 */
#include "app/MainScript.h"

#include <clocale>
#include <locale>

#include "app/PanelOption.h"
#include "app/SongImports.h"
#include "core/GameCommons.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/platform/FrameLoop.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/RunSession.h"
#include "services/SocialService.h"
#include "services/TrackingManager.h"

void MainScript::Step(const char* name) {
    steps_.emplace_back(name);
    auto& startup = engine::Report::Root()["startup"];
    startup["steps"].push_back(name);
}

void MainScript::Awake() {
    // The list is static and outlives the component, so a second scene in the same process must
    // start it afresh.
    steps_.clear();
    // Numbers read and written anywhere (tables, save, analytics) use "." whatever the
    // user's locale; the C library and iostreams both follow the classic locale.
    std::setlocale(LC_ALL, "C");
    // The global locale is taken up by streams when they are constructed; those made earlier keep
    // their old one.
    std::locale::global(std::locale::classic());
    Step("culture");
    engine::Log::SetConsoleEnabled(ShowLog);
    GameCommons::OnAwaken();
    Step("anchors");
    auto& startup = engine::Report::Root()["startup"];
    startup["anchorsMissing"] = GameCommons::MissingAnchors();
    startup["anchors"] = GameCommons::FoundAnchors();
    startup["aspectRatio"] = GameCommons::AspectRatio;
    // An SDK that is already initialised is activated at once; otherwise activation waits for the
    // callback, and a failure is only logged.
    if (SocialService::IsInitialized()) {
        SocialService::ActivateApp();
    } else {
        SocialService::Init([](bool ok) {
            if (ok)
                SocialService::ActivateApp();
            else
                engine::Log::Info("Failed to Initialize the Social SDK");
        });
    }
    // The listener is not removed when the component goes, so it holds a checked pointer and does
    // nothing once the object is destroyed.
    engine::FrameLoop::AddPauseListener([self = engine::Ptr<MainScript>(this)](bool paused) {
        if (self) self->OnApplicationPause(paused);
    });
}

void MainScript::Start() {
    TrackingManager::Instance().StartAnalytics();
    Step("analytics");
    Step("loading");
    GameCommons::OnStartn();
    // Recorded only after OnStartn has returned, whereas "loading" is noted before the call.
    Step("save");
    RunSession::Install();   // run services, --song, --autoplay
    PanelOption::Install();  // --open-panel
    SongImports::Install();  // dropped files, import/ and --import
}

void MainScript::OnApplicationPause(bool paused) { GameCtrl::Instance().OnAppPause(paused); }

void MainScript::OnDestroy() { UIPanelManager::Instance().Dispose(); }

void MainScript::RegisterComponent() {
    engine::ComponentRegistry::Register("MainScript", [](engine::GameObject& go, engine::TemplateProps& p) {
        auto* m = go.AddComponent<MainScript>();
        m->ShowLog = p.Bool("ShowLog", true);
        return m;
    });
}
