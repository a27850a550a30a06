// content-server: serves the files under --root over HTTP on 127.0.0.1, for development
// and tests (the game fetches "zimvora/{id}.mp3" from it).
//
//   content-server --root DIR [--port N] [--stall SECONDS] [--truncate BYTES]
//                  [--fail STATUS] [--rate BYTES_PER_SECOND] [--only SUBSTRING]
//                  [--cert FILE --key FILE] [--workers N] [--read-timeout SECONDS]
//                  [--write-timeout SECONDS] [--no-length] [--endless]
//
// --port 0 (the default) takes a free port. "listening on 127.0.0.1:PORT" is printed (and
// flushed) once the socket accepts connections. The test flags misbehave on purpose:
// --stall waits before answering, --truncate announces the whole length but sends only
// that many bytes and drops the connection, --fail answers every request with a status,
// --rate trickles the body out, --no-length sends no Content-Length (the close ends the
// body), --endless repeats the file for ever without a length; --only limits them to
// paths containing the substring.
// --cert / --key serve HTTPS with that certificate (PEM). SIGINT / SIGTERM stop the server.
//
// Only regular files whose resolved path lies inside the resolved root are served; GET and
// HEAD, one request per connection, one byte range (206 / 416). Request heads are read by
// one thread that waits on every connection at once, each with a deadline, so clients that
// send slowly cost a socket and nothing else; complete requests go to a fixed pool of
// workers that stream the file from disk in small pieces.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Http.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace cs = contentserver;

std::atomic<bool> stopping{false};

// Sleeps in short steps so that a stop is not held up by a stalled answer.
void SleepUnlessStopping(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    int workers = 16;
    double readTimeout = 10;   // whole request head, from the connection's accept
    double writeTimeout = 10;  // one stalled write to a client that does not read
    std::size_t maxPending = 1024;
    bool noLength = false;
    bool endless = false;
};

int Usage(const char* msg) {
    std::fprintf(stderr,
                 "content-server: %s\nusage: content-server --root DIR [--port N] [--stall SECONDS] "
                 "[--truncate BYTES] [--fail STATUS] [--rate BYTES_PER_SECOND] [--only SUBSTRING] "
                 "[--cert FILE --key FILE] [--workers N] [--read-timeout SECONDS] [--write-timeout SECONDS]\n",
                 msg);
    return 2;
}

bool ParseNumber(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && end != s && std::isfinite(out);
}

const char* ContentType(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".mp3") return "audio/mpeg";
    if (ext == ".json") return "application/json";
    if (ext == ".txt" || ext == ".csv") return "text/plain";
    return "application/octet-stream";
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 416:
            return "Range Not Satisfiable";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

// One client connection, plain or TLS.
struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    bool handshaken = false;
    std::string head;
    Clock::time_point deadline;

    ~Conn() {
        if (ssl) SSL_free(ssl);
        if (fd >= 0) ::close(fd);
    }

    // Blocking write of everything (the socket has a send time-out).
    bool SendAll(const char* p, std::size_t n) {
        while (n > 0) {
            if (stopping) return false;
            ssize_t k;
            if (ssl) {
                const int w = SSL_write(ssl, p, static_cast<int>(std::min<std::size_t>(n, 1 << 20)));
                k = w > 0 ? w : -1;
            } else {
                k = ::send(fd, p, n, MSG_NOSIGNAL);
                if (k < 0 && errno == EINTR) continue;
            }
            if (k <= 0) return false;
            p += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    bool Send(const std::string& s) { return SendAll(s.data(), s.size()); }

    // Ends the answer cleanly: no more writes, then the client's close (or a short wait),
    // so that unread request bytes do not turn the close into a reset that eats the answer.
    void Finish() {
        if (ssl) SSL_shutdown(ssl);
        ::shutdown(fd, SHUT_WR);
        const auto end = Clock::now() + std::chrono::milliseconds(500);
        char buf[4096];
        while (Clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) break;
        }
    }
};

void SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

void SetSendTimeout(int fd, double seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Answers with a short text body.
void SendText(Conn& c, int status, const std::string& text, const std::string& extra = {}) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                      "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) + "\r\n" +
                      extra + "Connection: close\r\n\r\n" + text;
    if (c.Send(out)) c.Finish();
}

// Where the end of a request head is in `buf`, or npos.
std::size_t HeadEnd(const std::string& buf) {
    const std::size_t a = buf.find("\n\r\n");
    const std::size_t b = buf.find("\n\n");
    const std::size_t end = std::min(a == std::string::npos ? a : a + 3, b == std::string::npos ? b : b + 2);
    return end;
}

