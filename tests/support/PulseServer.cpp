/*
 * Forks a sound server that lives in a temporary folder and waits until it answers a client. The
 * constructor either sets `ready_` or leaves a reason in `error_`, so callers check `running()`
 * first. Every later command goes through `Pactl`, which names this server's socket explicitly and
 * so needs no change to the caller's environment.
 */
#include "PulseServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace testaudio {

PulseServer::PulseServer() {
    const std::string socket = (dir_.path() / "native").string();
    address_ = "unix:" + socket;
    if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0) {
        error_ = "pulseaudio is not installed (scripts/setup installs it)";
        return;
    }
    const std::string sink = "module-null-sink sink_name=zimvora_test rate=48000";
    const std::string proto = "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
    const std::string log = (dir_.path() / "server.log").string();
    const std::string home = dir_.str();
    pid_ = fork();
    if (pid_ == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DISPLAY");
        std::freopen(log.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        // `-n` skips the default startup script, so the modules loaded at start are the two given
        // with `-L`: the sink and the socket.
        std::vector<const char*> argv = {"pulseaudio",          "-n",
                                         "--daemonize=no",      "--exit-idle-time=-1",
                                         "--use-pid-file=no",   "--disallow-module-loading=no",
                                         "--log-target=stderr", "-L",
                                         sink.c_str(),          "-L",
                                         proto.c_str(),         nullptr};
        execvp("pulseaudio", const_cast<char* const*>(argv.data()));
        // Reached only if exec fails. `_exit` skips the exit handlers copied from the test
        // process, and the wait loop in the parent notices the exit.
        _exit(127);
    }
    if (pid_ < 0) {
        error_ = "cannot start pulseaudio";
        return;
    }
    // Ready when pactl can talk to it. A loaded machine starts it slowly: the deadline is
    // generous, and a server that answers ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready_ && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // This call has already reaped the child, so `pid_` is cleared to keep the destructor from
        // signalling a number that may be reused.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "pulseaudio exited at start (see its log)";
            return;
        }
        ready_ = Pactl("info");
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!ready_) error_ = "pulseaudio did not answer within 60 s";
}

PulseServer::~PulseServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Allows about 2 s (100 waits of 20 ms) for a normal exit. If the loop reaps the child,
        // the next `waitpid` returns -1 rather than 0, so SIGKILL goes only to a child that is
        // still running.
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
}

void PulseServer::UseInThisProcess() const {
    setenv("PULSE_SERVER", address_.c_str(), 1);
    unsetenv("SDL_AUDIODRIVER");
}

bool PulseServer::Pactl(const std::string& args) const {
    const std::string cmd = "PULSE_SERVER=" + address_ + " pactl " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace testaudio
