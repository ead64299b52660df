#pragma once
#include "engine/app/Resources.h"
#include "engine/ui/Ui.h"
#include "support/SceneFixture.h"

// A scene fixture that also forgets pointers, tweens and in-memory assets, with small builders for
// interface objects.
class UiFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::EventSystem::Reset();
        engine::DOTween::Clear();
        engine::Resources::ClearMemoryAssets();
        engine::Clipboard::SetText("");
    }
    void TearDown() override {
        engine::DOTween::Clear();
        engine::EventSystem::Reset();
        engine::Resources::ClearMemoryAssets();
        SceneFixture::TearDown();
    }

    // A full-screen canvas at the root.
    engine::GameObject* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        auto* go = engine::GameObject::Create(name);
        Stretch(*go);
        go->AddComponent<engine::Canvas>()->sortingOrder(order);
        return go;
    }
    static void Stretch(engine::GameObject& go) {
        auto& rt = go.transform();
        rt.anchorMin({0, 0});
        rt.anchorMax({1, 1});
        rt.sizeDelta({0, 0});
        rt.anchoredPosition({0, 0});
    }
    // A child centred at pos (from the parent's centre) of the given size, with an image.
    static engine::GameObject* MakeBox(const std::string& name, engine::GameObject* parent,
                                       engine::Vector2 pos, engine::Vector2 size) {
        auto* go = engine::GameObject::Create(name, parent);
        go->transform().anchoredPosition(pos);
        go->transform().sizeDelta(size);
        go->AddComponent<engine::Image>();
        return go;
    }
    static engine::Button* MakeButton(const std::string& name, engine::GameObject* parent,
                                      engine::Vector2 pos, engine::Vector2 size, int* clicks) {
        auto* b = MakeBox(name, parent, pos, size)->AddComponent<engine::Button>();
        if (clicks) b->onClick += [clicks] { ++*clicks; };
        return b;
    }
    // The canvas point of a position relative to the screen centre.
    static engine::Vector2 Screen(engine::Vector2 fromCentre) {
        return engine::Vector2{540, 960} + fromCentre;
    }

    void Tap(engine::Vector2 p, int finger = 0) {
        engine::EventSystem::PointerDown(p, finger);
        engine::EventSystem::PointerUp(p, finger);
        driver.Step();
    }
};
