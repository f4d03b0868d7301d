// The frame loop's lists of components to update, kept as objects change during a frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Points at the running fixture's `calls`. Ticker writes through it without a null check, so a
// Ticker may update only while a FrameListsTest object is alive.
std::vector<std::string>* gCalls = nullptr;

// Logs "name.Update" and "name.Late"; runs `onUpdate` once, in its next Update.
class Ticker : public Component {
    BP_TYPE(Ticker)
  public:
    std::string id;
    std::function<void()> onUpdate;
    void Update() override {
        // Logged before the callback runs, so a Ticker that destroys itself in `onUpdate` still
        // leaves its own "Update" entry.
        gCalls->push_back(id + ".Update");
        // The callback is moved into the local `fn` and the member is emptied before the call. A
        // callback may therefore destroy this Ticker: the running function is not stored in it,
        // and no member is touched afterwards.
        if (auto fn = std::exchange(onUpdate, nullptr)) fn();
    }
    void LateUpdate() override { gCalls->push_back(id + ".Late"); }
};

// Only Start: nothing for the per-frame lists.
class StartOnly : public Component {
    BP_TYPE(StartOnly)
  public:
    int starts = 0;
    void Start() override { ++starts; }
};

// Does `action` to itself in Start.
class StartActor : public Component {
    BP_TYPE(StartActor)
  public:
    // Must be set before the object's first frame, because Start calls it unchecked and an empty
    // std::function throws when called.
    std::function<void(StartActor*)> action;
    int updates = 0;
    void Start() override { action(this); }
    void Update() override { ++updates; }
};

// Overrides Update but not LateUpdate, so it should count once in trackedUpdates() and not at all
// in trackedLateUpdates().
class UpdateOnly : public Component {
    BP_TYPE(UpdateOnly)
  public:
    int updates = 0;
    void Update() override { ++updates; }
};

class FrameListsTest : public testsupport::EngineTest {
  protected:
    FrameListsTest() { gCalls = &calls; }
    ~FrameListsTest() override { gCalls = nullptr; }

    // The object and its Ticker share one name. `id` is set after AddComponent returns, which is
    // early enough because Ticker logs nothing before its first Update.
    Ticker* Make(const std::string& id, GameObject* parent = nullptr) {
        auto* t = GameObject::Create(id, parent)->AddComponent<Ticker>();
        t->id = id;
        return t;
    }
    // The calls of one frame.
    std::vector<std::string> Frame() {
        // Clearing first limits the result to this one frame. The result is a copy, so the next
        // call does not change it.
        calls.clear();
        driver->step();
        return calls;
    }
    using Calls = std::vector<std::string>;
    std::vector<std::string> calls;
};

