#include "engine/ui/Graphic.h"

#include "engine/app/Resources.h"
#include "engine/core/Strings.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Props.h"

namespace engine {

namespace {

// Sprites and materials are light descriptions; every safe path has one, and the drawing side
// decides what it looks like (and may register a loader of its own).
const bool g_loaders = [] {
    Resources::RegisterLoader<Sprite>([](const std::string& path) {
        auto s = std::make_shared<Sprite>();
        s->path = path;
        return s;
    });
    Resources::RegisterLoader<Material>([](const std::string& path) {
        auto m = std::make_shared<Material>();
        // The name is what follows the last slash, or the whole path when there is none:
        // "Material/Gray" gives "Gray" and sets grey, in whatever case it is written.
        auto slash = path.rfind('/');
        m->name = slash == std::string::npos ? path : path.substr(slash + 1);
        m->grey = SameIgnoringCase(m->name, "Gray") || SameIgnoringCase(m->name, "Grey");
        return m;
    });
    return true;
}();

}  // namespace

TextAnchor ReadAnchor(const Props& p, std::string_view key, TextAnchor def) {
    return p.GetEnum(key, def,
                     {{"UpperLeft", TextAnchor::UpperLeft},
                      {"UpperCenter", TextAnchor::UpperCenter},
                      {"UpperRight", TextAnchor::UpperRight},
                      {"MiddleLeft", TextAnchor::MiddleLeft},
                      {"MiddleCenter", TextAnchor::MiddleCenter},
                      {"MiddleRight", TextAnchor::MiddleRight},
                      {"LowerLeft", TextAnchor::LowerLeft},
                      {"LowerCenter", TextAnchor::LowerCenter},
                      {"LowerRight", TextAnchor::LowerRight}});
}

// Needs the enumerators numbered row by row from UpperLeft = 0, three to a row. LowerCenter is
// then 7: 7 % 3 = 1 gives x = 0.5, and 7 / 3 = 2 gives y = 1 - 1 = 0.
Vector2 AnchorFraction(TextAnchor a) {
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}

const std::string& Graphic::materialName() const {
    // The method returns a reference, so the empty name has to outlive the call.
    static const std::string none;
    return material_ ? material_->name : none;
}

Color Graphic::drawColor(float alpha) const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * alpha};
}

void Graphic::ReadProps(const Props& p) {
    color_ = p.GetColor("color", color_);
    raycastTarget_ = p.GetBool("raycastTarget", raycastTarget_);
    // A missing key keeps the material, an empty string clears it, and a failed load reports an
    // error and leaves none.
    if (p.Has("material")) {
        std::string m = p.GetString("material");
        material_ = m.empty() ? nullptr : Resources::Load<Material>(m);
        if (!m.empty() && !material_) p.Error("material", "no such material");
    }
}

const std::string& Image::spritePath() const {
    static const std::string none;
    return sprite_ ? sprite_->path : none;
}

void Image::spritePath(const std::string& path) {
    sprite_ = path.empty() ? nullptr : Resources::Load<Sprite>(path);
}

void Image::SetNativeSize() {
    // A size of 0 means unknown, so the rectangle then keeps the size it has. The loader above
    // sets just the path, so its sprites start with an unknown size.
    if (!sprite_ || sprite_->size.x <= 0 || sprite_->size.y <= 0 || !gameObject()) return;
    transform().SetSize(sprite_->size);
}

void Image::ReadProps(const Props& p) {
    Graphic::ReadProps(p);
    if (p.Has("sprite")) {
        std::string path = p.GetString("sprite");
        spritePath(path);
        if (!path.empty() && !sprite_) p.Error("sprite", "not a usable resource path");
    }
    type_ = p.GetEnum("imageType", type_,
                      {{"Simple", Type::Simple},
                       {"Sliced", Type::Sliced},
                       {"Tiled", Type::Tiled},
                       {"Filled", Type::Filled}});
    fillMethod_ = p.GetEnum("fillMethod", fillMethod_,
                            {{"Horizontal", FillMethod::Horizontal},
                             {"Vertical", FillMethod::Vertical},
                             {"Radial90", FillMethod::Radial90},
                             {"Radial180", FillMethod::Radial180},
                             {"Radial360", FillMethod::Radial360}});
    // Goes through the setter for its clamp: 1.5 from a template is stored as 1.
    fillAmount(p.GetFloat("fillAmount", fillAmount_));
    fillOrigin_ = p.GetInt("fillOrigin", fillOrigin_);
    fillClockwise_ = p.GetBool("fillClockwise", fillClockwise_);
    preserveAspect_ = p.GetBool("preserveAspect", preserveAspect_);
}

void Text::TextChanged() {
    // What a parent layout reserves may depend on the text, so the game object is told. A label
    // not yet on an object has nobody to tell.
    if (gameObject()) gameObject()->LayoutPlaceChanged();
}

void Text::Localize() {
    if (!key_.empty() && lookup_) SetShown(lookup_(key_, text_));
}

void Text::RemapReferences(const ObjectRemap& m) {
    Graphic::RemapReferences(m);
    if (!key_.empty() && lookup_) text_ = lookup_(key_, text_);
}

void Text::ReadProps(const Props& p) {
    Graphic::ReadProps(p);
    text_ = p.GetString("text", text_);
    key_ = p.GetString("key", key_);
    if (!key_.empty() && lookup_) text_ = lookup_(key_, text_);
    fontSize_ = p.GetInt("fontSize", fontSize_);
    alignment_ = ReadAnchor(p, "alignment", alignment_);
    fontStyle_ = p.GetEnum("fontStyle", fontStyle_,
                           {{"Normal", FontStyle::Normal},
                            {"Bold", FontStyle::Bold},
                            {"Italic", FontStyle::Italic},
                            {"BoldAndItalic", FontStyle::BoldAndItalic}});
    wrap_ = p.GetBool("wrap", wrap_);
    richText_ = p.GetBool("richText", richText_);
    bestFit_ = p.GetBool("bestFit", bestFit_);
    minFontSize_ = p.GetInt("minFontSize", minFontSize_);
}

BINGO_REGISTER_COMPONENT(Image);
BINGO_REGISTER_COMPONENT(Text);

}  // namespace engine
