#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "core/I18NMgr.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "data/TableTexts.h"

namespace {

// The texts of one language file alone, without English under them.
std::unordered_map<std::string, std::string> LanguageAlone(const std::string& name) {
    I18NMgr::ResetForTests();
    I18NMgr::DefaultLanguageName = name;
    I18NMgr::Initialize();
    return I18NMgr::Texts();
}

class TableTextsTest : public ::testing::Test {
protected:
    void TearDown() override {
        I18NMgr::ResetForTests();
        I18NMgr::DefaultLanguageName = "en";
        I18NMgr::Initialize();
    }
};

// Keys made at run time from the shipped tables: every row's shown text is in both files, English
// exactly as the table writes it, and the pieces needed ("{0}") keep their place in every language.
TEST_F(TableTextsTest, EveryShownRowTextIsInBothLanguages) {
    auto shown = TableTexts::All();
    // Shop items (name, description) and prizes (name, description, piece name).
    EXPECT_EQ(shown.size(), ConfigMgr::Instance()->GetAllConfig<ShopConfig>().size() * 2 +
                                ConfigMgr::Instance()->GetAllConfig<PrizeConfig>().size() * 3);
    auto en = LanguageAlone("en");
    auto cn = LanguageAlone("cn");
    for (const auto& s : shown) {
        SCOPED_TRACE(s.key);
        ASSERT_TRUE(en.count(s.key));
        EXPECT_EQ(en[s.key], s.own);
        ASSERT_TRUE(cn.count(s.key));
        EXPECT_NE(cn[s.key], s.own);
        EXPECT_EQ(cn[s.key].find("{0}") != std::string::npos, s.own.find("{0}") != std::string::npos);
    }
}

TEST_F(TableTextsTest, ARowFollowsTheLanguageAndOneNoFileNamesKeepsTheTablesText) {
    auto ocean = ConfigMgr::Instance()->GetConfig<ShopConfig>(2);
    auto teapot = ConfigMgr::Instance()->GetConfig<PrizeConfig>(1);
    ASSERT_TRUE(ocean && teapot);
    EXPECT_EQ(TableTexts::Key("shop", 2, "name"), "tables.shop.2.name");
    EXPECT_EQ(TableTexts::Name(*ocean), "Ocean Breeze Card");
    I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("cn"));
    struct Case {
        std::string got, want;
    };
    for (const Case& c :
         {Case{TableTexts::Name(*ocean), "海风卡片"},
          Case{TableTexts::Des(*ocean), "数字背后是清凉的蓝色海浪。"},
          Case{TableTexts::Name(*teapot), "金茶壶"}, Case{TableTexts::PuzzleName(*teapot), "茶壶碎片"},
          Case{TableTexts::Description(*teapot), "集满{0}个碎片，即可把闪亮的金茶壶带回家。"},
          // A row added to a table before its texts: the table's own, never a key.
          Case{TableTexts::Get("shop", 999, "name", std::string("New Card")), "New Card"},
          Case{TableTexts::Get("shop", 999, "des", std::nullopt), ""}}) {
        EXPECT_EQ(c.got, c.want);
    }
}

}  // namespace
