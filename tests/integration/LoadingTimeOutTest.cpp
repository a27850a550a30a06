// A song download that times out while the loading screen waits for it, against a real
// content server that accepts the request and never answers: the screen tells the player
// and stays until its close button, which abandons the download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ContentServer.h"
#include "IntegrationSupport.h"
#include "TestAudio.h"

namespace {
namespace fs = std::filesystem;

bool Has(const nlohmann::json& screens, const char* what, const char* panel, double after = -1) {
    for (const auto& e : screens)
        if (e.value(what, "") == panel && e["t"].get<double>() > after) return true;
    return false;
}
}  // namespace

TEST(LoadingTimeOut, TheScreenShowsTheTimeOutAndStaysUntilItsCloseButton) {
    TempDir dir;
    fs::create_directories(dir.path / "content" / "zimvora");
    testaudio::WriteFile(dir.path / "content" / "zimvora" / "1009.mp3", testaudio::SineMp3(5));
    testaudio::ContentServer stalling((dir.path / "content").string(), {"--stall", "60"});
    ASSERT_TRUE(stalling.ok());
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    // A transfer gives up after a tenth of a second of silence (in wall time, rounded up to
    // the transfer library's whole seconds). Headless frames on this screen run thousands of
    // game seconds per wall second, so the button is pressed after 60000 game seconds: the
    // time-out comes long before.
    std::ofstream(data / "config.json") << R"({"contentUrl": ")" << stalling.baseUrl()
                                        << R"(", "downloadTimeout": 0.1})";
    // The close button sits in the top-right corner of the canvas.
    std::ofstream(dir.path / "script.txt") << "at 60000 tap 648 72\nat 60002 quit\n";
    const fs::path report = dir.path / "report.json";
    const RunResult r = RunGame({"--headless", "--data-dir", data.string(), "--song", "1009", "--script",
                                 (dir.path / "script.txt").string(), "--report", report.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    const auto j = ReadJson(report);
    ASSERT_TRUE(j.is_object());
    const auto& screens = j["screens"];

    // The player was told: the status line switched to the time-out text.
    ASSERT_TRUE(j.contains("loadingTips")) << screens.dump();
    EXPECT_EQ(j["loadingTips"][0]["text"], 39);
    const double toldAt = j["loadingTips"][0]["t"];
    EXPECT_LT(toldAt, 60000);
    // No failure reached the run's caller: no error notice, nothing closed the screen
    // before the close button was pressed, and no run began.
    EXPECT_FALSE(Has(screens, "open", "TipPanel")) << screens.dump();
    for (const auto& e : screens) {
        if (e.value("close", "") == "LoadingPanel" && e["t"].get<double>() > 0.1) {
            EXPECT_GE(e["t"].get<double>(), 60000) << "the screen closed before its button was pressed";
        }
    }
    EXPECT_TRUE(j["runs"].empty());
    // The close button abandoned the download, as the analytics say.
    EXPECT_TRUE(Has(screens, "close", "LoadingPanel", 60000)) << screens.dump();
    bool cancelled = false;
    for (const auto& a : j["analytics"])
        if (a["event"] == "song_down_fail") {
            const std::string params = a["params"].dump();
            EXPECT_EQ(params.find("timeout"), std::string::npos) << "the failure callback ran: " << params;
            cancelled = cancelled || params.find("user cancle") != std::string::npos;
        }
    EXPECT_TRUE(cancelled) << j["analytics"].dump();
    EXPECT_FALSE(fs::exists(data / "mp3" / "1009.mp3"));
}
