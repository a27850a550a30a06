/*
 * Checks that numbers are read and written the same way under any locale, that text which is not
 * wholly a number gives an empty optional, and that formatting loses nothing. The locale is state
 * of the whole process, so the test that changes it sets "C" again before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>

#include "engine/core/Number.h"

using namespace engine;
using namespace engine::Number;

TEST(Number, ParsesWithDotWhateverTheLocale) {
    // A decimal-comma locale must not change how tables and saves read.
    const char* candidates[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8"};
    bool switched = false;
    for (const char* c : candidates)
        if (std::setlocale(LC_ALL, c)) {
            switched = true;
            break;
        }
    EXPECT_EQ(ParseFloat("1.5").value_or(-1), 1.5f);
    EXPECT_FALSE(ParseFloat("1,5").has_value());
    EXPECT_EQ(Format(1.5), "1.5");
    // 2.25 is exact in binary, so this is a true tie, and it goes to the even digit: 2.2, not 2.3.
    EXPECT_EQ(FormatFixed(2.25, 1), "2.2");
    std::setlocale(LC_ALL, "C");
    if (!switched) GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked the C locale only";
}

TEST(Number, RejectsWhatIsNotANumber) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12}, {" 12 ", true, 12}, {"+7", true, 7},   {"-3", true, -3},          {"12a", false, 0},
        {"", false, 0},   {" ", false, 0},    {"1.0", false, 0}, {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        auto v = ParseInt(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        if (v) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(Number, FormatRoundTrips) {
    for (double d : {0.1, 1.0 / 3.0, 123456.789, -0.0001, 1e-9}) {
        // Compared without a tolerance: Format must write enough digits to give back the same
        // double.
        EXPECT_EQ(ParseDouble(Format(d)).value(), d);
    }
    EXPECT_EQ(Format(3.0), "3");
}
