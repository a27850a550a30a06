/*
 * Checks the limits JsonText puts on a text before parsing and what its two parse functions hand
 * back. CheckBounds answers with a reason when it refuses and with nothing when it accepts. A text
 * that passes the bounds can still fail in the parser, so bad input is tried at both stages.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonText.h"

using namespace engine;

namespace {
std::string Nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
}
}  // namespace

TEST(JsonText, DeepOrLargeTextsAreRefusedBeforeParsing) {
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"at the depth bound", Nested(JsonText::kMaxDepth), true},
        {"one past it", Nested(JsonText::kMaxDepth + 1), false},
        {"tens of thousands deep", Nested(50000), false},
        {"objects count too", std::string(200, '{') + "}", false},
        {"brackets in strings do not count", "[\"" + std::string(5000, '[') + "\\\"[[\"]", true},
        {"nor in comments", "// " + std::string(5000, '{') + "\n[1]", true},
        {"unclosed string", "[\"" + std::string(5000, '['), true},  // in bounds; the parser refuses it
    };
    // An empty optional means accepted, hence the negation.
    for (const auto& c : cases) EXPECT_EQ(!JsonText::CheckBounds(c.text).has_value(), c.ok) << c.what;
    // The third argument bounds the length: 100 blanks against 99 are refused though nothing is
    // nested.
    EXPECT_TRUE(JsonText::CheckBounds(std::string(100, ' '), JsonText::kMaxDepth, 99).has_value());
}

TEST(JsonText, ParseGivesADiscardedValueAndTheReason) {
    std::string error;
    EXPECT_TRUE(JsonText::Parse(Nested(100000), &error).is_discarded());
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    EXPECT_TRUE(JsonText::ParseOrdered("{\"a\": ", &error).is_discarded());
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    // The last argument permits comments. ParseOrdered keeps "b" first, where sorted keys would
    // give "a".
    const auto ok = JsonText::ParseOrdered("// note\n{\"b\": 1, \"a\": [2]}", &error, true);
    ASSERT_TRUE(ok.is_object());
    EXPECT_EQ(ok.begin().key(), "b");
    EXPECT_TRUE(JsonText::Parse("// note\n{}", &error, false).is_discarded());
}
