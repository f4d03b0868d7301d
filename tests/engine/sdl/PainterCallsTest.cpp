// Upright rectangles and whole pictures are drawn with SDL's rectangle and copy calls; the picture
// stays the one the triangles drew. Both ways render the same frames of the packaged scenes at a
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
    size_t pixels = 0;  // pixels with any channel apart
    int largest = 0;    // the largest channel difference
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int most = 0;
        for (size_t k = 0; k < 3; ++k)
            most = std::max(most, std::abs(int(a[i + k]) - int(b[i + k])));
        if (most > 0) ++d.pixels;
        d.largest = std::max(d.largest, most);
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
    // Only slightly, and only at edges: at most 2 % of the pixels, none by more than 16 of 255.
    // Measured: the screen-filling rectangle's last row and column by at most 5 (the game and the
    // hall), and the consent's pictures, whose scaled copies sample a few edge pixels apart, 1.5 %
    // by at most 13.
    EXPECT_LE(d.pixels, all / 50) << d.pixels << " of " << all << " pixels differ";
    EXPECT_LE(d.largest, 16);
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
