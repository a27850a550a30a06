// The music player on the null device: the run's song, menu music, previews, fades and
// one-shots, with the game's seams (state, volume, analytics, texts) set by each test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ContentServer.h"
#include "TestAudio.h"
#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "core/GameCommons.h"
#include "core/GameOptions.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"

using namespace engine;
using testaudio::TempDir;

namespace {

// Screens asked to open, from the session report (the panels themselves are not built
// here: their templates are not part of these tests).
bool Opened(PanelType type) {
    // The key check must come first: `e` is const, and nlohmann's const `operator[]` may not be
    // used with a missing key. Entries without "open" are simply passed over.
    for (const auto& e : Report::Root()["screens"])
        if (e.contains("open") && e["open"] == PanelTypeName(type)) return true;
    return false;
}

// One recorded call of the `SongDown` seam. The fields stand in the order in which SetUp's lambda
// fills them by brace initialisation, so reordering them would swap the texts.
struct SongDownEvent {
    std::string event;
    int id;
    std::string message, error;
};

// Runs the player against real files and real HTTP, with the game replaced by fields: each seam
// installed in SetUp reads or fills a member, so a test steers the player by assigning `state` or
// `lastSong` and checks it through the recorded lists. The seams and listeners hold `this`, which
// is why TearDown must remove them before the fixture goes.
class Music : public ::testing::Test {
protected:
    void SetUp() override {
        // The two packaged songs differ in length, so a sample count is enough to tell which one
        // was loaded.
        testaudio::WriteFile(streaming.path() / "mp3" / "1001.mp3", testaudio::SineMp3(4.0, 440));
        testaudio::WriteFile(streaming.path() / "mp3" / "1002.mp3", testaudio::SineMp3(3.0, 660));
        testaudio::WriteFile(assets.path() / "Audio" / "star.wav",
                             testaudio::EncodeWav16(testaudio::Sine(880, 0.2, 22050, 1), 1, 22050));
        testaudio::WriteFile(assets.path() / "Audio" / "ding.wav",
                             testaudio::EncodeWav16(testaudio::Sine(1200, 0.2, 22050, 1), 1, 22050));
        Options o;
        o.headless = true;
        o.dataDir = data.str();
        o.streamingDir = streaming.str();
        // Nothing is expected to listen on this port, so a song that is not packaged fails to
        // connect unless the test points `contentUrl` at its own server.
        GameOptions::Current().contentUrl = "http://127.0.0.1:1/";
        FrameLoop::Reset();
        FrameLoop::Configure(o);
        Device::Init(o, "/nonexistent/bin/zimvora");
        Resources::SetRoot(assets.path());
        AudioSystem::Settings s;
        s.nullDevice = true;
        AudioSystem::Start(s);
        FrameLoop::Step();

        GameObject* audio = GameObject::Create("Audio");
        GameCommons::MusicSource = GameObject::Create("MusicSource", audio->transform())->AddComponent<AudioSource>();
        GameCommons::BGSource = GameObject::Create("AudioSource", audio->transform())->AddComponent<AudioSource>();
        // One-shots share this looping source, so the one-shot test also shows that a short sound
        // ends here despite the flag.
        GameCommons::BGSource->loop = true;
        GameCommons::ShotSource = GameObject::Create("ShotSource", audio->transform())->AddComponent<AudioSource>();

        // Message listeners are global. Clearing them before listening keeps a test from being
        // counted twice or reaching the fields of an earlier fixture.
        MessageManager::ClearAllMessage();
        // The report outlives a test, so its list is emptied; otherwise `Opened` could find a
        // panel opened by a previous one.
        Report::Root()["screens"] = nlohmann::ordered_json::array();
        Messages::DownLoadProgress.Listen(Delegate<float>::Anonymous([this](float p) { progress.push_back(p); }));
        Messages::ErrorTip.Listen(Delegate<std::string>::Anonymous([this](std::string t) { tips.push_back(t); }));
        Messages::AuditionID.Listen(Delegate<int>::Anonymous([this](int id) { auditions.push_back(id); }));
        Messages::TimeOut.Listen(Action::Anonymous([] {}));
        AudioGameLinks::GameState = [this] { return state; };
        // The counter shows that a reset took place even when `state` was 0 already.
        AudioGameLinks::ResetGameState = [this] {
            state = 0;
            ++resets;
        };
        AudioGameLinks::SoundVolume = [] { return 0.8f; };
        // Decides between package and network: 1001 and 1002 exist here, while 2001 and 2999 do
        // not and have to be requested from `contentUrl`.
        AudioGameLinks::InStreaming = [this](int id) {
            return std::filesystem::exists(streaming.path() / "mp3" / (std::to_string(id) + ".mp3"));
        };
        AudioGameLinks::LastSongID = [this] { return lastSong; };
        AudioGameLinks::CurrentSongID = [this] { return currentSong; };
        AudioGameLinks::Text = [](int id) { return "text " + std::to_string(id); };
        AudioGameLinks::SongDown = [this](const std::string& e, int id, const std::string& m, const std::string& err) {
            events.push_back({e, id, m, err});
        };
    }
    void TearDown() override {
        // The managers are disposed first, while the sources, the audio system and the HTTP client
        // they work with still exist. The scene goes next, and the global source pointers are
        // nulled right after it so that they don't dangle.
        AudioManager::Instance().Dispose();
        AudioManager::ResetForTests();
        WebRequestManager::Instance().Dispose();
        WebRequestManager::ResetForTests();
        UIPanelManager::ResetForTests();
        Scene::Get().Clear();
        GameCommons::MusicSource = GameCommons::BGSource = GameCommons::ShotSource = nullptr;
        AudioSystem::Stop();
        HttpClient::Stop();
        FrameLoop::Reset();
        AudioGameLinks::Clear();
        MessageManager::ClearAllMessage();
    }
    // Steps frames until `done` holds, for work whose frame count is not known. The condition is
    // tested before the first step, so one that already holds costs no frame. The 15 s limit is
    // wall-clock time, and the short sleep lets loader and network threads progress. A timeout
    // returns false, hence the ASSERT_TRUE around the calls.
    template <class F>
    bool StepUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            FrameLoop::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Step();
    }
    // Game time of `n` frames, for comparing with the player's clock: at 60 frames a second,
    // `Secs(30)` is 0.5.
    static double Secs(int n) { return n * static_cast<double>(FrameLoop::fixedDelta()); }
    static AudioSource& M() { return *GameCommons::MusicSource; }
    AudioManager& am() { return AudioManager::Instance(); }

