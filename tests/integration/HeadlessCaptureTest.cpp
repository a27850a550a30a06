// Runs the real executable headless and checks the pictures it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/Texture.h"

namespace {

namespace fs = std::filesystem;

// The code stays -1 when popen fails or the shell did not exit normally, so such a run cannot pass
// for an exit code of 0 or 2.
struct RunResult {
    int code = -1;
    std::string output;
};

// The shell splits args into words, so a path in it must hold no spaces. The envPrefix stands
// before the executable, where a wrapper such as "env -u NAME" can start the game with a changed
// environment.
RunResult RunZimvora(const std::string& args, const std::string& envPrefix = "") {
    const char* bin = std::getenv("ZIMVORA_BIN");
    const std::string exe = std::string(bin ? bin : ZIMVORA_TEST_BINARY_DIR "/bin") + "/zimvora";
    const std::string cmd = envPrefix + " " + exe + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    // pclose waits for the end and returns a wait status, not the exit code: on Linux an exit with
    // 2 arrives as 512 until WEXITSTATUS unpacks it.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that cannot be opened is not reported here: Decode then gets zero bytes, and the error
// text is dropped, so callers check the returned pointer.
std::shared_ptr<engine::Texture> ReadPng(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    return engine::Texture::Decode(bytes.data(), bytes.size(), &error);
}

// Tests of one process share its id, so each needs a name of its own. The folder is emptied first
// because ids are reused, and an old picture could satisfy a check that a file exists.
fs::path TempDir(const char* name) {
    // Per process, so that runs of the suite in other build folders never share it.
    fs::path d = fs::path(::testing::TempDir()) / (std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

TEST(HeadlessCapture, ScreenshotAtAGameTimeShowsTheNightSky) {
    const fs::path dir = TempDir("zimvora_capture");
    const fs::path png = dir / "a.png";
    // The run goes on 0.1 s past the shot's time, so that the frame at 1 s is reached before the
    // end.
    const RunResult r = RunZimvora("--headless --data-dir " + (dir / "data").string() + " --screenshot " +
                                   png.string() + " --at 1 --until 1.1");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("captured " + png.string() + " at 1.000 s"), std::string::npos) << r.output;
    auto img = ReadPng(png);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width(), 720);
    ASSERT_EQ(img->height(), 1560);
    // Four bytes a pixel, rows from the top: px(10, 1559) starts at byte (1559 * 720 + 10) * 4 =
    // 4489960. The size must be asserted before this indexing.
    auto px = [&](int x, int y) { return &img->pixels()[(static_cast<size_t>(y) * 720 + x) * 4]; };
    // Top row #0B0A1A, bottom row #1B1140, opaque.
    EXPECT_NEAR(px(360, 0)[0], 0x0B, 2);
    // Index 2 is blue. Red and blue differ by 15 here, far over the tolerance of 2, so swapped
    // channels would fail.
    EXPECT_NEAR(px(360, 0)[2], 0x1A, 2);
    EXPECT_NEAR(px(10, 1559)[0], 0x1B, 2);
    EXPECT_NEAR(px(10, 1559)[2], 0x40, 2);
    EXPECT_EQ(px(700, 800)[3], 255);
}

TEST(HeadlessCapture, ScriptShotsAndBadScripts) {
    const fs::path dir = TempDir("zimvora_script");
    const fs::path script = dir / "play.txt";
    // The quit at 0.8 comes well before --until 5, and the shot shares its time with the tap.
    std::ofstream(script) << "at 0.5 tap 360 1200\nat 0.5 shot " << (dir / "s1.png").string() << "\nat 0.8 quit\n";
    RunResult r =
        RunZimvora("--headless --data-dir " + (dir / "data").string() + " --script " + script.string() + " --until 5");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "s1.png"));

    // Opening the stream again replaces the first script. The valid first line makes the expected
    // error number 2, counted from one.
    std::ofstream(script) << "at 0.5 tap 360 1200\nat 1 wave 3\n";
    r = RunZimvora("--headless --data-dir " + (dir / "data").string() + " --script " + script.string() + " --until 5");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find(script.string() + ":2: unknown command 'wave'"), std::string::npos) << r.output;

    r = RunZimvora("--headless --script " + (dir / "missing.txt").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("missing.txt"), std::string::npos) << r.output;
}

// The shot is due at 3 s but the run ends at 1 s. The exit code is still 0, so the message is what
// tells the user that no picture was made.
TEST(HeadlessCapture, ScreenshotAfterTheEndIsReportedNotFaked) {
    const fs::path dir = TempDir("zimvora_late");
    const RunResult r = RunZimvora("--headless --data-dir " + (dir / "data").string() + " --screenshot " +
                                   (dir / "late.png").string() + " --at 3 --until 1");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir / "late.png"));
    EXPECT_NE(r.output.find("no screenshot written to"), std::string::npos) << r.output;
}

TEST(HeadlessCapture, WindowedStartWithoutADisplaySaysSo) {
    // SDL_VIDEODRIVER is removed too, since a value such as "offscreen" would let SDL start
    // without a display.
    const RunResult r = RunZimvora("--until 0.1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

}  // namespace
