#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/EvtCenter.h"
#include "engine/storage/PlayerPrefs.h"
#include "state/GameData.h"
#include "support/UiFixture.h"
#include "ui/UIManager.h"

// The interface as the start scene has it: a store in a temporary folder, an event center, and the
// panel manager inside a full-screen canvas, with its layer templates built.
class PanelFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("bingo-ui-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(dir_);
        engine::PlayerPrefs::Open(dir_.string());
        GameData::TipsBreak = false;
        GameData::isOrganic = true;
        EvtCenter::evtCenter.reset();
        engine::GameObject::Create("EvtCenter")->AddComponent<EvtCenter>();
        EvtCenter::Instance();
        canvas = MakeCanvas("Canvas");
        auto* root = engine::GameObject::Create("UIManager", canvas);
        Stretch(*root);
        ui = root->AddComponent<UIManager>();
        ui->Inits();
    }
    void TearDown() override {
        UiFixture::TearDown();
        engine::PlayerPrefs::Close();
        std::filesystem::remove_all(dir_);
        GameData::TipsBreak = false;
        GameData::isOrganic = true;
    }

    // The store as the next run of the game finds it.
    void Restart() {
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir_.string());
    }

    static void PutTemplate(const std::string& path, const std::string& json) {
        engine::Resources::AddMemoryAsset(path, std::vector<uint8_t>(json.begin(), json.end()), ".json");
    }

    // The objects directly under a layer, in drawing order (null layer: none).
    std::vector<engine::GameObject*> OnLayer(int layer) const {
        std::vector<engine::GameObject*> out;
        auto* l = ui->gameObject()->Find("layer:" + std::to_string(layer));
        if (l)
            for (size_t i = 0; i < l->childCount(); ++i)
                if (!l->GetChild(i)->destroyPending()) out.push_back(l->GetChild(i));
        return out;
    }

    engine::GameObject* canvas = nullptr;
    UIManager* ui = nullptr;

private:
    std::filesystem::path dir_;
    static inline int counter_ = 0;
};
