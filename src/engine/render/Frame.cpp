#include "engine/render/Frame.h"

#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/Viewport.h"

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
    // Pictures at the scale the window at this size would use, so both show the same.
    if (w > 0 && h > 0) SpriteLibrary::Shared().FitRecipesTo(Viewport::Fit(w, h).scale);
    SavePng(list, w, h, file);
}

}  // namespace engine::render
