#pragma once
// A private PulseAudio server for real-time audio tests: started in a temporary folder with
// one null sink (the sink plays into nothing at the pace of its own timer, as a sound card
// would) and a socket of its own, so that it never meets a desktop's server. Stopped with
// the object. Tests that need it skip when `pulseaudio` is not installed.
#include <string>

#include "TestAudio.h"

namespace testaudio {

class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool running() const { return pid_ > 0 && ready_; }
    const std::string& error() const { return error_; }
    // "unix:<socket>", for PULSE_SERVER.
    const std::string& address() const { return address_; }
    // Points this process's PulseAudio clients at the server (PULSE_SERVER, no autospawn)
    // and clears SDL_AUDIODRIVER so the game picks the sound server.
    void UseInThisProcess() const;
    // Runs pactl against the server; true when it succeeds.
    bool Pactl(const std::string& args) const;
    // Holds or releases the sink: a suspended sink plays nothing, as a device that is slow
    // to start.
    bool SuspendSink(bool suspended) const {
        return Pactl(std::string("suspend-sink zimvora_test ") + (suspended ? "1" : "0"));
    }

private:
    TempDir dir_;
    int pid_ = -1;
    bool ready_ = false;
    std::string address_, error_;
};

}  // namespace testaudio
