#include <gtest/gtest.h>

#include "core/NumberFormat.h"
#include "core/Utils.h"
#include "support/PanelFixture.h"
#include "ui/UiUtils.h"

using namespace engine;

namespace {

TEST(UtilsTmp, EachCharacterBecomesItsSpriteTag) {
    struct Case {
        double num;
        const char* tags;
    };
    // Every character of the number's text is looked up on its own. 1e21 is written 1E+21, so it
    // yields 1, the plus tag 10, then 2 and 1. 2.5e-7 has a two-digit exponent, which is where the
    // tag for 0 comes from.
    for (auto c : std::vector<Case>{
             {12.5, "<sprite=1><sprite=2><sprite=13><sprite=5>"},
             {0, "<sprite=0>"},
             {-30, "<sprite=11><sprite=3><sprite=0>"},
             {1e21, "<sprite=1><sprite=10><sprite=2><sprite=1>"},  // the exponent's letter is dropped
             {2.5e-7, "<sprite=2><sprite=13><sprite=5><sprite=11><sprite=0><sprite=7>"},
         })
        EXPECT_EQ(Utils::TMP(c.num), c.tags) << c.num;
    // Ten digits plus the plus, minus, comma, point and star make 15 entries.
    EXPECT_EQ(Utils::TmpDic.size(), 15u);
    EXPECT_EQ(Utils::TmpDic.at('*'), "<sprite=14>");
    EXPECT_EQ(Utils::TmpDic.at(','), "<sprite=12>");
    EXPECT_EQ(Utils::ConvertClassNam<engine::Image>(), "engine::Image");
}

class UtilsTest : public PanelFixture {};

// The call walks the whole tree below the root. An object with both a Text and an Image has only
// its Text greyed, and one with neither is passed over without gaining a component.
TEST_F(UtilsTest, GreyingTakesTheTextElseTheImageOfEveryPart) {
    auto* root = MakeBox("Card", canvas, {0, 0}, {200, 200});
    auto* label = GameObject::Create("Label", root);
    auto* labelText = label->AddComponent<Text>();
    auto* both = GameObject::Create("Both", root);
    auto* bothImage = both->AddComponent<Image>();
    auto* bothText = both->AddComponent<Text>();
    auto* bare = GameObject::Create("Bare", label);
    Utils::AllGameObjectToGray(root->transform(), true);
    EXPECT_TRUE(root->GetComponent<Image>()->grey());
    EXPECT_TRUE(labelText->grey());
    EXPECT_TRUE(bothText->grey());
    EXPECT_FALSE(bothImage->grey());
    EXPECT_EQ(bare->components().size(), 0u);
    Utils::AllGameObjectToGray(root->transform(), false);
    EXPECT_FALSE(root->GetComponent<Image>()->grey());
    // Ungreying leaves no material behind on the text.
    EXPECT_EQ(labelText->material(), nullptr);
    EXPECT_FALSE(bothText->grey());
}

TEST_F(UtilsTest, PrefabsAndThePanelPop) {
    auto* parent = MakeBox("Top", canvas, {0, 0}, {100, 100});
    auto* dl = Utils::CreatWinEffect(parent, 1);
    auto* gold = Utils::CreatWinEffect(parent, 2);
    auto* guide = Utils::CreatGuide(parent);
    ASSERT_TRUE(dl && gold && guide);
    EXPECT_EQ(dl->name(), "GetDLEffect");
    EXPECT_EQ(gold->name(), "GetGoldEffect");
    EXPECT_EQ(guide->parent(), parent);
    EXPECT_EQ(Utils::LoadResIns("Prefab/none", parent), nullptr);
    EXPECT_EQ(Utils::LoadRes<GameObject>("Prefab/none"), nullptr);

    int done = 0;
    parent->transform().localScale({0, 0, 1});
    Utils::DoPanelAnimi(parent->transform(), 0.5f, [&] { ++done; });
    // At 0.35 of 0.5 seconds the scale is past its goal. The next 0.3 seconds run beyond the end,
    // where it must be exactly 1 and the callback must have run once.
    driver.RunFor(0.35);
    EXPECT_GT(parent->transform().localScale().x, 1);  // the out-back overshoot
    driver.RunFor(0.3);
    EXPECT_EQ(parent->transform().localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(done, 1);
}

}  // namespace
