#include "engine/sdl/ScreenshotBackend.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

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
    const Rgba empty = camera->canvas().DesignPixelAt({360, 640});

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* box = GameObject::Create("box", canvas);
    box->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    eng.Frame(1.0f / 60);
    EXPECT_EQ(camera->canvas().DesignPixelAt({360, 640}), empty) << "frame 4 is not drawn";
    camera->CaptureNextFrame();
    eng.Frame(1.0f / 60);
    EXPECT_EQ(camera->canvas().DesignPixelAt({360, 640}), (Rgba{255, 0, 0, 255})) << "frame 5 was asked for";
}

}  // namespace
