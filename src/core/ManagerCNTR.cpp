#include "core/ManagerCNTR.h"

#include <algorithm>
#include <any>

#include "core/Log.h"
#include "engine/scene/GameObject.h"

BINGO_REGISTER_COMPONENT(ManagerCNTR);

ManagerCNTR::ManagerData* ManagerCNTR::Find(std::type_index type) {
    for (auto& d : m_gisterMgrDic)
        if (d.type == type) return &d;
    return nullptr;
}

const ManagerCNTR::ManagerData* ManagerCNTR::Find(std::type_index type) const {
    for (auto& d : m_gisterMgrDic)
        if (d.type == type) return &d;
    return nullptr;
}

void ManagerCNTR::Init() {
    std::vector<const ScriptClass*> marked;
    ScriptManager::Instance()->For([&](const ScriptClass& cls) {
        // The leading :: selects the mark class, since the member function RegisterManager hides
        // that name here.
        if (ScriptManager::GetCustomAttribute<::RegisterManager>(cls, true)) marked.push_back(&cls);
    });
    // All classes are entered before the first is created, so an OnCreate already finds every
    // marked class registered. A second Init with the same classes throws here.
    for (const ScriptClass* cls : marked)
        if (!RegisterManager(cls->id)) throw ManagerError("manager already registered: " + cls->fullName);
    for (const ScriptClass* cls : marked) CreateManager(*cls);
    _isInit = true;
}

IBaseManager* ManagerCNTR::CreateManager(const ScriptClass& cls) {
    const ScriptClass::StaticOperation* create = cls.FindBaseOperation("CreateInstance", true);
    if (create == nullptr)
        throw ManagerError("当前准备激活的管理器没有继承SingleMono或者SingleScript脚本:" + cls.name);
    // Operations that take a parameter get this controller's game object, so component managers
    // are added to it; plain managers are made without one.
    std::any made = create->takesParameter ? create->call(std::any(gameObject())) : create->call({});
    // The pointer form of any_cast yields null on a type mismatch instead of throwing, so a wrong
    // result ends in the ManagerError below.
    IBaseManager* const* mgr = std::any_cast<IBaseManager*>(&made);
    if (mgr == nullptr || *mgr == nullptr) throw ManagerError("未知错误,创建管理器失败:" + cls.name);
    (*mgr)->OnCreate();
    Log::Info("创建管理器:" + cls.fullName);
    // Looked up only after OnCreate, which may add entries and so move the vector's elements,
    // leaving an earlier pointer dangling.
    ManagerData* entry = Find(cls.id);
    if (entry == nullptr) {
        m_gisterMgrDic.push_back({cls.id, nullptr});
        entry = &m_gisterMgrDic.back();
    }
    entry->mgr = *mgr;
    return *mgr;
}

bool ManagerCNTR::RegisterManager(std::type_index type) {
    if (Find(type) != nullptr) return false;
    m_gisterMgrDic.push_back({type, nullptr});
    return true;
}

void ManagerCNTR::DestroyManager(std::type_index type) {
    auto it = std::find_if(m_gisterMgrDic.begin(), m_gisterMgrDic.end(),
                           [&](const ManagerData& d) { return d.type == type; });
    if (it == m_gisterMgrDic.end()) return;
    IBaseManager* mgr = it->mgr;
    // Erased before Destroy runs, so the manager's own teardown no longer finds its class in the
    // table.
    m_gisterMgrDic.erase(it);
    if (mgr != nullptr) mgr->Destroy();
}

void ManagerCNTR::CallMgrsInitialize() {
    // By index: a manager's hook may register another entry.
    for (size_t i = 0; i < m_gisterMgrDic.size(); ++i)
        if (IBaseManager* mgr = m_gisterMgrDic[i].mgr) mgr->OnInitialize();
}

// Meant to follow CallMgrsInitialize, so that each manager can rely on the others' OnInitialize;
// nothing here enforces that order.
void ManagerCNTR::CallMgrsInitialized() {
    for (size_t i = 0; i < m_gisterMgrDic.size(); ++i)
        if (IBaseManager* mgr = m_gisterMgrDic[i].mgr) mgr->OnInitialized();
}
