/*
 * Checks the life of game objects: when component callbacks run, when destruction takes effect,
 * and how activity, hierarchy, paths and copies behave. Probe writes its callbacks as
 * "tag.Callback" through a global pointer into the fixture's log, and the tests compare that log
 * with the expected order. Time advances when a test calls `driver->step()`, so whatever is
 * checked before a step must have happened inside the call itself. Pointers to destroyed objects
 * dangle, which is why the tests watch such objects through Ref.
 */
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Set and cleared by the fixture. While it is null, Probe drops its notes.
std::vector<std::string>* gLog = nullptr;

class Probe : public Component {
    BP_TYPE(Probe)
  public:
    std::string tag = "p";
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        // Off by default, so the log holds just the lifecycle callbacks. `updates` counts in
        // either case.
        if (noteUpdates) Note("Update");
    }
    void LateUpdate() override {
        if (noteUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) {
        if (gLog) gLog->push_back(tag + "." + what);
    }
    int updates = 0;
    bool noteUpdates = false;
};

class GameObjectTest : public testsupport::EngineTest {
  protected:
    GameObjectTest() { gLog = &log; }
    // This body runs before `log` and the base class are destroyed, so a Probe torn down later
    // finds null instead of a dead vector.
    ~GameObjectTest() override { gLog = nullptr; }
    std::vector<std::string> log;
};

TEST_F(GameObjectTest, LifecycleRunsInOrderAndStartWaitsForTheNextFrame) {
    GameObject* g = GameObject::Create("a");
    auto* p = g->AddComponent<Probe>();
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    // Switched on after Awake and OnEnable, which are noted regardless of this flag.
    p->noteUpdates = true;
    driver->step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
    log.clear();
    Destroy(g);
    EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
    driver->step();
    // The object still gets the whole frame after Destroy, and only then OnDisable followed by
    // OnDestroy.
    EXPECT_EQ(log, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(GameObjectTest, InactiveObjectsAwakeOnlyWhenFirstActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent);
    // Adding a component under an inactive parent runs none of its callbacks, not even Awake.
    child->AddComponent<Probe>();
    driver->step();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own flag and ignores the parent; activeInHierarchy takes the
    // parent into account.
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    // A second round of switching off and on brings OnDisable and OnEnable but no second Awake.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
}

TEST_F(GameObjectTest, DisabledComponentGetsNoUpdatesAndNoStartUntilEnabled) {
    GameObject* g = GameObject::Create("a");
    auto* p = g->AddComponent<Probe>();
    // AddComponent has already run Awake and OnEnable, so disabling adds OnDisable. Start has not
    // run yet and waits for the component to be enabled again.
    p->set_enabled(false);
    driver->step(3);
    EXPECT_EQ(p->updates, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable"}));
    p->set_enabled(true);
    driver->step();
    EXPECT_EQ(p->updates, 1);
    // The Update of this frame leaves no note because `noteUpdates` is false, so Start is the last
    // entry.
    EXPECT_EQ(log.back(), "p.Start");
}

TEST_F(GameObjectTest, RefReadsNullOnceTheObjectIsGone) {
    GameObject* g = GameObject::Create("a");
    Ref<GameObject> ref(g);
    // The transform goes with its object, so a Ref to it must turn null at the same moment.
    Ref<RectTransform> rt(g->transform());
    Destroy(g);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    driver->step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rt);
    EXPECT_EQ(eng->scenes().roots().size(), 0u);
}

TEST_F(GameObjectTest, DestroyingAParentDuringUpdateSkipsItsChildrenSafely) {
    struct Killer : Component {
        const char* TypeName() const override { return "Killer"; }
        GameObject* victim = nullptr;
        void Update() override {
            if (victim) DestroyImmediate(victim);
            // Cleared after use so that later updates do not destroy a freed object again.
            victim = nullptr;
        }
    };
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* bChild = GameObject::Create("bc", b);
    auto* probe = bChild->AddComponent<Probe>();
    Ref<Probe> probeRef(probe);
    a->AddComponent<Killer>()->victim = b;
    // Start and the first Update share a frame, as
    // LifecycleRunsInOrderAndStartWaitsForTheNextFrame shows, so the Killer already strikes in
    // this step. The next step then runs with b and its child gone from the lists.
    driver->step();  // Start
    driver->step();  // a destroys b before b's child updates
    // `probe` itself dangles by now, so the test asks the Ref.
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(eng->scenes().roots().size(), 1u);
}

TEST_F(GameObjectTest, FindByPathAndSiblingOrder) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", root);
    GameObject* deep = GameObject::Create("deep", b);
    deep->SetActive(false);
    EXPECT_EQ(root->Find("b/deep"), deep) << "inactive objects are found too";
    EXPECT_EQ(root->Find("b/missing"), nullptr);
    // Each ".." climbs one parent: from deep to b, then to root.
    EXPECT_EQ(deep->Find("../.."), root);
    EXPECT_EQ(root->FindDeep("deep"), deep);
    // The scene-wide search takes a path that begins with the root's name, while `root->Find`
    // starts below root.
    EXPECT_EQ(eng->scenes().Find("root/b/deep"), deep);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    // The order was a, b, then b, a after SetAsFirstSibling; index 0 puts a in front again.
    a->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(deep->Path(), "root/b/deep");
}

