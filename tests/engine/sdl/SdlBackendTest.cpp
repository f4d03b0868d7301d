/*
 * Runs the SDL window backend under a real Engine on SDL's dummy video driver. Each test builds
 * the backend, keeps a plain pointer to it and moves the ownership into the Engine, which then
 * draws frames with one Canvas. One test covers opening, drawing and closing; the other resizes
 * the window and checks that the screen's view and the canvas follow.
 */
#include "engine/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A real window on SDL's dummy video driver: opens, draws frames, measures time and closes clean.
TEST(SdlBackendTest, OpensDrawsAndClosesOnTheDummyDriver) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    ASSERT_STREQ(driver, "dummy")
        << "the tests run on SDL's dummy video driver (support/TestEnvironment.cpp)";
    testsupport::TempDir assets;
    Resources::SetRoot(assets.path());
    std::unique_ptr<SdlBackend> backend;
    SdlBackendOptions options;
    options.windowWidth = 360;
    options.windowHeight = 640;
    try {
        // The constructor throws when the window cannot be opened, which is reported as a failed
        // test with SDL's side of the story in the exception's text.
        backend = std::make_unique<SdlBackend>(options);
    } catch (const std::runtime_error& e) {
        FAIL() << e.what();
    }
    // Taken before the move below; it may be used only while the Engine that takes the backend
    // lives.
    SdlBackend* window = backend.get();
    EXPECT_EQ(window->audioDevice(), nullptr) << "the dummy sound driver means silence";
    int ww = 0, wh = 0, pw = 0, ph = 0;
    window->GetSizes(ww, wh, pw, ph);
    EXPECT_EQ(ww, 360);
    EXPECT_EQ(wh, 640);
    {
        // The inner block ends the Engine, and the window with it, before the resource root is put
        // back.
        Engine eng(std::move(backend));
        eng.targetFrameRate = 0;  // no pacing: the test must not sleep
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < 3; ++i)
            eng.Frame(eng.backend().NextFrameDelta(eng.targetFrameRate));
        EXPECT_TRUE(eng.backend().WantsDrawList());
        EXPECT_FALSE(eng.quitRequested());
    }
    Resources::SetRoot("assets");
}

// The window turns from a phone shape into a landscape one: the frame after, the engine's view and
// its root canvas have the window's shape.
TEST(SdlBackendTest, AResizeReshapesTheViewOnTheNextFrame) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    ASSERT_STREQ(driver, "dummy")
        << "the tests run on SDL's dummy video driver (support/TestEnvironment.cpp)";
    SdlBackendOptions options;
    options.windowWidth = 360;
    options.windowHeight = 640;
    options.sound = false;
    std::unique_ptr<SdlBackend> backend;
    try {
        backend = std::make_unique<SdlBackend>(options);
    } catch (const std::runtime_error& e) {
        FAIL() << e.what();
    }
    SdlBackend* window = backend.get();
    Engine eng(std::move(backend));
    eng.targetFrameRate = 0;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    eng.Frame(1.0f / 60);
    EXPECT_EQ(Screen::pixelWidth(), 360);
    // 360 x 640 has the shape of the 720 x 1280 design screen, so the view is exactly that.
    EXPECT_NEAR(Screen::view().width, 720, 0.01f);
    EXPECT_NEAR(Screen::view().height, 1280, 0.01f);

    window->Resize(800, 600);
    eng.Frame(1.0f / 60);
    int ww = 0, wh = 0, pw = 0, ph = 0;
    window->GetSizes(ww, wh, pw, ph);
    ASSERT_EQ(ww, 800);
    // Compared with the size in pixels, not 800, since a HiDPI window has more pixels than points.
    EXPECT_EQ(Screen::pixelWidth(), pw);
    EXPECT_EQ(Screen::pixelHeight(), ph);
    // At 800 x 600 the height stays 1280 and the width grows to about 1706.7.
    EXPECT_NEAR(Screen::view().width / Screen::view().height, static_cast<double>(pw) / ph, 1e-4);
    EXPECT_NEAR(canvas->transform()->size().x, Screen::view().width, 0.01f);
    EXPECT_NEAR(canvas->transform()->size().y, 1280, 0.01f) << "a wider window shows more at the sides";
}

}  // namespace
