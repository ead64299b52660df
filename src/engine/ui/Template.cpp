#include "engine/ui/Template.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "engine/app/Resources.h"
#include "engine/core/Debug.h"
#include "engine/core/Warnings.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Props.h"

namespace engine {

using Json = nlohmann::json;

namespace detail {
// State shared by one load. The node count includes included templates, errors decides whether the
// load succeeds, and root is where paths with a leading slash start.
struct PropsContext {
    std::string file;
    GameObject* root = nullptr;
    std::vector<std::string> errors;
    int nodes = 0;
};
}  // namespace detail

namespace {

const Json& J(const void* p) {
    return *static_cast<const Json*>(p);
}

// Infinity and NaN are refused, and so is anything beyond 3.0e38, which keeps the cast inside
// float's range of about 3.4e38. On failure out is untouched.
bool ReadNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    out = static_cast<float>(d);
    return true;
}

// Takes [1, 2] or {"x": 1, "y": 2}. Entries past minN may be missing and then keep what the caller
// put in out, so callers with maxN above minN fill in defaults first. A failure part of the way
// leaves earlier entries written.
bool ReadVector(const Json& j, float* out, size_t minN, size_t maxN) {
    if (j.is_array()) {
        if (j.size() < minN || j.size() > maxN) return false;
        for (size_t i = 0; i < j.size(); ++i)
            if (!ReadNumber(j[i], out[i])) return false;
        return true;
    }
    if (j.is_object()) {
        const char* names[] = {"x", "y", "z"};
        // names has three entries, so maxN must not exceed 3 for an object; ReadColor, which asks
        // for 4, lets only arrays through. Other keys in the object are ignored.
        for (size_t i = 0; i < maxN; ++i) {
            auto it = j.find(names[i]);
            if (it == j.end()) {
                if (i < minN) return false;
                continue;
            }
            if (!ReadNumber(*it, out[i])) return false;
        }
        return true;
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const Json& j, Color& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Alpha stays 1 when there are only six digits. "#FF8000" gives the pairs 255, 128 and 0,
        // that is 1.0, about 0.502 and 0.0.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    float v[4] = {1, 1, 1, 1};
    if (!j.is_array() || !ReadVector(j, v, 3, 4)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Follows JSON Pointer escaping, so a key that contains a slash cannot be taken for two steps in
// an error's path: "a/b" becomes "a~1b".
std::string Escape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Line and column (from 1) of a byte offset into the text.
std::pair<size_t, size_t> LineColumn(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

// A component waiting for its properties. The pointers lead into a parsed document and the
// unfinished tree, so both must last until Parse has gone through the queue.
struct PendingProps {
    Component* component;
    const Json* node;
    std::string where;
    GameObject* owner;
};

// Creates the tree depth first. A failure records one error and returns null through every caller,
// so a broken structure stops at its first fault.
class Builder {
public:
    explicit Builder(detail::PropsContext& ctx) : ctx_(ctx) {}

    // where is the node's path in the file and serves messages only. An early return drops the
    // partial tree, and pending may then point at freed components, which is why Parse reads the
    // queue only when a root came back.
    std::unique_ptr<GameObject> Node(const Json& j, const std::string& where, int depth) {
        // The outermost node has depth 0, so 65 levels pass. An include costs a level of its own.
        if (depth > TemplateLoader::kMaxDepth) return Fail(where, "nodes nest too deeply");
        if (++ctx_.nodes > TemplateLoader::kMaxNodes) return Fail(where, "too many nodes");
        if (!j.is_object()) return Fail(where, "a node must be an object");
        for (auto& [k, v] : j.items())
            if (k != "name" && k != "active" && k != "rect" && k != "components" && k != "children" &&
                k != "template")
                return Fail(where + "/" + Escape(k), "unknown node field");
        std::unique_ptr<GameObject> go;
        if (auto it = j.find("template"); it != j.end()) {
            // The node is a copy of another template's tree; its own fields then override the
            // included root's name, active flag and rect, and add components and children.
            if (!it->is_string()) return Fail(where + "/template", "expected a resource path");
            go = Include(it->get<std::string>(), where + "/template", depth);
            if (!go) return nullptr;
        }
        std::string name = go ? go->name() : std::string("GameObject");
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return Fail(where + "/name", "expected a string");
            name = it->get<std::string>();
        }
        if (!go)
            go = GameObject::CreateDetached(name);
        else
            go->name(name);
        // The first object made is always the outermost root: an include at the top returns that
        // same object, and children are created only after this line.
        if (!ctx_.root) ctx_.root = go.get();
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) return Fail(where + "/active", "expected true or false");
            go->SetActive(it->get<bool>());
        }
        if (auto it = j.find("rect"); it != j.end() && !Rect(*it, where + "/rect", go->transform()))
            return nullptr;
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) return Fail(where + "/components", "expected an array");
            for (size_t i = 0; i < it->size(); ++i)
                if (!Component((*it)[i], where + "/components/" + std::to_string(i), *go)) return nullptr;
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) return Fail(where + "/children", "expected an array");
            for (size_t i = 0; i < it->size(); ++i) {
                auto child = Node((*it)[i], where + "/children/" + std::to_string(i), depth + 1);
                if (!child) return nullptr;
                go->AdoptChild(std::move(child));
            }
        }
        return go;
    }

    std::vector<PendingProps> pending;

