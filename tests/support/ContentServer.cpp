/*
 * Starts the content server as a child process, learns its port from the first line it prints and
 * ends the child with the object. A failed start shows only in the fields: `port_` stays 0, so
 * callers check `ok()` before using `port()` or `baseUrl()`. `pid_` is kept apart from it, so a
 * child that started but printed no port is still stopped and reaped by the destructor.
 */
#include "ContentServer.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace testaudio {

ContentServer::ContentServer(const std::string& root, std::vector<std::string> flags) {
    const std::string exe = std::string(ZIMVORA_TOOLS_BIN) + "/content-server";
    std::vector<std::string> args = {exe, "--root", root, "--port", "0"};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must be complete before this loop; a later
    // insert could move them.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // With the parent's write end closed, the read below sees end of file if the child dies early.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    // Wait (up to 10 s) for "listening on 127.0.0.1:PORT".
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[128];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int port = 0;
    if (std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port) == 1) port_ = port;
}

ContentServer::~ContentServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string ContentServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace testaudio
