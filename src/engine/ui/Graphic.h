#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

namespace render {
struct Texture;
}

// A picture by resource path ("Texture/items/qiu11"). What it looks like is the drawing side's
// business (a recipe or a real PNG); the interface only carries the path and a natural size.
struct Sprite {
    std::string path;
    Vector2 size{};  // 0: unknown
    // A picture made at run time (a download), drawn instead of the path's.
    std::shared_ptr<const render::Texture> texture;
};

// How a graphic is drawn. The engine knows one special material: grey (desaturated), loaded as
// "Material/Gray" (or "Material/Grey").
struct Material {
    std::string name;
    bool grey = false;
};

// Where an anchor sits in a rectangle: (0, 1) for UpperLeft ... (1, 0) for LowerRight.
Vector2 AnchorFraction(TextAnchor a);
// An anchor by member name ("MiddleCenter") from template properties.
TextAnchor ReadAnchor(const Props& p, std::string_view key, TextAnchor def);

// Something an interface canvas draws: a colour, a material and whether it catches pointer events.
class Graphic : public Behaviour {
public:
    Graphic() { AddTags(kTagGraphic); }
    Color color() const { return color_; }
    void color(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void raycastTarget(bool on) { raycastTarget_ = on; }
    const std::shared_ptr<Material>& material() const { return material_; }
    void material(std::shared_ptr<Material> m) { material_ = std::move(m); }
    const std::string& materialName() const;
    bool grey() const { return material_ && material_->grey; }
    // The multiplier a control's state puts on the colour (pressed, disabled, ...).
    Color tint() const { return tint_; }
    void tint(Color c) { tint_ = c; }
    // colour x tint, with an extra alpha factor (canvas groups) for the drawing side.
    Color drawColor(float alpha = 1) const;

    void ReadProps(const Props& p) override;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
};

class Image : public Graphic {
public:
    Image() { AddTags(kTagImage); }
    enum class Type { Simple, Sliced, Tiled, Filled };
    // Radial360 starts at the top and runs clockwise unless fillClockwise is off.
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void sprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    // The sprite's resource path, or empty.
    const std::string& spritePath() const;
    // Loads the sprite by path (empty: none).
    void spritePath(const std::string& path);

    Type type() const { return type_; }
    void type(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void fillMethod(FillMethod m) { fillMethod_ = m; }
    // 0..1; only a Filled image shows less than all of itself.
    float fillAmount() const { return fillAmount_; }
    void fillAmount(float f) { fillAmount_ = Clamp01(f); }
    int fillOrigin() const { return fillOrigin_; }
    void fillOrigin(int o) { fillOrigin_ = o; }
    bool fillClockwise() const { return fillClockwise_; }
    void fillClockwise(bool on) { fillClockwise_ = on; }
    bool preserveAspect() const { return preserveAspect_; }
    void preserveAspect(bool on) { preserveAspect_ = on; }
    // Sizes the rectangle to the sprite's natural size, when it has one.
    void SetNativeSize();

    void ReadProps(const Props& p) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

class Text : public Graphic {
public:
    Text() { AddTags(kTagText); }
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

    const std::string& text() const { return text_; }
    // Setting a text by hand ends its tie to a language key: the code that set it owns it now.
    void text(std::string t) {
        key_.clear();
        SetShown(std::move(t));
    }
    // The language key a template gave this label ("key"), empty for none. While it has one, the
    // text follows the current language (Localize).
    const std::string& key() const { return key_; }
    void key(std::string k) {
        key_ = std::move(k);
        Localize();
    }
    // Looks the label's key up again (after a change of language). Nothing for a label without key.
    void Localize();
    // Where keys are looked up: key and the text to keep when the key is unknown -> the text. The
    // game's localisation sets it; without one, a label keeps the text its template wrote.
    using Lookup = std::string (*)(const std::string& key, const std::string& fallback);
    static void SetLookup(Lookup fn) { lookup_ = fn; }
    int fontSize() const { return fontSize_; }
    void fontSize(int s) { fontSize_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void alignment(TextAnchor a) { alignment_ = a; }
    FontStyle fontStyle() const { return fontStyle_; }
    void fontStyle(FontStyle s) { fontStyle_ = s; }
    // Long lines wrap inside the rectangle (otherwise they overflow it).
    bool wrap() const { return wrap_; }
    void wrap(bool on) { wrap_ = on; }
    bool richText() const { return richText_; }
    void richText(bool on) { richText_ = on; }
    // A line too long for its rectangle is drawn smaller to fit (down to minFontSize) instead of
    // running past it: for counters whose numbers grow.
    bool bestFit() const { return bestFit_; }
    void bestFit(bool on) { bestFit_ = on; }
    int minFontSize() const { return minFontSize_; }
    void minFontSize(int s) { minFontSize_ = s; }

    void ReadProps(const Props& p) override;
    // A copy (a panel made from its template) reads its key in the language of now: the template was
    // read in the language of its loading, and a change of language since then did not reach it.
    void RemapReferences(const ObjectRemap& m) override;

private:
    // A layout group holding it places it again (what it asks for may follow its text).
    void TextChanged();
    void SetShown(std::string t) {
        if (t == text_) return;
        text_ = std::move(t);
        TextChanged();
    }
    static inline Lookup lookup_ = nullptr;
    std::string text_;
    std::string key_;
    int fontSize_ = 28;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    FontStyle fontStyle_ = FontStyle::Normal;
    bool wrap_ = true;
    bool richText_ = true;
    bool bestFit_ = false;
    int minFontSize_ = 16;
};

}  // namespace engine
