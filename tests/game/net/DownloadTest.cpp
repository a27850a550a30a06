// Song downloads against a real content server on 127.0.0.1: packaged, downloaded and
// remote songs, every way a download can end, cancel, and failures during a run. Frames
// are stepped headless; the server's transfers take real time, so each wait polls frames
// until the outcome (bounded).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ContentServer.h"
#include "TestAudio.h"
#include "core/AudioGameLinks.h"
#include "core/GameOptions.h"
#include "data/SongConfigScriptableObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"

using namespace engine;
using testaudio::ContentServer;
using testaudio::TempDir;
namespace fs = std::filesystem;

namespace {

// Screens asked to open, from the session report (the panels themselves are not built
// here: their templates are not part of these tests).
bool Opened(PanelType type) {
    for (const auto& e : Report::Root()["screens"])
        if (e.contains("open") && e["open"] == PanelTypeName(type)) return true;
    return false;
}

class Downloads : public ::testing::Test {
protected:
    void SetUp() override {
        songBytes = testaudio::SineMp3(1.0);
        testaudio::WriteFile(streaming.path() / "mp3" / "1001.mp3", songBytes);  // packaged
        for (const char* id : {"2001", "2002", "2101"})
            testaudio::WriteFile(content.path() / "zimvora" / (std::string(id) + ".mp3"), songBytes);
        const std::string junk = "<html>this is not a song</html>";
        testaudio::WriteFile(content.path() / "zimvora" / "3001.mp3", {junk.begin(), junk.end()});
        Configure("http://127.0.0.1:1/");  // no network unless a test starts a server
        MessageManager::ClearAllMessage();
        Report::Root()["screens"] = nlohmann::ordered_json::array();
        Messages::TimeOut.Listen(Action::Anonymous([this] { ++timeOuts; }));
        DownLoadRequest::timeoutSeconds = 30;
        // The rest of the game, as a fresh install outside a run sees it.
        AudioGameLinks::GameState = [] { return 0; };
        AudioGameLinks::ResetGameState = [] {};
        AudioGameLinks::InStreaming = [this](int id) {
            return fs::exists(streaming.path() / "mp3" / (std::to_string(id) + ".mp3"));
        };
        AudioGameLinks::SongDown = [](const std::string&, int, const std::string&, const std::string&) {};
    }
    void TearDown() override {
        WebRequestManager::Instance().Dispose();
        WebRequestManager::ResetForTests();
        UIPanelManager::ResetForTests();
        Scene::Get().Clear();
        HttpClient::Stop();
        FrameLoop::Reset();
        AudioGameLinks::Clear();
        MessageManager::ClearAllMessage();
        DownLoadRequest::timeoutSeconds = 30;
    }
    void Configure(const std::string& contentUrl) {
        Options o;
        o.headless = true;
        o.dataDir = data.str();
        o.streamingDir = streaming.str();
        GameOptions::Current().contentUrl = contentUrl;
        HttpClient::Stop();
        FrameLoop::Reset();
        FrameLoop::Configure(o);
        Device::Init(o, "/nonexistent/bin/zimvora");
    }
    // Steps frames until `done` (at most 15 s of real time).
    template <class F>
    bool StepUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            FrameLoop::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Step();
    }

    // One song request's outcome.
    struct Outcome {
        int delivered = 0, failed = 0, songId = 0;
        std::shared_ptr<AudioClip> clip;
        std::string error;
        std::vector<float> progress;
        bool ended() const { return delivered + failed > 0; }
    };
    void Fetch(int id, Outcome& o, bool showTip = false) {
        WebRequestManager::Instance().DownLoadSongByID(
            id, DownLoadProgress::Anonymous([&o](float p) { o.progress.push_back(p); }),
            ReadMp3Success::Anonymous([&o](int songId, std::shared_ptr<AudioClip> clip) {
                ++o.delivered;
                o.songId = songId;
                o.clip = std::move(clip);
            }),
            DownMP3Fail::Anonymous([&o](const std::string& e) {
                ++o.failed;
                o.error = e;
            }),
            showTip);
    }
    bool Downloaded(int id) const { return fs::exists(data.path() / "mp3" / (std::to_string(id) + ".mp3")); }
    bool Leftovers() const {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data.path() / "mp3", ec))
            if (e.path().extension() != ".mp3") return true;
        return false;
    }

    TempDir data, streaming, content;
    std::vector<unsigned char> songBytes;
    int timeOuts = 0;
};