class Server {
public:
    explicit Server(const Config& cfg, SSL_CTX* tls) : cfg_(cfg), tls_(tls) {}

    int Bind() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listen_ < 0) return -1;
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(cfg_.port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
        if (::listen(listen_, 1024) != 0) return -1;
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        return ntohs(addr.sin_port);
    }

    void Run() {
        std::vector<std::thread> pool;
        for (int i = 0; i < cfg_.workers; ++i) pool.emplace_back([this] { Work(); });
        ReadHeads();
        {
            std::lock_guard lock(mutex_);
            for (int fd : busy_) ::shutdown(fd, SHUT_RDWR);  // wake workers blocked on a client
        }
        ready_.notify_all();
        for (auto& t : pool) t.join();
        ::close(listen_);
    }

    // Called from the signal thread.
    void Stop() {
        stopping = true;
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &b, 1);
        std::lock_guard lock(mutex_);
        for (int fd : busy_) ::shutdown(fd, SHUT_RDWR);
        ready_.notify_all();
    }

private:
    // The head-reading loop: accepts, runs TLS handshakes and reads request heads on every
    // waiting connection at once, without blocking on any of them.
    void ReadHeads() {
        std::list<std::unique_ptr<Conn>> waiting;
        std::vector<pollfd> fds;
        std::vector<Conn*> owners;
        while (!stopping) {
            fds.clear();
            owners.clear();
            fds.push_back({wake_[0], POLLIN, 0});
            fds.push_back({listen_, POLLIN, 0});
            owners.push_back(nullptr);
            owners.push_back(nullptr);
            auto next = Clock::now() + std::chrono::seconds(1);
            for (auto& c : waiting) {
                short events = POLLIN;
                if (c->ssl && !c->handshaken && wantWrite_.count(c.get())) events = POLLOUT;
                fds.push_back({c->fd, events, 0});
                owners.push_back(c.get());
                next = std::min(next, c->deadline);
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            const int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait + 1, 0, 1000)));
            if (n < 0 && errno != EINTR) break;
            if (stopping) break;

            if (fds[1].revents & POLLIN) Accept(waiting);
            const auto now = Clock::now();
            std::set<Conn*> ready;
            for (std::size_t i = 2; i < fds.size(); ++i)
                if (fds[i].revents) ready.insert(owners[i]);
            for (auto it = waiting.begin(); it != waiting.end();) {
                Conn* c = it->get();
                int outcome = 0;  // 0 keep waiting, 1 complete, -1 drop
                if (ready.count(c)) outcome = Advance(*c);
                if (outcome == 0 && now >= c->deadline) outcome = -1;  // too slow: drop it
                if (outcome == 0) {
                    ++it;
                    continue;
                }
                wantWrite_.erase(c);
                std::unique_ptr<Conn> owned = std::move(*it);
                it = waiting.erase(it);
                if (outcome > 0) Enqueue(std::move(owned));
            }
        }
    }

    void Accept(std::list<std::unique_ptr<Conn>>& waiting) {
        for (;;) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return;
            if (waiting.size() >= cfg_.maxPending) {
                ::close(fd);  // full: refuse rather than grow
                continue;
            }
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            c->deadline = Clock::now() +
                          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cfg_.readTimeout));
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (tls_) {
                c->ssl = SSL_new(tls_);
                if (!c->ssl) continue;
                SSL_set_fd(c->ssl, fd);
                SSL_set_accept_state(c->ssl);
            }
            waiting.push_back(std::move(c));
        }
    }

    // Reads what is there; 1 when the head is complete (or too long to be one), -1 when
    // the connection failed or closed, 0 to wait for more.
    int Advance(Conn& c) {
        if (c.ssl && !c.handshaken) {
            const int r = SSL_do_handshake(c.ssl);
            if (r == 1) {
                c.handshaken = true;
                wantWrite_.erase(&c);
            } else {
                const int e = SSL_get_error(c.ssl, r);
                if (e == SSL_ERROR_WANT_READ)
                    wantWrite_.erase(&c);
                else if (e == SSL_ERROR_WANT_WRITE)
                    wantWrite_.insert(&c);
                else
                    return -1;
                return 0;
            }
        }
        char buf[4096];
        for (;;) {
            ssize_t n;
            if (c.ssl) {
                const int r = SSL_read(c.ssl, buf, sizeof buf);
                if (r <= 0) {
                    const int e = SSL_get_error(c.ssl, r);
                    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return 0;
                    return -1;
                }
                n = r;
            } else {
                n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
                if (n == 0) return -1;
            }
            c.head.append(buf, static_cast<std::size_t>(n));
            // Blank lines before a request line are allowed and skipped.
            const std::size_t start = c.head.find_first_not_of("\r\n");
            c.head.erase(0, start == std::string::npos ? c.head.size() : start);
            const std::size_t end = HeadEnd(c.head);
            if (end != std::string::npos) {
                c.head.resize(end);
                return 1;
            }
            if (c.head.size() > cs::kMaxHeadBytes) return 1;  // answered with 431
        }
    }

    void Enqueue(std::unique_ptr<Conn> c) {
        std::unique_lock lock(mutex_);
        if (queue_.size() >= cfg_.maxPending) {
            lock.unlock();
            SetBlocking(c->fd, true);
            SetSendTimeout(c->fd, 1);
            SendText(*c, 503, "busy\n");
            return;
        }
        queue_.push_back(std::move(c));
        ready_.notify_one();
    }

    void Work() {
        for (;;) {
            std::unique_ptr<Conn> c;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping || !queue_.empty(); });
                if (stopping) return;
                c = std::move(queue_.front());
                queue_.pop_front();
                busy_.insert(c->fd);
            }
            SetBlocking(c->fd, true);
            SetSendTimeout(c->fd, cfg_.writeTimeout);
            Answer(*c);
            std::lock_guard lock(mutex_);
            busy_.erase(c->fd);
        }
    }

    void Answer(Conn& c) {
        const cs::RequestHead req = cs::ParseRequestHead(c.head);
        if (req.status != 0) {
            SendText(c, req.status, std::string(Reason(req.status)) + "\n",
                     req.status == 405 ? "Allow: GET, HEAD\r\n" : "");
            return;
        }
        const bool misbehave = cfg_.only.empty() || req.target.find(cfg_.only) != std::string::npos;
        if (misbehave && cfg_.stall > 0) SleepUnlessStopping(cfg_.stall);
        if (stopping) return;
        if (misbehave && cfg_.fail) {
            SendText(c, cfg_.fail, "failing on purpose\n");
            return;
        }
        const auto path = cs::DecodeTargetPath(req.target);
        if (!path) {
            SendText(c, 400, "bad path\n");
            return;
        }
        const auto file = cs::ResolveUnderRoot(cfg_.root, *path);
        // O_NOFOLLOW and the regular-file check again on the open file: the name was
        // resolved a moment ago and must still be that file.
        const int fd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1;
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) ::close(fd);
            SendText(c, 404, "not found\n");
            return;
        }
        const auto size = static_cast<std::uint64_t>(st.st_size);
        const cs::ByteRange range = cs::ParseRange(req.range, size);
        if (range.kind == cs::ByteRange::kUnsatisfiable) {
            ::close(fd);
            SendText(c, 416, "range not satisfiable\n", "Content-Range: bytes */" + std::to_string(size) + "\r\n");
            return;
        }
        std::uint64_t first = 0, length = size;
        std::string head;
        if (range.kind == cs::ByteRange::kPart) {
            first = range.first;
            length = range.last - range.first + 1;
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(range.first) + "-" +
                   std::to_string(range.last) + "/" + std::to_string(size) + "\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\n";
        }
        const bool endless = misbehave && cfg_.endless && size > 0;
        head += std::string("Content-Type: ") + ContentType(*file) + "\r\n";
        if (!(misbehave && (cfg_.noLength || cfg_.endless)))
            head += "Content-Length: " + std::to_string(length) + "\r\n";
        head += "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
        if (endless) length = UINT64_MAX;
        bool ok = c.Send(head);
        if (ok && req.method == "GET") ok = Stream(c, fd, size, first, length, misbehave);
        ::close(fd);
        if (ok) c.Finish();
    }

    // Sends `length` bytes of the file from `first`, a piece at a time. False when the
    // client went away or the body was cut on purpose.
    bool Stream(Conn& c, int fd, std::uint64_t fileSize, std::uint64_t first, std::uint64_t length, bool misbehave) {
        const long long cut = misbehave ? cfg_.truncate : -1;
        const long long rate = misbehave ? cfg_.rate : 0;
        std::vector<char> buf(65536);
        std::uint64_t sent = 0;
        while (sent < length) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), length - sent));
            if (rate > 0) {
                n = std::min<std::size_t>(n, static_cast<std::size_t>(std::max<long long>(1, rate / 20)));
                SleepUnlessStopping(0.05);
                if (stopping) return false;
            }
            bool cutting = false;
            if (cut >= 0 && sent + n > static_cast<std::uint64_t>(cut)) {
                n = static_cast<std::size_t>(
                    static_cast<std::uint64_t>(cut) > sent ? static_cast<std::uint64_t>(cut) - sent : 0);
                cutting = true;
            }
            // An endless body repeats the file: read from the offset within it.
            const std::uint64_t at = length == UINT64_MAX ? (first + sent) % fileSize : first + sent;
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, fileSize - at));
            const ssize_t got = n ? ::pread(fd, buf.data(), n, static_cast<off_t>(at)) : 0;
            if (got < 0 || (got == 0 && n > 0)) return false;  // file shrank under us
            if (got > 0 && !c.SendAll(buf.data(), static_cast<std::size_t>(got))) return false;
            sent += static_cast<std::uint64_t>(got);
            if (cutting) return false;  // drop the connection short of the announced length
        }
        return true;
    }

    const Config& cfg_;
    SSL_CTX* tls_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::set<Conn*> wantWrite_;  // TLS handshakes waiting to write (head thread only)
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<Conn>> queue_;
    std::set<int> busy_;
};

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
        if (a == "--root")
            cfg.root = value("--root");
        else if (a == "--port" && ParseNumber(value("--port"), v) && v >= 0 && v < 65536)
            cfg.port = static_cast<int>(v);
        else if (a == "--stall" && ParseNumber(value("--stall"), v) && v >= 0)
            cfg.stall = v;
        else if (a == "--truncate" && ParseNumber(value("--truncate"), v) && v >= 0)
            cfg.truncate = static_cast<long long>(v);
        else if (a == "--fail" && ParseNumber(value("--fail"), v) && v >= 100 && v < 600)
            cfg.fail = static_cast<int>(v);
        else if (a == "--rate" && ParseNumber(value("--rate"), v) && v > 0)
            cfg.rate = static_cast<long long>(v);
        else if (a == "--workers" && ParseNumber(value("--workers"), v) && v >= 1 && v <= 256)
            cfg.workers = static_cast<int>(v);
        else if (a == "--read-timeout" && ParseNumber(value("--read-timeout"), v) && v > 0)
            cfg.readTimeout = v;
        else if (a == "--write-timeout" && ParseNumber(value("--write-timeout"), v) && v > 0)
            cfg.writeTimeout = v;
        else if (a == "--no-length")
            cfg.noLength = true;
        else if (a == "--endless")
            cfg.endless = true;
        else if (a == "--only")
            cfg.only = value("--only");
        else if (a == "--cert")
            cfg.cert = value("--cert");
        else if (a == "--key")
            cfg.key = value("--key");
        else if (a == "--help" || a == "-h") {
            Usage("serves files over HTTP on 127.0.0.1");
            return 0;
        } else
            return Usage(("bad argument: " + a).c_str());
    }
    if (cfg.root.empty()) return Usage("--root is required");
    std::error_code ec;
    if (!std::filesystem::is_directory(cfg.root, ec)) return Usage(("not a folder: " + cfg.root.string()).c_str());
    cfg.root = std::filesystem::canonical(cfg.root, ec);
    if (ec) return Usage(("cannot resolve " + cfg.root.string()).c_str());
    if (cfg.cert.empty() != cfg.key.empty()) return Usage("--cert and --key go together");

    SSL_CTX* tls = nullptr;
    if (!cfg.cert.empty()) {
        tls = SSL_CTX_new(TLS_server_method());
        if (!tls || SSL_CTX_use_certificate_chain_file(tls, cfg.cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tls, cfg.key.c_str(), SSL_FILETYPE_PEM) != 1) {
            std::fprintf(stderr, "content-server: cannot use the certificate %s\n", cfg.cert.c_str());
            return 1;
        }
    }

    // The server ends with the process that started it (a test that crashed, a script that
    // was stopped), so that no forgotten server holds the port and its output pipe.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) return 0;

    // Signals are taken by a thread with sigwait, so stopping is not done inside a handler.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Server server(cfg, tls);
    const int port = server.Bind();
    if (port <= 0) {
        std::fprintf(stderr, "content-server: cannot listen on 127.0.0.1:%d: %s\n", cfg.port, std::strerror(errno));
        return 1;
    }
    std::atomic<bool> ended{false};
    std::thread stopper([&server, &ended, sigs] {
        int sig = 0;
        sigwait(&sigs, &sig);
        if (!ended) server.Stop();
    });
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server.Run();
    ended = true;
    if (!stopping) pthread_kill(stopper.native_handle(), SIGTERM);  // ended on an error: free the stopper
    stopper.join();
    if (tls) SSL_CTX_free(tls);
    return 0;
}
