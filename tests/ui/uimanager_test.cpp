#include <gtest/gtest.h>

#include "support/PanelFixture.h"

using namespace engine;

namespace {

// Panels of these tests: each counts its Init calls and keeps the arguments it got.
class ProbePanel : public MonoSingleton<ProbePanel> {
public:
    int inits = 0;
    Args last;
    int mark = 0;  // set by a test on one instance
    void Init(const Args& args) override {
        ++inits;
        last = args;
    }
};
class OtherProbePanel : public MonoSingleton<OtherProbePanel> {
public:
    int inits = 0;
    void Init(const Args&) override { ++inits; }
};
class SlotGameProbe : public MonoSingleton<SlotGameProbe> {};
class MissingProbePanel : public MonoSingleton<MissingProbePanel> {};
BINGO_REGISTER_COMPONENT(ProbePanel);
BINGO_REGISTER_COMPONENT(OtherProbePanel);
BINGO_REGISTER_COMPONENT(SlotGameProbe);
BINGO_REGISTER_COMPONENT(MissingProbePanel);
// Known by name, but no component: not something a panel can be made of.
struct PlainProbeThing {};
BINGO_REGISTER_TYPE(PlainProbeThing);

class UIManagerTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // A full-screen picture with a corner part that only non-organic players see.
        for (const char* name : {"ProbePanel", "OtherProbePanel", "SlotGameProbe"})
            PutTemplate(
                std::string("UI/") + name,
                std::string(
                    R"({"name": "Tpl", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
              "components": [{"type": "Image"}, {"type": ")") +
                    name + R"(", "AuditList": ["Extra"]}],
              "children": [{"name": "Extra", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "size": [10, 10]}}]})");
    }
    GameObject* Top() const { return UiScene::Raycast({540, 960}); }
};

TEST_F(UIManagerTest, LayersAreMadeOnFirstUseSharedAndDrawnByNumber) {
    auto* probe = ui->Show<ProbePanel>(10);
    ASSERT_NE(probe, nullptr);
    GameObject* layer10 = probe->gameObject()->parent();
    EXPECT_EQ(layer10->name(), "layer:10");
    EXPECT_EQ(layer10->parent(), ui->gameObject());
    auto* cv = layer10->GetComponent<Canvas>();
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(cv->sortingOrder(), 10);
    EXPECT_TRUE(cv->overrideSorting());
    EXPECT_EQ(layer10->transform().size(), RectTransform::kCanvasSize);
    EXPECT_EQ(ui->FindLayer(10), layer10);

    // A lower layer made later still draws below; a higher one above.
    auto* low = ui->Show<OtherProbePanel>(1);
    EXPECT_EQ(low->gameObject()->parent()->name(), "layer:1");
    EXPECT_EQ(Top(), probe->gameObject());
    auto* high = ui->Show<SlotGameProbe>(1000);
    EXPECT_EQ(Top(), high->gameObject());
    // The copy is named after its class, not the template's root.
    EXPECT_EQ(probe->gameObject()->name(), "ProbePanel");
    EXPECT_EQ(ui->FindUI<ProbePanel>(), probe->gameObject());
    // The templates themselves stay out of sight.
    EXPECT_FALSE(ui->layerPrefab()->activeSelf());
    EXPECT_EQ(ui->maskPrefab()->name(), "MaskLayer");
    EXPECT_FALSE(ui->maskPrefab()->activeSelf());
    EXPECT_EQ(ui->maskPrefab()->GetComponent<Image>()->color(), (Color{0, 0, 0, 0.5f}));
}

TEST_F(UIManagerTest, TheLastShownIsOnTopAndReshowingKeepsOneInstance) {
    auto* a = ui->Show<ProbePanel>(5, {1});
    auto* b = ui->Show<OtherProbePanel>(5);
    EXPECT_EQ(Top(), b->gameObject());
    EXPECT_EQ(OnLayer(5), (std::vector<GameObject*>{a->gameObject(), b->gameObject()}));

    // Hidden, then shown again (on another layer number, which is not used): the same instance comes
    // to the front with its new arguments, and is recorded once.
    a->Hide();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(ui->Show<ProbePanel>(10, {2}), a);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->gameObject()->parent()->name(), "layer:5");
    EXPECT_EQ(Top(), a->gameObject());
    EXPECT_EQ(a->inits, 2);
    EXPECT_EQ(ArgAs<int>(a->last, 0), 2);
    EXPECT_EQ(ui->panleList().size(), 2u);
}