private:
    std::unique_ptr<GameObject> Include(const std::string& path, const std::string& where, int depth) {
        // including_ holds the templates open at this moment, so one template can be used twice
        // side by side but not inside itself. The outermost file is not on the list, so including
        // itself is caught one level further in.
        for (auto& open : including_)
            if (open == path) return Fail(where, "\"" + path + "\" includes itself");
        auto bytes = Resources::LoadBytes(path, {".json"});
        if (!bytes) return Fail(where, "no template \"" + path + "\"");
        // Kept until the properties are read at the end of the load.
        Json& doc = included_.emplace_back(Json::parse(bytes->begin(), bytes->end(), nullptr, false));
        if (doc.is_discarded()) return Fail(where, "template \"" + path + "\" is not valid JSON");
        including_.push_back(path);
        auto go = Node(doc, where + "<" + path + ">", depth + 1);
        including_.pop_back();
        return go;
    }

    std::vector<std::string> including_;
    // A list, since growing it leaves earlier documents where they are; nested includes add to it
    // while pending holds pointers into the ones before.
    std::list<Json> included_;
    std::nullptr_t Fail(const std::string& where, const std::string& what) {
        ctx_.errors.push_back((where.empty() ? std::string("/") : where) + ": " + what);
        return nullptr;
    }

    bool Rect(const Json& j, const std::string& where, RectTransform& rt) {
        if (!j.is_object()) return Fail(where, "expected an object"), false;
        for (auto& [k, v] : j.items()) {
            // The third entry is preset to 1 for scale: [2, 3] becomes (2, 3, 1). The other fields
            // use only the entries they have read.
            float f[3] = {0, 0, 1};
            std::string at = where + "/" + Escape(k);
            if (k == "anchorMin" || k == "anchorMax" || k == "pivot" || k == "pos" || k == "size") {
                if (!ReadVector(v, f, 2, 2)) return Fail(at, "expected [x, y]"), false;
                Vector2 p{f[0], f[1]};
                if (k == "anchorMin")
                    rt.anchorMin(p);
                else if (k == "anchorMax")
                    rt.anchorMax(p);
                else if (k == "pivot")
                    rt.pivot(p);
                else if (k == "pos")
                    rt.anchoredPosition(p);
                else
                    rt.sizeDelta(p);
            } else if (k == "scale") {
                if (!ReadVector(v, f, 2, 3)) return Fail(at, "expected [x, y] or [x, y, z]"), false;
                rt.localScale({f[0], f[1], f[2]});
            } else if (k == "rot") {
                if (!ReadNumber(v, f[0])) return Fail(at, "expected a number (degrees)"), false;
                rt.localRotationZ(f[0]);
            } else if (k == "z") {
                if (!ReadNumber(v, f[0])) return Fail(at, "expected a number"), false;
                rt.localZ(f[0]);
            } else {
                return Fail(at, "unknown rect field"), false;
            }
        }
        return true;
    }

    bool Component(const Json& j, const std::string& where, GameObject& go) {
        if (!j.is_object()) return Fail(where, "a component must be an object"), false;
        auto t = j.find("type");
        if (t == j.end() || !t->is_string())
            return Fail(where + "/type", "a component needs a type name"), false;
        const std::string& type = t->get_ref<const std::string&>();
        const TypeInfo* info = TypeRegistry::FindByName(type);
        if (!info) info = TypeRegistry::FindByFullName(type);
        if (!info || !info->isComponent())
            return Fail(where + "/type", "no component class named " + type), false;
        engine::Component* c = go.AddComponent(*info);
        if (!c) return Fail(where + "/type", "cannot create " + type), false;
        if (auto e = j.find("enabled"); e != j.end()) {
            if (!e->is_boolean()) return Fail(where + "/enabled", "expected true or false"), false;
            if (c->IsBehaviour()) static_cast<Behaviour*>(c)->enabled(e->get<bool>());
        }
        pending.push_back({c, &j, where, &go});
        return true;
    }

    detail::PropsContext& ctx_;
};

}  // namespace

