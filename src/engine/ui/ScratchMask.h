#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"

namespace engine {

// An erasable cover over a card: a picture (cover, a sprite path) laid over the rectangle, which a
// finger wipes away with a round brush. Each finger erases along the straight segments from its
// previous position to its current one, so a fast drag leaves no gaps between frames.
//
// Two records of what is gone: a fine alpha mask the drawing side shows the cover through, and a
// coarse grid of cells (a cell is erased once the brush has passed over its centre) that gives the
// erased fraction cheaply. The fraction, 0 to 1, goes to onProgress whenever it changes.
class ScratchMask : public Graphic,
                    public IPointerDownHandler,
                    public IDragHandler,
                    public IPointerUpHandler,
                    public IFocusPressHandler {
public:
    ScratchMask() { AddTags(kTagScratchMask); }
    // Cells of the coarse grid, in canvas units each way (about).
    static constexpr float kGridCell = 20;

    // The erased fraction after every change of it, Clear and RevealAll included.
    Event<float> onProgress;

    const std::string& cover() const { return cover_; }
    void cover(std::string spritePath) { cover_ = std::move(spritePath); }
    // The brush's radius in the mask's own units.
    float brushRadius() const { return brushRadius_; }
    void brushRadius(float r) { brushRadius_ = r > 0 ? r : 1; }
    // Alpha-mask texels per unit of the rectangle (0.5: one texel for every two units).
    float resolution() const { return resolution_; }
    void resolution(float texelsPerUnit);

    // Off: touches are taken (the cover still blocks them) but erase nothing; a stroke under way
    // stops where it is.
    bool inputEnabled() const { return inputEnabled_; }
    void inputEnabled(bool on);

    // The share of the grid's cells erased, 0 to 1.
    float progress() const;
    // Every cell erased by RevealAll (and nothing drawn of the cover).
    bool revealed() const { return revealed_; }
    // The cover whole again.
    void Clear();
    // The cover gone at once.
    void RevealAll();
    // Erases along a segment given in the object's local space (origin at the pivot), as a drag
    // from a to b does; a == b erases a dot.
    void Erase(Vector2 a, Vector2 b);

    // ---- the coarse grid ----
    int gridColumns() const { return cols_; }
    int gridRows() const { return rows_; }
    bool CellErased(int column, int row) const;

    // ---- for the drawing side ----
    // Brings both records to the rectangle's current size (strokes are replayed onto a new size).
    void Sync();
    int maskWidth() const { return maskW_; }
    int maskHeight() const { return maskH_; }
    // maskWidth x maskHeight coverage bytes, rows top to bottom: 255 covered, 0 erased.
    const std::vector<uint8_t>& alpha() const { return alpha_; }
    // The texels changed since the drawing side last asked (x0, y0 inclusive, x1, y1 exclusive);
    // empty when nothing changed. Its one reader is the scene drawer.
    struct Dirty {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    Dirty TakeDirty();

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    // From the keyboard: each press rubs the next band of the cover, top to bottom, as a finger's
    // stroke across it would.
    bool TakesFocus() const override { return inputEnabled_ && !revealed_; }
    void OnFocusPress() override;

    void ReadProps(const Props& p) override;

protected:
    void OnDisable() override { fingers_.clear(); }

private:
    struct Stroke {
        Vector2 a, b;  // rectangle coordinates: origin at the lower-left corner
        float radius = 0;
    };
    // A point of canvas space in rectangle coordinates.
    Vector2 ToRect(Vector2 canvasPoint) const;
    void Apply(const Stroke& s);
    void StampAlpha(const Stroke& s);
    int StampGrid(const Stroke& s);
    void Grow(int x0, int y0, int x1, int y1);
    void Report(int before);
    void Rebuild(Vector2 size);

    std::string cover_;
    float brushRadius_ = 50;
    float resolution_ = 0.5f;
    bool inputEnabled_ = true;
    bool revealed_ = false;
    int keyStrokes_ = 0;  // bands rubbed from the keyboard

    Vector2 size_{};  // the rectangle the records were made for
    int maskW_ = 0, maskH_ = 0;
    std::vector<uint8_t> alpha_;
    int cols_ = 0, rows_ = 0;
    std::vector<uint8_t> cells_;
    int erased_ = 0;
    std::vector<Stroke> strokes_;  // since the last Clear, to replay onto a new size
    Dirty dirty_;
    std::map<int, Vector2> fingers_;  // fingers erasing now: their last position, rectangle coordinates
};

}  // namespace engine
