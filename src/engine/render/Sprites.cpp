#include "engine/render/Sprites.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

#include "engine/app/Resources.h"
#include "engine/core/Debug.h"

namespace engine::render {

namespace {

using nlohmann::json;

// Bright colours for recipes that pick theirs from the path ("color": "auto").
const unsigned kAutoPalette[] = {0xFF6B6B, 0xFFA94D, 0xFFD43B, 0x69DB7C, 0x38D9A9,
                                 0x4DABF7, 0x748FFC, 0xB197FC, 0xF783AC, 0x22B8CF};

Color FromHex(unsigned hex) {
    return {float((hex >> 16) & 255) / 255.f, float((hex >> 8) & 255) / 255.f, float(hex & 255) / 255.f, 1};
}

// 32-bit FNV-1a, relying on unsigned wraparound. It depends only on the bytes, so a path keeps its
// palette colour between runs and platforms, which std::hash does not promise.
uint32_t Fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

// "golden_teapot" -> "Golden Teapot".
std::string Humanise(const std::string& s) {
    std::string out;
    bool start = true;
    for (char ch : s) {
        if (ch == '_' || ch == '-') {
            out += ' ';
            start = true;
            continue;
        }
        // Only ASCII lower-case letters are raised, so UTF-8 bytes pass unchanged. A digit also
        // ends the start of a word: "3d_box" becomes "3d Box".
        out += start && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
        start = false;
    }
    return out;
}

// Replaces {1} to {9} with the humanised capture of that number: "{1} Key" with capture
// "old_brass" gives "Old Brass Key". A number with no capture is dropped from the text, and
// inserted text is not scanned again.
std::string Substitute(const std::string& text, const std::vector<std::string>& caps) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            text[i + 2] == '}') {
            size_t k = size_t(text[i + 1] - '1');
            if (k < caps.size()) out += Humanise(caps[k]);
            // Skips the digit and the brace; the loop's own increment steps past the opening
            // brace.
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The noreturn mark lets PaintField end in a call to this without a return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ImageError("sprite manifest: " + where + ": " + what);
}

Color ColorField(const json& v, const std::string& where, const char* name) {
    if (!v.is_string()) Fail(where, std::string(name) + " must be a \"#rrggbb\" string");
    auto c = ParseHexColor(v.get<std::string>());
    if (!c) Fail(where, std::string(name) + " \"" + v.get<std::string>() + "\" is not #rrggbb or #rrggbbaa");
    return *c;
}

// A missing key gives the default, but a key with the wrong type, null included, is an error.
// contains() is false on anything but an object, so "outline": true still yields the default
// width. StringField and BoolField follow the same pattern.
float NumberField(const json& o, const char* name, float def, const std::string& where) {
    if (!o.contains(name)) return def;
    if (!o[name].is_number()) Fail(where, std::string(name) + " must be a number");
    return o[name].get<float>();
}

std::string StringField(const json& o, const char* name, const std::string& def, const std::string& where) {
    if (!o.contains(name)) return def;
    if (!o[name].is_string()) Fail(where, std::string(name) + " must be a string");
    return o[name].get<std::string>();
}

bool BoolField(const json& o, const char* name, bool def, const std::string& where) {
    if (!o.contains(name)) return def;
    if (!o[name].is_boolean()) Fail(where, std::string(name) + " must be true or false");
    return o[name].get<bool>();
}

// Callers index the result without checking, relying on exactly n elements coming back.
std::vector<float> Numbers(const json& v, size_t n, const std::string& where, const char* name) {
    if (!v.is_array() || v.size() != n)
        Fail(where, std::string(name) + " must be an array of " + std::to_string(n) + " numbers");
    std::vector<float> out;
    for (auto& e : v) {
        if (!e.is_number()) Fail(where, std::string(name) + " must hold numbers");
        out.push_back(e.get<float>());
    }
    return out;
}

// A plain string is a solid colour, "top" a vertical gradient and "inner" a radial one. If both
// keys are present "top" wins, and a missing second colour is black.
Paint PaintField(const json& v, const std::string& where) {
    if (v.is_string()) return Paint::Solid(ColorField(v, where, "fill"));
    if (!v.is_object()) Fail(where, "fill must be a colour or an object");
    if (v.contains("top"))
        return Paint::Vertical(ColorField(v["top"], where, "top"),
                               ColorField(v.value("bottom", json("#000000")), where, "bottom"));
    if (v.contains("inner")) {
        Paint p = Paint::Radial(ColorField(v["inner"], where, "inner"),
                                ColorField(v.value("outer", json("#000000")), where, "outer"));
        if (v.contains("centre")) {
            auto c = Numbers(v["centre"], 2, where, "centre");
            p.centre = {c[0], c[1]};
        }
        return p;
    }
    Fail(where, "fill needs top/bottom or inner/outer");
}

Layer LayerField(const json& o, const std::string& where) {
    if (!o.is_object()) Fail(where, "a layer must be an object");
    static const std::pair<const char*, Layer::Shape> kShapes[] = {
        {"roundrect", Layer::Shape::RoundRect}, {"ellipse", Layer::Shape::Ellipse},
        {"polygon", Layer::Shape::Polygon},     {"capsule", Layer::Shape::Capsule},
        {"ring", Layer::Shape::Ring},           {"text", Layer::Shape::Text}};
    Layer L;
    std::string shape = StringField(o, "shape", "roundrect", where);
    bool known = false;
    for (auto& [n, s] : kShapes)
        if (shape == n) L.shape = s, known = true;
    if (!known) Fail(where, "unknown shape \"" + shape + "\"");
    if (o.contains("rect")) {
        auto r = Numbers(o["rect"], 4, where, "rect");
        L.x = r[0], L.y = r[1], L.w = r[2], L.h = r[3];
    }
    if (o.contains("points")) {
        if (!o["points"].is_array()) Fail(where, "points must be an array of [x, y]");
        for (auto& p : o["points"]) {
            auto xy = Numbers(p, 2, where, "point");
            L.points.push_back({xy[0], xy[1]});
        }
    }
    L.radius = NumberField(o, "radius", 0, where);
    if (o.contains("fill")) L.fill = PaintField(o["fill"], where);
    if (o.contains("outline")) {
        const json& ol = o["outline"];
        L.outline = NumberField(ol, "width", 2, where);
        if (ol.contains("color")) L.outlineColor = ColorField(ol["color"], where, "outline color");
    }
    if (o.contains("shadow")) {
        const json& sh = o["shadow"];
        L.shadowBlur = NumberField(sh, "blur", 4, where);
        L.shadowDx = NumberField(sh, "dx", 0, where);
        L.shadowDy = NumberField(sh, "dy", 2, where);
        if (sh.contains("color")) L.shadowColor = ColorField(sh["color"], where, "shadow color");
    }
    L.cut = BoolField(o, "cut", false, where);
    L.text = StringField(o, "text", std::string(), where);
    L.key = StringField(o, "key", std::string(), where);
    L.fontSize = NumberField(o, "fontSize", 0, where);
    L.bold = BoolField(o, "bold", true, where);
    return L;
}

SpriteSpec SpecField(const json& o, const std::string& where) {
    SpriteSpec s;
    s.kind = StringField(o, "kind", "panel", where);
    if (std::find(RecipeKinds().begin(), RecipeKinds().end(), s.kind) == RecipeKinds().end())
        Fail(where, "unknown kind \"" + s.kind + "\"");
    if (o.contains("size")) {
        auto v = Numbers(o["size"], 2, where, "size");
        if (v[0] < 1 || v[1] < 1 || v[0] > kMaxImageSide || v[1] > kMaxImageSide)
            Fail(where, "size out of range");
        s.size = {v[0], v[1]};
    }
    if (o.contains("color") && !(o["color"].is_string() && o["color"] == "auto"))
        s.color = ColorField(o["color"], where, "color");
    if (o.contains("color2")) s.color2 = ColorField(o["color2"], where, "color2"), s.hasColor2 = true;
    s.label = StringField(o, "label", std::string(), where);
    s.labelKey = StringField(o, "labelKey", std::string(), where);
    s.glyph = StringField(o, "glyph", std::string(), where);
    s.count = int(NumberField(o, "count", 1, where));
    s.radius = NumberField(o, "radius", -1, where);
    s.open = BoolField(o, "open", false, where);
    s.piece = BoolField(o, "piece", false, where);
    s.decor = StringField(o, "decor", std::string(), where);
    if (o.contains("slice")) {
        auto b = Numbers(o["slice"], 4, where, "slice");
        std::copy(b.begin(), b.end(), s.border);
        s.hasBorder = true;
    }
    if (o.contains("layers")) {
        if (!o["layers"].is_array()) Fail(where, "layers must be an array");
        for (auto& L : o["layers"]) s.layers.push_back(LayerField(L, where));
    }
    return s;
}

// Registers the loader during static initialisation. The inner lambda runs only when a SpriteInfo
// is requested, and yields null when there is neither a picture nor a recipe for the path.
[[maybe_unused]] bool g_spriteLoader = [] {
    Resources::RegisterLoader<SpriteInfo>([](const std::string& path) -> std::shared_ptr<SpriteInfo> {
        SpriteLibrary& lib = SpriteLibrary::Shared();
        if (!Resources::Locate(path, {".png"}).empty() || Resources::LoadBytes(path, {".png"}) ||
            lib.HasRecipe(path))
            return std::make_shared<SpriteInfo>(SpriteInfo{path, lib.NativeSize(path)});
        return nullptr;
    });
    return true;
}();

}  // namespace