// ---- Props ----

const void* Props::Find(std::string_view key) const {
    // A key holding JSON null counts as present: Has is true for it, and GetFloat reports an error
    // where a missing key would quietly give the default.
    if (!node_ || !J(node_).is_object()) return nullptr;
    auto it = J(node_).find(key);
    return it == J(node_).end() ? nullptr : &*it;
}

bool Props::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

std::vector<std::string> Props::Keys() const {
    std::vector<std::string> out;
    // Keys come out in alphabetical order, not file order, since nlohmann::json keeps objects
    // sorted.
    if (node_ && J(node_).is_object())
        for (auto& [k, v] : J(node_).items()) out.push_back(k);
    return out;
}

const std::string& Props::file() const {
    static const std::string none;
    return ctx_ ? ctx_->file : none;
}

// Recording an error does not stop the component: the getter returns its default and reading goes
// on, so one load can report several faults before Parse rejects the tree. An empty key blames the
// object itself. Without a context the message is dropped.
void Props::Error(std::string_view key, std::string_view what) const {
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
    std::string at = where_ + (key.empty() ? std::string() : "/" + Escape(key));
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
    if (ctx_) ctx_->errors.push_back(at + ": " + std::string(what));
}

std::string Props::GetString(std::string_view key, std::string def) const {
    const void* v = Find(key);
    if (!v) return def;
    if (!J(v).is_string()) {
        Error(key, "expected a string");
        return def;
    }
    return J(v).get<std::string>();
}

float Props::GetFloat(std::string_view key, float def) const {
    const void* v = Find(key);
    if (!v) return def;
    float f;
    if (!ReadNumber(J(v), f)) {
        Error(key, "expected a number");
        return def;
    }
    return f;
}

int Props::GetInt(std::string_view key, int def) const {
    const void* v = Find(key);
    if (!v) return def;
    const Json& j = J(v);
    // Only numbers written as integers pass, so 3.0 is refused although it is whole. The parser
    // stores non-negative ones as unsigned, and they need their own check: 2147483647 passes,
    // 2147483648 falls through to the error.
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
        } else {
            auto i = j.get<int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
                return static_cast<int>(i);
        }
    }
    Error(key, "expected a whole number");
    return def;
}

bool Props::GetBool(std::string_view key, bool def) const {
    const void* v = Find(key);
    if (!v) return def;
    if (!J(v).is_boolean()) {
        Error(key, "expected true or false");
        return def;
    }
    return J(v).get<bool>();
}

Vector2 Props::GetVector2(std::string_view key, Vector2 def) const {
    const void* v = Find(key);
    if (!v) return def;
    float f[2];
    if (!ReadVector(J(v), f, 2, 2)) {
        Error(key, "expected [x, y]");
        return def;
    }
    return {f[0], f[1]};
}

