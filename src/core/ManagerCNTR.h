#pragma once
#include <string>
#include <typeindex>
#include <vector>

#include "core/ScriptManager.h"
#include "core/Singleton.h"

// Creates, initialises and destroys every manager marked RegisterManager, each step for all of them
// before the next: Init (CreateInstance, OnCreate), CallMgrsInitialize, CallMgrsInitialized, and
// DestroyManager<T> at the end. ScriptManager::Initialize must have run before Init.
class ManagerCNTR : public NormalSingleMono<ManagerCNTR> {
public:
    struct ManagerData {
        std::type_index type;
        IBaseManager* mgr = nullptr;  // empty until created
    };

    bool IsInit() const { return _isInit; }

    // Creates every listed class marked RegisterManager, in list order. A class already in the table
    // raises ManagerError before anything is created.
    void Init();

    // Creates the class's manager through its base's CreateInstance, calls OnCreate and keeps it in
    // the class's table entry (added when missing). Raises ManagerError when the class has no managed
    // singleton base, or when the creation gives no manager.
    IBaseManager* CreateManager(const ScriptClass& cls);
    template <class T>
    T* CreateManager() {
        const ScriptClass* cls = ScriptRegistry::Find(typeid(T));
        if (cls != nullptr) return static_cast<T*>(CreateManager(*cls));
        ScriptClass unlisted = MakeScriptClass<T>();
        return static_cast<T*>(CreateManager(unlisted));
    }

    // Adds an entry without a manager; false (and nothing changed) when the class is in the table.
    bool RegisterManager(std::type_index type);
    bool IsRegisterManager(std::type_index type) const { return Find(type) != nullptr; }

    // Destroys T's manager (OnDestroying, then the instance is forgotten) and removes its entry. An
    // entry without a manager is only removed.
    template <class T>
    void DestroyManager() {
        DestroyManager(std::type_index(typeid(T)));
    }
    void DestroyManager(std::type_index type);

    // OnInitialize / OnInitialized of every created manager, in table order; entries without a
    // manager are skipped.
    void CallMgrsInitialize();
    void CallMgrsInitialized();

    // The table, in the order entries were added.
    const std::vector<ManagerData>& Managers() const { return m_gisterMgrDic; }

    // ---- For tests only ----
    // Forgets the table (without destroying anything) and the Init flag.
    void ResetForTests() {
        m_gisterMgrDic.clear();
        _isInit = false;
    }

private:
    ManagerData* Find(std::type_index type);
    const ManagerData* Find(std::type_index type) const;

    bool _isInit = false;
    // Few entries, and their order matters: a vector searched from the front.
    std::vector<ManagerData> m_gisterMgrDic;
};
