#pragma once
#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/ScriptMarks.h"
#include "core/Singleton.h"
#include "engine/core/Types.h"

// One class of the game's own code as the script registry knows it: its names, the marks it carries
// and the static operations of its base class that the managers call (what reflection gives for free
// elsewhere; here each class states it once, in its registration).
struct ScriptClass {
    struct StaticOperation {
        std::string name;
        bool takesParameter = false;
        std::function<std::any(const std::any& param)> call;
    };

    std::string name;      // short class name
    std::string fullName;  // with namespace
    std::type_index id = typeid(void);
    // A registered base class whose marks this class inherits.
    std::optional<std::type_index> base;
    std::vector<std::shared_ptr<const DynamicScriptAttribute>> marks;  // its own
    // The static, non-public operations of its direct base class ("CreateInstance" of the managed
    // singleton bases, "InitializeInstance" of the saved-data base).
    std::vector<StaticOperation> baseOperations;

    const StaticOperation* FindBaseOperation(std::string_view opName, bool ignoreCase) const;
};

// Every registered class of the program, filled by the static registrations below.
class ScriptRegistry {
public:
    // Adds a class; a second registration of the same class is ignored and returns the first.
    static const ScriptClass& Add(ScriptClass cls);
    static const ScriptClass* Find(std::type_index id);
    // In the order of their full names: the same on every run and every build, whatever order the
    // linker put the registrations in.
    static std::vector<const ScriptClass*> All();
};

// The names and base operations of T; marks are added by the caller.
template <class T>
ScriptClass MakeScriptClass() {
    ScriptClass c;
    c.name = std::string(engine::TypeShortName<T>());
    c.fullName = std::string(engine::TypeFullName<T>());
    c.id = typeid(T);
    if constexpr (std::is_base_of_v<SingleScript<T>, T>) {
        c.baseOperations.push_back({"CreateInstance", false, [](const std::any&) {
                                        return std::any(
                                            static_cast<IBaseManager*>(ManagerFactory::CreateScript<T>()));
                                    }});
    } else if constexpr (std::is_base_of_v<SingleMono<T>, T>) {
        c.baseOperations.push_back({"CreateInstance", true, [](const std::any& param) {
                                        return std::any(
                                            static_cast<IBaseManager*>(ManagerFactory::CreateMono<T>(param)));
                                    }});
    }
    return c;
}

// Registers T with its marks; Base (a registered class) passes its marks on to T.
template <class T, class Base = void, class... Marks>
const ScriptClass& RegisterScript(Marks... marks) {
    static_assert((std::is_base_of_v<DynamicScriptAttribute, Marks> && ...), "marks only");
    ScriptClass c = MakeScriptClass<T>();
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        c.base = std::type_index(typeid(Base));
    }
    (c.marks.push_back(std::make_shared<const Marks>(std::move(marks))), ...);
    return ScriptRegistry::Add(std::move(c));
}

// In a .cpp: BINGO_REGISTER_SCRIPT(GameDataManager, RegisterManager{});
#define BINGO_REGISTER_SCRIPT(T, ...)                                                   \
    static const ScriptClass& BINGO_CAT(bingo_script_reg_, __LINE__) [[maybe_unused]] = \
        ::RegisterScript<T>(__VA_ARGS__)
// A class that also inherits the marks of its registered base class.
#define BINGO_REGISTER_DERIVED_SCRIPT(T, Base, ...)                                     \
    static const ScriptClass& BINGO_CAT(bingo_script_reg_, __LINE__) [[maybe_unused]] = \
        ::RegisterScript<T, Base>(__VA_ARGS__)

// The list of marked classes, by short name and in discovery order.
class ScriptManager : public NormalSingleScript<ScriptManager> {
public:
    // Lists every registered class that carries a DynamicScriptAttribute (directly or through a
    // derived mark, also one inherited from a base class). Two such classes with the same short name
    // raise ManagerError at the second; the classes before it stay listed.
    void Initialize();
    // The same over a given list of classes, in its order: a host (or a test) that wants only some.
    void Initialize(const std::vector<const ScriptClass*>& classes);

    std::vector<const ScriptClass*> Types() const { return _types; }
    // The class of that short name, or nothing; an empty name logs a warning.
    const ScriptClass* FindType(std::string_view name) const;
    void For(const std::function<void(const ScriptClass&)>& action) const;

    template <class L>
    static bool IsNullOrEmpty(const L* list) {
        return list == nullptr || list->empty();
    }
    // Every mark of kind M on the class, its own first, then (with inherit) those of its bases.
    template <class M>
    static std::vector<const M*> GetCustomAttributes(const ScriptClass& cls, bool inherit) {
        std::vector<const M*> out;
        for (const ScriptClass* c = &cls; c != nullptr;
             c = inherit && c->base ? ScriptRegistry::Find(*c->base) : nullptr)
            for (auto& mark : c->marks)
                if (auto* m = dynamic_cast<const M*>(mark.get())) out.push_back(m);
        return out;
    }
    template <class M>
    static const M* GetCustomAttribute(const ScriptClass& cls, bool inherit) {
        auto all = GetCustomAttributes<M>(cls, inherit);
        return all.empty() ? nullptr : all.front();
    }

    // ---- For tests only ----
    void ResetForTests() {
        _typeDic.clear();
        _types.clear();
    }

private:
    std::unordered_map<std::string, const ScriptClass*> _typeDic;
    std::vector<const ScriptClass*> _types;
};