Vector3 Props::GetVector3(std::string_view key, Vector3 def) const {
    const void* v = Find(key);
    if (!v) return def;
    float f[3] = {0, 0, 0};
    if (!ReadVector(J(v), f, 2, 3)) {
        Error(key, "expected [x, y, z]");
        return def;
    }
    return {f[0], f[1], f[2]};
}

Color Props::GetColor(std::string_view key, Color def) const {
    const void* v = Find(key);
    if (!v) return def;
    Color c;
    if (!ReadColor(J(v), c)) {
        Error(key, "expected [r, g, b, a] or \"#RRGGBBAA\"");
        return def;
    }
    return c;
}

namespace {
// Shared body of the list getters. A missing key gives an empty list without an error; one bad
// element empties the whole result and reports the key once, with no index. The callback returns
// false to refuse an element.
template <class T, class F>
std::vector<T> ReadArray(const Props& p, const void* v, std::string_view key, const char* what, F&& one) {
    std::vector<T> out;
    if (!v) return out;
    const Json& j = J(v);
    if (!j.is_array()) {
        p.Error(key, std::string("expected an array of ") + what);
        return out;
    }
    for (auto& e : j) {
        T t;
        if (!one(e, t)) {
            p.Error(key, std::string("expected an array of ") + what);
            return {};
        }
        out.push_back(std::move(t));
    }
    return out;
}
}  // namespace

std::vector<std::string> Props::GetStrings(std::string_view key) const {
    return ReadArray<std::string>(*this, Find(key), key, "strings", [](const Json& e, std::string& s) {
        if (!e.is_string()) return false;
        s = e.get<std::string>();
        return true;
    });
}

std::vector<float> Props::GetFloats(std::string_view key) const {
    return ReadArray<float>(*this, Find(key), key, "numbers",
                            [](const Json& e, float& f) { return ReadNumber(e, f); });
}

std::vector<int> Props::GetInts(std::string_view key) const {
    return ReadArray<int>(*this, Find(key), key, "whole numbers", [](const Json& e, int& i) {
        if (!e.is_number_integer()) return false;
        // A value above the int64 range would wrap here, 18446744073709551615 to -1, so the
        // unsigned test must come before the range test on v.
        auto v = e.get<int64_t>();
        if (e.is_number_unsigned() &&
            e.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return false;
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        i = static_cast<int>(v);
        return true;
    });
}

std::vector<Vector2> Props::GetVector2s(std::string_view key) const {
    return ReadArray<Vector2>(*this, Find(key), key, "[x, y] pairs", [](const Json& e, Vector2& out) {
        float f[2];
        if (!ReadVector(e, f, 2, 2)) return false;
        out = {f[0], f[1]};
        return true;
    });
}

// Walks from the component's own object, or from the root after a leading slash. "../Label" goes
// up to the parent and then to its first child named Label; an empty path gives the object itself.
// A step that finds nothing ends in null.
GameObject* Props::Resolve(std::string_view path) const {
    GameObject* cur = self_;
    if (!path.empty() && path.front() == '/') {
        // This is the root of the whole tree, also for a property written in an included template.
        cur = ctx_ ? ctx_->root : nullptr;
        path.remove_prefix(1);
    }
    while (cur && !path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Climbing stops at the template's root, so a path cannot lead out of the tree.
            cur = (ctx_ && cur == ctx_->root) ? nullptr : cur->parent();
            continue;
        }
        GameObject* next = nullptr;
        for (size_t i = 0; i < cur->childCount(); ++i)
            if (cur->GetChild(i)->name() == part) {
                next = cur->GetChild(i);
                break;
            }
        cur = next;
    }
    return cur;
}

GameObject* Props::GetObject(std::string_view key) const {
    const void* v = Find(key);
    if (!v || J(v).is_null()) return nullptr;
    if (!J(v).is_string()) {
        Error(key, "expected an object path");
        return nullptr;
    }
    GameObject* g = Resolve(J(v).get_ref<const std::string&>());
    if (!g) Error(key, "no object at \"" + J(v).get<std::string>() + "\"");
    return g;
}

