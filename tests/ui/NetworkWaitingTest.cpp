/*
 * Runs the waiting spinner through its timeout and checks that it hides itself, reports once and
 * starts a fresh wait when shown again.
 */
#include "ui/NetworkWaiting.h"

#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "engine/Template.h"
#include "support/EngineFixture.h"

namespace {

class NetworkWaitingTest : public testsupport::EngineFixture {
  protected:
    NetworkWaitingTest() { engine::Resources::SetRoot(BP_SOURCE_ASSETS); }
};

TEST_F(NetworkWaitingTest, ASpinnerWithoutAnAnswerGivesUpAfterItsTimeoutInRealTime) {
    engine::GameObject* spinner = engine::Template::InstantiateOrThrow(NetworkWaiting::resourceFile, canvas);
    auto& waiting = Get<NetworkWaiting>(spinner);
    int timeouts = 0;
    waiting.onTimeout = [&] { ++timeouts; };
    engine::Time::SetTimeScale(0);  // a paused game still lets go of the player
    // The spinner is still there after 14 seconds and gone after 16, although scaled time stands
    // still.
    Frames(60 * 14);
    EXPECT_TRUE(spinner->activeSelf());
    Frames(60 * 2);
    EXPECT_FALSE(spinner->activeSelf());
    EXPECT_EQ(timeouts, 1);

    // Shown again, it waits its whole timeout again.
    spinner->SetActive(true);
    // Time left over from the first wait would hide the spinner within these 10 seconds.
    Frames(60 * 10);
    EXPECT_TRUE(spinner->activeSelf());
    EXPECT_EQ(timeouts, 1);
}

}  // namespace