bool MatchPattern(const std::string& pattern, const std::string& path, std::vector<std::string>* caps) {
    // Greedy-free backtracking over '*', small inputs only.
    std::vector<std::string> local;
    std::function<bool(size_t, size_t)> go = [&](size_t pi, size_t si) -> bool {
        if (pi == pattern.size()) return si == path.size();
        if (pattern[pi] == '*') {
            for (size_t k = si; k <= path.size(); ++k) {
                local.push_back(path.substr(si, k - si));
                if (go(pi + 1, k)) return true;
                // Undoes the failed attempt, so local holds one capture for each star on the
                // current branch.
                local.pop_back();
            }
            return false;
        }
        return si < path.size() && pattern[pi] == path[si] && go(pi + 1, si + 1);
    };
    bool ok = go(0, 0);
    if (ok && caps) *caps = local;
    return ok;
}

SpriteLibrary& SpriteLibrary::Shared() {
    static SpriteLibrary lib;
    return lib;
}

// Everything is parsed into local containers first, so a bad entry throws while the previous
// manifest is still in place. A repeated exact path keeps the last entry; patterns keep their
// manifest order.
void SpriteLibrary::LoadManifest(const std::string& text) {
    // With exceptions turned off, bad JSON comes back as a discarded value and is reported as
    // ImageError, the type LoadDefaultManifest catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw ImageError("sprite manifest: not valid JSON");
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array())
        throw ImageError("sprite manifest: needs an object with a \"sprites\" array");
    std::map<std::string, SpriteSpec> exact;
    std::vector<Entry> patterns;
    size_t i = 0;
    for (auto& e : doc["sprites"]) {
        std::string where = "entry " + std::to_string(i++);
        if (!e.is_object() || !e.contains("path") || !e["path"].is_string())
            Fail(where, "needs a \"path\" string");
        std::string path = e["path"];
        where += " (" + path + ")";
        SpriteSpec spec = SpecField(e, where);
        // Colours drawn from the path are fixed here, from the path's own text.
        if (e.contains("color") && e["color"] == "auto") spec.color = FromHex(kAutoPalette[Fnv(path) % 10]);
        if (path.find('*') == std::string::npos) {
            exact[path] = std::move(spec);
        } else {
            patterns.push_back({path, std::move(spec)});
        }
    }
    exact_ = std::move(exact);
    patterns_ = std::move(patterns);
    // The finished specs hold plain colours, so the "auto" marks are collected from the JSON
    // again. FindSpec needs them to recolour pattern matches.
    autoColour_.clear();
    for (auto& e : doc["sprites"])
        if (e.contains("color") && e["color"] == "auto") autoColour_.insert(e["path"].get<std::string>());
    // Also stops a later lookup from replacing this manifest with the default one.
    manifestLoaded_ = true;
    ClearCache();
}