TEST_F(Downloads, PackagedSongArrivesWithoutNetworkOrProgress) {
    Outcome o;
    Fetch(1001, o, true);
    EXPECT_TRUE(Opened(PanelType::LoadingPanel));
    ASSERT_TRUE(StepUntil([&] { return o.ended(); }));
    EXPECT_EQ(o.delivered, 1);
    EXPECT_EQ(o.failed, 0) << o.error;
    EXPECT_EQ(o.songId, 1001);
    ASSERT_TRUE(o.clip);
    EXPECT_EQ(o.clip->samples(), 44100);
    EXPECT_TRUE(o.progress.empty());
    EXPECT_FALSE(Downloaded(1001));
    Frames(2);
    EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 0u);
}

TEST_F(Downloads, DownloadShowsProgressThenTheSongIsReadFromTheDevice) {
    {
        ContentServer server(content.str(), {"--rate", "200000"});  // ~0.1 s per 20 KB
        ASSERT_TRUE(server.ok());
        Configure(server.baseUrl());
        Outcome o;
        Fetch(2001, o);
        ASSERT_TRUE(StepUntil([&] { return o.ended(); }));
        ASSERT_EQ(o.delivered, 1) << o.error;
        EXPECT_EQ(o.clip->samples(), 44100);
        EXPECT_TRUE(std::any_of(o.progress.begin(), o.progress.end(), [](float p) { return p > 0 && p < 1; }));
        EXPECT_TRUE(std::is_sorted(o.progress.begin(), o.progress.end()));
        EXPECT_TRUE(Downloaded(2001));
        EXPECT_FALSE(Leftovers());
    }
    // The server is gone: the second request reads the downloaded copy.
    Outcome again;
    Fetch(2001, again);
    ASSERT_TRUE(StepUntil([&] { return again.ended(); }));
    EXPECT_EQ(again.delivered, 1) << again.error;
    EXPECT_TRUE(again.progress.empty());
}

TEST_F(Downloads, EveryFailedEndingReachesTheFailureCallback) {
    ContentServer plain(content.str());
    ContentServer stalling(content.str(), {"--stall", "5"});
    ContentServer cutting(content.str(), {"--truncate", "3000"});
    // No Content-Length and a close after part of the body: the part still decodes.
    ContentServer unsizedCut(content.str(), {"--no-length", "--truncate", "3000"});
    ASSERT_TRUE(plain.ok() && stalling.ok() && cutting.ok() && unsizedCut.ok());
    DownLoadRequest::timeoutSeconds = 0.5;
    const struct {
        const char* what;
        std::string url;
        int id;
        const char* text;
        int timeOuts;
    } cases[] = {
        {"missing on the server", plain.baseUrl(), 4040, "404", 0},
        {"time-out", stalling.baseUrl(), 2001, "timeout", 1},
        {"short body", cutting.baseUrl(), 2002, "incomplete", 0},
        {"short body of unknown length", unsizedCut.baseUrl(), 2002, "unknown length", 0},
        {"not an MP3", plain.baseUrl(), 3001, "decoded", 0},
        {"no server", "http://127.0.0.1:1/", 2101, "Cannot connect", 0},
    };
    for (const auto& c : cases) {
        Configure(c.url);
        timeOuts = 0;
        Outcome o;
        Fetch(c.id, o);
        ASSERT_TRUE(StepUntil([&] { return o.ended(); })) << c.what;
        EXPECT_EQ(o.delivered, 0) << c.what;
        EXPECT_EQ(o.failed, 1) << c.what;
        EXPECT_NE(o.error.find(c.text), std::string::npos) << c.what << ": " << o.error;
        EXPECT_EQ(timeOuts, c.timeOuts) << c.what;
        // Nothing half-written or undecodable stays behind to be mistaken for the song.
        EXPECT_FALSE(Downloaded(c.id)) << c.what;
        EXPECT_FALSE(Leftovers()) << c.what;
        Frames(2);
        EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 0u) << c.what;
    }
}

