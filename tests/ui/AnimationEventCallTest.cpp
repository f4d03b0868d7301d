/*
 * Checks that events listed in an animation state's JSON reach the string and int callbacks of a
 * component on the same object, and that an event whose callback has been cleared is passed over.
 */
#include "ui/AnimationEventCall.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "support/EngineFixture.h"

namespace {

using AnimationEventCallTest = testsupport::EngineFixture;

TEST_F(AnimationEventCallTest, AnimationEventsReachTheirCallbacksWhenSet) {
    engine::GameObject* g = Child("animated");
    auto* call = g->AddComponent<AnimationEventCall>();
    auto* animator = g->AddComponent<engine::Animator>();
    animator->SetStates(Json::parse(R"({"pop": {"length": 0.5, "events": [
        {"time": 0.1, "call": "AnimationEventCall.OnAnimationStringEventCall", "arg": "stars"},
        {"time": 0.3, "call": "AnimationEventCall.OnAnimationIntEventCall", "arg": 3},
        {"time": 0.4, "call": "AnimationEventCall.OnAnimationStringEventCall", "arg": "unheard"}]}})"));
    std::vector<std::string> got;
    call->OnAnimationStringEvent = [&](const std::string& s) {
        got.push_back(s);
        call->OnAnimationStringEvent = nullptr;  // none set: the event does nothing
    };
    // Ints go into the same list as the strings, so the final comparison also checks the order
    // across both kinds.
    call->OnAnimationIntEvent = [&](int v) { got.push_back(std::to_string(v)); };
    animator->Play("pop");
    // The frames must run past 0.4 s, or the third event would never fire and its absence from the
    // list would prove nothing.
    Frames(40);
    EXPECT_EQ(got, (std::vector<std::string>{"stars", "3"}));
}

}  // namespace