void SpriteLibrary::LoadDefaultManifest() {
    // Set before the attempt, so a missing or broken manifest is reported once and not on every
    // lookup.
    manifestLoaded_ = true;
    auto bytes = Resources::LoadBytes("sprites/manifest", {".json"});
    if (!bytes) {
        Debug::LogWarning("No sprite manifest (sprites/manifest.json): every picture is a placeholder");
        return;
    }
    try {
        LoadManifest(std::string(bytes->begin(), bytes->end()));
    } catch (const ImageError& e) {
        Debug::LogError(e.what());
    }
}

void SpriteLibrary::EnsureManifest() {
    if (!manifestLoaded_) LoadDefaultManifest();
}

void SpriteLibrary::Localize(SpriteSpec& spec) {
    if (!textLookup_) return;
    if (!spec.labelKey.empty()) spec.label = textLookup_(spec.labelKey, spec.label);
    for (Layer& L : spec.layers)
        if (!L.key.empty()) L.text = textLookup_(L.key, L.text);
}

bool SpriteLibrary::FindSpec(const std::string& path, SpriteSpec& out) {
    EnsureManifest();
    if (auto it = exact_.find(path); it != exact_.end()) {
        out = it->second;
        Localize(out);
        out.label = Substitute(out.label, {});
        return true;
    }
    for (auto& e : patterns_) {
        std::vector<std::string> caps;
        if (!MatchPattern(e.pattern, path, &caps)) continue;
        out = e.spec;
        Localize(out);
        out.label = Substitute(out.label, caps);
        out.glyph = Substitute(out.glyph, caps);
        if (autoColour_.count(e.pattern)) {
            std::string key;
            for (auto& c : caps) key += c;
            out.color = FromHex(kAutoPalette[Fnv(key) % 10]);
        }
        return true;
    }
    return false;
}

