/*
 * Checks a demo component that plays a clip through an audio source, in a packaged demo scene and
 * in a small scene whose clip is missing. A driver steps frames and clicks, and the tests read the
 * source's state.
 */
#include "support/demo/DemoClipPlayer.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class DemoClipPlayerTest : public testsupport::EngineTest {
  protected:
    // The asset root is shared by the process, so it is put back for later tests.
    void TearDown() override { Resources::SetRoot(assetsDir()); }
};

TEST_F(DemoClipPlayerTest, TheButtonPlaysTheClickAndTheMusicLoops) {
    Resources::SetRoot(BP_DEMO_ASSETS);
    ASSERT_TRUE(eng->scenes().LoadSceneNow("demo"));
    driver->step();
    auto* click = driver->find("Canvas/button")->GetComponent<demo::DemoClipPlayer>();
    ASSERT_NE(click, nullptr);
    ASSERT_NE(click->source()->clip, nullptr);
    EXPECT_FALSE(click->source()->isPlaying());
    driver->click("Canvas/button");
    EXPECT_TRUE(click->source()->isPlaying()) << "silent here, but timed like the real thing";
    // Ten frames must outlast the 45 ms clip.
    driver->step(10);
    EXPECT_FALSE(click->source()->isPlaying()) << "a 45 ms click is over";

    auto* music = driver->find("music")->GetComponent<demo::DemoClipPlayer>();
    ASSERT_NE(music->source()->clip, nullptr);
    EXPECT_TRUE(music->source()->isPlaying());
    EXPECT_TRUE(music->source()->loop);
}

TEST_F(DemoClipPlayerTest, AMissingClipStaysSilent) {
    // playOnStart is true, so the silence comes from the missing clip.
    WriteAsset(
        "scenes/quiet",
        R"({"roots": [{"name": "p", "components": [{"type": "DemoClipPlayer", "clip": "sounds/none", "playOnStart": true}]}]})");
    ASSERT_TRUE(eng->scenes().LoadSceneNow("quiet"));
    driver->step();
    auto* p = driver->find("p")->GetComponent<demo::DemoClipPlayer>();
    EXPECT_FALSE(p->source()->isPlaying());
}

}  // namespace
