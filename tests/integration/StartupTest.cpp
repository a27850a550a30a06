/*
 * Drives the game executable from outside and judges it by exit code, captured output and JSON
 * report; the last test instead reads the list of shared libraries the executable loads. Each run
 * that writes a report gets a fresh data folder inside a TempDir, so no save carries over from one
 * run to another.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "IntegrationSupport.h"

TEST(Startup, HeadlessSessionReportsStepsAnchorsAndNoErrors) {
    TempDir dir;
    const auto report = dir.path / "r.json";
    const RunResult r = RunGame(
        {"--headless", "--until", "5", "--report", report.string(), "--data-dir", (dir.path / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = ReadJson(report);
    EXPECT_EQ(j["version"], 1);
    EXPECT_NEAR(j["gameTime"].get<double>(), 5.0, 0.02);
    const std::vector<std::string> steps = j["startup"]["steps"];
    // Vector equality makes the order of the steps count as well as their names: "save" before
    // "loading" would fail.
    EXPECT_EQ(steps, (std::vector<std::string>{"culture", "anchors", "analytics", "loading", "save"}));
    EXPECT_TRUE(j["startup"]["anchorsMissing"].empty()) << j["startup"].dump();
    EXPECT_EQ(j["startup"]["anchors"].size(), 13u);  // every distinct anchor path
    EXPECT_EQ(j["screens"][0]["open"], "LoadingPanel");
}

TEST(Startup, BadFlagsExitWithCodeTwoAndSayWhy) {
    // Each row pairs arguments with text the output must contain. The --autoplay row looks for the
    // accepted values, so rewording that message breaks it.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--no-such-flag"}, "no-such-flag"},
        {{"--fps", "0"}, "fps"},
        {{"--lang", "11"}, "lang"},
        {{"--screen", "wide"}, "screen"},
        {{"--autoplay", "maybe"}, "perfect, sloppy or miss-at:N"},
        {{"--ads", "sometimes"}, "ads"},
        {{"--memory-mb", "0"}, "memory-mb"},
        {{"--now", "-5"}, "now"},
        {{"--now", "yesterday"}, "now"},
    };
    for (const auto& c : cases) {
        const RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST(Startup, SameSeedSameReport) {
    TempDir dir;
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        const auto report = dir.path / ("r" + std::to_string(i) + ".json");
        const RunResult r = RunGame({"--headless", "--seed", "7", "--until", "2", "--report", report.string(),
                                     "--data-dir", (dir.path / ("d" + std::to_string(i))).string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto j = ReadJson(report);
        // Measured times can differ between two equal runs, so they have to go before the text
        // comparison.
        StripMeasuredTimes(j);
        texts[i] = j.dump();
    }
    EXPECT_EQ(texts[0], texts[1]);
}

// The beat tracker's library with the codec libraries behind it, and libcurl with its TLS,
// Kerberos and LDAP libraries, are opened by the first import and the first request: linked,
// the dynamic linker would load and relocate them at every start, before the first frame.
TEST(Startup, TheGameDoesNotLinkTheLibrariesOnlyImportsAndDownloadsNeed) {
    FILE* p = popen(("ldd " + GameBinary() + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string libs;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) libs += buf;
    // A failed ldd could leave a list without the names below, and their absence would then prove
    // nothing.
    ASSERT_EQ(pclose(p), 0) << libs;
    ASSERT_NE(libs.find("libSDL2"), std::string::npos) << libs;  // the listing is the game's
    // ldd also lists indirect dependencies, so a library pulled in through another one fails here
    // too. The names carry no version: "libcurl" matches "libcurl.so.4".
    for (const char* only : {"libaubio", "libavcodec", "libavformat", "libfftw3f", "libcurl", "libssh2", "libldap"})
        EXPECT_EQ(libs.find(only), std::string::npos) << only << " is linked:\n" << libs;
}
