#include "engine/draw/ScratchMaskDraw.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/MaskedTexture.h"
#include "engine/render/Sprites.h"
#include "engine/ui/ScratchMask.h"

namespace engine {

namespace {

// What one mask looked like when it was last drawn.
struct Shown {
    LifeToken life;  // tells a mask from a later one at the same address
    std::string cover;
    render::Image picture;  // the cover at the mask's size
    std::shared_ptr<render::Texture> texture;
    // The sprite library's generation of pictures the cover was made from.
    unsigned generation = 0;
};

std::unordered_map<const ScratchMask*, Shown>& Cache() {
    static std::unordered_map<const ScratchMask*, Shown> cache;
    return cache;
}

}  // namespace

void AddScratchMask(const DrawItem& it, ScratchMask& mask, render::DrawList& list) {
    auto& cache = Cache();
    std::erase_if(cache, [](const auto& kv) { return !IsAlive(kv.second.life); });
    mask.Sync();
    int w = mask.maskWidth(), h = mask.maskHeight();
    render::Quad q;
    q.color = mask.drawColor(it.alpha);
    // Changes not drawn yet wait for the frame that shows the cover again.
    if (w <= 0 || h <= 0 || mask.revealed() || q.color.a <= 0) return;
    ScratchMask::Dirty dirty = mask.TakeDirty();

    Shown& s = cache[&mask];
    // A new generation of pictures (another language, another scale) may draw the cover otherwise.
    unsigned generation = render::SpriteLibrary::Shared().generation();
    bool fresh = s.life != mask.life() || s.cover != mask.cover() || s.generation != generation ||
                 !s.texture || s.texture->base().width != w || s.texture->base().height != h;
    if (fresh) {
        s.life = mask.life();
        s.cover = mask.cover();
        s.generation = generation;
        // No cover picture: a plain white one, tinted by the graphic's colour.
        if (s.cover.empty()) {
            s.picture = render::Image(w, h);
            s.picture.Fill(255, 255, 255, 255);
        } else {
            s.picture = render::Resample(*render::SpriteLibrary::Shared().Get(s.cover), w, h);
        }
        s.texture = std::make_shared<render::Texture>(
            render::MakeMaskedTexture(s.picture, mask.alpha().data(), {it.local.width, it.local.height}));
    } else if (!dirty.empty()) {
        // A list still holding the old picture keeps it as it was.
        if (s.texture.use_count() > 1) s.texture = std::make_shared<render::Texture>(*s.texture);
        render::UpdateMaskedTexture(*s.texture, s.picture, mask.alpha().data(),
                                    {dirty.x0, dirty.y0, dirty.x1, dirty.y1});
    }
    q.texture = s.texture;
    q.sprite = mask.cover();
    q.corners = it.corners;
    q.grey = mask.grey();
    list.Add(std::move(q));
}

}  // namespace engine