    TempDir data, streaming, assets, content;
    int state = 0, resets = 0, lastSong = 1002, currentSong = -1;
    std::vector<float> progress;
    std::vector<std::string> tips;
    std::vector<int> auditions;
    std::vector<SongDownEvent> events;
};

TEST_F(Music, TheRunsSongLoadsSilentlyAndItsClockFollowsPitchAndPause) {
    std::vector<int> loaded;
    // Differs from the user's 0.8, so the check below proves that `LoadAudio` sets the volume
    // itself, before any frame has run.
    M().volume = 0.3f;
    am().LoadAudio(1001, AudioLoadSucce::Anonymous([&](int id) { loaded.push_back(id); }));
    EXPECT_TRUE(Opened(PanelType::LoadingPanel));
    EXPECT_FLOAT_EQ(M().volume, 0.8f);
    ASSERT_TRUE(StepUntil([&] { return !loaded.empty(); }));
    EXPECT_EQ(loaded, std::vector<int>{1001});
    EXPECT_EQ(am().lastAudiotionID, 1001);
    ASSERT_TRUE(M().clip);
    EXPECT_EQ(M().clip->samples(), 4 * 44100);
    EXPECT_FALSE(M().isPlaying);  // the start gesture starts it
    EXPECT_EQ(am().PlayingTime(), 0.0f);
    EXPECT_TRUE(events.empty());  // a packaged song is not a download

    am().Play(1.2f);
    Frames(60);
    // Song time is frame time multiplied by pitch: 60 frames are 1 s, which at pitch 1.2 moves the
    // song by 1.2 s.
    EXPECT_NEAR(am().PlayingTime(), Secs(60) * 1.2, 1e-5);
    EXPECT_TRUE(am().IsAudiotionPlaying());
    am().Pause();
    const float at = am().PlayingTime();
    Frames(30);
    EXPECT_EQ(am().PlayingTime(), at);
    am().Play(1.0f);  // resume after a death: from the pause position
    Frames(30);
    EXPECT_NEAR(am().PlayingTime(), at + Secs(30), 1e-5);
    am().StopBGMusic();
    EXPECT_FALSE(am().IsAudiotionPlaying());
    // -1 stands for no song, so stopping also forgets which one was loaded.
    EXPECT_EQ(am().lastAudiotionID, -1);
}

