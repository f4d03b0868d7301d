/*
 * Checks how Tessellator colours a shape from gradient stops along an axis, and how an offset and
 * a fill change the part that gets vertices. Both tests start from the same Band command.
 */
#include <gtest/gtest.h>

#include "engine/sdl/Tessellator.h"

using namespace engine;

namespace {

// A 100 x 10 shape lit by a band across it: transparent at s = 0.2 and 0.8, full at 0.5, s = x / 100.
DrawCommand Band() {
    DrawCommand cmd;
    cmd.rect = {0, 0, 100, 10};
    cmd.color = Color(0, 0, 0, 0);
    cmd.gradientAxis = {0.01f, 0};
    cmd.gradient = {{0.2f, Color(1, 1, 0, 0)}, {0.5f, Color(1, 1, 0, 1)}, {0.8f, Color(1, 1, 0, 0)}};
    return cmd;
}

TEST(TessellatorGradientTest, TheBodyIsColouredBetweenItsStopsAndNowhereElse) {
    Mesh mesh;
    Tessellator(Affine2D{}, false).AddShape(Band(), mesh);
    ASSERT_FALSE(mesh.empty());
    bool full = false;
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_GE(v.x, 20 - 1e-3f);
        EXPECT_LE(v.x, 80 + 1e-3f);
        // Alpha falls in a straight line from 1 at x = 50 to 0 at x = 20 and x = 80, so a vertex
        // at x = 35 would have 0.5.
        const float expected = 1 - std::abs(v.x - 50) / 30;
        EXPECT_NEAR(v.a / 255.0f, expected, 0.01f) << "at x " << v.x;
        full = full || v.a == 255;
    }
    EXPECT_TRUE(full) << "the slabs meet at the brightest stop";
}

TEST(TessellatorGradientTest, TheOffsetMovesTheBandAndAFillCutsIt) {
    DrawCommand cmd = Band();
    cmd.gradientOffset = -0.5f;  // s = x / 100 - 0.5: the band's centre moves to x = 100
    cmd.fillMethod = FillMethod::Horizontal;
    // The shifted band would run from x = 70, where s is 0.2, to 130; the fill cuts it at 90,
    // before its brightest point.
    cmd.fillAmount = 0.9f;
    Mesh mesh;
    Tessellator(Affine2D{}, false).AddShape(cmd, mesh);
    ASSERT_FALSE(mesh.empty());
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_GE(v.x, 70 - 1e-3f);
        EXPECT_LE(v.x, 90 + 1e-3f) << "the unfilled tenth stays dark";
    }
}

}  // namespace
