// Text lookup by id in the current language, and the language names.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "engine/core/Log.h"

// The base SetUp has to run first, because it creates the scratch root that Table writes into.
// MinimalTables then supplies what the save record reads when UserDataCtrl is created.
class LanguageTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        MinimalTables();
        // A comma separates cells, so a comma inside a text is stored as an asterisk. Row 2 ends
        // in an empty tenth language followed by a carriage return.
        Table(
            "CSV/language_list",
            "id,language1,language2,language3,language4,language5,language6,language7,language8,language9,language10\n"
            "1,Play,开始,開始,Jouer,플레이,プレイ,Jugar,Jogar,Играть,Main\n"
            "2,Yes* no* maybe,是,是,Oui,네,はい,Sí,Sim,Да,\r\n");
        Table("CSV/language", "id,languageName\n1,English\n3,繁體中文\n");
    }
};

TEST_F(LanguageTest, ColumnOfTheCurrentLanguageWithCommasRestored) {
    auto& texts = LanguageListManager::Instance();
    auto& user = UserDataCtrl::Instance();
    user.UpdateLanguage(3);
    EXPECT_EQ(texts.GetLanguageById(1), "開始");
    user.UpdateLanguage(1);
    EXPECT_EQ(texts.GetLanguageById(1), "Play");  // next lookup, no reload
    EXPECT_EQ(texts.GetLanguageById(2), "Yes, no, maybe");
    EXPECT_EQ(texts.GetLanguageById(2, 10), "");  // an empty cell, CR trimmed
    // An explicit index wins over the current language, which is still 1 here.
    EXPECT_EQ(texts.GetLanguageById(1, 9), "Играть");
}

TEST_F(LanguageTest, IndexOutsideOneToTenReadsEnglish) {
    auto& texts = LanguageListManager::Instance();
    // 0 and 11 are the nearest values outside the valid range.
    for (int index : {0, 11, -3}) EXPECT_EQ(texts.GetLanguageById(1, index), "Play") << index;
    engine::LogCapture log;
    EXPECT_EQ(texts.GetLanguageById(404, 1), "");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(LanguageTest, LanguageNames) {
    auto& names = LanguageConfigManager::Instance();
    // Ids 1 and 3 leave a gap: ReadData is indexed by position, GetLanguageName by id.
    ASSERT_EQ(names.ReadData().size(), 2u);
    EXPECT_EQ(names.ReadData()[1].id, 3);
    EXPECT_EQ(names.GetLanguageName(3), "繁體中文");
}
