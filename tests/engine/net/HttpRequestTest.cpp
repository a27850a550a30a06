// HTTP GET against a real content server on 127.0.0.1, and file reads through the same
// request type. Transfers advance only when the client is polled, as in the frame loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ContentServer.h"
#include "TestAudio.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"

using namespace engine;
using testaudio::ContentServer;
using testaudio::TempDir;

namespace {

// Since 31 is odd, the bytes run through all 256 values before they repeat (7, 38, 69, ...), so a
// body that is shifted by a few bytes or has a wrong one compares unequal.
std::vector<unsigned char> Bytes(std::size_t n) {
    std::vector<unsigned char> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 31 + 7);
    return b;
}

// Polls until the request ends (at most 20 s); returns the progress values seen.
std::vector<float> Finish(const std::shared_ptr<HttpRequest>& r) {
    // When the time runs out this returns without a failure of its own, so callers that may hang
    // must check isDone() themselves.
    std::vector<float> progress;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r->isDone() && std::chrono::steady_clock::now() < end) {
        HttpClient::Get().Poll();
        // Read after the poll, so the last entry belongs to the poll that ended the request.
        progress.push_back(r->downloadProgress());
        // Gives the server time to send; without the pause the loop would only spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return progress;
}

// Each test gets a new folder with one known file in it, which the servers and the file reads
// share. Servers are locals of the test body, so they are gone before TearDown stops the client,
// while the folder, a member, outlasts both.
class Http : public ::testing::Test {
protected:
    void SetUp() override { testaudio::WriteFile(dir.path() / "zimvora" / "7.mp3", body); }
    void TearDown() override { HttpClient::Stop(); }
    TempDir dir;
    std::vector<unsigned char> body = Bytes(300000);
};

TEST_F(Http, GetDeliversTheBodyWithStatusAndProgress) {
    ContentServer server(dir.str(), {"--rate", "2000000"});  // about 0.15 s, so progress shows
    ASSERT_TRUE(server.ok());
    auto r = HttpRequest::Get(server.baseUrl() + "zimvora/7.mp3");
    const auto progress = Finish(r);
    ASSERT_TRUE(r->isDone());
    EXPECT_FALSE(r->isError()) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->data(), body);
    EXPECT_EQ(r->downloadProgress(), 1.0f);
    // Progress may stand still between polls but must never fall.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0.05f && p < 0.95f; }))
        << "no progress between start and end";
}

TEST_F(Http, FailuresAreErrorsWithTellingTexts) {
    ContentServer plain(dir.str());
    // The stall is far longer than the 0.4 s time-out used with this server below, so the time-out
    // comes first.
    ContentServer stalling(dir.str(), {"--stall", "5"});
    ContentServer cutting(dir.str(), {"--truncate", "1000"});
    ContentServer failing(dir.str(), {"--fail", "503"});
    ContentServer unsized(dir.str(), {"--no-length"});
    ContentServer unsizedCut(dir.str(), {"--no-length", "--truncate", "1000"});
    ASSERT_TRUE(plain.ok() && stalling.ok() && cutting.ok() && failing.ok() && unsized.ok() && unsizedCut.ok());
    const struct {
        const char* what;
        std::string url;
        double timeout;
        // 0 means that no response arrived. A status of 200 does not mean success: the short body
        // and the two without a length have it and are errors all the same.
        long status;
        const char* text;
    } cases[] = {
        {"missing file", plain.baseUrl() + "zimvora/404.mp3", 30, 404, "HTTP/1.1 404 Not Found"},
        {"server error", failing.baseUrl() + "zimvora/7.mp3", 30, 503, "HTTP/1.1 503"},
        {"time-out", stalling.baseUrl() + "zimvora/7.mp3", 0.4, 0, "timeout"},
        {"short body", cutting.baseUrl() + "zimvora/7.mp3", 30, 200, "incomplete"},
        // Without a length the end of the body cannot be told from a dropped connection.
        {"no length, cut short", unsizedCut.baseUrl() + "zimvora/7.mp3", 30, 200, "unknown length"},
        {"no length, whole", unsized.baseUrl() + "zimvora/7.mp3", 30, 200, "unknown length"},
        {"no server", "http://127.0.0.1:1/zimvora/7.mp3", 30, 0, "Cannot connect"},
        {"bad scheme", "gopher://127.0.0.1/x", 30, 0, "Unsupported protocol"},
    };
    for (const auto& c : cases) {
        auto r = HttpRequest::Get(c.url, c.timeout);
        Finish(r);
        ASSERT_TRUE(r->isDone()) << c.what;
        EXPECT_TRUE(r->isError()) << c.what;
        EXPECT_EQ(r->responseCode(), c.status) << c.what;
        // Only a telling part of the text is compared, so the rest of the message may change.
        EXPECT_NE(r->error().find(c.text), std::string::npos) << c.what << ": " << r->error();
    }
}

