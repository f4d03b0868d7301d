// The piece colours of both palettes under colour-vision deficiencies, and the colours saves hold.
#include "gameplay/PieceColors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "gameplay/TilePattern.h"

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Lab = std::array<double, 3>;

// Machado, Oliveira and Fernandes, "A Physiologically-based Model for Simulation of Color Vision
// Deficiency", IEEE TVCG 15(6), 2009: the matrices for severity 1.0, on linear RGB.
struct Deficiency {
    const char* name;
    // Each row gives one output channel from linear red, green and blue.
    Matrix m;
};
// The identity sends normal sight through the same calculation as the others. Every row adds up to
// 1 within rounding, so white and greys keep their look under each deficiency.
constexpr std::array<Deficiency, 4> kVisions = {{
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
}};

// Two colours at least this far apart in CIELAB (CIE76) are told apart at a glance.
constexpr double kDistinctDeltaE = 10;

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// sRGB (D65) as seen with the deficiency, in CIELAB.
Lab Seen(engine::Color c, const Matrix& m) {
    const std::array<double, 3> lin = {Linear(c.r), Linear(c.g), Linear(c.b)};
    std::array<double, 3> s{};
    // The matrices can leave the range 0 to 1: pure blue under protanopia gives red -0.205 and
    // blue 1.052, which are clamped to 0 and 1.
    for (size_t i = 0; i < 3; ++i)
        s[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
    // Divided by the white point, so white gives x = y = z = 1 and comes out as L 100 with a and b
    // at 0. The y weights already add up to 1 and need no divisor.
    const double x = (0.4124564 * s[0] + 0.3575761 * s[1] + 0.1804375 * s[2]) / 0.95047;
    const double y = 0.2126729 * s[0] + 0.7151522 * s[1] + 0.0721750 * s[2];
    const double z = (0.0193339 * s[0] + 0.1191920 * s[1] + 0.9503041 * s[2]) / 1.08883;
    // Cube root above about 0.00886, a straight line below; both give 6/29 at the joint, so there
    // is no jump. The 216.0 matters, because whole-number division would make the limit 0.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The straight-line distance in Lab: differences of 3, 4 and 12 give 13.
double DeltaE(const Lab& a, const Lab& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

class PaletteTest : public ::testing::TestWithParam<PieceColors::Palette> {};

TEST_P(PaletteTest, EveryPairOfColoursStaysApartOrDiffersInItsGlyphUnderEachDeficiency) {
    const auto p = GetParam();
    const auto& colours = PieceColors::Colours(p);
    for (const Deficiency& d : kVisions) {
        for (int i = 0; i < PieceColors::kColours; ++i) {
            // Starting at i + 1 takes each pair once and never a colour with itself.
            for (int j = i + 1; j < PieceColors::kColours; ++j) {
                const double e = DeltaE(Seen(colours[static_cast<size_t>(i)], d.m),
                                        Seen(colours[static_cast<size_t>(j)], d.m));
                const int gi = PieceColors::Glyph(i, p), gj = PieceColors::Glyph(j, p);
                // Both colours need a glyph and the two must differ; -1 means no glyph. Where
                // neither has one, the pair must pass on colour distance alone.
                const bool ownGlyphs = gi >= 0 && gj >= 0 && gi != gj;
                EXPECT_TRUE(e >= kDistinctDeltaE || ownGlyphs)
                    << d.name << ": colours " << i << " and " << j << " are " << e
                    << " apart and share their mark";
            }
        }
    }
}

// Runs the pair test once for each palette; a new palette is covered only when it is added here,
// and the naming below knows just these two.
INSTANTIATE_TEST_SUITE_P(Palettes, PaletteTest,
                         ::testing::Values(PieceColors::Palette::Standard, PieceColors::Palette::ColourSafe),
                         [](const auto& info) {
                             return std::string(info.param == PieceColors::Palette::Standard ? "Standard"
                                                                                             : "ColourSafe");
                         });

TEST(PieceColorsTest, EveryColourOfTheColourSafePaletteCarriesAGlyphOfItsOwn) {
    // A set drops repeats, so its size reaches kColours at the end only if no two colours share a
    // glyph.
    std::set<int> glyphs;
    for (int i = 0; i < PieceColors::kColours; ++i) {
        const int g = PieceColors::Glyph(i, PieceColors::Palette::ColourSafe);
        ASSERT_GE(g, 0) << i;
        ASSERT_NE(TilePattern::For(g), nullptr) << "a glyph the tiles can draw";
        glyphs.insert(g);
        EXPECT_EQ(PieceColors::Glyph(i, PieceColors::Palette::Standard), -1)
            << "the standard look keeps plain tiles";
    }
    EXPECT_EQ(glyphs.size(), static_cast<size_t>(PieceColors::kColours));
}

TEST(PieceColorsTest, AStoredColourOfEitherPaletteOrOfAnEarlierVersionKeepsItsIndex) {
    for (int i = 0; i < PieceColors::kColours; ++i) {
        for (auto p : {PieceColors::Palette::Standard, PieceColors::Palette::ColourSafe}) {
            engine::Color stored;
            // Goes through text as a save does, so IndexOf is asked about the colour read back,
            // not about the palette's own value. Both palettes must give the same index, or a
            // stored piece would change colour with the palette.
            ASSERT_TRUE(engine::Color::TryParse(PieceColors::Of(i, p).ToHex(), stored));
            EXPECT_EQ(PieceColors::IndexOf(stored), i) << "through its hex form";
        }
    }
    // The cyan, blue, violet and pink that saves of earlier versions hold.
    for (auto [hex, index] : {std::pair{"#38CCDB", 4}, {"#528FFA", 5}, {"#A873F5", 6}, {"#F575C7", 7}}) {
        engine::Color c;
        ASSERT_TRUE(engine::Color::TryParse(hex, c));
        EXPECT_EQ(PieceColors::IndexOf(c), index) << hex;
    }
    // A colour that belongs to no palette gets kNone, not the index of the nearest one.
    EXPECT_EQ(PieceColors::IndexOf({0.1f, 0.2f, 0.3f, 1}), PieceColors::kNone);
    // Such a colour must also survive being set and stored again, so saving does not swap it for a
    // palette colour.
    TileColour odd;
    odd.Set({0.1f, 0.2f, 0.3f, 1});
    EXPECT_EQ(odd.Stored().ToHex(), engine::Color(0.1f, 0.2f, 0.3f, 1).ToHex()) << "kept as it came";
}

}  // namespace
