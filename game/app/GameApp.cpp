/*
 * Takes the process from the command line to its exit code. Options and paths come first, then the
 * checks that can refuse the start, then the window, input and renderer, and last the scene and
 * the frame loop. The order matters: resources need their root, the data folder must be locked
 * before it is cleaned, and component factories must be registered before the scene template is
 * built. After the loop the scene is cleared before the report is written.
 */
#include "app/GameApp.h"

#include <cstdio>

#include "app/GalleryScreen.h"
#include "app/GameLinks.h"
#include "app/InstallCheck.h"
#include "app/MainScript.h"
#include "core/GameOptions.h"
#include "data/ImportedSongs.h"
#include "data/SongListManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptRunner.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Options.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FolderLock.h"
#include "engine/tween/Tween.h"
#include "frame/EventTriggerListener.h"
#include "frame/PanelType.h"
#include "frame/ParticleMask.h"
#include "frame/ScrollView.h"
#include "frame/UICircleImage.h"
#include "services/AdsManager.h"
#include "services/MetricsManager.h"

using namespace engine;

// The links are assigned again on every call, so a caller that replaced one gets the standard one
// back; the factories are registered only once per process.
void RegisterGameComponents() {
    InstallGameLinks();
    static bool done = false;
    if (done) return;
    done = true;
    MainScript::RegisterComponent();
    MetricsManager::RegisterComponent();
    AdsManager::RegisterComponent();
    EventTriggerListener::RegisterComponent();
    ScrollView::RegisterComponent();
    UICircleImage::RegisterComponent();
    ParticleMask::RegisterComponent();
    GalleryScreen::RegisterComponent();
}

int RunGame(int argc, char** argv) {
    AppIdentity::Set({"Zimvora", "zimvora", "Zimvora: a rhythm game. Drag to land the ball on every beat."});
    Options options;
    GameOptions& flags = GameOptions::Current();
    const ParseResult parsed =
        ParseOptions(argc, argv, options, [&flags](CLI::App& app) { GameOptions::AddFlags(app, flags); });
    // Parsing can end the run successfully as well as with an error; the first prints to stdout,
    // the second to stderr.
    if (parsed.exit) {
        std::fprintf(parsed.ok ? stdout : stderr, "%s\n", parsed.message.c_str());
        return parsed.exitCode;
    }
    Window::PrepareGL(options);

    Device::Init(options, argc > 0 ? argv[0] : "zimvora");
    // Without a width on the command line a windowed run gets a portrait screen of 720 x 1560; a
    // headless run keeps what Device::Init set.
    if (!options.headless && options.screenWidth == 0) Device::SetScreenSize(720, 1560);
    Resources::SetRoot(Device::assetsPath());

    // A broken installation, a flag naming what does not exist and a data folder in use by
    // another instance each stop the start here, with one line saying why.
    if (const std::string broken = CheckInstall(); !broken.empty()) {
        std::fprintf(stderr, "zimvora: the installation in %s is broken: %s\n", Device::assetsPath().c_str(),
                     broken.c_str());
        return 1;
    }
    if (!flags.openPanel.empty() && PanelTypeFromName(flags.openPanel) == PanelType::None) {
        std::fprintf(stderr, "zimvora: --open-panel: no screen kind is named \"%s\"\n", flags.openPanel.c_str());
        return 2;
    }
    // Called for its effect only: the imported songs have to be set up before the lookup below can
    // find one of their ids.
    if (flags.song && SongListManager::IsImportedId(*flags.song)) ImportedSongs::Instance();
    if (flags.song && !SongListManager::Instance().Find(*flags.song)) {
        std::fprintf(stderr, "zimvora: --song: no song of the catalogue has the id %d\n", *flags.song);
        return 2;
    }
    std::string lockError;
    bool busy = false;
    // The lock is a local of RunGame, so it is held through the frame loop and the report and
    // released on every return. A folder in use by another instance exits with 1, any other lock
    // failure with 2.
    const auto folderLock = FolderLock::Acquire(Device::persistentDataPath(), &lockError, &busy);
    if (!folderLock) {
        std::fprintf(stderr, "zimvora: %s\n", lockError.c_str());
        return busy ? 1 : 2;
    }
    // With the folder ours, any temporary file in it belongs to a writer that was killed.
    if (const int stale = AtomicFile::RemoveStaleTemporaries(Device::persistentDataPath()))
        Log::Info("removed " + std::to_string(stale) + " unfinished temporary file(s) from the data folder");
    Random::Seed(options.seed);
    // The shift turns megabytes into bytes, 5 becoming 5242880. Widening to 64 bits first matters
    // from 2048 MB on, where the result no longer fits a 32-bit int.
    HttpRequest::SetMaxBodyBytes(static_cast<std::int64_t>(options.maxDownloadMB) << 20);
    FrameLoop::Configure(options);
    if (options.now) Time::SetNow(*options.now);
    Tweens::Install();  // tweens and timers, after the components' Update
    std::string frontEndError;
    if (!Window::Start(options, &frontEndError)) {
        std::fprintf(stderr, "zimvora: %s\n", frontEndError.c_str());
        return 1;
    }
    Input::Start();
    // A real output device opens as soon as the first frame is up, not at the first sound, so
    // that a slow one is ready before the first song without holding up the first picture.
    // (Headless, the null device starts with the first sound, as the repeatable runs'
    // timings were recorded with.)
    if (!options.headless) AudioSystem::StartAfterFirstFrame();
    Renderer::Start(options);
    if (!options.script.empty() && !ScriptRunner::Load(options.script, &frontEndError)) {
        std::fprintf(stderr, "zimvora: %s\n", frontEndError.c_str());
        return 2;
    }
    // Whether frames are captured is known only once the script is loaded, so the GL settings are
    // prepared a second time here.
    if (ScriptRunner::Get().capturesFrames()) Window::PrepareGL(options, true);
    if (!options.report.empty()) Report::Start(options.seed, options.fps);
    // Both lists exist from the start, so a report written after a failed scene build still has
    // them, empty.
    Report::Root()["startup"] = {{"steps", nlohmann::ordered_json::array()},
                                 {"anchorsMissing", nlohmann::ordered_json::array()}};

    // Building the scene creates components through these factories, so both registrations must
    // come before Instantiate.
    RegisterEngineComponents();
    RegisterGameComponents();

    GameObject* game = Resources::Instantiate("Scene/Game");
    if (!game) {
        Log::Error("cannot build the scene \"Scene/Game\" from " + Device::assetsPath() + ": " +
                   Resources::LastError());
        // The report is written on this path too, so that a failed start leaves a record.
        if (!options.report.empty()) Report::Write(options.report);
        return 1;
    }
    game->SetName("Game");
    // The result is not needed: a gallery that fails to open has logged why, and the game runs on
    // without it.
    if (flags.gallery) GalleryScreen::Open();

    const int code = FrameLoop::Run();
    if (!AudioSystem::IsStarted()) AudioSystem::WriteIdleReport();
    // Clearing the scene runs the components' OnDestroy, where GalleryScreen publishes its last
    // counts, so it must precede the writing of the report.
    Scene::Get().Clear();
    if (!options.report.empty() && !Report::Write(options.report)) {
        std::fprintf(stderr, "zimvora: cannot write the report to %s\n", options.report.c_str());
        // A lost report turns a successful run into a failure, but an exit code that already tells
        // of one is kept.
        return code == 0 ? 1 : code;
    }
    return code;
}
