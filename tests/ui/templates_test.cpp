#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/PanelFixture.h"
#include "ui/SmallPanels.h"
#include "ui/SoundButton.h"

using namespace engine;

namespace {

class ShippedTemplates : public PanelFixture {};

// Every template the game ships, copied into the scene: each part a component looks for is there,
// and a panel's template carries the panel its file is named after.
TEST_F(ShippedTemplates, EveryFieldFindsItsObject) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* folder : {"UI", "Prefab"}) {
        const fs::path top = fs::path(BINGO_SOURCE_DIR) / "assets" / folder;
        for (auto& e : fs::recursive_directory_iterator(top)) {
            if (e.path().extension() != ".json") continue;
            ++files;
            std::string stem = e.path().stem().string();
            SCOPED_TRACE(e.path().string());
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto tpl = TemplateLoader::Parse(text, e.path().string());
            ASSERT_NE(tpl, nullptr);
            GameObject* copy = Instantiate(*tpl, ui->FindLayer(10));
            driver.Step();
            copy->Walk([&](GameObject& g) {
                for (auto& c : g.components()) {
                    const Component& comp = *c;
                    auto* bound = dynamic_cast<const IFieldBinding*>(&comp);
                    if (!bound) continue;
                    for (auto& field : bound->UnboundFields())
                        ADD_FAILURE() << g.Path() << ": " << TypeRegistry::Find(typeid(comp))->name << "."
                                      << field << " found no object";
                }
            });
            if (std::string(folder) == "UI" && e.path().parent_path() == top) {
                bool found = false;
                for (auto& c : copy->components()) {
                    const Component& comp = *c;
                    auto* info = TypeRegistry::Find(typeid(comp));
                    found |= info && info->name == stem && dynamic_cast<const BaseUI*>(&comp);
                }
                EXPECT_TRUE(found) << "the root of UI/" << stem << " has no " << stem << " panel";
            }
            DestroyImmediate(copy);
        }
    }
    EXPECT_GE(files, 7);
}

// Every control of the shipped templates that acts when tapped (an interactable button with a
// listener beside its click sound's) shows a press and plays the click. A number on a card plays its
// own sounds (daubed or refused); a tap-anywhere shade shows its press on what it points at.
TEST_F(ShippedTemplates, EveryControlThatActsShowsAPressAndPlaysTheClick) {
    namespace fs = std::filesystem;
    int checked = 0;
    for (const char* folder : {"UI", "Prefab"}) {
        const fs::path top = fs::path(BINGO_SOURCE_DIR) / "assets" / folder;
        for (auto& e : fs::recursive_directory_iterator(top)) {
            if (e.path().extension() != ".json") continue;
            SCOPED_TRACE(e.path().string());
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto tpl = TemplateLoader::Parse(text, e.path().string());
            ASSERT_NE(tpl, nullptr);
            GameObject* copy = Instantiate(*tpl, ui->FindLayer(10));
            driver.Step();
            for (Button* b : copy->GetComponentsInChildren<Button>()) {
                GameObject& g = *b->gameObject();
                bool sound = g.GetComponent<SoundButton>() != nullptr;
                bool acts = b->interactable() && b->onClick.Count() > (sound ? 1u : 0u);
                bool cell = false;
                for (auto& c : g.components()) {
                    const Component& comp = *c;
                    auto* info = TypeRegistry::Find(typeid(comp));
                    cell |= info && info->name == "TableCell";
                }
                if (!acts || cell) continue;
                ++checked;
                EXPECT_TRUE(sound) << g.Path() << " acts without the click sound";
                Vector2 size = g.transform().size();
                bool shade =
                    size.x * size.y >= RectTransform::kCanvasSize.x * RectTransform::kCanvasSize.y * 0.9f;
                if (shade) continue;
                EXPECT_EQ(b->transition(), Selectable::Transition::ColorTint)
                    << g.Path() << " shows no press";
                EXPECT_NE(b->targetGraphic(), nullptr) << g.Path() << " has nothing to show its press on";
            }
            DestroyImmediate(copy);
        }
    }
    EXPECT_GE(checked, 40);
}

// The check itself: a panel whose template lost a part, or never named it, reports the field.
TEST_F(ShippedTemplates, APanelReportsTheFieldsItsTemplateLeftOut) {
    auto tpl = TemplateLoader::Parse(R"({"components": [{"type": "GuidePanel", "_guideBtn": "Btn"}],
        "children": [{"name": "Btn", "components": [{"type": "Image"}, {"type": "Button"}]}]})",
                                     "test");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->GetComponent<GuidePanel>()->UnboundFields(), std::vector<std::string>{"_finger"});
    // A path to nothing fails the load as a whole, naming the place.
    EXPECT_EQ(TemplateLoader::Parse(R"({"components": [{"type": "LockPanel", "_lock": "Gone"}]})", "test"),
              nullptr);
    // A path to an object without the wanted component too.
    EXPECT_EQ(TemplateLoader::Parse(R"({"components": [{"type": "LoadingPanel", "_slider": "."}]})", "test"),
              nullptr);
}

}  // namespace
