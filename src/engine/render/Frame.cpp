#include "engine/render/Frame.h"

#include "engine/render/SoftwareRenderer.h"

namespace engine::render {

namespace {
Drawer& Current() {
    static Drawer d;
    return d;
}
}  // namespace

void SetSceneDrawer(Drawer drawer) {
    Current() = std::move(drawer);
}

void DrawScene(DrawList& list) {
    list.Clear();
    if (Current()) {
        Current()(list);
        return;
    }
    list.Add(Quad::Rect(0, 0, kCanvasWidth, kCanvasHeight, Color::white(), "Texture/bg/bj"));
}

void SaveScreenshot(const std::string& file, int w, int h) {
    DrawList list;
    DrawScene(list);
    SavePng(list, w, h, file);
}

}  // namespace engine::render
