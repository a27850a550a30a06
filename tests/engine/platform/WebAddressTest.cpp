#include <gtest/gtest.h>

#include "engine/core/Report.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/WebAddress.h"

namespace engine {
namespace {

// Only an absolute address can reach the handler: nothing that reads as an option, a
// file, or carries blanks or control characters for a second argument.
TEST(WebAddress, OnlyAbsoluteAddressesAreAccepted) {
    const struct {
        const char* address;
        bool ok;
    } cases[] = {
        {"https://zimvora.example/privacy", true},
        {"market://details?id=com.morvane.zimvora", true},
        {"mailto:team@zimvora.example", true},
        {"x-app+1.2:go", true},
        {"--help", false},
        {"-https://a", false},
        {"/etc/passwd", false},
        {"privacy.html", false},
        {"https:", false},
        {":", false},
        {"1http://a", false},
        {"https://a b", false},
        {"https://a\n--x", false},
        {"ht tp://a", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddress::Acceptable(c.address), c.ok) << c.address;
}

// Headless runs record what was asked for and start no handler.
TEST(WebAddress, HeadlessRunsRecordTheAddresses) {
    FrameLoop::Reset();
    Options o;
    o.headless = true;
    FrameLoop::Configure(o);
    Report::Start(1, 60);
    EXPECT_TRUE(WebAddress::Open("https://zimvora.example/terms"));
    std::string error;
    EXPECT_FALSE(WebAddress::Open("--version", &error));
    EXPECT_NE(error.find("--version"), std::string::npos);
    const auto& urls = Report::Root()["urls"];
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["url"], "https://zimvora.example/terms");
    EXPECT_EQ(urls[0]["opened"], "recorded");
    EXPECT_EQ(urls[1]["opened"], "refused");
    FrameLoop::Reset();
}

}  // namespace
}  // namespace engine