TEST_F(Music, ADownloadedRunSongReportsProgressAndAnalytics) {
    testaudio::WriteFile(content.path() / "zimvora" / "2001.mp3", testaudio::SineMp3(2.0));
    testaudio::ContentServer server(content.str(), {"--rate", "100000"});
    ASSERT_TRUE(server.ok());
    GameOptions::Current().contentUrl = server.baseUrl();
    int loaded = 0;
    am().LoadAudio(2001, AudioLoadSucce::Anonymous([&](int) { ++loaded; }));
    ASSERT_TRUE(StepUntil([&] { return loaded > 0; }));
    // Values of 0 and 1 alone would not do: a fraction between them shows that progress is sent
    // during the transfer.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "song_down");
    EXPECT_EQ(events[0].message, "down");
    EXPECT_EQ(events[1].event, "song_down_success");
    EXPECT_EQ(events[1].id, 2001);
    EXPECT_EQ(M().clip->samples(), 2 * 44100);
}

TEST_F(Music, AFailedRunSongResetsTheStateAndShowsTheTip) {
    // Starts from a state other than 0, so that the 0 expected below can only come from the reset.
    state = AudioGameLinks::kGameReady;
    int loaded = 0;
    am().LoadAudio(2999, AudioLoadSucce::Anonymous([&](int) { ++loaded; }));  // neither packaged nor reachable
    ASSERT_TRUE(StepUntil([&] { return resets > 0; }));
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(Opened(PanelType::TipPanel));
    EXPECT_EQ(tips, std::vector<std::string>{"text 73"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].event, "song_down_fail");
    EXPECT_NE(events[1].error.find("Cannot connect"), std::string::npos) << events[1].error;
}

TEST_F(Music, SlowStopsFadeOutThenStop) {
    am().LoadAudio(1001, AudioLoadSucce::Anonymous([](int) {}));
    ASSERT_TRUE(StepUntil([&] { return M().clip != nullptr; }));
    am().Play(1.4f);
    Frames(10);
    // Without a callback the fade lasts 0.1 s. After 3 frames half of it is done, 0.8 * 0.5 = 0.4;
    // after 7 frames, 0.117 s, the source has stopped, and pitch and volume are back at their
    // normal values for the next song.
    am().SlowStop();
    Frames(3);  // 0.05 s of 0.1
    EXPECT_NEAR(M().volume, 0.4f, 0.03f);
    EXPECT_TRUE(M().isPlaying);
    Frames(4);
    EXPECT_FALSE(M().isPlaying);
    EXPECT_EQ(M().pitch, 1.0f);
    EXPECT_FLOAT_EQ(M().volume, 0.8f);

    int called = 0;
    am().Play(1.0f);
    // With a callback the fade takes 0.5 s: 29 frames fall short of it and 31 (0.517 s) are past
    // it. The further 40 frames check that the callback is not repeated.
    am().SlowStop(Action::Anonymous([&] { ++called; }));
    Frames(29);  // 0.483 s
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(M().isPlaying);
    Frames(2);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(M().isPlaying);
    Frames(40);
    EXPECT_EQ(called, 1);
}

TEST_F(Music, PreviewsPlayLoopingAndReportSuccessWithAnEmptyText) {
    std::vector<std::string> reports;
    // One callback serves both outcomes: an empty text means the preview plays, any other text is
    // the error.
    auto report = DownMP3Fail::Anonymous([&](const std::string& e) { reports.push_back(e); });
    M().volume = 0.2f;
    am().DownLoadBGMusic(1002, {}, report);
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<std::string>{""});
    EXPECT_TRUE(M().isPlaying);
    EXPECT_TRUE(M().loop);
    EXPECT_EQ(am().lastAudiotionID, 1002);
    Frames(30);
    EXPECT_FLOAT_EQ(M().volume, 0.8f);  // faded up to the user's volume in 0.5 s
    // The same song again: at once, without a request.
    am().DownLoadBGMusic(1002, {}, report);
    EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 0u);
    // No frame has run since the call, so the second report was made inside `DownLoadBGMusic`
    // itself.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "");
    EXPECT_TRUE(M().isPlaying);
    // A song nobody has: the error reaches the caller, with the analytics.
    am().DownLoadBGMusic(2999, {}, report);
    ASSERT_TRUE(StepUntil([&] { return reports.size() == 3; }));
    EXPECT_NE(reports[2].find("Cannot connect"), std::string::npos);
    // A single event for three previews: the packaged song sends none, and a failed preview sends
    // only the failure, without the "song_down" that a run's song sends first.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "song_down_fail");
    EXPECT_EQ(events[0].message, "audition");
}

