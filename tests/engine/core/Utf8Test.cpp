/*
 * Checks the repair of text that may hold broken UTF-8. Valid returns a copy with the bad bytes
 * replaced and IsValid only judges, so the two are held against each other on the same table of
 * inputs.
 */
#include <gtest/gtest.h>

#include "engine/core/Utf8.h"

using namespace engine;

TEST(Utf8, BadBytesBecomeReplacementCharactersAndGoodTextStaysAsItIs) {
    // Each bad byte gives its own U+FFFD (EF BF BD), not one for a whole broken sequence: E6 97
    // before a space becomes two, and the space survives.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
         "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5"},
        {"Caf\xE9", "Caf\xEF\xBF\xBD"},                                            // Latin-1
        {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // never in UTF-8
        {"end \xC3", "end \xEF\xBF\xBD"},                                          // cut short at the end
        {"\xE6\x97 x", "\xEF\xBF\xBD\xEF\xBF\xBD x"},                              // cut short in the middle
        {"\x80x", "\xEF\xBF\xBDx"},                                                // a lone continuation byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong "/"
        {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/" in three bytes
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},                                  // U+10FFFF itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::Valid(c.in), c.out) << c.in;
        // IsValid must be true exactly when Valid changes nothing.
        EXPECT_EQ(Utf8::IsValid(c.in), std::string(c.in) == c.out) << c.in;
        // Repaired text must itself pass, so repairing twice is harmless.
        EXPECT_TRUE(Utf8::IsValid(Utf8::Valid(c.in))) << c.in;
    }
}
