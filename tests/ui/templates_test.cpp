#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/PanelFixture.h"
#include "ui/SmallPanels.h"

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