TEST_F(Music, LateMenuMusicAndPreviewsNeverSoundOverARun) {
    am().LoadAudio(1001, AudioLoadSucce::Anonymous([](int) {}));
    ASSERT_TRUE(StepUntil([&] { return M().clip != nullptr; }));
    const std::shared_ptr<AudioClip> runClip = M().clip;
    for (int s : {AudioGameLinks::kGameReady, AudioGameLinks::kGameRunning, AudioGameLinks::kGameRestart}) {
        // Both requests must be made from the menu state; only then does the switch below catch
        // them under way. No frame may run in between.
        state = 0;
        int reports = 0;
        am().DownLoadBGMusic(1002, {}, DownMP3Fail::Anonymous([&](const std::string&) { ++reports; }));
        am().PlayBGMusic(false);
        state = s;  // the run starts before the clips arrive
        Frames(5);
        // With no request left pending, the checks that follow can't pass merely because a clip is
        // still on its way.
        EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 0u);
        EXPECT_TRUE(M().clip == runClip) << "state " << s;
        EXPECT_FALSE(M().isPlaying) << "state " << s;
        // A dropped preview reports neither success nor failure.
        EXPECT_EQ(reports, 0) << "state " << s;
        EXPECT_TRUE(tips.empty());
    }
}

TEST_F(Music, MenuMusicAnnouncesTheSongAndPlaysItFromTheCache) {
    lastSong = 1002;
    am().PlayBGMusic(true);
    // Announced within the call, before the music has been loaded.
    EXPECT_EQ(auditions, std::vector<int>{1002});
    ASSERT_TRUE(StepUntil([&] { return M().IsPlaying(); }));
    EXPECT_TRUE(M().loop);
    EXPECT_EQ(am().lastAudiotionID, 1002);
    EXPECT_EQ(M().clip->samples(), 3 * 44100);
    // The run's song already in the source: rewound and played, announced all the same.
    currentSong = 1002;
    // Moves the clock off zero, so that the zero expected below proves the rewind.
    Frames(30);
    am().PlayBGMusic(true);
    EXPECT_EQ(auditions, (std::vector<int>{1002, 1002}));
    EXPECT_EQ(WebRequestManager::Instance().RequestCount(), 0u);
    EXPECT_TRUE(M().isPlaying);
    EXPECT_EQ(am().PlayingTime(), 0.0f);
    // A last song whose music cannot be read: the tip, outside a run.
    lastSong = 2999;
    currentSong = -1;
    am().PlayBGMusic(false);
    ASSERT_TRUE(StepUntil([&] { return !tips.empty(); }));
    EXPECT_EQ(tips[0], "text 73");
}

TEST_F(Music, OneShotsTakeTheFreeChannel) {
    AudioSource& first = *GameCommons::BGSource;
    AudioSource& second = *GameCommons::ShotSource;
    am().PlayOneShot("star");
    EXPECT_TRUE(first.isPlaying);
    EXPECT_FALSE(second.isPlaying);
    am().PlayOneShot("ding");  // the first is busy
    EXPECT_TRUE(second.isPlaying);
    EXPECT_EQ(second.clip->name(), "ding");
    // 15 frames are 0.25 s, longer than either sound.
    Frames(15);  // both 0.2 s sounds are over
    EXPECT_FALSE(first.isPlaying);
    EXPECT_FALSE(second.isPlaying);
    // With both channels free again, the first one is preferred.
    am().PlayOneShot("ding");
    EXPECT_TRUE(first.isPlaying);
    EXPECT_FALSE(second.isPlaying);

    // The capture has to exist before the call whose error it should record.
    LogCapture log;
    am().PlayOneShot("star_9");
    EXPECT_TRUE(log.Has(LogLevel::Error, "the shotName is not exist:star_9"));
}

TEST_F(Music, TheVolumeSliderSetsTheMusicAndTheFirstChannel) {
    am().OnHandleVolume(0.35f);
    EXPECT_FLOAT_EQ(M().volume, 0.35f);
    EXPECT_FLOAT_EQ(GameCommons::BGSource->volume, 0.35f);
    // The second one-shot channel keeps its volume of 1; the slider does not reach it.
    EXPECT_FLOAT_EQ(GameCommons::ShotSource->volume, 1.0f);
}

}  // namespace
