// The content server as a client on the loopback sees it: raw requests over sockets, so
// that the bytes on the wire (odd paths, half-sent heads, ranges) are exactly the test's.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ContentServer.h"
#include "Http.h"
#include "TestAudio.h"

namespace fs = std::filesystem;
using testaudio::ContentServer;
using testaudio::TempDir;

namespace {

// Returns a connected socket that the caller must close, or -1 after closing it here.
int Connect(int port) {
    // Close-on-exec keeps a child started later from inheriting the socket; a copy held there
    // would keep the connection open after the test closes its own.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the server closes, at most `seconds`.
std::string ReadAll(int fd, double seconds = 20) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[65536];
    while (std::chrono::steady_clock::now() < end) {
        // Waits in slices of 50 ms so that the deadline is checked even when nothing arrives.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero is an orderly close and a negative result an error such as a reset. Both end the
        // reading, and the bytes received so far are still returned.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// `status` stays 0 when the connection failed or the answer did not begin with an HTTP/1.1 status
// line, so it never equals an expected code.
struct Reply {
    int status = 0;
    std::string head, body;
    std::string Header(const std::string& name) const {
        const std::size_t at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return {};
        // Skips the line break before the name and the colon and space after it, 4 characters in
        // all. The last header has no line break left in `head`; the search then gives npos, and
        // the huge length makes `substr` run to the end.
        const std::size_t from = at + name.size() + 4;
        return head.substr(from, head.find("\r\n", from) - from);
    }
};

// Sends the bytes unchanged over a new connection and reads until the server closes it; a server
// that kept it open would cost the full 20 s of `ReadAll`. MSG_NOSIGNAL matters when the server
// refuses a request early: writing to a closed connection would otherwise end the test program
// with SIGPIPE.
Reply Request(int port, const std::string& raw) {
    Reply r;
    const int fd = Connect(port);
    if (fd < 0) return r;
    ::send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
    const std::string all = ReadAll(fd);
    ::close(fd);
    const std::size_t split = all.find("\r\n\r\n");
    // Without a blank line `split` is npos, so everything received lands in `head` and `body`
    // stays empty.
    r.head = all.substr(0, split);
    if (split != std::string::npos) r.body = all.substr(split + 4);
    // The code starts after the 9 characters of "HTTP/1.1 ".
    if (all.rfind("HTTP/1.1 ", 0) == 0) r.status = std::atoi(all.c_str() + 9);
    return r;
}

// `extra` holds whole header lines, each with its own line break, since the blank line that ends
// the head follows directly.
Reply Get(int port, const std::string& target, const std::string& extra = {}) {
    return Request(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
}

// The bytes start 7, 38, 69 and repeat only every 256, because 31 is odd. A range served a few
// bytes off therefore does not match, as it would with a constant fill.
std::string Body(std::size_t n) {
    std::string b(n, '\0');
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>(i * 31 + 7);
    return b;
}

// GoogleTest builds a new fixture for each test, so each one has its own folder and may add files
// to `root` freely. The server is not started here, because the tests choose different flags and
// first finish their files.
class Server : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() / "root";
        fs::create_directories(root / "zimvora");
        std::ofstream(root / "zimvora" / "7.mp3", std::ios::binary) << body;
        // Lies next to the root, not in it, as the target for attempts to leave the root.
        std::ofstream(dir.path() / "secret.txt") << "outside the root\n";
    }
    TempDir dir;
    fs::path root;
    std::string body = Body(100000);
};

TEST_F(Server, ServesOnlyRegularFilesInsideTheRoot) {
    fs::create_directory_symlink(dir.path(), root / "up");               // a folder outside
    fs::create_symlink(dir.path() / "secret.txt", root / "secret.txt");  // a file outside
    fs::create_symlink(root / "zimvora" / "7.mp3", root / "alias.mp3");  // a file inside
    fs::create_directories(root / "folder");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);  // would block a reader
    ContentServer server(root.string());
    ASSERT_TRUE(server.ok());
    // Targets go out exactly as written; a client library might tidy the dots and slashes first.
    // Rows with 404 are readable paths that name no regular file inside the root, even after links
    // are followed. Rows with 400 cannot be taken as a path at all: an encoded NUL byte, bad hex
    // digits and a full URL. `%37` is the digit 7, so that row must find the file.
    const struct {
        const char* target;
        int status;
    } cases[] = {
        {"/zimvora/7.mp3", 200},
        {"/zimvora//7.mp3?v=1", 200},
        {"/./zimvora/%37.mp3", 200},
        {"/alias.mp3", 200},
        {"//etc/passwd", 404},
        {"/%2fetc/passwd", 404},
        {"//proc/self/environ", 404},
        {"/../secret.txt", 404},
        {"/zimvora/../../secret.txt", 404},
        {"/%2e%2e/secret.txt", 404},
        {"/up/secret.txt", 404},
        {"/secret.txt", 404},
        {"/folder", 404},
        {"/", 404},
        {"/pipe", 404},
        {"/missing.mp3", 404},
        {"/zimvora/7.mp3%00.txt", 400},
        {"/bad%zz", 400},
        {"http://127.0.0.1/zimvora/7.mp3", 400},
    };
    for (const auto& c : cases) {
        const Reply r = Get(server.port(), c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        if (c.status == 200) {
            // Compared inside EXPECT_TRUE so that a failure prints a byte count and not two bodies
            // of 100000 bytes.
            EXPECT_TRUE(r.body == body) << c.target << ": " << r.body.size() << " bytes";
        }
        // Checked whatever the status, so an error page that carried file content would fail too.
        // The first text is the content of secret.txt, the second the usual start of a passwd
        // file.
        EXPECT_EQ(r.body.find("outside the root"), std::string::npos) << c.target;
        EXPECT_EQ(r.body.find("root:"), std::string::npos) << c.target;
    }
}

TEST_F(Server, AnswersRangesWith206And416) {
    ContentServer server(root.string());
    ASSERT_TRUE(server.ok());
    const std::string n = std::to_string(body.size());
    // The file has 100000 bytes, so the last one is 99999. An end past it is cut back:
    // 50000-999999999 yields 99999 - 50000 + 1 = 50000 bytes. A suffix of 10 starts at 99990. Rows
    // with 416 do not use `first` and `length`.
    const struct {
        const char* range;
        int status;
        std::size_t first, length;
        std::string contentRange;
    } cases[] = {
        {"bytes=0-99", 206, 0, 100, "bytes 0-99/" + n},
        {"bytes=99990-", 206, 99990, 10, "bytes 99990-99999/" + n},
        {"bytes=-10", 206, 99990, 10, "bytes 99990-99999/" + n},
        {"bytes=50000-999999999", 206, 50000, 50000, "bytes 50000-99999/" + n},
        {"bytes=100000-", 416, 0, 0, "bytes */" + n},
        {"bytes=200000-200010", 416, 0, 0, "bytes */" + n},
        {"bytes=-0", 416, 0, 0, "bytes */" + n},
        {"bytes=10-5", 200, 0, body.size(), ""},     // not a valid range: ignored
        {"bytes=0-1,5-6", 200, 0, body.size(), ""},  // several: the whole body
        {"lines=0-5", 200, 0, body.size(), ""},
    };
    for (const auto& c : cases) {
        const Reply r = Get(server.port(), "/zimvora/7.mp3", std::string("Range: ") + c.range + "\r\n");
        EXPECT_EQ(r.status, c.status) << c.range;
        // `Header` returns an empty string for a missing header, so the rows with 200 also prove
        // that no Content-Range was sent.
        EXPECT_EQ(r.Header("Content-Range"), c.contentRange) << c.range;
        if (c.status != 416) {
            EXPECT_TRUE(r.body == body.substr(c.first, c.length)) << c.range << ": " << r.body.size() << " bytes";
        }
    }
    // HEAD: the headers of a GET and no body.
    const Reply head = Request(server.port(), "HEAD /zimvora/7.mp3 HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("Content-Length"), n);
    EXPECT_TRUE(head.body.empty());
}

TEST_F(Server, StreamsAFileFarLargerThanItWouldHoldInMemory) {
    // A sparse 64 GB file: read whole into memory, this could not be answered, and the
    // server's peak memory stays small while it answers.
    const fs::path big = root / "big.bin";
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Extending the file this way sets its length without writing data, so on a file system
        // with sparse files it takes almost no disk space. The size is 68719476736 bytes, and the
        // four bytes written next end exactly there.
        ASSERT_EQ(::ftruncate(fd, 64ll << 30), 0);
        ASSERT_EQ(::pwrite(fd, "tail", 4, (64ll << 30) - 4), 4);
        ::close(fd);
    }
    ContentServer server(root.string());
    ASSERT_TRUE(server.ok());
    // The last four bytes start at offset 68719476732, far beyond 32 bits, so an offset cut short
    // anywhere would return zeros instead of the text.
    const Reply r = Get(server.port(), "/big.bin", "Range: bytes=-4\r\n");
    EXPECT_EQ(r.status, 206);
    EXPECT_TRUE(r.body == "tail") << r.body.size() << " bytes";
    const Reply head = Request(server.port(), "HEAD /big.bin HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.Header("Content-Length"), std::to_string(64ll << 30));
    // Two megabytes of it in full, then the server's peak resident memory.
    const Reply part = Get(server.port(), "/big.bin", "Range: bytes=0-2097151\r\n");
    // Both ends of a range count, so 0 to 2097151 is 2097152 bytes.
    EXPECT_EQ(part.body.size(), 2097152u);
    // The entry in /proc exists only while the process runs, so it is read before `server` goes
    // out of scope. VmHWM is the highest resident size so far, in kB, which also covers the
    // requests already answered.
    std::ifstream status("/proc/" + std::to_string(server.pid()) + "/status");
    long peakKb = -1;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) peakKb = std::atol(line.c_str() + 6);
    // Without this check, a missing VmHWM line would leave -1 and pass the limit below.
    ASSERT_GT(peakKb, 0);
    // The limit is 512 MB, 128 times less than the file's 64 GB.
    EXPECT_LT(peakKb, 512 * 1024) << "peak resident memory " << peakKb << " kB";
}

TEST_F(Server, SlowClientsDoNotHoldUpOthersAndAreDroppedAtTheirDeadline) {
    // The one-second read timeout keeps the test short, and four workers are far fewer than the 64
    // connections opened below.
    ContentServer server(root.string(), {"--workers", "4", "--read-timeout", "1"});
    ASSERT_TRUE(server.ok());
    // Far more half-sent requests than workers, all open together.
    std::vector<int> slow;
    for (int i = 0; i < 64; ++i) {
        const int fd = Connect(server.port());
        ASSERT_GE(fd, 0);
        // Stops inside a header line with no blank line after it, so the server must go on waiting
        // for the rest of the head.
        const std::string half = "GET /zimvora/7.mp3 HTTP/1.1\r\nHost: 12";
        ::send(fd, half.data(), half.size(), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    // Sent while the test still holds all 64 sockets open. A server that tied one worker to each
    // waiting connection would have none left for this request.
    const Reply r = Get(server.port(), "/zimvora/7.mp3");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body == body) << r.body.size() << " bytes";
    // Past their deadline the slow ones are closed without an answer.
    for (int fd : slow) {
        // The 10 s allowance is well above the one-second timeout. Any byte received, even an
        // error reply, fails the comparison.
        EXPECT_EQ(ReadAll(fd, 10), "");
        ::close(fd);
    }
}

TEST_F(Server, MalformedAndOversizedHeadsAreRefused) {
    ContentServer server(root.string());
    ASSERT_TRUE(server.ok());
    // Whole heads are written out because `Get` could only produce well-formed ones. The refused
    // rows include a doubled space, a folded header, two Range headers and a header line of about
    // 20000 bytes, which gets 431. The last row marks the tolerant side: blank lines before the
    // request and bare newlines are accepted. It also needs an HTTP/1.1 status line in the answer
    // to a 1.0 request, as `Request` reads no other.
    const struct {
        std::string raw;
        int status;
    } cases[] = {
        {"POST /zimvora/7.mp3 HTTP/1.1\r\n\r\n", 405},
        {"GET /zimvora/7.mp3\r\n\r\n", 400},
        {"GET /zimvora/7.mp3 HTTP/2.0\r\n\r\n", 400},
        {"GET  /zimvora/7.mp3 HTTP/1.1\r\n\r\n", 400},
        {"GET /zimvora/7.mp3 HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET /zimvora/7.mp3 HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", 400},
        {"GET /zimvora/7.mp3 HTTP/1.1\r\nRange: bytes=0-1\r\nRange: bytes=2-3\r\n\r\n", 400},
        {"GET /zimvora/7.mp3 HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", 431},
        {"\r\n\r\nGET /zimvora/7.mp3 HTTP/1.0\n\n", 200},
    };
    // The message is cut to 60 characters so that the oversized row does not flood the output.
    for (const auto& c : cases) EXPECT_EQ(Request(server.port(), c.raw).status, c.status) << c.raw.substr(0, 60);
}

// Calls the parser directly, which reaches cases such as an empty file without a server or a file
// on disk.
TEST(ContentHttp, RangeParsingAtTheEdges) {
    using contentserver::ByteRange;
    // `first` and `last` are both inclusive, so "bytes=9-" on 10 bytes is the single byte 9. A
    // suffix longer than the file covers all of it: 20 of 10 gives 0 to 9. With size 0 no byte can
    // be served, so well-formed ranges are unsatisfiable. The 20-digit start exceeds the 64-bit
    // maximum of 18446744073709551615 and counts as no range. The unit may be in capitals and
    // spaces may surround the numbers, but a plus sign is rejected.
    const struct {
        const char* value;
        std::uint64_t size;
        ByteRange::Kind kind;
        std::uint64_t first, last;
    } cases[] = {
        {"", 10, ByteRange::kWhole, 0, 0},
        {"bytes=0-0", 10, ByteRange::kPart, 0, 0},
        {"bytes=9-", 10, ByteRange::kPart, 9, 9},
        {"bytes=-20", 10, ByteRange::kPart, 0, 9},
        {"bytes=0-", 0, ByteRange::kUnsatisfiable, 0, 0},
        {"bytes=-5", 0, ByteRange::kUnsatisfiable, 0, 0},
        {"bytes=99999999999999999999-", 10, ByteRange::kWhole, 0, 0},  // overflows: ignored
        {"bytes=-", 10, ByteRange::kWhole, 0, 0},
        {"bytes=+1-2", 10, ByteRange::kWhole, 0, 0},
        {"BYTES= 2 - 3 ", 10, ByteRange::kPart, 2, 3},
    };
    for (const auto& c : cases) {
        const ByteRange r = contentserver::ParseRange(c.value, c.size);
        EXPECT_EQ(r.kind, c.kind) << c.value;
        // The bounds are compared for partial ranges only; in the other rows the two zeros just
        // fill the table.
        if (c.kind == ByteRange::kPart) {
            EXPECT_EQ(r.first, c.first) << c.value;
            EXPECT_EQ(r.last, c.last) << c.value;
        }
    }
}

}  // namespace
