#include "engine/core/Types.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace engine {

std::string detail::Demangle(const char* mangled) {
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && out ? out : mangled;
    std::free(out);
    return name;
}

namespace {

std::deque<TypeInfo>& Store() {
    static std::deque<TypeInfo> store;  // stable addresses
    return store;
}

// The store by class: every copy of an object looks up each of its components' classes, and
// comparing type_info one by one compares their names.
std::unordered_map<std::type_index, TypeInfo*>& ById() {
    static std::unordered_map<std::type_index, TypeInfo*> byId;
    return byId;
}

bool Same(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    if (!ignoreCase) return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const TypeInfo& TypeRegistry::Add(TypeInfo info) {
    if (auto it = ById().find(info.id); it != ById().end()) {
        TypeInfo& t = *it->second;
        // A component registration completes an earlier plain one.
        if (!t.createComponent && info.createComponent) {
            t.createComponent = std::move(info.createComponent);
            t.copyComponent = std::move(info.copyComponent);
        }
        for (auto& m : info.marks)
            if (std::find(t.marks.begin(), t.marks.end(), m) == t.marks.end()) t.marks.push_back(m);
        return t;
    }
    Store().push_back(std::move(info));
    ById().emplace(Store().back().id, &Store().back());
    return Store().back();
}

const TypeInfo* TypeRegistry::Find(std::type_index id) {
    auto it = ById().find(id);
    return it == ById().end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByName(std::string_view name, bool ignoreCase) {
    for (auto& t : Store())
        if (Same(t.name, name, ignoreCase)) return &t;
    return nullptr;
}

const TypeInfo* TypeRegistry::FindByFullName(std::string_view name, bool ignoreCase) {
    for (auto& t : Store())
        if (Same(t.fullName, name, ignoreCase)) return &t;
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& t : Store()) out.push_back(&t);
    return out;
}

std::vector<const TypeInfo*> TypeRegistry::InModule(std::string_view module) {
    std::vector<const TypeInfo*> out;
    for (auto& t : Store())
        if (t.module == module) out.push_back(&t);
    return out;
}

}  // namespace engine
