/*
 * Checks how pointer handlers are stored by event type, compared with each other and called. The
 * fixture puts a target under a canvas with a raycaster, so a click from the driver reaches the
 * trigger through a hit test. Handlers append a word to seen, which makes both their order and any
 * repeat visible.
 */
#include "ui/MyEventTrigger.h"

#include <gtest/gtest.h>

#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "support/EngineFixture.h"

namespace {

using Type = engine::EventTriggerType;

class MyEventTriggerTest : public testsupport::EngineFixture {
  protected:
    MyEventTriggerTest() {
        canvas->AddComponent<engine::GraphicRaycaster>();
        target = Child("target");
        target->transform()->SetSize({200, 100});
        // Gives the target an area that rays can hit, as it has no image.
        target->AddComponent<engine::RaycastArea>();
        trigger = target->AddComponent<MyEventTrigger>();
        Frames(1);
    }
    MyEventTrigger::Handler Note(const std::string& what) {
        return MyEventTrigger::Handler::From(
            [this, what](engine::PointerEventData&) { seen.push_back(what); });
    }
    void ClickIt() {
        driver.click(target);
        Frames(1);
    }
    // Sums over the entries of a type, because triggers may hold more than one entry for it.
    size_t HandlerCount(Type type) const {
        size_t n = 0;
        for (const auto& e : trigger->triggers)
            if (e.eventID == type) n += e.callback.size();
        return n;
    }
    struct Probe {
        std::vector<std::string>* seen;
        void OnClick(engine::PointerEventData&) { seen->push_back("member"); }
    };

    testsupport::Driver driver{eng};
    engine::GameObject* target = nullptr;
    MyEventTrigger* trigger = nullptr;
    std::vector<std::string> seen;
};

TEST_F(MyEventTriggerTest, AHandlerAddedTwiceRunsOnceAndAddListenerSingleReplacesTheRest) {
    const auto a = Note("a"), b = Note("b");
    trigger->AddListener(Type::PointerClick, a);
    trigger->AddListener(Type::PointerClick, a);
    trigger->AddListener(Type::PointerClick, b);
    trigger->AddListener(Type::PointerDown, Note("down"));
    ClickIt();
    // The press comes before the click, so "down" is first although it was added last.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "a", "b"}));

    seen.clear();
    trigger->AddListenerSingle(Type::PointerClick, Note("only"));
    ClickIt();
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "only"}));
    EXPECT_EQ(HandlerCount(Type::PointerClick), 1u);
    EXPECT_EQ(HandlerCount(Type::PointerDown), 1u) << "other types keep theirs";
}

TEST_F(MyEventTriggerTest, HandlersGoToTheLastEntryOfTheirTypeAndRemoveTakesThemFromEvery) {
    trigger->triggers.push_back({Type::PointerClick, {Note("first entry")}});
    trigger->triggers.push_back({Type::PointerUp, {}});
    trigger->triggers.push_back({Type::PointerClick, {}});
    Probe probe{&seen};
    const auto bound = MyEventTrigger::Handler::Bind(&probe, &Probe::OnClick);
    trigger->AddListener(Type::PointerClick, bound);
    ASSERT_EQ(trigger->triggers.size(), 3u);
    // The handler joins the later PointerClick entry, at index 2, and the first one is left alone.
    EXPECT_EQ(trigger->triggers[2].callback.size(), 1u);
    // This second Bind is a new object but compares equal to bound, so the count stays at 2: one
    // in each click entry.
    trigger->AddListener(Type::PointerClick, MyEventTrigger::Handler::Bind(&probe, &Probe::OnClick));
    EXPECT_EQ(HandlerCount(Type::PointerClick), 2u)
        << "the same method of the same object is the same handler";
    ClickIt();
    EXPECT_EQ(seen, (std::vector<std::string>{"first entry", "member"}));

    trigger->RemoveListener(Type::PointerClick, bound);
    EXPECT_EQ(HandlerCount(Type::PointerClick), 1u);
    // Without a handler argument this clears the type, including the handler in the first entry.
    // The emptied entries stay in the list, so adding Drag makes four.
    trigger->RemoveListener(Type::PointerClick);
    EXPECT_EQ(HandlerCount(Type::PointerClick), 0u);
    trigger->AddListener(Type::Drag, Note("drag"));
    EXPECT_EQ(trigger->triggers.size(), 4u) << "a type without an entry gets a new one";
}

}  // namespace
