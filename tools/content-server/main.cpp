// content-server: serves the files under --root over HTTP on 127.0.0.1, for development
// and tests (the game fetches "zimvora/{id}.mp3" from it).
//
//   content-server --root DIR [--port N] [--stall SECONDS] [--truncate BYTES]
//                  [--fail STATUS] [--rate BYTES_PER_SECOND] [--only SUBSTRING]
//                  [--cert FILE --key FILE]
//
// --port 0 (the default) takes a free port. "listening on 127.0.0.1:PORT" is printed (and
// flushed) once the socket accepts connections. The test flags misbehave on purpose:
// --stall waits before answering, --truncate announces the whole length but sends only
// that many bytes and drops the connection, --fail answers every request with a status,
// --rate trickles the body out; --only limits them to paths containing the substring.
// --cert / --key serve HTTPS with that certificate (PEM). SIGINT / SIGTERM stop the server.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace {

std::atomic<bool> stopping{false};

// Sleeps in short steps so that a stop is not held up by a stalled answer.
void SleepUnlessStopping(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

struct Config {
    std::filesystem::path root;
    int port = 0;
    double stall = 0;
    long long truncate = -1;
    int fail = 0;
    long long rate = 0;
    std::string only;
    std::string cert, key;
};

int Usage(const char* msg) {
    std::fprintf(stderr,
                 "content-server: %s\nusage: content-server --root DIR [--port N] [--stall SECONDS] "
                 "[--truncate BYTES] [--fail STATUS] [--rate BYTES_PER_SECOND] [--only SUBSTRING] "
                 "[--cert FILE --key FILE]\n",
                 msg);
    return 2;
}

bool ParseNumber(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && end != s;
}

// A request path maps to a file under the root only if it stays there: no "..", no
// backslashes, no NUL, no absolute tricks.
bool SafePath(const std::string& p) {
    if (p.empty() || p[0] != '/') return false;
    if (p.find("..") != std::string::npos || p.find('\\') != std::string::npos ||
        p.find('\0') != std::string::npos)
        return false;
    return true;
}

const char* ContentType(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".mp3") return "audio/mpeg";
    if (ext == ".json") return "application/json";
    if (ext == ".txt" || ext == ".csv") return "text/plain";
    return "application/octet-stream";
}

}  // namespace

int main(int argc, char** argv) {
    Config cfg;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                Usage((std::string(name) + " needs a value").c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        double v = 0;
        if (a == "--root") cfg.root = value("--root");
        else if (a == "--port" && ParseNumber(value("--port"), v) && v >= 0 && v < 65536) cfg.port = static_cast<int>(v);
        else if (a == "--stall" && ParseNumber(value("--stall"), v) && v >= 0) cfg.stall = v;
        else if (a == "--truncate" && ParseNumber(value("--truncate"), v) && v >= 0) cfg.truncate = static_cast<long long>(v);
        else if (a == "--fail" && ParseNumber(value("--fail"), v) && v >= 100 && v < 600) cfg.fail = static_cast<int>(v);
        else if (a == "--rate" && ParseNumber(value("--rate"), v) && v > 0) cfg.rate = static_cast<long long>(v);
        else if (a == "--only") cfg.only = value("--only");
        else if (a == "--cert") cfg.cert = value("--cert");
        else if (a == "--key") cfg.key = value("--key");
        else if (a == "--help" || a == "-h") {
            Usage("serves files over HTTP on 127.0.0.1");
            return 0;
        } else return Usage(("bad argument: " + a).c_str());
    }
    if (cfg.root.empty()) return Usage("--root is required");
    std::error_code ec;
    if (!std::filesystem::is_directory(cfg.root, ec)) return Usage(("not a folder: " + cfg.root.string()).c_str());
    cfg.root = std::filesystem::canonical(cfg.root, ec);

    // Signals are taken by a thread with sigwait, so stopping is not done inside a handler.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (cfg.cert.empty() != cfg.key.empty()) return Usage("--cert and --key go together");
    std::unique_ptr<httplib::Server> serverPtr;
    if (!cfg.cert.empty()) serverPtr = std::make_unique<httplib::SSLServer>(cfg.cert.c_str(), cfg.key.c_str());
    else serverPtr = std::make_unique<httplib::Server>();
    httplib::Server& server = *serverPtr;
    if (!server.is_valid()) {
        std::fprintf(stderr, "content-server: cannot use the certificate %s\n", cfg.cert.c_str());
        return 1;
    }
    // One request per connection: a client's idle keep-alive connection must not hold up
    // a stop.
    server.set_keep_alive_max_count(1);
    server.Get(R"(/.*)", [&cfg](const httplib::Request& req, httplib::Response& res) {
        const bool misbehave = cfg.only.empty() || req.path.find(cfg.only) != std::string::npos;
        if (misbehave && cfg.stall > 0) SleepUnlessStopping(cfg.stall);
        if (misbehave && cfg.fail) {
            res.status = cfg.fail;
            res.set_content("failing on purpose\n", "text/plain");
            return;
        }
        if (!SafePath(req.path)) {
            res.status = 400;
            res.set_content("bad path\n", "text/plain");
            return;
        }
        const std::filesystem::path file = cfg.root / req.path.substr(1);
        std::error_code fec;
        if (!std::filesystem::is_regular_file(file, fec)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::ifstream in(file, std::ios::binary);
        auto body = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const long long cut = misbehave ? cfg.truncate : -1;
        const long long rate = misbehave ? cfg.rate : 0;
        res.status = 200;
        res.set_content_provider(
            body->size(), ContentType(file), [body, cut, rate](size_t offset, size_t length, httplib::DataSink& sink) {
                size_t n = std::min<size_t>(length, 16384);
                if (rate > 0) {
                    n = std::min<size_t>(n, static_cast<size_t>(std::max<long long>(1, rate / 20)));
                    SleepUnlessStopping(0.05);
                    if (stopping) return false;
                }
                if (cut >= 0 && offset + n > static_cast<size_t>(cut)) {
                    if (offset < static_cast<size_t>(cut)) sink.write(body->data() + offset, static_cast<size_t>(cut) - offset);
                    return false;  // drop the connection short of the announced length
                }
                return sink.write(body->data() + offset, n);
            });
    });

    const int port = cfg.port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", cfg.port) ? cfg.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "content-server: cannot listen on 127.0.0.1:%d\n", cfg.port);
        return 1;
    }
    std::atomic<bool> listenEnded{false};
    std::thread stopper([&server, &listenEnded, sigs] {
        int sig = 0;
        sigwait(&sigs, &sig);
        stopping = true;
        // A signal can come before the server has started listening, when stop() does
        // nothing yet: repeat until the listen loop has ended.
        while (!listenEnded) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    listenEnded = true;
    if (!stopping) {
        // listen ended without a signal (an error): wake the stopper so it can end.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    return 0;
}