TEST_F(Http, BodiesPastTheBoundFailWhetherAnnouncedOrStreamed) {
    ContentServer plain(dir.str());
    ContentServer endless(dir.str(), {"--endless"});
    ASSERT_TRUE(plain.ok() && endless.ok());
    const std::int64_t bound = 100000;  // below the 300000-byte file
    // The first server offers a file that is three times the bound; the second never stops
    // sending, so its body can only be stopped by counting what has arrived.
    for (const std::string& url : {plain.baseUrl() + "zimvora/7.mp3", endless.baseUrl() + "zimvora/7.mp3"}) {
        auto r = HttpRequest::Get(url, 20, bound);
        Finish(r);
        ASSERT_TRUE(r->isDone()) << url;
        EXPECT_TRUE(r->isError()) << url;
        EXPECT_NE(r->error().find("too large"), std::string::npos) << url << ": " << r->error();
        // The request must stop before it takes in more than the bound, not notice it afterwards.
        EXPECT_LE(static_cast<std::int64_t>(r->downloadedBytes()), bound) << url;
    }
    // The setting applies to requests that give no bound.
    HttpRequest::SetMaxBodyBytes(bound);
    // No third argument here, so the bound set just above has to apply.
    auto r = HttpRequest::Get(endless.baseUrl() + "zimvora/7.mp3", 20);
    Finish(r);
    // Zero brings back the default, as the last check shows. The setting is shared by all
    // requests, so leaving it would make the 300000-byte bodies of other tests fail.
    HttpRequest::SetMaxBodyBytes(0);
    EXPECT_NE(r->error().find("too large"), std::string::npos) << r->error();
    EXPECT_EQ(HttpRequest::maxBodyBytes(), HttpRequest::kDefaultMaxBody);
}

TEST_F(Http, FileUrlsAndPathsReadThroughTheSameRequest) {
    const std::string path = (dir.path() / "zimvora" / "7.mp3").string();
    // The same file as a URL put together by hand, as a bare path and as a URL made by FileUrl.
    for (const std::string& url : {"file://" + path, path, HttpRequest::FileUrl(path)}) {
        auto r = HttpRequest::Get(url);
        Finish(r);
        EXPECT_FALSE(r->isError()) << url << ": " << r->error();
        // A file read that succeeds reports 200 like a transfer, so callers need no separate case
        // for it.
        EXPECT_EQ(r->responseCode(), 200) << url;
        EXPECT_EQ(r->data(), body) << url;
    }
    // A folder name with a space and a '#' still reads.
    testaudio::WriteFile(dir.path() / "odd #name" / "a b.mp3", body);
    // Given as a plain path with nothing escaped; read as a URL, the '#' would cut the name short.
    auto odd = HttpRequest::Get((dir.path() / "odd #name" / "a b.mp3").string());
    Finish(odd);
    EXPECT_FALSE(odd->isError()) << odd->error();

    // Relative paths and file URLs (a data folder given as "data") are read from the
    // working folder.
    {
        // The working folder belongs to the whole process, so it is kept here and put back before
        // the temporary folder goes away.
        const auto cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        for (const std::string& url : {std::string("zimvora/7.mp3"), std::string("file://zimvora/7.mp3"),
                                       std::string("./zimvora/7.mp3"), std::string("file://./zimvora/7.mp3")}) {
            auto r = HttpRequest::Get(url);
            Finish(r);
            EXPECT_FALSE(r->isError()) << url << ": " << r->error();
            EXPECT_EQ(r->data(), body) << url;
        }
        std::filesystem::current_path(cwd);
    }

    auto missing = HttpRequest::Get("file://" + dir.str() + "/none.mp3");
    Finish(missing);
    EXPECT_TRUE(missing->isError());
    EXPECT_NE(missing->responseCode(), 200);
    EXPECT_NE(missing->error().find("Cannot read"), std::string::npos) << missing->error();
}

