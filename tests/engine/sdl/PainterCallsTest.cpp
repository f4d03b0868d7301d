// Upright rectangles and whole pictures are drawn with SDL's rectangle and copy calls, and on the
// software renderer the insides of rounded shapes as rows of pixels; the picture stays the one the
// triangles drew. Both ways render the same frames of the packaged scenes at a
// portrait and a landscape shape, and the pictures are compared pixel by pixel within a tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/sdl/SoftwareCanvas.h"
#include "support/GameSceneFixture.h"

namespace {

struct Shape {
    const char* name;
    const char* scene;
    int width, height;
};

class PainterCallsTest : public testsupport::GameSceneTest, public ::testing::WithParamInterface<Shape> {};

struct Difference {
    size_t slight = 0;  // pixels more than 2 of 255 apart in some channel
    size_t strong = 0;  // pixels more than 16 apart
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int most = 0;
        for (size_t k = 0; k < 3; ++k)
            most = std::max(most, std::abs(int(a[i + k]) - int(b[i + k])));
        d.slight += most > 2;
        d.strong += most > 16;
    }
    return d;
}

TEST_P(PainterCallsTest, TheRectangleAndCopyCallsDrawThePictureTheTrianglesDrew) {
    shotWidth = GetParam().width;
    shotHeight = GetParam().height;
    withCamera = true;
    StartScene(GetParam().scene);
    for (int i = 0; i < 30; ++i)
        driver->step();
    engine::DrawList list;
    eng->BuildDrawList(list);
    size_t rects = 0;
    for (const auto& c : list.commands)
        rects += c.kind != engine::DrawCommand::Kind::Text;
    ASSERT_GE(rects, 8u) << "a frame with something to draw";

    engine::SoftwareCanvas calls(shotWidth, shotHeight), triangles(shotWidth, shotHeight);
    triangles.SetTrianglesOnly(true);
    calls.Render(list);
    triangles.Render(list);
    const Difference d = Compare(calls.Pixels(), triangles.Pixels());
    const size_t all = static_cast<size_t>(shotWidth) * static_cast<size_t>(shotHeight);
    // Blending rounds a level or two differently in the two paths; beyond that only edge pixels
    // differ: at most 0.5 % of the pixels by more than 2 of 255, and at most 1 in 5,000 (single
    // pixels at rounded corners, which the two rasterisers decide differently) by more than 16.
    // Measured on these scenes: up to 0.33 % and 52 pixels (0.006 %).
    EXPECT_LE(d.slight, all / 200) << "of " << all;
    EXPECT_LE(d.strong, all / 5000) << "of " << all;
}

INSTANTIATE_TEST_SUITE_P(PortraitAndLandscape, PainterCallsTest,
                         ::testing::Values(Shape{"consent_portrait", "splash", 720, 1280},
                                           Shape{"consent_landscape", "splash", 1280, 720},
                                           Shape{"game_portrait", "classicgame", 720, 1280},
                                           Shape{"game_landscape", "classicgame", 1280, 720},
                                           Shape{"hall_portrait", "hall", 720, 1280},
                                           Shape{"hall_landscape", "hall", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
