/*
 * Runs an Engine on a ScreenshotBackend and checks single pixels of the canvas it leaves behind.
 * The test keeps a raw pointer before moving the backend into the Engine, because the Engine owns
 * it afterwards and the pixels are read while that Engine lives. One test counts frames to see
 * which are drawn; the other loads the demo scene and compares chosen points with hex colours.
 */
#include "engine/sdl/ScreenshotBackend.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

::testing::AssertionResult Near(Rgba got, const char* hex, int tolerance = 3) {
    Color want;
    Color::TryParse(hex, want);
    auto byte = [](float f) { return static_cast<int>(std::lround(f * 255)); };
    // The distance is the largest difference of the three channels; alpha is not compared. Against
    // #121729, which is (18, 23, 41), a pixel of (21, 23, 41) is 3 away and still passes.
    int d = std::max(
        {std::abs(got.r - byte(want.r)), std::abs(got.g - byte(want.g)), std::abs(got.b - byte(want.b))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got rgb(" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "), want " << hex;
}

TEST(ScreenshotBackendTest, DrawsOnlyTheFramesToCapture) {
    auto owned = std::make_unique<ScreenshotBackend>(3);
    ScreenshotBackend* camera = owned.get();
    Engine eng(std::move(owned));
    eng.Frame(1.0f / 60);
    eng.Frame(1.0f / 60);
    EXPECT_FALSE(camera->captured());
    eng.Frame(1.0f / 60);
    ASSERT_TRUE(camera->captured());
    EXPECT_EQ(camera->framesRun(), 3);
    // Frame 3 was drawn with nothing in the scene, so this is the bare background at the centre of
    // the 720 x 1280 design area.
    const Rgba empty = camera->canvas().DesignPixelAt({360, 640});

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* box = GameObject::Create("box", canvas);
    box->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    eng.Frame(1.0f / 60);
    // The red box is in the scene by now, so finding the old colour shows that the picture of
    // frame 3 was left alone.
    EXPECT_EQ(camera->canvas().DesignPixelAt({360, 640}), empty) << "frame 4 is not drawn";
    camera->CaptureNextFrame();
    eng.Frame(1.0f / 60);
    EXPECT_EQ(camera->canvas().DesignPixelAt({360, 640}), (Rgba{255, 0, 0, 255})) << "frame 5 was asked for";
}

// The packaged demo scene, as `blockpuzzle --screenshot` renders it.
TEST(ScreenshotBackendTest, DemoSceneLooksAsLaidOut) {
    Resources::SetRoot(BP_DEMO_ASSETS);
    auto owned = std::make_unique<ScreenshotBackend>(2);
    ScreenshotBackend* camera = owned.get();
    Engine eng(std::move(owned));
    eng.rethrowExceptions = true;
    testsupport::LogCapture log;
    ASSERT_TRUE(eng.scenes().LoadSceneNow("demo"));
    eng.Frame(1.0f / 60);
    eng.Frame(1.0f / 60);
    ASSERT_TRUE(camera->captured());
    SoftwareCanvas& shot = camera->canvas();
    EXPECT_TRUE(Near(shot.PixelAt(2, 2), "#121729")) << "the background";
    EXPECT_TRUE(Near(shot.DesignPixelAt({72, 392}), "#ffa94d")) << "board cell (0, 0), filled";
    EXPECT_TRUE(Near(shot.DesignPixelAt({264, 392}), "#262f52")) << "board cell (0, 3), empty";
    EXPECT_TRUE(Near(shot.DesignPixelAt({200, 1050}), "#ffd43b")) << "the filled part of the bar";
    EXPECT_TRUE(Near(shot.DesignPixelAt({600, 1050}), "#262f52")) << "the rest of the bar";
    for (auto& line : log.lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    // The root is static and outlives this test's engine, so it is put back for tests that run
    // later in the same process.
    Resources::SetRoot("assets");
}

}  // namespace
