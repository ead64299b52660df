#include <gtest/gtest.h>

#include "support/SceneFixture.h"
#include "ui/BaseUI.h"

namespace singleton_test {

struct Counted : NormalSingleScript<Counted> {
    int initialized = 0;
    void OnInitialize() override { ++initialized; }
};

class ScenePanel : public MonoSingleton<ScenePanel> {};
// A panel with a creation step of its own never records itself; the scene search finds it.
class OwnAwakePanel : public MonoSingleton<OwnAwakePanel> {
protected:
    void Awake() override {}
};
class PlainMono : public NormalSingleMono<PlainMono> {};

struct Script : SingleScript<Script> {
    // Static, because it is read after the instance has been destroyed.
    static inline int destroyed = 0;
    void OnDestroying() override { ++destroyed; }
};
class MonoMgr : public SingleMono<MonoMgr> {};

}  // namespace singleton_test

using namespace singleton_test;
using SingletonTest = SceneFixture;

TEST_F(SingletonTest, NormalSingleScriptInitializesOnceOnFirstAccess) {
    Counted* a = Counted::Instance();
    Counted* b = Counted::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->initialized, 1);
}

TEST_F(SingletonTest, MonoSingletonFindsCreatesUnderCommonManagerOrGivesNothing) {
    // Neither in the scene nor a "CommonManager": nothing, silently.
    EXPECT_EQ(ScenePanel::Instance(), nullptr);
    EXPECT_TRUE(console.empty());

    auto* common = engine::GameObject::Create("CommonManager");
    // With no panel to find, Instance builds one under "CommonManager" and names its object by the
    // full type name.
    ScenePanel* made = ScenePanel::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->parent(), common);
    EXPECT_EQ(made->gameObject()->name(), "singleton_test::ScenePanel");
    EXPECT_EQ(ScenePanel::Instance(), made);

    // Destroyed: the next access searches again and finds a newly created object.
    engine::Destroy(made->gameObject());
    driver.Step();
    // With the parent gone too, Instance has nowhere to build a panel and must return fresh.
    engine::Destroy(common);
    driver.Step();
    auto* fresh = engine::GameObject::Create("Fresh")->AddComponent<ScenePanel>();
    EXPECT_EQ(ScenePanel::Instance(), fresh);
}

TEST_F(SingletonTest, MonoSingletonWithOwnAwakeIsFoundBySearch) {
    auto* panel = engine::GameObject::Create("P")->AddComponent<OwnAwakePanel>();
    EXPECT_EQ(OwnAwakePanel::Instance(), panel);
}

TEST_F(SingletonTest, NormalSingleMonoMakesAnUnnamedObjectWhenMissing) {
    // Unlike MonoSingleton, this base creates its instance without a "CommonManager".
    PlainMono* m = PlainMono::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name(), "New Game Object");
    // A component created later records itself in place of the first.
    auto* second = engine::GameObject::Create("Second")->AddComponent<PlainMono>();
    EXPECT_EQ(PlainMono::Instance(), second);
}

TEST_F(SingletonTest, SingleScriptLifeCycleAndErrors) {
    try {
        Script::Get();
        FAIL() << "Get without an instance must throw";
    } catch (const ManagerError& e) {
        EXPECT_STREQ(e.what(), "无法获取未初始化的引用!");
    }
    Script* s = ManagerFactory::CreateScript<Script>();
    EXPECT_TRUE(Script::HasExist());
    EXPECT_EQ(Script::Get(), s);
    EXPECT_EQ(s->GetManagerType(), std::type_index(typeid(Script)));
    try {
        ManagerFactory::CreateScript<Script>();
        FAIL() << "a second CreateInstance must throw";
    } catch (const ManagerError& e) {
        EXPECT_STREQ(e.what(), "当前引用存在无法创建管理器引用!");
    }
    // The static count may already be above zero when the test starts, so just the difference is
    // checked.
    int before = Script::destroyed;
    s->Destroy();
    EXPECT_EQ(Script::destroyed, before + 1);
    EXPECT_FALSE(Script::HasExist());
}

TEST_F(SingletonTest, SingleMonoCreatesOnTheGivenObjectOrANamedOne) {
    try {
        MonoMgr::Get();
        FAIL();
    } catch (const ManagerError& e) {
        EXPECT_EQ(std::string(e.what()), "无法获取未初始化的引用:singleton_test::MonoMgr");
    }
    // An empty std::any names no host, so a new object is made, named by the short type name.
    MonoMgr* m = ManagerFactory::CreateMono<MonoMgr>(std::any{});
    EXPECT_EQ(m->gameObject()->name(), "MonoMgr");
    EXPECT_EQ(m->GetGameObject(), m->gameObject());
    EXPECT_THROW(ManagerFactory::CreateMono<MonoMgr>(std::any{}), ManagerError);
    m->Destroy();
    // A new manager may be created as soon as Destroy returns; the step lets the engine finish
    // with the old object.
    EXPECT_FALSE(MonoMgr::HasExist());
    driver.Step();

    auto* host = engine::GameObject::Create("Host");
    MonoMgr* onHost = ManagerFactory::CreateMono<MonoMgr>(std::any(host));
    EXPECT_EQ(onHost->gameObject(), host);
    onHost->Destroy();
}
