#include "engine/sdl/Letterbox.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

struct FitCase {
    int w, h;
    float scale, offsetX, offsetY;
};

TEST(LetterboxTest, FitsTheDesignScreenCentredWithBars) {
    const FitCase cases[] = {
        {720, 1280, 1.0f, 0, 0},     // exact
        {540, 960, 0.75f, 0, 0},     // same shape, smaller
        {1280, 1280, 1.0f, 280, 0},  // wide: bars left and right
        {720, 1600, 1.0f, 0, 160},   // tall: bars above and below
        {1000, 1000, 0.78125f, 218, 0},
    };
    for (const auto& c : cases) {
        Letterbox box = Letterbox::Fit(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_FLOAT_EQ(box.scale(), c.scale);
        EXPECT_FLOAT_EQ(box.offsetX(), c.offsetX);
        EXPECT_FLOAT_EQ(box.offsetY(), c.offsetY);
        Rect vp = box.viewport();
        EXPECT_LE(vp.x + vp.width, static_cast<float>(c.w) + 1e-3f);
        EXPECT_LE(vp.y + vp.height, static_cast<float>(c.h) + 1e-3f);
    }
}

TEST(LetterboxTest, DesignOriginIsLowerLeftAndPixelsGrowDownwards) {
    Letterbox box = Letterbox::Fit(1280, 1280);  // bars of 280 px left and right
    EXPECT_EQ(box.DesignToPixel({0, 0}), Vector2(280, 1280));
    EXPECT_EQ(box.DesignToPixel({720, 1280}), Vector2(1000, 0));
    Vector2 back = box.PixelToDesign(box.DesignToPixel({123.5f, 456.25f}));
    EXPECT_NEAR(back.x, 123.5f, 1e-3f);
    EXPECT_NEAR(back.y, 456.25f, 1e-3f);
}

TEST(LetterboxTest, WindowPointsMapThroughHiDpiScaleAndBars) {
    // A HiDPI window: 640 x 640 points, 1280 x 1280 pixels. Design scale 1, bars of 280 px.
    Letterbox box = Letterbox::Fit(1280, 1280);
    Vector2 centre = box.WindowToDesign({320, 320}, 640, 640);
    EXPECT_NEAR(centre.x, 360, 1e-3f);
    EXPECT_NEAR(centre.y, 640, 1e-3f);
    // The left bar: left of the design area, so it hits nothing.
    Vector2 bar = box.WindowToDesign({50, 320}, 640, 640);
    EXPECT_LT(bar.x, 0);
    // The upper-left corner of the design area in window points is (140, 0).
    Vector2 corner = box.WindowToDesign({140, 0}, 640, 640);
    EXPECT_NEAR(corner.x, 0, 1e-3f);
    EXPECT_NEAR(corner.y, 1280, 1e-3f);

    // A window taller than the design shape: bars above and below.
    Letterbox tall = Letterbox::Fit(360, 800);  // scale 0.5, design area 360 x 640 at y 80
    Vector2 top = tall.WindowToDesign({180, 40}, 360, 800);
    EXPECT_GT(top.y, 1280);
    Vector2 bottom = tall.WindowToDesign({180, 760}, 360, 800);
    EXPECT_LT(bottom.y, 0);
    Vector2 mid = tall.WindowToDesign({180, 400}, 360, 800);
    EXPECT_NEAR(mid.x, 360, 1e-3f);
    EXPECT_NEAR(mid.y, 640, 1e-3f);
}

TEST(LetterboxTest, DegenerateSizesStayFinite) {
    Letterbox box = Letterbox::Fit(0, 0);
    EXPECT_GT(box.scale(), 0);
    Vector2 p = box.WindowToDesign({0, 0}, 0, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace

namespace {

// The engine's view of a 16:9 landscape window: the design screen widened, mapped without bars.
TEST(LetterboxTest, AViewOfTheDrawablesShapeFillsItWithoutBars) {
    const engine::Rect view = engine::Screen::ExpandedView(1920.0 / 1080);
    EXPECT_NEAR(view.height, 1280, 1e-3);
    EXPECT_NEAR(view.x, 360 - view.width / 2, 1e-3);
    engine::Letterbox box = engine::Letterbox::Fit(1920, 1080, view);
    EXPECT_EQ(box.offsetX(), 0);
    EXPECT_EQ(box.offsetY(), 0);
    EXPECT_NEAR(box.scale(), 1080.0f / 1280, 1e-5);
    const engine::Vector2 corner = box.DesignToPixel({view.x, view.y});
    EXPECT_NEAR(corner.x, 0, 1e-2);
    EXPECT_NEAR(corner.y, 1080, 1e-2);
    const engine::Vector2 centre = box.DesignToPixel({360, 640});
    EXPECT_NEAR(centre.x, 960, 1e-2);
    EXPECT_NEAR(centre.y, 540, 1e-2);
    const engine::Vector2 back = box.WindowToDesign({960, 540}, 1920, 1080);
    EXPECT_NEAR(back.x, 360, 1e-2);
    EXPECT_NEAR(back.y, 640, 1e-2);
    // A tall phone: the design screen grows upwards and downwards.
    const engine::Rect tall = engine::Screen::ExpandedView(9 / 19.5);
    EXPECT_NEAR(tall.width, 720, 1e-3);
    EXPECT_NEAR(tall.height, 1560, 1e-2);
    EXPECT_NEAR(tall.y, -140, 1e-2);
}

}  // namespace
