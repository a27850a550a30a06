#pragma once
// Runs tools/content-server as a child process on 127.0.0.1 and a free port for one test;
// stops it (SIGTERM, then waits) when destroyed.
#include <string>
#include <vector>

namespace testaudio {

class ContentServer {
public:
    // `root` is served; `flags` are extra command-line flags ("--stall", "2", ...).
    explicit ContentServer(const std::string& root, std::vector<std::string> flags = {});
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    int pid() const { return pid_; }
    // "http://127.0.0.1:PORT/"
    std::string baseUrl() const;

private:
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace testaudio
