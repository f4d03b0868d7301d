/*
 * Evaluates the easing curves at chosen times and compares them with fixed values, with each
 * other, or with the limits 0 and 1. The last test covers how an Ease is read from and written to
 * JSON.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include "engine/TypeRegistry.h"

using engine::Ease;
using engine::EvaluateEase;

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Without this, an empty name table would let the loop below pass without checking a single
    // curve.
    ASSERT_FALSE(engine::EnumNames<Ease>::values().empty());
    for (auto& [name, ease] : engine::EnumNames<Ease>::values()) {
        EXPECT_NEAR(EvaluateEase(ease, 0), 0, 1e-6) << name;
        EXPECT_NEAR(EvaluateEase(ease, 1), 1, 1e-6) << name;
    }
}

TEST(EaseTest, KnownValuesInBetween) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked out from the curves' closed forms (overshoot 1.70158, elastic period 0.3).
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},           {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},    {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InOutSine, 0.5f, 0.5f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},         {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},     {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},       {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},   {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InBack, 0.5f, -0.0876975f},    {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},   {Ease::OutBounce, 0.95f, 0.9845313f},
        {Ease::OutElastic, 0.5f, 0.9783663f}, {Ease::OutElastic, 0.1f, 1.8461398f},
    };
    // The table can be recomputed by hand. InBack at 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158) =
    // -0.0876975, and OutBack mirrors it as 1.0876975.
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 2e-6)
            << engine::fieldcodec::Write(c.ease).dump() << " at " << c.t;
}

TEST(EaseTest, BackOvershootIsAdjustable) {
    // Samples the curve in steps of a thousandth, fine enough to find its top within the
    // tolerance.
    float peak = 0;
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, EvaluateEase(Ease::OutBack, i / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 1e-3);  // the classic ten per cent
    // No overshoot is the plain cubic; more overshoot goes further.
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.4f, 0), EvaluateEase(Ease::OutCubic, 0.4f), 1e-6);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f, 4), EvaluateEase(Ease::OutBack, 0.7f));
    // InBack dips below zero at the start, so a larger overshoot gives a smaller value here.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f, 3), EvaluateEase(Ease::InBack, 0.3f));
}

// With amplitude 2 and period 0.3 the phase shift is 0.025, so t = 0.1 is a quarter period in and
// the sine is 1: 2 * 2^-1 * 1 + 1 = 2.
TEST(EaseTest, ElasticAmplitudeAndPeriod) {
    // Amplitude 2 (what the window opening passes as its overshoot) peaks at twice the change.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.1f, 2), 2.0f, 1e-5);
    // Below 1 counts as 1.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutElastic, 0.25f, 0.5f), EvaluateEase(Ease::OutElastic, 0.25f, 1));
    // The decay 2^-2.5 is 0.1767767 and the sine at 210 degrees is -0.5, giving 1 - 0.0883883.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.25f, 1), 0.9116117f, 1e-6);
    // Period 0 means 0.3; another period changes the curve.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutElastic, 0.2f, 2, 0),
                    EvaluateEase(Ease::OutElastic, 0.2f, 2, 0.3f));
    EXPECT_NE(EvaluateEase(Ease::OutElastic, 0.2f, 2, 0.6f), EvaluateEase(Ease::OutElastic, 0.2f, 2));
}

TEST(EaseTest, TemplatesNameEasesAsTheGameDoes) {
    // Starts at a value none of the reads should produce, so a Read that left it untouched would
    // be noticed.
    Ease e = Ease::Linear;
    engine::fieldcodec::Read(engine::Json("OutElastic"), e);
    EXPECT_EQ(e, Ease::OutElastic);
    engine::fieldcodec::Read(engine::Json(27), e);  // a stored DOTween number
    EXPECT_EQ(e, Ease::OutBack);
    EXPECT_EQ(engine::fieldcodec::Write(Ease::InOutCubic), "InOutCubic");
    // An unknown name must raise an error, not quietly fall back to some default curve.
    EXPECT_THROW(engine::fieldcodec::Read(engine::Json("OutWobble"), e), engine::TemplateError);
}
