/*
 * Checks the geometry steps of Tessellator without drawing anything: rounded rectangles, the
 * convex regions of a fill, clipping by half planes, and the tile shade. Fills are judged by area,
 * by clipping the full rectangle to each region and adding up what remains.
 */
#include "engine/sdl/Tessellator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

float Area(const Polygon& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Shoelace formula; the index wraps so that the last point joins the first, and fabs makes
        // the winding direction irrelevant.
        const Vector2 u = p[i].p, v = p[(i + 1) % p.size()].p;
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

float FilledArea(const Rect& r, FillMethod m, float amount, int origin, bool clockwise) {
    float total = 0;
    // The pieces are simply added, so two that overlapped would count twice and push the total
    // above the filled share.
    for (const auto& region : Tessellator::FillRegions(r, m, amount, origin, clockwise))
        total += Area(Tessellator::Clip(Tessellator::RoundedRect(r, 0, 0), region));
    return total;
}

TEST(TessellatorTest, FillPiecesCoverExactlyTheFilledShare) {
    const Rect r{-50, -20, 100, 40};  // not square: radial angles follow the rectangle
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
        // A radial fill sweeps an angle; its area is that share at whole eighths (corners and edge
        // midpoints), the straight fills at any amount.
        const std::vector<float> amounts =
            m == FillMethod::Radial360 ? std::vector<float>{0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.875f, 1}
                                       : std::vector<float>{0, 0.1f, 0.25f, 0.5f, 0.6f, 0.9f, 1};
        for (float amount : amounts) {
            for (int origin = 0; origin < 4; ++origin) {
                for (bool cw : {true, false}) {
                    SCOPED_TRACE(testing::Message() << static_cast<int>(m) << " " << amount << " origin "
                                                    << origin << (cw ? " cw" : " ccw"));
                    // The rectangle's area is 4000, so an amount of 0.25 must give 1000 within
                    // 0.5, whatever the origin or direction.
                    EXPECT_NEAR(FilledArea(r, m, amount, origin, cw), amount * r.width * r.height, 0.5f);
                }
            }
        }
    }
}

TEST(TessellatorTest, ClippingMarksNewEdgesWithTheirPlanesSoftness) {
    Polygon square = Tessellator::RoundedRect({0, 0, 10, 10}, 0, 0);
    // The plane keeps points whose x is at most its offset: 5 leaves half of the 10 x 10 square,
    // and -1 further down leaves nothing.
    Polygon half = Tessellator::Clip(square, HalfPlane{{1, 0}, 5, false});
    ASSERT_EQ(half.size(), 4u);
    EXPECT_NEAR(Area(half), 50, 1e-4f);
    int hard = 0;
    for (const auto& p : half)
        hard += p.soft ? 0 : 1;
    EXPECT_EQ(hard, 1) << "only the cut edge along x = 5 is hard";
    EXPECT_TRUE(Tessellator::Clip(square, HalfPlane{{1, 0}, -1, true}).empty());
}

TEST(TessellatorTest, ShadeDarkensTheFootAndLightensTheTopButKeepsTheMiddle) {
    const Color base{0.3f, 0.6f, 0.9f, 0.5f};
    EXPECT_LT(Tessellator::ShadeAt(base, 0).b, base.b);
    // Exact equality: halfway up, the shade must return the base colour unchanged, not merely
    // something close.
    EXPECT_EQ(Tessellator::ShadeAt(base, 0.5f), base);
    EXPECT_GT(Tessellator::ShadeAt(base, 1).r, base.r);
    EXPECT_FLOAT_EQ(Tessellator::ShadeAt(base, 1).a, base.a);
}

}  // namespace
