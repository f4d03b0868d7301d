/*
 * Checks hex colour parsing, including the forms it must refuse, and that an Affine2D inverse
 * undoes its transform.
 */
#include "engine/Math.h"

#include <gtest/gtest.h>

using engine::Affine2D;
using engine::Color;
using engine::Vector2;

TEST(ColorTest, ParsesHexForms) {
    Color c;
    ASSERT_TRUE(Color::TryParse("#ff0000", c));
    EXPECT_EQ(c, Color(1, 0, 0, 1));
    ASSERT_TRUE(Color::TryParse("#00ff0080", c));
    // The last two digits are alpha: hex 80 is 128 of 255.
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
    ASSERT_TRUE(Color::TryParse("#fff", c));
    // In the short form each digit stands for a doubled one, so f means ff.
    EXPECT_EQ(c, Color::white());
    for (const char* bad : {"", "ff0000", "#ff00", "#gg0000", "#ff0000ff00"}) EXPECT_FALSE(Color::TryParse(bad, c)) << bad;
}

TEST(AffineTest, InverseUndoesRotationScaleAndTranslation) {
    Affine2D m = Affine2D::TRS({10, -4}, 30, {2, 0.5f});
    Affine2D inv;
    ASSERT_TRUE(m.Inverse(inv));
    Vector2 p{3, 7};
    Vector2 back = inv.Apply(m.Apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    // A scale of 0 flattens the x axis, so no inverse exists and the call must report false.
    EXPECT_FALSE(Affine2D::TRS({0, 0}, 0, {0, 1}).Inverse(inv));
}
