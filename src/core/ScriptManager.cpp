/*
 * Stores the registered script classes and selects the marked ones for lookup and iteration.
 * Static registrations fill the registry through ScriptRegistry::Add; ScriptManager::Initialize
 * then takes the sorted list and indexes it by short name. FindType and For see only what
 * Initialize has listed, so it must run before them.
 */
#include "core/ScriptManager.h"

#include <cctype>

#include "core/Log.h"

namespace {

std::vector<std::unique_ptr<ScriptClass>>& Classes() {
    // A function-local static is built on first use, so registrations running during static
    // initialisation in other source files find it ready. The unique_ptr elements keep each
    // ScriptClass at a fixed address while the vector grows, which the pointers and references
    // handed out depend on.
    static std::vector<std::unique_ptr<ScriptClass>> classes;
    return classes;
}

bool SameName(std::string_view a, std::string_view b, bool ignoreCase) {
    if (!ignoreCase) return a == b;
    // Sizes are compared first because std::equal reads as many characters from b as a has. The
    // unsigned char casts matter because tolower is undefined for negative values other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const ScriptClass::StaticOperation* ScriptClass::FindBaseOperation(std::string_view opName,
                                                                   bool ignoreCase) const {
    for (auto& op : baseOperations)
        if (SameName(op.name, opName, ignoreCase)) return &op;
    return nullptr;
}

const ScriptClass& ScriptRegistry::Add(ScriptClass cls) {
    if (const ScriptClass* known = Find(cls.id)) return *known;
    Classes().push_back(std::make_unique<ScriptClass>(std::move(cls)));
    return *Classes().back();
}

const ScriptClass* ScriptRegistry::Find(std::type_index id) {
    for (auto& c : Classes())
        if (c->id == id) return c.get();
    return nullptr;
}

std::vector<const ScriptClass*> ScriptRegistry::All() {
    std::vector<const ScriptClass*> out;
    for (auto& c : Classes()) out.push_back(c.get());
    // Sorting on the full name makes "A.Z" come before "B.A", whatever their short names are.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptClass* a, const ScriptClass* b) { return a->fullName < b->fullName; });
    return out;
}

void ScriptManager::Initialize() {
    Initialize(ScriptRegistry::All());
}

void ScriptManager::Initialize(const std::vector<const ScriptClass*>& classes) {
    for (const ScriptClass* c : classes) {
        if (c == nullptr || !GetCustomAttribute<DynamicScriptAttribute>(*c, true)) continue;
        // try_emplace leaves the first class in place on a clash, so the message can name both.
        // Running Initialize again over a class already listed also ends here.
        if (!_typeDic.try_emplace(c->name, c).second)
            throw ManagerError("two marked classes share the short name " + c->name + ": " +
                               _typeDic.at(c->name)->fullName + " and " + c->fullName);
        _types.push_back(c);
    }
}

const ScriptClass* ScriptManager::FindType(std::string_view name) const {
    if (name.empty()) {
        Log::Waring("试图查找空的类型:" + std::string(name));
        return nullptr;
    }
    // The map is keyed by std::string and has no string_view lookup, hence the temporary.
    auto it = _typeDic.find(std::string(name));
    return it == _typeDic.end() ? nullptr : it->second;
}

void ScriptManager::For(const std::function<void(const ScriptClass&)>& action) const {
    // A copy, so an action that registers more classes does not upset the walk.
    for (const ScriptClass* c : std::vector<const ScriptClass*>(_types)) action(*c);
}
