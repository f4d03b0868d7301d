/*
 * Checks the short tip over the game scene, which rises, fades out and closes by itself after
 * about three seconds. Opening it again while it is shown reuses the same window and starts its
 * text, position and time afresh.
 */
#include "ui/HallTipWindow.h"

#include <gtest/gtest.h>

#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "support/GameSceneFixture.h"

namespace {

class HallTipWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
};

TEST_F(HallTipWindowTest, ATipRisesOnItsBackdropFadesAsAWholeAndCloses) {
    // The reference turns false when the window is destroyed, which is how the last check sees the
    // closing.
    engine::Ref<HallTipWindow> tip(Open<HallTipWindow>({Payload("hello")}));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->tip->text, "hello");
    EXPECT_NE(tip->tipRoot, tip->tip->transform()) << "the label sits on a pill";
    EXPECT_EQ(tip->tipRoot->localPosition().y, 0) << "at the centre without a position";
    driver->stepSeconds(2.2);
    EXPECT_NEAR(tip->tipRoot->localPosition().y, 60, 0.5);
    driver->stepSeconds(0.75);  // half-way through the fade
    auto* group = tip->tipRoot->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->alpha(), 0.2f);
    EXPECT_LT(group->alpha(), 0.8f);
    EXPECT_EQ(tip->tip->alpha(), 1) << "the label fades with its backdrop, not on its own";
    // The steps add up to 3.25 s, just past the end of the fade.
    driver->stepSeconds(0.3);
    EXPECT_FALSE(tip);
}

TEST_F(HallTipWindowTest, ASecondTipRestartsFromItsTextAndPosition) {
    HallTipWindow* tip = Open<HallTipWindow>({Payload("one")});
    driver->stepSeconds(1.5);
    EXPECT_EQ(Open<HallTipWindow>({Payload("two"), Payload(engine::Vector3{0, 400, 0})}), tip);
    EXPECT_EQ(tip->tip->text, "two");
    EXPECT_EQ(tip->tipRoot->localPosition().y, 400);
    // This is 4 s after the first tip but only 2.5 s after the second. A timer left from the first
    // would have closed the window by now.
    driver->stepSeconds(2.5);
    EXPECT_NE(Shown<HallTipWindow>(), nullptr) << "the new tip's own three seconds";
}

}  // namespace
