// The table format: header skipped, empty lines dropped, keys, trimming, carriage returns,
// bad values and repeated keys, with the exact log lines the game writes.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/CsvDataTools.h"
#include "engine/core/Log.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {
// A row of integer, text, integer, decimal.
struct MixedRow {
    // The initial values are part of what is tested: a cell that cannot be converted leaves its
    // member as set here, which is why the bad-value test expects a count and weight of 0.
    int id = 0;
    std::string word;
    int count = 0;
    float weight = 0;
    // The reader's conversion errors print this name, so changing it breaks the exact strings
    // expected in the bad-value test.
    static constexpr const char* kCsvTypeName = "MixedRow";
    // The id column is the one Find, Contains and Keys look up by. The list is a function-local
    // static, built on the first call, so the returned reference stays valid for later reads.
    static const std::vector<CsvField<MixedRow>>& CsvFields() {
        static const std::vector<CsvField<MixedRow>> f = {{"id", &MixedRow::id},
                                                          {"word", &MixedRow::word},
                                                          {"count", &MixedRow::count},
                                                          {"weight", &MixedRow::weight}};
        return f;
    }
};
}  // namespace

TEST(CsvDataTools, TrimsValuesAndAbsorbsCarriageReturns) {
    LogCapture log;
    // The blank lines between rows 3 and 4 must not become rows, so the size is 2. The spaces
    // around "star" must go too, while the numbers beside it still convert.
    auto t = CsvDataTools::ReadCsvText<MixedRow>("id,word,count,weight\r\n3, star ,12,0.5\r\n\n\n4,moon,7,1.25\r\n",
                                                 "CSV/mixed");
    ASSERT_EQ(t.size(), 2u);
    const MixedRow* r = t.Find(3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, 3);
    EXPECT_EQ(r->word, "star");
    EXPECT_EQ(r->count, 12);
    EXPECT_FLOAT_EQ(r->weight, 0.5f);
    EXPECT_FLOAT_EQ(t.Find(4)->weight, 1.25f);  // the CR sat at the end of the last value
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(CsvDataTools, HeaderOnlyOrEmptyTextIsAnEmptyTable) {
    LogCapture log;
    EXPECT_TRUE(CsvDataTools::ReadCsvText<MixedRow>("id,word,count,weight\n", "CSV/mixed").empty());
    EXPECT_TRUE(CsvDataTools::ReadCsvText<MixedRow>("", "CSV/mixed").empty());
    // Here even the header line is blank, and the result is still an empty table without an error.
    EXPECT_TRUE(CsvDataTools::ReadCsvText<MixedRow>("\n\n", "CSV/mixed").empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(CsvDataTools, RepeatedKeyKeepsTheFirstRowAndNamesTheTable) {
    LogCapture log;
    // Key 7 stands on both sides of key 8. The second 7 is dropped rather than overwriting the
    // first, and the remaining rows keep file order: "first", then "other".
    auto t = CsvDataTools::ReadCsvText<MixedRow>("id,word,count,weight\n7,first,1,0\n8,other,2,0\n7,second,3,0\n",
                                                 "CSV/player_list");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.Find(7)->word, "first");
    EXPECT_EQ(t.Rows()[0].word, "first");
    EXPECT_EQ(t.Rows()[1].word, "other");
    // The table is named by the path passed as the second argument, not by the row type.
    EXPECT_TRUE(log.Has(LogLevel::Error, "表 CSV/player_list第一列数据（ID）重复"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(CsvDataTools, BadValuesLeaveTheirDefaultAndTheRestOfTheRowIsRead) {
    LogCapture log;
    // Four cells fail: the empty count of row 5, "x12" and "abc" in row 6, and 99999999999 in row
    // 7, which is above 2147483647. That gives the four errors counted below, in reading order.
    auto t = CsvDataTools::ReadCsvText<MixedRow>(
        "id,word,count,weight\n5,sun,,2.5\n6,rain,x12,abc\n7,ok,99999999999,1\n", "CSV/mixed");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.Find(5)->count, 0);
    // The weight comes after the failed count, so reading 2.5 shows that one bad cell does not end
    // the row.
    EXPECT_FLOAT_EQ(t.Find(5)->weight, 2.5f);
    EXPECT_EQ(t.Find(6)->word, "rain");
    EXPECT_EQ(t.Find(6)->count, 0);
    EXPECT_FLOAT_EQ(t.Find(6)->weight, 0.0f);
    EXPECT_EQ(t.Find(7)->count, 0);  // beyond 32 bits
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 4u);
    // The bad value is printed just before the path. For an empty cell nothing stands between
    // them, whereas the next message has x12 there.
    EXPECT_EQ(errors[0],
              "报错信息: the value is not a 32-bit integer  --》 \r\n  MixedRow  里的字段 ：int count类型  对应不上值 "
              "路径CSV/mixed");
    EXPECT_EQ(errors[1],
              "报错信息: the value is not a 32-bit integer  --》 \r\n  MixedRow  里的字段 ：int count类型  对应不上值 "
              "x12路径CSV/mixed");
    // Only the field, value and path are compared for a decimal; the reason at the start of the
    // message is left open.
    EXPECT_NE(errors[2].find("float weight类型  对应不上值 abc路径CSV/mixed"), std::string::npos);
}

TEST(CsvDataTools, ShortRowsAndRowsWithoutAnIntegerKeyAreLogged) {
    LogCapture log;
    auto t = CsvDataTools::ReadCsvText<MixedRow>("id,word,count,weight\nabc,x,1,1\n9,short\n10,a,1,1,extra,values\n",
                                                 "CSV/mixed");
    // A row whose key does not convert is dropped. Were it kept, it would sit under 0, the default
    // id.
    EXPECT_FALSE(t.Contains(0));
    ASSERT_TRUE(t.Contains(9));
    EXPECT_EQ(t.Find(9)->word, "short");
    ASSERT_TRUE(t.Contains(10));  // values beyond the last field are ignored
    EXPECT_EQ(t.Keys(), (std::vector<int>{9, 10}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);  // the bad key, and count and weight of row 9
}

// The empty subclass gives these tests their own suite name, which the fixture builds into the
// scratch folder's name.
class CsvResourceTest : public DataFixture {};

TEST_F(CsvResourceTest, ReadsByResourcePathAndLogsAMissingTable) {
    Table("CSV/mixed", "id,word,count,weight\n1,a,2,3\n");
    EXPECT_EQ(CsvDataTools::ReadCsvData<MixedRow>("CSV/mixed").size(), 1u);
    // The capture starts after the successful read, so the error found below belongs to the
    // missing table.
    LogCapture log;
    EXPECT_TRUE(CsvDataTools::ReadCsvData<MixedRow>("CSV/nothing").empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, "the path obj is null, check the pathCSV/nothing"));
}
