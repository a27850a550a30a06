#include "gameplay/RunSession.h"

#include "core/GameOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptRunner.h"
#include "engine/platform/Options.h"
#include "gameplay/AutoPlay.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/GameRunServices.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

namespace {
RunSession* current = nullptr;
}

RunSession::RunSession() : services_(std::make_unique<GameRunServices>()) {}

RunSession::~RunSession() {
    if (current == this) current = nullptr;
}

RunSession* RunSession::Current() { return current; }

void RunSession::Install() {
    if (current) return;
    static std::unique_ptr<RunSession> session;
    session.reset(new RunSession());
    current = session.get();
    RunServices::Install(current->services_.get());
    RunMotion::Install();
    const GameOptions& o = GameOptions::Current();
    if (!o.autoplay.empty()) {
        if (auto bot = AutoPlay::Parse(o.autoplay)) {
            current->bot_ = std::make_unique<AutoPlay>(*bot);
            FrameLoop::AddSubsystem(current->bot_.get(), 90);
        } else {
            Log::Error("the autoplay mode is not known: " + o.autoplay);
        }
    }
    FrameLoop::AddSubsystem(current, 85);
}

void RunSession::Update() {
    const GameOptions& o = GameOptions::Current();
    ++frames_;
    // The first frame runs every object's Start (the save is loaded there); the song is
    // readied in that same frame, after it.
    if (o.song && !songReadied_) {
        songReadied_ = true;
        GameCtrl::Instance().GameReady(*o.song, 1);
    }
    const int state = static_cast<int>(GameCtrl::Instance().curState);
    if (state != lastState_) {
        lastState_ = state;
        stateSince_ = Time::time();
    }
    // A bot's session ends with its run, unless a script still has steps to play.
    if (!bot_ || !FrameLoop::headless() || !ScriptRunner::Get().finished()) return;
    const double in = Time::time() - stateSince_;
    const auto s = static_cast<GameState>(state);
    if ((s == GameState::GameEnd && in >= kEndDelay) || (s == GameState::GameDie && in >= kDeathDelay) ||
        (s == GameState::None && o.song && frames_ > 1 && in >= kEndDelay)) {
        FrameLoop::Quit(0);
    }
}

void RunSession::Shutdown() {
    // A run still going (quit mid-run, a death nobody revived) is reported as it stands.
    if (PlayerManager::HasInstance()) PlayerManager::Instance().FlushRecord();
}
