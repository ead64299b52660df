/*
 * Checks how classes registered at namespace scope pass from ScriptRegistry through ScriptManager
 * into ManagerCNTR, which creates, initializes and destroys the managers among them. Cls fetches a
 * registered ScriptClass by type, and a test hands a chosen list to ScriptManager::Initialize
 * before it calls ManagerCNTR::Init. Evidence comes from two recordings: the life cycle hooks
 * append to the shared calls vector, and the fixture collects log lines. ScriptManager and Log are
 * shared by the tests, so the fixture resets them on both sides of a test.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/ManagerCNTR.h"
#include "core/ScriptManager.h"
#include "support/SceneFixture.h"

namespace registry_test {

// Shared by both managers, so one comparison also proves how their hooks interleave.
std::vector<std::string> calls;

struct AlphaMgr : SingleScript<AlphaMgr> {
    void OnCreate() override { calls.push_back("Alpha.OnCreate"); }
    void OnInitialize() override { calls.push_back("Alpha.OnInitialize"); }
    void OnInitialized() override { calls.push_back("Alpha.OnInitialized"); }
    void OnDestroying() override { calls.push_back("Alpha.OnDestroying"); }
};
// Registered twice below: once as a component, and once as a script carrying the manager mark.
class BetaMono : public SingleMono<BetaMono> {
public:
    void OnCreate() override { calls.push_back("Beta.OnCreate"); }
    void OnInitialize() override { calls.push_back("Beta.OnInitialize"); }
    void OnInitialized() override { calls.push_back("Beta.OnInitialized"); }

protected:
    // Protected here, yet still reachable, because a virtual call is checked against the base's
    // declaration.
    void OnDestroying() override { calls.push_back("Beta.OnDestroying"); }
};
// Marked as a manager without being one.
struct NotAManager {};
// Listed, never created.
struct PlainScript {};
struct Unmarked {};
// The mark comes from the base class.
struct MarkedBase {};
struct InheritsMark : MarkedBase {};
struct Same {};
namespace other {
struct Same {};
}  // namespace other

}  // namespace registry_test

using namespace registry_test;

BINGO_REGISTER_SCRIPT(registry_test::AlphaMgr, RegisterManager{});
BINGO_REGISTER_COMPONENT(registry_test::BetaMono);
BINGO_REGISTER_SCRIPT(registry_test::BetaMono, RegisterManager{});
BINGO_REGISTER_SCRIPT(registry_test::NotAManager, RegisterManager{});
BINGO_REGISTER_SCRIPT(registry_test::PlainScript, DynamicScriptAttribute{});
BINGO_REGISTER_SCRIPT(registry_test::Unmarked);
BINGO_REGISTER_SCRIPT(registry_test::MarkedBase, DynamicScriptAttribute{});
// Names the base explicitly, so an attribute search can climb from InheritsMark to the mark on
// MarkedBase.
BINGO_REGISTER_DERIVED_SCRIPT(registry_test::InheritsMark, registry_test::MarkedBase);
BINGO_REGISTER_SCRIPT(registry_test::Same, DynamicScriptAttribute{});
BINGO_REGISTER_SCRIPT(registry_test::other::Same, DynamicScriptAttribute{});

namespace {

// Returns the registry's own entry, so pointers from separate calls can be compared directly. A
// missing registration fails the test without stopping it, and the caller then receives null.
template <class T>
const ScriptClass* Cls() {
    const ScriptClass* c = ScriptRegistry::Find(typeid(T));
    EXPECT_NE(c, nullptr);
    return c;
}

// A fresh registry, an empty scene, and every log line (info and warnings) collected.
class RegistryTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        calls.clear();
        ScriptManager::Instance()->ResetForTests();
        Log::ResetForTests();
        Log::EnabledInfo(true);
        Log::EnabledWaring(true);
        Log::LogCallback(true);
        Log::RegisterLogCallback([this](const std::string& line, const std::string&, engine::LogType) {
            // "[hh:mm:ss] [Tag] message" -> "Tag message"
            auto tag = line.find("] [") + 3;
            // The time differs from run to run, so it is cut off. In "[12:34:56] [Info] made", tag
            // is 12 and end is 16, which stores "Info made".
            auto end = line.find("] ", tag);
            lines.push_back(line.substr(tag, end - tag) + " " + line.substr(end + 2));
        });
    }
    void TearDown() override {
        // Get throws without an instance, so HasExist is asked first. Managers go before the scene
        // does, since BetaMono sits on an object in it, and Log is reset while the fixture its
        // callback captured still exists.
        if (AlphaMgr::HasExist()) AlphaMgr::Get()->Destroy();
        if (BetaMono::HasExist()) BetaMono::Get()->Destroy();
        ScriptManager::Instance()->ResetForTests();
        Log::ResetForTests();
        SceneFixture::TearDown();
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(RegistryTest, ListsMarkedClassesInOrderWithDerivedAndInheritedMarks) {
    auto* sm = ScriptManager::Instance();
    sm->Initialize({Cls<Unmarked>(), Cls<InheritsMark>(), Cls<AlphaMgr>(), Cls<PlainScript>()});
    EXPECT_EQ(sm->Types(),
              (std::vector<const ScriptClass*>{Cls<InheritsMark>(), Cls<AlphaMgr>(), Cls<PlainScript>()}));
    EXPECT_EQ(sm->FindType("AlphaMgr"), Cls<AlphaMgr>());
    EXPECT_EQ(sm->FindType("InheritsMark"), Cls<InheritsMark>());
    EXPECT_EQ(sm->FindType("Unmarked"), nullptr);
    EXPECT_EQ(sm->FindType("registry_test::AlphaMgr"), nullptr);  // short names only
    EXPECT_TRUE(lines.empty());

    // The failed lookups above are silent, while an empty name earns a warning; hence the check of
    // lines before and after this call.
    EXPECT_EQ(sm->FindType(""), nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"Warring 试图查找空的类型:"});

    std::vector<std::string> walked;
    sm->For([&](const ScriptClass& c) { walked.push_back(c.name); });
    EXPECT_EQ(walked, (std::vector<std::string>{"InheritsMark", "AlphaMgr", "PlainScript"}));

    // The inherited mark is found only when asked to look at the base.
    EXPECT_EQ(ScriptManager::GetCustomAttributes<DynamicScriptAttribute>(*Cls<InheritsMark>(), false).size(),
              0u);
    EXPECT_EQ(ScriptManager::GetCustomAttributes<DynamicScriptAttribute>(*Cls<InheritsMark>(), true).size(),
              1u);
    EXPECT_NE(ScriptManager::GetCustomAttribute<RegisterManager>(*Cls<AlphaMgr>(), true), nullptr);
    EXPECT_EQ(ScriptManager::GetCustomAttribute<RegisterManager>(*Cls<PlainScript>(), true), nullptr);
    std::vector<int> none;
    // nullptr gives nothing to deduce the container type from, so it is spelled out; &none needs
    // no such help.
    EXPECT_TRUE(ScriptManager::IsNullOrEmpty<std::vector<int>>(nullptr));
    EXPECT_TRUE(ScriptManager::IsNullOrEmpty(&none));
}

TEST_F(RegistryTest, TwoMarkedClassesWithOneShortNameAreRefused) {
    auto* sm = ScriptManager::Instance();
    EXPECT_THROW(sm->Initialize({Cls<AlphaMgr>(), Cls<Same>(), Cls<other::Same>()}), ManagerError);
    // What came before the second stays listed.
    EXPECT_EQ(sm->Types(), (std::vector<const ScriptClass*>{Cls<AlphaMgr>(), Cls<Same>()}));
}

TEST_F(RegistryTest, TheWholeProgramIsListedInTheOrderOfFullNames) {
    auto* sm = ScriptManager::Instance();
    // other::Same and Same clash by design of the test above; leave them out of the walk.
    auto all = ScriptRegistry::All();
    // Comparing short names removes both classes, and with them the clash that would make
    // Initialize throw.
    std::erase_if(all, [](const ScriptClass* c) { return c->name == "Same"; });
    sm->Initialize(all);
    ASSERT_NE(sm->FindType("GameDataManager"), nullptr);
    auto types = sm->Types();
    // Initialize keeps the order it is given, so the sorting seen here comes from
    // ScriptRegistry::All. The strict comparison also rules out two entries with one full name.
    for (size_t i = 1; i < types.size(); ++i) EXPECT_LT(types[i - 1]->fullName, types[i]->fullName);
}

TEST_F(RegistryTest, InitOnAnEmptyListCreatesNothingAndIsInit) {
    ScriptManager::Instance()->Initialize(std::vector<const ScriptClass*>{});
    auto* cntr = ManagerCNTR::Instance();
    EXPECT_FALSE(cntr->IsInit());
    // IsInit tells that Init ran to its end, not that a manager exists.
    cntr->Init();
    EXPECT_TRUE(cntr->IsInit());
    EXPECT_TRUE(cntr->Managers().empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(RegistryTest, ManagersGoThroughTheirLifeCycleStepByStep) {
    // PlainScript is listed but has no RegisterManager mark, so Init passes over it. Beta stands
    // before Alpha, and creation and both initialize passes follow that order.
    ScriptManager::Instance()->Initialize({Cls<PlainScript>(), Cls<BetaMono>(), Cls<AlphaMgr>()});
    auto* cntr = ManagerCNTR::Instance();
    cntr->Init();
    ASSERT_TRUE(AlphaMgr::HasExist());
    ASSERT_TRUE(BetaMono::HasExist());
    // A scene-component manager lands on the controller's own object.
    EXPECT_EQ(BetaMono::Get()->gameObject(), cntr->gameObject());
    EXPECT_TRUE(cntr->IsRegisterManager(typeid(AlphaMgr)));
    EXPECT_FALSE(cntr->IsRegisterManager(typeid(PlainScript)));
    EXPECT_EQ(lines, (std::vector<std::string>{"Info 创建管理器:registry_test::BetaMono",
                                               "Info 创建管理器:registry_test::AlphaMgr"}));

    // OnCreate already ran inside Init. Each of these passes visits both managers before the next
    // begins, so every OnInitialize comes before the first OnInitialized.
    cntr->CallMgrsInitialize();
    cntr->CallMgrsInitialized();
    cntr->DestroyManager<BetaMono>();
    cntr->DestroyManager<AlphaMgr>();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"Beta.OnCreate", "Alpha.OnCreate", "Beta.OnInitialize",
                                        "Alpha.OnInitialize", "Beta.OnInitialized", "Alpha.OnInitialized",
                                        "Beta.OnDestroying", "Alpha.OnDestroying"}));
    EXPECT_FALSE(AlphaMgr::HasExist());
    EXPECT_FALSE(BetaMono::HasExist());
    EXPECT_TRUE(cntr->Managers().empty());
}

TEST_F(RegistryTest, EntriesWithoutAManagerAreSkippedAndADoubleRegisterChangesNothing) {
    auto* cntr = ManagerCNTR::Instance();
    // Adds an entry whose mgr is null and returns whether it did; the second call finds the type
    // already there.
    EXPECT_TRUE(cntr->RegisterManager(typeid(AlphaMgr)));
    EXPECT_FALSE(cntr->RegisterManager(typeid(AlphaMgr)));
    ASSERT_EQ(cntr->Managers().size(), 1u);
    EXPECT_EQ(cntr->Managers()[0].mgr, nullptr);
    EXPECT_FALSE(AlphaMgr::HasExist());  // registering creates nothing

    // Both passes must step over the null mgr. DestroyManager then removes the entry although
    // there is no object whose OnDestroying could run.
    cntr->CallMgrsInitialize();
    cntr->CallMgrsInitialized();
    cntr->DestroyManager<AlphaMgr>();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(cntr->IsRegisterManager(typeid(AlphaMgr)));

    // A class registered ahead of Init is refused by it.
    ScriptManager::Instance()->Initialize({Cls<AlphaMgr>()});
    cntr->RegisterManager(typeid(AlphaMgr));
    EXPECT_THROW(cntr->Init(), ManagerError);
    EXPECT_FALSE(AlphaMgr::HasExist());
    EXPECT_FALSE(cntr->IsInit());
}

TEST_F(RegistryTest, CreateManagerFailuresAreThrownWithTheirMessages) {
    // Handmade entries, passed straight to CreateManager without registration. noOp offers no
    // creating operation at all; the other two are copied from it before each gains one.
    ScriptClass noOp;
    noOp.name = "NoBase";
    noOp.id = typeid(int);
    ScriptClass wrongResult = noOp;
    // Its operation runs, but yields an int where a manager pointer is expected.
    wrongResult.name = "WrongResult";
    // The base's operation is found whatever its letter case.
    wrongResult.baseOperations.push_back(
        {"createINSTANCE", false, [](const std::any&) { return std::any(42); }});
    ScriptClass nullResult = noOp;
    nullResult.name = "NullResult";
    // Here the std::any holds the right pointer type with a null value, so checking the type alone
    // would not catch it.
    nullResult.baseOperations.push_back({"CreateInstance", false, [](const std::any&) {
                                             return std::any(static_cast<IBaseManager*>(nullptr));
                                         }});
    struct Case {
        const ScriptClass* cls;
        std::string message;
    } cases[] = {
        {Cls<NotAManager>(), "当前准备激活的管理器没有继承SingleMono或者SingleScript脚本:NotAManager"},
        {&noOp, "当前准备激活的管理器没有继承SingleMono或者SingleScript脚本:NoBase"},
        {&wrongResult, "未知错误,创建管理器失败:WrongResult"},
        {&nullResult, "未知错误,创建管理器失败:NullResult"},
    };
    auto* cntr = ManagerCNTR::Instance();
    for (auto& c : cases) {
        SCOPED_TRACE(c.cls->name);
        // ADD_FAILURE records a missing exception without leaving the loop, so the remaining cases
        // still run.
        try {
            cntr->CreateManager(*c.cls);
            ADD_FAILURE() << "no error";
        } catch (const ManagerError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_TRUE(cntr->Managers().empty());
    EXPECT_TRUE(lines.empty());

    // Through Init the first failure stops the creation; what came before it stays.
    ScriptManager::Instance()->Initialize({Cls<AlphaMgr>(), Cls<NotAManager>()});
    // AlphaMgr is created before NotAManager throws and is not rolled back; TearDown destroys it.
    EXPECT_THROW(cntr->Init(), ManagerError);
    EXPECT_TRUE(AlphaMgr::HasExist());
    EXPECT_FALSE(cntr->IsInit());
}

TEST_F(RegistryTest, CreateManagerOfAClassAlreadyMadeIsTheSingletonError) {
    auto* cntr = ManagerCNTR::Instance();
    cntr->CreateManager<AlphaMgr>();
    try {
        // The refusal carries the singleton's message, not one of the controller's texts from the
        // test above.
        cntr->CreateManager<AlphaMgr>();
        ADD_FAILURE() << "no error";
    } catch (const ManagerError& e) {
        EXPECT_STREQ(e.what(), "当前引用存在无法创建管理器引用!");
    }
}