std::vector<GameObject*> Props::GetObjects(std::string_view key) const {
    std::vector<GameObject*> out;
    for (auto& path : GetStrings(key)) {
        GameObject* g = Resolve(path);
        if (!g) Error(key, "no object at \"" + path + "\"");
        // A failed path still adds its null, so entry i belongs to path i.
        out.push_back(g);
    }
    return out;
}

Props Props::Child(std::string_view key) const {
    const void* v = Find(key);
    std::string at = where_ + "/" + Escape(key);
    if (v && !J(v).is_object()) {
        Error(key, "expected an object");
        v = nullptr;
    }
    // With a missing or wrong key the child has a null node, so its getters return their defaults.
    return Props(v, at, self_, ctx_);
}

std::vector<Props> Props::Children(std::string_view key) const {
    std::vector<Props> out;
    const void* v = Find(key);
    if (!v) return out;
    if (!J(v).is_array()) {
        Error(key, "expected an array of objects");
        return out;
    }
    const Json& arr = J(v);
    for (size_t i = 0; i < arr.size(); ++i) {
        std::string at = where_ + "/" + Escape(key) + "/" + std::to_string(i);
        if (!arr[i].is_object()) {
            if (ctx_) ctx_->errors.push_back(at + ": expected an object");
            continue;
        }
        out.push_back(Props(&arr[i], at, self_, ctx_));
    }
    return out;
}

// ---- loading ----

std::unique_ptr<GameObject> TemplateLoader::Parse(std::string_view text, const std::string& file) {
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // nlohmann counts the byte of a parse error from 1, LineColumn takes an offset from 0; a
        // count of 0 is kept from wrapping round.
        size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        auto [line, col] = LineColumn(text, byte);
        Debug::LogError("Template " + file + ": not valid JSON at line " + std::to_string(line) +
                        ", column " + std::to_string(col) + " (byte " + std::to_string(byte) +
                        "): " + e.what());
        return nullptr;
    } catch (const Json::exception& e) {
        // Numbers out of range and the like: nlohmann names the token but not its place.
        Debug::LogError("Template " + file + ": not valid JSON: " + e.what());
        return nullptr;
    }
    // ctx, b and doc are locals, so a component must not keep its Props after ReadProps returns.
    detail::PropsContext ctx;
    ctx.file = file;
    Builder b(ctx);
    std::unique_ptr<GameObject> root;
    try {
        root = b.Node(doc, "", 0);
        if (root)
            for (auto& p : b.pending) p.component->ReadProps(Props(p.node, p.where, p.owner, &ctx));
    } catch (const std::exception& e) {
        // An exception from one ReadProps ends the second pass; later components are not read, and
        // the entry pushed here makes the load fail.
        ctx.errors.push_back(std::string("while reading properties: ") + e.what());
    }
    if (!ctx.errors.empty() || !root) {
        std::string msg = "Template " + file + " is malformed:";
        size_t shown = 0;
        for (auto& e : ctx.errors) {
            // Eight errors are printed and the rest counted: with 11, the ninth round writes "(3
            // more)" and stops.
            if (++shown > 8) {
                msg += "\n  (" + std::to_string(ctx.errors.size() - 8) + " more)";
                break;
            }
            msg += "\n  " + e;
        }
        Debug::LogError(msg);
        return nullptr;
    }
    return root;
}

std::unique_ptr<GameObject> TemplateLoader::LoadFile(const std::string& path) {
    auto bytes = Resources::LoadBytes(path, {".json"});
    if (!bytes) return nullptr;
    std::string file = Resources::Locate(path, {".json"});
    std::string label = path + " (" + (file.empty() ? path + ".json" : file) + ")";
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), label);
}

namespace {
// Initialising this constant is what registers the loader; its value carries nothing. A null from
// LoadFile becomes an empty shared_ptr.
const bool g_loader = [] {
    Resources::RegisterLoader<GameObject>([](const std::string& path) -> std::shared_ptr<GameObject> {
        return TemplateLoader::LoadFile(path);
    });
    return true;
}();
}  // namespace

}  // namespace engine