TEST_F(FrameListsTest, ChangesDuringUpdateReachTheListsAtOnce) {
    struct Case {
        const char* what;
        std::function<void(Ticker* a, Ticker* b)> change;  // run by a's Update, before b's
        Calls thisFrame, nextFrame;
    };
    // `thisFrame` is the frame in which a makes the change, and `nextFrame` shows what lasts. In
    // the "disabled and enabled again" case b loses the rest of the running frame, yet the next
    // frame has it back behind a.
    const std::vector<Case> cases = {
        {"b disabled",
         [](Ticker*, Ticker* b) { b->set_enabled(false); },
         {"a.Update", "a.Late"},
         {"a.Update", "a.Late"}},
        {"b's object deactivated",
         [](Ticker*, Ticker* b) { b->gameObject()->SetActive(false); },
         {"a.Update", "a.Late"},
         {"a.Update", "a.Late"}},
        {"b destroyed now",
         [](Ticker*, Ticker* b) { DestroyImmediate(b->gameObject()); },
         {"a.Update", "a.Late"},
         {"a.Update", "a.Late"}},
        {"b's component removed now",
         [](Ticker*, Ticker* b) { DestroyImmediate(b); },
         {"a.Update", "a.Late"},
         {"a.Update", "a.Late"}},
        {"a destroys itself now",
         [](Ticker* a, Ticker*) { DestroyImmediate(a->gameObject()); },
         {"a.Update", "b.Update", "b.Late"},
         {"b.Update", "b.Late"}},
        {"b destroyed at the frame's end",
         [](Ticker*, Ticker* b) { Destroy(b->gameObject()); },
         {"a.Update", "b.Update", "a.Late", "b.Late"},
         {"a.Update", "a.Late"}},
        {"b disabled and enabled again: its place is kept for the next frame",
         [](Ticker*, Ticker* b) {
             b->set_enabled(false);
             b->set_enabled(true);
         },
         {"a.Update", "a.Late"},
         {"a.Update", "b.Update", "a.Late", "b.Late"}},
        {"b moved under an inactive parent",
         [](Ticker*, Ticker* b) {
             // `hidden` carries no Ticker, so it adds no calls of its own. It is inactive before b
             // moves under it, so the move alone has to take b off the lists.
             GameObject* hidden = GameObject::Create("hidden");
             hidden->SetActive(false);
             b->gameObject()->SetParent(hidden);
         },
         {"a.Update", "a.Late"},
         {"a.Update", "a.Late"}},
        {"b moved under another active parent",
         [](Ticker* a, Ticker* b) { b->gameObject()->SetParent(a->gameObject()); },
         {"a.Update", "b.Update", "a.Late", "b.Late"},
         {"a.Update", "b.Update", "a.Late", "b.Late"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the objects of the previous case, whose Tickers would otherwise log into this
        // one.
        eng->scenes().DestroyAllNow();
        Ticker* a = Make("a");
        Ticker* b = Make("b");
        Frame();  // Start, and a first Update
        // Set after the first frame, or that frame would already use up the one-time callback. `c`
        // can be captured by reference because the callback runs within this pass of the loop.
        a->onUpdate = [&, a, b] { c.change(a, b); };
        EXPECT_EQ(Frame(), c.thisFrame);
        EXPECT_EQ(Frame(), c.nextFrame);
    }
}

TEST_F(FrameListsTest, WhatIsCreatedOrEnabledDuringUpdateWaitsForTheNextFrame) {
    Ticker* a = Make("a");
    Ticker* b = Make("b");
    // Disabled before any frame has run, so b has not started when a enables it later.
    b->set_enabled(false);
    Frame();
    // c is made before b is enabled, and this order decides their places in the next frame. In the
    // running frame neither gets an Update or even a LateUpdate.
    a->onUpdate = [&] {
        Make("c");
        b->set_enabled(true);
    };
    EXPECT_EQ(Frame(), (Calls{"a.Update", "a.Late"}));
    // Both start, then update, in the order they became enabled: c first.
    EXPECT_EQ(Frame(), (Calls{"a.Update", "c.Update", "b.Update", "a.Late", "c.Late", "b.Late"}));
}

TEST_F(FrameListsTest, ReactivatedObjectsRejoinAndDestroyedOnesLeaveNoTrace) {
    GameObject* parent = GameObject::Create("parent");
    Make("child", parent);
    Make("other");
    Frame();
    parent->SetActive(false);
    EXPECT_EQ(Frame(), (Calls{"other.Update", "other.Late"}));
    parent->SetActive(true);
    // The child was created before `other` but now comes after it: a reactivated object joins at
    // the end and does not get its old place back.
    EXPECT_EQ(Frame(), (Calls{"other.Update", "child.Update", "other.Late", "child.Late"}));
    Destroy(parent);
    // Destroy takes effect at the end of a frame, so the child can still tick in this one. Its
    // calls are not checked; the frame after it must be free of them.
    Frame();
    EXPECT_EQ(Frame(), (Calls{"other.Update", "other.Late"}));
    EXPECT_EQ(eng->trackedUpdates(), 1u);
}

TEST_F(FrameListsTest, OnlyComponentsWithTheirOwnHooksStayOnTheLists) {
    auto* g = GameObject::Create("g");
    auto* startOnly = g->AddComponent<StartOnly>();
    auto* updateOnly = g->AddComponent<UpdateOnly>();
    Make("t");
    driver->step(3);
    EXPECT_EQ(startOnly->starts, 1);
    // Three updates in three frames: the first Update comes in the same frame as Start.
    EXPECT_EQ(updateOnly->updates, 3);
    // The transforms, the Start-only component and UpdateOnly's LateUpdate are gone from the lists.
    EXPECT_EQ(eng->trackedUpdates(), 2u);
    // With three objects and three added components, two Updates remain (UpdateOnly and the
    // Ticker) and one LateUpdate (the Ticker).
    EXPECT_EQ(eng->trackedLateUpdates(), 1u);
    // Toggling many times leaves one entry each, not a trail.
    for (int i = 0; i < 1000; ++i) {
        updateOnly->set_enabled(false);
        updateOnly->set_enabled(true);
    }
    driver->step();
    // Exactly one more than the 3 before. If the toggling had left duplicate entries, this single
    // frame would have raised the count further.
    EXPECT_EQ(updateOnly->updates, 4);
    EXPECT_EQ(eng->trackedUpdates(), 2u);
}

TEST_F(FrameListsTest, WhatStartDoesToItselfReachesTheLists) {
    auto* disables = GameObject::Create("disables")->AddComponent<StartActor>();
    disables->action = [](StartActor* self) { self->set_enabled(false); };
    auto* destroys = GameObject::Create("destroys")->AddComponent<StartActor>();
    // The pointer `destroys` dangles after the first frame, so it is not read again below.
    destroys->action = [](StartActor* self) { DestroyImmediate(self->gameObject()); };
    auto* stays = GameObject::Create("stays")->AddComponent<StartActor>();
    // An action that does nothing is still needed, since Start calls it unconditionally.
    stays->action = [](StartActor*) {};
    driver->step(2);
    EXPECT_EQ(disables->updates, 0);
    EXPECT_EQ(stays->updates, 2);
    EXPECT_EQ(eng->trackedUpdates(), 1u);
    disables->set_enabled(true);
    driver->step();
    // Start must not run again on re-enabling: its action would disable the component once more
    // and the count would stay 0.
    EXPECT_EQ(disables->updates, 1);
}

}  // namespace