// Tells whether libcurl is loaded into this process, by searching the memory map that Linux lists
// in /proc. Where that file cannot be opened, the loop reads nothing and the answer is false.
bool CurlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

TEST_F(Http, FilesAreReadAtThePollWithoutTheNetworkLibrary) {
    if (CurlMapped()) GTEST_SKIP() << "an earlier test in this process loaded libcurl";
    const std::string path = (dir.path() / "zimvora" / "7.mp3").string();
    auto r = HttpRequest::Get(path);
    // Get only queues the read. Callers can therefore rely on a request never being done when they
    // first receive it, whether it is a file or a transfer.
    EXPECT_FALSE(r->isDone()) << "ends at the next poll, as a transfer does";
    HttpClient::Get().Poll();
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->data(), body);
    EXPECT_EQ(r->downloadProgress(), 1.0f);
    // Failures are errors with status 0 and no body.
    auto big = HttpRequest::Get(path, 10, 1000);
    // A folder exists but has no bytes to read, so it must end as an error and not as an empty
    // body.
    auto folder = HttpRequest::Get(dir.str());
    auto aborted = HttpRequest::Get(path);
    // Aborted before its first poll; the poll that follows must leave this result alone and not
    // read the file after all.
    aborted->Abort();
    HttpClient::Get().Poll();
    // The first element spells out std::pair, which fixes the type that the other braced pairs are
    // converted to.
    for (const auto& [req, text] : {std::pair{big, "too large"}, {folder, "Cannot read"}, {aborted, "aborted"}}) {
        ASSERT_TRUE(req->isDone()) << text;
        EXPECT_TRUE(req->isError()) << text;
        EXPECT_EQ(req->responseCode(), 0) << text;
        EXPECT_TRUE(req->data().empty()) << text;
        EXPECT_NE(req->error().find(text), std::string::npos) << req->error();
    }
    // Requests that failed or were aborted must not stay in the client's list.
    EXPECT_EQ(HttpClient::Get().activeCount(), 0u);
    // Asked again at the end: neither the good read nor the three failures may have loaded the
    // library.
    EXPECT_FALSE(CurlMapped());
}

TEST_F(Http, AbortEndsTheTransferAtOnce) {
    ContentServer stalling(dir.str(), {"--stall", "5"});
    ASSERT_TRUE(stalling.ok());
    auto r = HttpRequest::Get(stalling.baseUrl() + "zimvora/7.mp3");
    // One poll gets the transfer going; the stalling server keeps it from ending, so there is
    // something left to abort.
    HttpClient::Get().Poll();
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(HttpClient::Get().activeCount(), 1u);
    r->Abort();
    // No poll stands between Abort and these checks: the request is done, and the client has let
    // go of it, as soon as Abort returns.
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_EQ(HttpClient::Get().activeCount(), 0u);
    EXPECT_TRUE(r->data().empty());
}

TEST_F(Http, CertificatesAreVerified) {
    // A server with a self-signed certificate: a verifying client must refuse it.
    const std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
    // -nodes leaves the key without a passphrase, so the server can load it unattended. The quotes
    // keep a temporary path with spaces in one piece.
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                            "' -out '" + cert + "' >/dev/null 2>&1";
    // A missing command also gives a non-zero result, so the test is skipped there and not failed.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a certificate";
    ContentServer tls(dir.str(), {"--cert", cert, "--key", key});
    ASSERT_TRUE(tls.ok());
    // The URL is put together from the port so that it is sure to say https.
    auto r = HttpRequest::Get("https://127.0.0.1:" + std::to_string(tls.port()) + "/zimvora/7.mp3", 10);
    Finish(r);
    EXPECT_TRUE(r->isError());
    // The refusal has to come during the handshake, before any of the body is taken in.
    EXPECT_TRUE(r->data().empty());
    EXPECT_NE(r->error().find("Unable to verify"), std::string::npos) << r->error();
}

}  // namespace
