#pragma once
// One list of the game's process-wide state that a test world must forget before the next
// world is built: every singleton registers itself when it is created (frame/Singleton.h),
// and other globals (message listeners, seams tests fill, screen flags) register once from
// their own source file. ResetAll() runs the resets phase by phase: the run's moving parts
// first, then what points into the scene, then the services, then what the services still
// reach while they go (the download manager), and at the very end the message table, which
// every earlier reset may still unlisten from. Inside a phase the latest registered goes
// first. The game itself never resets: a process plays one session.
#include <functional>
#include <string>
#include <vector>

class ResettableGlobals {
public:
    enum class Phase : int { Run = 0, Scene = 1, Services = 2, Last = 3, Messages = 4 };
    enum class Lifetime : int {
        Instance,  // forgotten once reset (a singleton registers again when it is created anew)
        Process,   // kept: reset by every ResetAll
    };

    // Registering a name again replaces its entry.
    static void Register(const std::string& name, Phase phase, Lifetime lifetime, std::function<void()> reset);
    static void ResetAll();
    static std::vector<std::string> Names();

    // For static registration from a source file: `static const bool r = ResettableGlobals::Add(...)`.
    static bool Add(const std::string& name, Phase phase, std::function<void()> reset) {
        Register(name, phase, Lifetime::Process, std::move(reset));
        return true;
    }
};