TEST_F(Downloads, AWriteThatFailsLeavesNoSongBehind) {
    ContentServer server(content.str());
    ASSERT_TRUE(server.ok());
    Configure(server.baseUrl());
    {
        // The folder cannot be made: a file stands where it should be.
        testaudio::WriteFile(data.path() / "mp3", {'x'});
        Outcome o;
        Fetch(2001, o);
        ASSERT_TRUE(StepUntil([&] { return o.ended(); }));
        EXPECT_EQ(o.delivered, 0);
        EXPECT_EQ(o.failed, 1);
        EXPECT_NE(o.error.find("cannot create"), std::string::npos) << o.error;
        fs::remove(data.path() / "mp3");
    }
    {
        // The disk fills up halfway through the file (a file size limit stands in for it):
        // the partial file must not become the song.
        Frames(2);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        Outcome o;
        Fetch(2002, o);
        const bool ended = StepUntil([&] { return o.ended(); });
        setrlimit(RLIMIT_FSIZE, &old);
        ASSERT_TRUE(ended);
        EXPECT_EQ(o.delivered, 0);
        EXPECT_EQ(o.failed, 1);
        EXPECT_NE(o.error.find("cannot write"), std::string::npos) << o.error;
        EXPECT_FALSE(Downloaded(2002));
        EXPECT_FALSE(Leftovers());
        // Next time the song downloads whole.
        Outcome again;
        Fetch(2002, again);
        ASSERT_TRUE(StepUntil([&] { return again.ended(); }));
        EXPECT_EQ(again.delivered, 1) << again.error;
    }
}

TEST_F(Downloads, CancelDropsTheRequestsInFlightAndThenEnds) {
    ContentServer server(content.str(), {"--stall", "2", "--only", "zimvora/20"});
    ASSERT_TRUE(server.ok());
    Configure(server.baseUrl());
    Outcome a, b, sameFrame, later;
    Fetch(2001, a);
    Fetch(2002, b);
    Frames(3);
    EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 2u);
    Messages::Cancle.Broadcast();
    Fetch(2101, sameFrame);  // started after the cancel, before the next poll: dropped too
    Frames(1);
    EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 0u);
    EXPECT_FALSE(WebRequestManager::Instance().CancleState);
    // A request started after that runs to its end.
    Fetch(2101, later);
    ASSERT_TRUE(StepUntil([&] { return later.ended(); }));
    EXPECT_EQ(later.delivered, 1) << later.error;
    // The cancelled ones never called back, nor wrote their files.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Frames(5);
    for (const Outcome* o : {&a, &b, &sameFrame}) {
        EXPECT_FALSE(o->ended());
        EXPECT_TRUE(o->progress.size() <= 3u);
    }
    EXPECT_FALSE(Downloaded(2001));
    EXPECT_FALSE(Downloaded(2002));
}

TEST_F(Downloads, DisposeDownRequestDeliversNothingAndWritesNothing) {
    ContentServer server(content.str(), {"--rate", "100000"});
    ASSERT_TRUE(server.ok());
    Configure(server.baseUrl());
    Outcome o;
    Fetch(2001, o);
    Frames(2);
    WebRequestManager::Instance().DisposeDownRequest();
    EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Frames(5);
    EXPECT_FALSE(o.ended());
    EXPECT_FALSE(Downloaded(2001));
}

