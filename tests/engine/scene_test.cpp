/*
 * Checks the scene tree from the outside: how objects are found, ordered, reparented and switched
 * on and off, and how Instantiate and CloneDetached copy them. The tests build small trees with
 * GameObject::Create, which puts objects in the active scene, or start from CreateDetached, which
 * keeps a template outside it. Counter writes its object's name to g_awoken when it wakes, so that
 * shared list shows which objects woke, in what order and how often. SceneTest empties the list
 * before each test. Tag and Loose serve the copying tests as a registered and an unregistered
 * class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Names of the objects whose Counter woke, in wake order. A copy keeps the name of its original,
// so a repeated entry such as Thing, Thing means two objects and not one that woke twice.
std::vector<std::string> g_awoken;

// A behaviour with copied fields of several kinds.
class Counter : public Behaviour {
public:
    int hp = 0;
    std::string label;
    std::vector<int> list;

protected:
    // Waking happens once in a component's life, so an entry stands for one Counter and not for
    // one activation.
    void Awake() override { g_awoken.push_back(name()); }
};
// Registration is what lets Instantiate reproduce the class; an unregistered component is left out
// of the copy and reported as an error.
BINGO_REGISTER_COMPONENT(Counter);

// A plain component.
class Tag : public Component {
public:
    std::string text;
};
BINGO_REGISTER_COMPONENT(Tag);

// Never registered: Instantiate cannot copy it.
class Loose : public Component {};

// Lists the children in sibling order, inactive ones included, so comparing with a Names list
// checks order as well as membership.
std::vector<std::string> ChildNames(const GameObject& go) {
    std::vector<std::string> out;
    for (size_t i = 0; i < go.childCount(); ++i) out.push_back(go.GetChild(i)->name());
    return out;
}

// Gives the roots of the active scene in the order that GetSiblingIndex counts for them: R2, P
// means index 0 and 1.
std::vector<std::string> RootNames() {
    std::vector<std::string> out;
    for (auto& r : Scene::Active().roots()) out.push_back(r->name());
    return out;
}

using Names = std::vector<std::string>;

class SceneTest : public SceneFixture {
protected:
    // The list is emptied after the base set-up, so names left by an earlier test or added during
    // that set-up do not count.
    void SetUp() override {
        SceneFixture::SetUp();
        g_awoken.clear();
    }
};

// ---- finding ----

TEST_F(SceneTest, FindByNameAndPathSeeOnlyActiveObjects) {
    // Root ─ Panel ─ Button
    //      └ Hidden(off) ─ Deep
    // Other ─ Panel(off)
    auto* root = GameObject::Create("Root");
    // Two objects are called Panel, one active and one not, and the plain query for that name must
    // settle on the active one.
    auto* panel = GameObject::Create("Panel", root);
    auto* button = GameObject::Create("Button", panel);
    auto* hidden = GameObject::Create("Hidden", root);
    GameObject::Create("Deep", hidden);
    hidden->SetActive(false);
    auto* other = GameObject::Create("Other");
    GameObject::Create("Panel", other)->SetActive(false);
    auto* offRoot = GameObject::Create("OffRoot");
    GameObject::Create("Kid", offRoot);
    // Kid's own flag stays on, yet it must not be found: the search goes by the state of the whole
    // chain of parents.
    offRoot->SetActive(false);

    struct Case {
        const char* query;
        GameObject* expected;
    };
    // A query without a slash matches at any depth. One with a slash is walked from a root, name
    // by name, and a leading slash changes nothing. So Button is found by itself, while
    // Panel/Button is not, because Panel is no root.
    for (auto c : std::vector<Case>{
             {"Root", root},
             {"Button", button},
             {"Panel", panel},
             {"Root/Panel/Button", button},
             {"/Root/Panel", panel},
             {"Root/Panel", panel},
             {"Other/Panel", nullptr},  // inactive
             {"Hidden", nullptr},
             {"Deep", nullptr},
             {"Root/Hidden/Deep", nullptr},
             {"OffRoot", nullptr},
             {"OffRoot/Kid", nullptr},
             {"Kid", nullptr},
             {"Panel/Button", nullptr},  // a path starts at a root
             {"Root/Missing", nullptr},
             {"Missing", nullptr},
             {"", nullptr},
         }) {
        EXPECT_EQ(GameObject::FindByName(c.query), c.expected) << c.query;
    }
}

TEST_F(SceneTest, FindByPathTriesEveryRootOfThatName) {
    // This first UI has no children, so a search that gave up after the first matching root would
    // return null.
    GameObject::Create("UI");
    auto* second = GameObject::Create("UI");
    auto* target = GameObject::Create("Bar", GameObject::Create("Top", second));
    EXPECT_EQ(GameObject::FindByName("UI/Top/Bar"), target);
}

TEST_F(SceneTest, ChildPathsFromAnObject) {
    auto* scroll = GameObject::Create("Scroll");
    auto* viewport = GameObject::Create("Viewport", scroll);
    auto* content = GameObject::Create("Content", viewport);
    auto* firstItem = GameObject::Create("Item", content);
    GameObject::Create("Item", content);
    auto* off = GameObject::Create("Off", scroll);
    auto* offChild = GameObject::Create("Child", off);
    off->SetActive(false);
    struct Case {
        const char* path;
        GameObject* expected;
    };
    for (auto c : std::vector<Case>{
             {"Viewport", viewport},
             {"Viewport/Content", content},
             {"Viewport/Content/Item", firstItem},  // the first of that name
             {"Off/Child", offChild},               // child paths see inactive objects too
             {"Content", nullptr},                  // not a direct child
             {"Viewport/Missing", nullptr},
             {"Scroll/Viewport", nullptr},  // relative to the object, not including it
         }) {
        EXPECT_EQ(scroll->Find(c.path), c.expected) << c.path;
    }
    // Path includes the root's own name, so its result suits FindByName but not a Find on that
    // same root.
    EXPECT_EQ(content->Path(), "Scroll/Viewport/Content");
}

TEST_F(SceneTest, FindObjectsOfTypeSkipInactiveUnlessAsked) {
    auto* a = GameObject::Create("A")->AddComponent<Counter>();
    auto* off = GameObject::Create("Off");
    // B itself stays on; it is the parent's state that keeps it out of the default search.
    auto* b = GameObject::Create("B", off)->AddComponent<Counter>();
    off->SetActive(false);
    auto* c = GameObject::Create("C")->AddComponent<Counter>();
    c->enabled(false);  // a disabled component on an active object is still found
    GameObject::Create("D")->AddComponent<Tag>();

    EXPECT_EQ(GameObject::FindObjectOfType<Counter>(), a);
    EXPECT_EQ(GameObject::FindObjectsOfType<Counter>(), (std::vector<Counter*>{a, c}));
    EXPECT_EQ(GameObject::FindObjectsOfType<Counter>(true), (std::vector<Counter*>{a, b, c}));
    EXPECT_EQ(GameObject::FindObjectsOfType<Behaviour>().size(), 2u);  // by base class
    // The three are a, c and the Tag on D. Transforms are not among the components this search
    // returns, or the count would be higher.
    EXPECT_EQ(GameObject::FindObjectsOfType<Component>().size(), 3u);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(GameObject::FindObjectOfType<Counter>(), c);
    // GetComponentInChildren leaves out inactive objects unless asked. GetComponentInParent starts
    // at the component's own object, so it returns b even though the parent is off.
    EXPECT_EQ(off->GetComponentInChildren<Counter>(), nullptr);
    EXPECT_EQ(off->GetComponentInChildren<Counter>(true), b);
    EXPECT_EQ(b->GetComponentInParent<Counter>(), b);
}

// ---- hierarchy ----

TEST_F(SceneTest, SiblingOrder) {
    auto* p = GameObject::Create("P");
    GameObject* kids[4];
    for (int i = 0; i < 4; ++i) kids[i] = GameObject::Create(std::string(1, static_cast<char>('a' + i)), p);
    GameObject *a = kids[0], *b = kids[1], *c = kids[2], *d = kids[3];
    struct Step {
        std::function<void()> act;
        Names expected;
    };
    // Each step acts on the order the one before it left, so the rows cannot be rearranged.
    // SetSiblingIndex takes the object out first and counts afterwards: from c, d, b, a, moving c
    // to 2 leaves d, b, a and puts c before a, giving d, b, c, a. An index past the end, such as
    // 99, means last.
    const std::vector<Step> steps = {
        {[&] {}, {"a", "b", "c", "d"}},
        {[&] { c->SetAsFirstSibling(); }, {"c", "a", "b", "d"}},
        {[&] { c->SetAsFirstSibling(); }, {"c", "a", "b", "d"}},
        {[&] { a->SetAsLastSibling(); }, {"c", "b", "d", "a"}},
        {[&] { d->SetSiblingIndex(1); }, {"c", "d", "b", "a"}},
        {[&] { c->SetSiblingIndex(2); }, {"d", "b", "c", "a"}},
        {[&] { d->SetSiblingIndex(99); }, {"b", "c", "a", "d"}},
        {[&] { b->SetSiblingIndex(3); }, {"c", "a", "d", "b"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        EXPECT_EQ(ChildNames(*p), steps[i].expected) << "step " << i;
        // Each child's index must lead back to that child, so a stale index shows up even when the
        // names are in the right order.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(p->GetChild(static_cast<size_t>(kids[k]->GetSiblingIndex())), kids[k]);
    }
    // Roots have an order too.
    auto* r2 = GameObject::Create("R2");
    r2->SetAsFirstSibling();
    EXPECT_EQ(RootNames(), (Names{"R2", "P"}));
    EXPECT_EQ(r2->GetSiblingIndex(), 0);
    EXPECT_EQ(p->GetSiblingIndex(), 1);
}

TEST_F(SceneTest, SetParentMovesAndRefusesCycles) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a);
    auto* c = GameObject::Create("C", b);
    auto* other = GameObject::Create("Other");
    GameObject::Create("First", other);

    // SetParent adds the object after the new parent's existing children, hence First and then C
    // below.
    c->SetParent(other);
    EXPECT_EQ(c->parent(), other);
    EXPECT_EQ(ChildNames(*other), (Names{"First", "C"}));
    EXPECT_EQ(b->childCount(), 0u);
    EXPECT_EQ(GameObject::FindByName("Other/C"), c);

    // A cycle is refused and changes nothing.
    for (auto* target : {a, b}) {
        // Clearing the console makes sure that the error read below comes from this attempt. The
        // two targets are a itself and its own child b.
        console.clear();
        a->SetParent(target);
        EXPECT_EQ(a->parent(), nullptr);
        EXPECT_EQ(b->parent(), a);
        // Ends the test if nothing was logged, because back() needs at least one entry.
        ASSERT_FALSE(console.empty());
        EXPECT_EQ(console.back().type, LogType::Error);
    }
    // A refused move must not take the object out and add it again, which would give Other, A.
    EXPECT_EQ(RootNames(), (Names{"A", "Other"}));

    // A null parent turns the object into a root, placed after the existing ones.
    b->SetParent(nullptr);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(RootNames(), (Names{"A", "Other", "B"}));
    EXPECT_EQ(b->Path(), "B");
}

TEST_F(SceneTest, SetParentActivatesAndDeactivates) {
    auto* on = GameObject::Create("On");
    auto* off = GameObject::Create("Off");
    off->SetActive(false);
    auto* moving = GameObject::Create("Moving", off);  // created under an inactive parent: not awoken
    auto* counter = moving->AddComponent<Counter>();
    EXPECT_TRUE(g_awoken.empty());
    EXPECT_FALSE(counter->isActiveAndEnabled());

    // The first move under an active parent wakes the component. The later moves only switch it
    // off and on, so the list still holds one name at the end.
    moving->SetParent(on);
    EXPECT_EQ(g_awoken, (Names{"Moving"}));
    EXPECT_TRUE(counter->isActiveAndEnabled());
    moving->SetParent(off);
    EXPECT_FALSE(counter->isActiveAndEnabled());
    // A root has no ancestor that could be off, so its own flag alone decides and the component is
    // active again.
    moving->SetParent(nullptr);
    EXPECT_TRUE(counter->isActiveAndEnabled());
    EXPECT_EQ(g_awoken.size(), 1u);
}

TEST_F(SceneTest, ActiveInHierarchyFollowsEveryAncestor) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a);
    auto* c = GameObject::Create("C", b);
    struct Case {
        bool a, b, c;
    };
    // Counts through all eight settings, with bit 0 for a, bit 1 for b and bit 2 for c. For bits =
    // 5, a and c are on and b is off: only a is active in the hierarchy, while c's own flag still
    // reads on. All three flags are set in every round, so nothing carries over.
    for (int bits = 0; bits < 8; ++bits) {
        Case k{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        a->SetActive(k.a);
        b->SetActive(k.b);
        c->SetActive(k.c);
        SCOPED_TRACE(bits);
        EXPECT_EQ(a->activeInHierarchy(), k.a);
        EXPECT_EQ(b->activeInHierarchy(), k.a && k.b);
        EXPECT_EQ(c->activeInHierarchy(), k.a && k.b && k.c);
        EXPECT_EQ(c->activeSelf(), k.c);
    }
}

// ---- Instantiate ----

// Panel (Counter hp 7, Tag) ─ Title (off, Counter) ─ Body ─ Button, Icon
std::unique_ptr<GameObject> MakeTemplate() {
    auto t = GameObject::CreateDetached("Panel");
    auto& rt = t->transform();
    // The values differ from field to field, so a copy that mixed two of them up would fail, and
    // each is exact in a float, so equality is a fair comparison.
    rt.anchorMin({0, 0.5f});
    rt.anchorMax({1, 0.5f});
    rt.pivot({0, 1});
    rt.anchoredPosition({10, -20});
    rt.sizeDelta({300, 40});
    rt.localScale({2, 2, 1});
    rt.localRotationZ(45);
    auto* counter = t->AddComponent<Counter>();
    counter->hp = 7;
    counter->label = "gold";
    counter->list = {1, 2, 3};
    t->AddComponent<Tag>()->text = "tag";
    auto* title = GameObject::Create("Title", t.get());
    title->AddComponent<Counter>()->hp = 1;
    // The copy thus has one Counter that must stay asleep while the one on its root wakes.
    title->SetActive(false);
    auto* body = GameObject::Create("Body", t.get());
    body->transform().anchoredPosition({5, 6});
    GameObject::Create("Button", body);
    GameObject::Create("Icon", body);
    return t;
}

TEST_F(SceneTest, InstantiateMakesADeepCopyAndWakesOnlyTheCopy) {
    auto tmpl = MakeTemplate();
    EXPECT_TRUE(g_awoken.empty());  // a template has no lifecycle
    EXPECT_FALSE(tmpl->inScene());

    auto* copy = Instantiate(*tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Panel");
    EXPECT_TRUE(copy->inScene());
    EXPECT_EQ(copy->parent(), nullptr);
    // The search through the scene and the one from the copy must meet at the same object, which
    // shows that the scene leads into the copy and not into the template of the same name.
    EXPECT_EQ(GameObject::FindByName("Panel/Body/Icon"), copy->Find("Body/Icon"));
    EXPECT_EQ(ChildNames(*copy), (Names{"Title", "Body"}));
    EXPECT_EQ(ChildNames(*copy->Find("Body")), (Names{"Button", "Icon"}));
    EXPECT_FALSE(copy->Find("Title")->activeSelf());
    EXPECT_TRUE(copy->Find("Body")->activeSelf());

    auto& rt = copy->transform();
    EXPECT_EQ(rt.anchorMin(), Vector2(0, 0.5f));
    EXPECT_EQ(rt.anchorMax(), Vector2(1, 0.5f));
    EXPECT_EQ(rt.pivot(), Vector2(0, 1));
    EXPECT_EQ(rt.anchoredPosition(), Vector2(10, -20));
    EXPECT_EQ(rt.sizeDelta(), Vector2(300, 40));
    EXPECT_EQ(rt.localScale(), Vector3(2, 2, 1));
    EXPECT_EQ(rt.localRotationZ(), 45);
    EXPECT_EQ(rt.gameObject(), copy);
    EXPECT_EQ(copy->Find("Body")->transform().anchoredPosition(), Vector2(5, 6));

    auto* counter = copy->GetComponent<Counter>();
    ASSERT_NE(counter, nullptr);
    // Equal fields alone would not tell a copy from the template's own component, so the pointer
    // and the owner are checked too.
    EXPECT_NE(counter, tmpl->GetComponent<Counter>());
    EXPECT_EQ(counter->gameObject(), copy);
    EXPECT_EQ(counter->hp, 7);
    EXPECT_EQ(counter->label, "gold");
    EXPECT_EQ(counter->list, (std::vector<int>{1, 2, 3}));
    ASSERT_NE(copy->GetComponent<Tag>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Tag>()->text, "tag");
    EXPECT_EQ(copy->Find("Title")->GetComponent<Counter>()->hp, 1);

    // Only the copy's active part woke; the inactive child wakes when switched on.
    EXPECT_EQ(g_awoken, (Names{"Panel"}));
    copy->Find("Title")->SetActive(true);
    EXPECT_EQ(g_awoken, (Names{"Panel", "Title"}));

    // The copy is independent of its template.
    counter->list.push_back(4);
    copy->name("Renamed");
    EXPECT_EQ(tmpl->GetComponent<Counter>()->list.size(), 3u);
    EXPECT_EQ(tmpl->name(), "Panel");
    EXPECT_FALSE(tmpl->inScene());
}

TEST_F(SceneTest, InstantiateUnderAParentAndFromASceneObject) {
    auto* holder = GameObject::Create("Holder");
    GameObject::Create("Existing", holder);
    auto* original = GameObject::Create("Thing");
    original->AddComponent<Counter>()->hp = 3;
    original->transform().anchoredPosition({1, 2});
    original->transform().localZ(3);
    // Fixes the starting point: in an active scene object the component wakes as it is added, so
    // any later entry comes from a copy.
    ASSERT_EQ(g_awoken, (Names{"Thing"}));

    auto* copy = Instantiate(*original, holder);
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_EQ(ChildNames(*holder), (Names{"Existing", "Thing"}));
    EXPECT_EQ(copy->GetComponent<Counter>()->hp, 3);
    // The placement inside the parent is copied as it stands.
    EXPECT_EQ(copy->transform().anchoredPosition(), Vector2(1, 2));
    EXPECT_EQ(copy->transform().localZ(), 3);
    EXPECT_EQ(g_awoken, (Names{"Thing", "Thing"}));  // the copy, once; the original not again

    // Under an inactive parent the copy waits for activation.
    holder->SetActive(false);
    Instantiate(*original, holder);
    EXPECT_EQ(g_awoken.size(), 2u);
    // Holder now has two copies. The first woke earlier and is merely switched back on; only the
    // second is new, so the count goes from 2 to 3 and not to 4.
    holder->SetActive(true);
    EXPECT_EQ(g_awoken.size(), 3u);
}

TEST_F(SceneTest, InstantiateKeepsTheEnabledFlag) {
    auto tmpl = GameObject::CreateDetached("T");
    tmpl->AddComponent<Counter>()->enabled(false);
    auto* copy = Instantiate(*tmpl);
    EXPECT_FALSE(copy->GetComponent<Counter>()->enabled());
    EXPECT_EQ(g_awoken, (Names{"T"}));  // Awake still runs for a disabled behaviour
}

TEST_F(SceneTest, InstantiateOfAComponentReturnsTheMatchingCopy) {
    auto tmpl = GameObject::CreateDetached("T");
    tmpl->AddComponent<Loose>();  // not copied: must not shift the match
    auto* first = tmpl->AddComponent<Counter>();
    first->hp = 1;
    auto* second = tmpl->AddComponent<Counter>();
    second->hp = 2;
    tmpl->AddComponent<Tag>();

    // The whole object is copied and the counterpart of second is returned. Loose, first, second,
    // Tag become Counter, Counter, Tag in the copy, so a position counted with Loose included
    // would land on Tag; hp 2 shows that the right Counter came back.
    Counter* c2 = Instantiate(*second);
    ASSERT_NE(c2, nullptr);
    EXPECT_NE(c2->gameObject(), tmpl.get());
    EXPECT_EQ(c2->hp, 2);
    // Each call makes a further object, so c1 and c2 belong to different copies.
    Counter* c1 = Instantiate(*first);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->hp, 1);
    Tag* tag = Instantiate(*tmpl->GetComponent<Tag>());
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->gameObject()->inScene());
    // The text of typeid names depends on the compiler, so the expected message is built from
    // typeid and not written out.
    EXPECT_TRUE(Logged(LogType::Error,
                       std::string("Instantiate: component class not registered: ") + typeid(Loose).name()));
    EXPECT_EQ(c1->gameObject()->GetComponent<Loose>(), nullptr);
}

TEST_F(SceneTest, CloneDetachedHasNoLifecycle) {
    auto tmpl = MakeTemplate();
    auto clone = CloneDetached(*tmpl);
    EXPECT_TRUE(g_awoken.empty());
    EXPECT_FALSE(clone->inScene());
    EXPECT_EQ(GameObject::FindByName("Panel"), nullptr);
    // With true the search includes inactive objects, so null here means the clone is outside the
    // scene and not just switched off.
    EXPECT_EQ(GameObject::FindObjectOfType<Counter>(true), nullptr);
    EXPECT_EQ(ChildNames(*clone), (Names{"Title", "Body"}));
    EXPECT_EQ(clone->GetComponent<Counter>()->label, "gold");
    EXPECT_FALSE(clone->Find("Title")->activeSelf());
    // A clone is a template in its own right.
    auto* copy = Instantiate(*clone);
    EXPECT_EQ(g_awoken, (Names{"Panel"}));
    EXPECT_EQ(copy->Find("Body/Button")->Path(), "Panel/Body/Button");
}

TEST_F(SceneTest, TemplatesStayOutOfTheFrameLoop) {
    auto tmpl = MakeTemplate();
    driver.RunFrames(3);
    EXPECT_TRUE(g_awoken.empty());
    // The template carries two Counters, so zero after three frames shows that neither was taken
    // into the loop.
    EXPECT_EQ(Scene::Active().behaviourCount(), 0u);
    DestroyImmediate(tmpl->Find("Body"));  // a template child is removed at once, no lifecycle
    EXPECT_EQ(ChildNames(*tmpl), (Names{"Title"}));
}

}  // namespace