TEST_F(GameObjectTest, ReparentingKeepsTheWorldPositionAndRefusesCycles) {
    GameObject* left = GameObject::Create("left");
    left->transform()->SetAnchoredPosition({100, 100});
    left->transform()->SetLocalScale({2, 2, 1});
    GameObject* right = GameObject::Create("right");
    right->transform()->SetAnchoredPosition({300, 500});
    GameObject* item = GameObject::Create("item", left);
    item->transform()->SetAnchoredPosition({10, 0});
    Vector3 before = item->transform()->position();
    // left stands at x 100 with scale 2, so the item's offset of 10 counts double: 100 + 2 * 10 =
    // 120.
    EXPECT_FLOAT_EQ(before.x, 120);
    item->SetParent(right, true);
    Vector3 after = item->transform()->position();
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    // The factor 2 came from left. Since right is not scaled, the item's own scale has to take it
    // over when it moves.
    EXPECT_NEAR(item->transform()->lossyScale().x, 2, 1e-5);
    right->SetParent(item);  // would be a cycle
    // The move is refused without an exception and right stays a root.
    EXPECT_EQ(right->parent(), nullptr);
}

TEST_F(GameObjectTest, MovingUnderAnInactiveParentDisables) {
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    GameObject* g = GameObject::Create("g");
    g->AddComponent<Probe>();
    // Drops Awake and OnEnable, so the log shows what the move alone causes.
    log.clear();
    g->SetParent(hidden);
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable"}));
    EXPECT_FALSE(g->activeInHierarchy());
}

TEST_F(GameObjectTest, InstantiateCopiesTheTreeAndWakesTheCopy) {
    GameObject* g = GameObject::Create("orig");
    g->transform()->SetSizeDelta({40, 50});
    GameObject* c = GameObject::Create("child", g);
    c->SetActive(false);
    GameObject* copy = Instantiate(g);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, g);
    EXPECT_EQ(copy->transform()->sizeDelta(), Vector2(40, 50));
    ASSERT_EQ(copy->childCount(), 1);
    // The child's own inactive flag is copied too, although the copied root is active.
    EXPECT_FALSE(copy->GetChild(0)->activeSelf());
}

TEST_F(GameObjectTest, SceneUnloadKeepsOnlyMarkedRoots) {
    GameObject* keep = GameObject::Create("keep");
    DontDestroyOnLoad(GameObject::Create("inner", keep));  // marks the root
    GameObject::Create("go");
    Ref<GameObject> keepRef(keep);
    // No frame runs after this call, so the unmarked root has to be gone when it returns.
    eng->scenes().UnloadCurrent();
    EXPECT_TRUE(keepRef);
    ASSERT_EQ(eng->scenes().roots().size(), 1u);
    EXPECT_EQ(eng->scenes().roots()[0]->name, "keep");
}

}  // namespace