std::unique_ptr<Texture> SpriteLibrary::Make(const std::string& path) {
    SpriteSpec spec;
    bool hasSpec = Resources::IsSafePath(path) && FindSpec(path, spec);
    if (Resources::IsSafePath(path)) {
        if (auto bytes = Resources::LoadBytes(path, {".png"})) {
            try {
                Image img = DecodePng(*bytes);
                Vector2 size{float(img.width), float(img.height)};
                auto t = std::make_unique<Texture>(MakeTexture(std::move(img), size));
                if (hasSpec && spec.hasBorder) std::copy(spec.border, spec.border + 4, t->border);
                return t;
            } catch (const ImageError& e) {
                Debug::LogError("Picture " + path + ".png: " + e.what());
            }
        }
    }
    if (!hasSpec) missing_.insert(path);
    Recipe recipe = hasSpec ? BuildRecipe(spec) : FallbackRecipe();
    auto t = std::make_unique<Texture>(MakeTexture(Rasterize(recipe, recipeScale), recipe.size));
    std::copy(recipe.border, recipe.border + 4, t->border);
    return t;
}

// The library owns the texture. The pointer holds until ClearCache, LoadManifest, FitRecipesTo
// with a new step, or Reset.
const Texture* SpriteLibrary::Get(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second.get();
    // Make finishes before emplace starts, so a manifest load inside it may clear the cache
    // without harm.
    return cache_.emplace(path, Make(path)).first->second.get();
}

void SpriteLibrary::FitRecipesTo(float scale) {
    float k = 1;
    while (k > 0.125f && k * 0.5f >= scale - 1e-4f) k *= 0.5f;
    // Staying on the same step keeps the cache and the pointers already handed out.
    if (k == recipeScale) return;
    recipeScale = k;
    ClearCache();
}

// The raised generation_ lets a holder of earlier pointers notice that they are stale.
void SpriteLibrary::ClearCache() {
    ++generation_;
    cache_.clear();
}

// Clearing manifestLoaded_ makes the next lookup load the default manifest again. recipeScale is
// kept.
void SpriteLibrary::Reset() {
    ++generation_;
    cache_.clear();
    exact_.clear();
    patterns_.clear();
    autoColour_.clear();
    missing_.clear();
    manifestLoaded_ = false;
}

}  // namespace engine::render