TEST_F(UIManagerTest, ShowAfterClosingBuildsAFreshInstance) {
    auto* first = ui->Show<ProbePanel>(5);
    first->mark = 7;
    Ref<ProbePanel> old(first);
    first->DestorySelf();
    first->DestorySelf();  // a second close finds nothing to do
    EXPECT_EQ(ui->FindUI<ProbePanel>(), nullptr);
    EXPECT_TRUE(ui->panleList().empty());
    driver.Step();
    EXPECT_FALSE(old);

    auto* second = ui->Show<ProbePanel>(5);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mark, 0);
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(OnLayer(5).size(), 1u);
    EXPECT_EQ(ProbePanel::Instance(), second);
}

TEST_F(UIManagerTest, ShowInstanceMakesIndependentUnrecordedCopies) {
    auto* a = ui->ShowInstance<ProbePanel>(10, {std::string("x")});
    auto* b = ui->ShowInstance<ProbePanel>(10, {std::string("y")});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->gameObject(), b->gameObject());
    EXPECT_EQ(ArgAs<std::string>(a->last, 0), "x");
    EXPECT_EQ(ArgAs<std::string>(b->last, 0), "y");
    EXPECT_EQ(a->inits + b->inits, 2);
    EXPECT_EQ(Top(), b->gameObject());
    EXPECT_TRUE(ui->panleList().empty());
    EXPECT_EQ(ui->FindUI<ProbePanel>(), nullptr);
    // Audit objects are left as the template has them: no AuitInit for copies.
    EXPECT_TRUE(a->gameObject()->Find("Extra")->activeSelf());
    // Closing through the manager leaves an unrecorded copy alone.
    a->DestorySelf();
    driver.Step();
    EXPECT_EQ(OnLayer(10).size(), 2u);
}

TEST_F(UIManagerTest, AuditObjectsFollowTheOrganicFlag) {
    for (bool organic : {true, false}) {
        GameData::isOrganic = organic;
        auto* p = ui->Show<ProbePanel>(5);
        EXPECT_EQ(p->gameObject()->Find("Extra")->activeSelf(), !organic) << organic;
    }
}

TEST_F(UIManagerTest, CloseAllGameClosesOnlySlotGames) {
    auto* other = ui->Show<OtherProbePanel>(5);
    ui->CloseAllGame();
    EXPECT_EQ(ui->panleList().size(), 1u);
    ui->Show<SlotGameProbe>(2);
    ui->CloseAllGame();
    driver.Step();
    EXPECT_EQ(ui->FindUI<SlotGameProbe>(), nullptr);
    EXPECT_TRUE(OnLayer(2).empty());
    ASSERT_EQ(ui->panleList().size(), 1u);
    EXPECT_EQ(ui->panleList()[0].ui.get(), other);
}

TEST_F(UIManagerTest, AMissingTemplateOrClassGivesNothing) {
    EXPECT_EQ(ui->Show<MissingProbePanel>(5), nullptr);
    EXPECT_TRUE(Logged(LogType::Error, "未加载到预设体！"));
    EXPECT_TRUE(Logged(LogType::Error, "no panel template UI/MissingProbePanel"));
    EXPECT_EQ(ui->ShowInstance<MissingProbePanel>(5), nullptr);
    EXPECT_EQ(ui->gameObject()->Find("layer:5"), nullptr);
    // A template whose root carries another panel is refused and leaves nothing behind.
    PutTemplate("UI/MissingProbePanel", R"({"components": [{"type": "ProbePanel"}]})");
    EXPECT_EQ(ui->Show<MissingProbePanel>(5), nullptr);
    EXPECT_TRUE(OnLayer(5).empty());
    EXPECT_TRUE(ui->panleList().empty());

    // By class name: the registered class is found, an unknown one is not.
    auto* byName = ui->ShowByName("ProbePanel", 5);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, ui->Show<ProbePanel>(5));
    console.clear();
    EXPECT_EQ(ui->ShowByName("NoSuchPanel", 5), nullptr);
    EXPECT_TRUE(Logged(LogType::Error, "ShowByName: no panel class named \"NoSuchPanel\""));
    // A registered class that is no component at all is refused by name too.
    EXPECT_EQ(ui->ShowByName("PlainProbeThing", 5), nullptr);
    EXPECT_TRUE(Logged(LogType::Error, "ShowByName: \"PlainProbeThing\" is not a panel class"));
    EXPECT_TRUE(OnLayer(5).size() == 1u);  // only the probe panel shown above
}

}  // namespace
