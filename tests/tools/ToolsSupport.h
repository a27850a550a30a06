#pragma once
// Running the content tools as their author would: a fresh work folder per test and a
// shell command whose exit code and output (both streams) are kept.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

inline std::string Bin(const char* name) {
    const char* dir = std::getenv("ZIMVORA_BIN");
    return std::string(dir ? dir : ZIMVORA_TEST_BINARY_DIR "/bin") + "/" + name;
}

inline fs::path WorkDir(const std::string& name) {
    const fs::path p = fs::path(ZIMVORA_TEST_BINARY_DIR) / "test-tmp" / "tools" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

struct CmdResult {
    int code = -1;
    std::string out;
};

inline CmdResult Exec(const std::string& cmd, const fs::path& dir) {
    const fs::path log = dir / "cmd.log";
    const int st = std::system((cmd + " > '" + log.string() + "' 2>&1").c_str());
    CmdResult r;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream f(log);
    std::stringstream ss;
    ss << f.rdbuf();
    r.out = ss.str();
    return r;
}

}  // namespace