TEST_F(Downloads, AFailureDuringARunCallsNothing) {
    ContentServer plain(content.str());
    ContentServer stalling(content.str(), {"--stall", "5"});
    ASSERT_TRUE(plain.ok() && stalling.ok());
    AudioGameLinks::GameState = [] { return AudioGameLinks::kGameRunning; };
    DownLoadRequest::timeoutSeconds = 0.5;
    for (const std::string& url : {plain.baseUrl(), stalling.baseUrl()}) {
        Configure(url);
        Outcome o;
        Fetch(url == plain.baseUrl() ? 4040 : 2001, o);
        ASSERT_TRUE(StepUntil([&] { return WebRequestManager::Instance().RequestCount() == 0; })) << url;
        Frames(3);
        EXPECT_FALSE(o.ended()) << url << ": " << o.error;
        EXPECT_EQ(timeOuts, 0);
    }
    // A broken copy on the device: silent during the run, but deleted all the same.
    const std::string junk = "garbage, not a song";
    testaudio::WriteFile(data.path() / "mp3" / "5001.mp3", {junk.begin(), junk.end()});
    Outcome o;
    Fetch(5001, o);
    ASSERT_TRUE(StepUntil([&] { return WebRequestManager::Instance().RequestCount() == 0; }));
    EXPECT_FALSE(o.ended());
    EXPECT_FALSE(Downloaded(5001));
}

TEST_F(Downloads, TheContentUrlComesFromTheFlagThenTheConfigFileThenTheDefault) {
    Configure("");
    EXPECT_EQ(WebRequestManager::ContentUrl(), "http://127.0.0.1:8765/");
    EXPECT_EQ(WebRequestManager::RemoteSongUrl(1007), "http://127.0.0.1:8765/zimvora/1007.mp3");
    const auto config = data.path() / "config.json";
    { std::ofstream(config) << R"({"contentUrl": "https://songs.example.org/base"})"; }
    EXPECT_EQ(WebRequestManager::RemoteSongUrl(1007), "https://songs.example.org/base/zimvora/1007.mp3");
    Configure("http://10.0.0.5:9000");
    EXPECT_EQ(WebRequestManager::ContentUrl(), "http://10.0.0.5:9000/");
    // Not a web URL, or a broken file: logged, and the default holds.
    LogCapture log;
    Configure("");
    { std::ofstream(config) << R"({"contentUrl": "file:///etc/"})"; }
    EXPECT_EQ(WebRequestManager::ContentUrl(), "http://127.0.0.1:8765/");
    { std::ofstream(config) << "{ not json"; }
    EXPECT_EQ(WebRequestManager::ContentUrl(), "http://127.0.0.1:8765/");
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // Locations.
    EXPECT_EQ(WebRequestManager::PackagedSongPath(5), streaming.str() + "/mp3/5.mp3");
    EXPECT_EQ(WebRequestManager::DownloadedSongUrl(5), "file://" + data.str() + "/mp3/5.mp3");
}

}  // namespace

// Music that stops before the song's last tile (a copy cut short on the device) would hold
// the run on that tile for ever: it is refused like music that does not decode, and a
// downloaded copy is deleted so that the next attempt fetches the song whole.
TEST_F(Downloads, MusicEndingBeforeTheLastTileIsRefused) {
    testaudio::WriteFile(data.path() / "mp3" / "2002.mp3", songBytes);  // a downloaded copy, 1 s
    const struct {
        int id;
        float lastTile;
        bool refused, kept;
    } cases[] = {
        {2002, 5.0f, true, false},  // downloaded: deleted
        {1001, 5.0f, true, true},   // packaged: refused, the file stays
        {1001, 0.9f, false, true},  // the map ends within the music
    };
    for (const auto& c : cases) {
        SongConfig last;
        last.time = c.lastTile;
        last.type = "c1";
        ASSERT_TRUE(SongConfigScriptableObject::Instance().SetImportedMap(c.id, {SongConfig{}, last}));
        Outcome o;
        Fetch(c.id, o);
        ASSERT_TRUE(StepUntil([&] { return o.ended(); })) << c.id;
        SongConfigScriptableObject::Instance().RemoveImportedMap(c.id);
        EXPECT_EQ(o.failed, c.refused ? 1 : 0) << c.id << " " << c.lastTile;
        EXPECT_EQ(o.delivered, c.refused ? 0 : 1) << c.id << " " << c.lastTile;
        if (c.refused) {
            EXPECT_NE(o.error.find("before the last tile"), std::string::npos) << o.error;
        }
        const bool present = c.id == 1001 || Downloaded(c.id);
        EXPECT_EQ(present, c.kept) << c.id;
    }
}
