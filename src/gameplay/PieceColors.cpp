#include "gameplay/PieceColors.h"

#include <cmath>

#include "engine/ui/Image.h"
#include "gameplay/TilePattern.h"

namespace {
using Colours = std::array<engine::Color, PieceColors::kColours>;

// Bright, clearly distinct tiles that read well on the dark board. Cyan, blue, violet and pink are
// set apart in lightness too, so that no two of them meet under a colour-vision deficiency.
constexpr Colours kStandard = {{
    {0.99f, 0.36f, 0.40f, 1},  // coral
    {1.00f, 0.66f, 0.20f, 1},  // orange
    {1.00f, 0.85f, 0.24f, 1},  // yellow
    {0.40f, 0.85f, 0.42f, 1},  // green
    {0.26f, 0.78f, 0.94f, 1},  // cyan
    {0.44f, 0.63f, 1.00f, 1},  // blue
    {0.64f, 0.42f, 0.98f, 1},  // violet
    {1.00f, 0.46f, 0.81f, 1},  // pink
}};

// The colours that earlier versions stored for cyan, blue, violet and pink (index 4 on).
constexpr std::array<engine::Color, 4> kEarlierStandard = {{
    {0.22f, 0.80f, 0.86f, 1},
    {0.32f, 0.56f, 0.98f, 1},
    {0.66f, 0.45f, 0.96f, 1},
    {0.96f, 0.46f, 0.78f, 1},
}};

// Okabe and Ito's colour-universal set (2008), with white in place of its black for the dark board;
// every colour also carries its own glyph.
constexpr Colours kColourSafe = {{
    {0.835f, 0.369f, 0.000f, 1},  // vermilion
    {0.902f, 0.624f, 0.000f, 1},  // orange
    {0.941f, 0.894f, 0.259f, 1},  // yellow
    {0.000f, 0.620f, 0.451f, 1},  // bluish green
    {0.337f, 0.706f, 0.914f, 1},  // sky blue
    {0.000f, 0.447f, 0.698f, 1},  // blue
    {0.800f, 0.475f, 0.655f, 1},  // reddish purple
    {0.910f, 0.910f, 0.910f, 1},  // white
}};

// Stored colours went through two hex digits per channel.
bool Same(engine::Color a, engine::Color b) {
    constexpr float kTolerance = 0.6f / 255;
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
           std::abs(a.b - b.b) <= kTolerance;
}
}  // namespace

int PieceColors::IndexForShape(MatrixType type) {
    switch (type) {
        case MatrixType::R1:
            return 2;
        case MatrixType::H2:
        case MatrixType::V2:
            return 3;
        case MatrixType::H3:
        case MatrixType::V3:
            return 4;
        case MatrixType::L3LU:
        case MatrixType::L3LB:
        case MatrixType::L3RU:
        case MatrixType::L3RB:
            return 7;
        case MatrixType::H4:
        case MatrixType::V4:
            return 5;
        case MatrixType::R4:
            return 1;
        case MatrixType::H5:
        case MatrixType::V5:
            return 0;
        case MatrixType::L5LU:
        case MatrixType::L5LB:
        case MatrixType::L5RU:
        case MatrixType::L5RB:
            return 6;
        case MatrixType::R9:
            return 3;
    }
    return UnknownIndex();
}

int PieceColors::UnknownIndex() {
    return 5;
}

int PieceColors::IndexOf(engine::Color c) {
    for (int i = 0; i < kColours; ++i) {
        const auto u = static_cast<size_t>(i);
        if (Same(c, kStandard[u]) || Same(c, kColourSafe[u])) return i;
    }
    for (size_t i = 0; i < kEarlierStandard.size(); ++i)
        if (Same(c, kEarlierStandard[i])) return static_cast<int>(i) + 4;
    return kNone;
}

const std::array<engine::Color, PieceColors::kColours>& PieceColors::Colours(Palette p) {
    return p == Palette::ColourSafe ? kColourSafe : kStandard;
}

engine::Color PieceColors::Of(int index, Palette p) {
    if (index < 0 || index >= kColours) index = UnknownIndex();
    return Colours(p)[static_cast<size_t>(index)];
}

int PieceColors::Glyph(int index, Palette p) {
    if (p != Palette::ColourSafe || index < 0 || index >= kColours) return -1;
    return index;
}

engine::Color TileColour::Shown() const {
    return index == PieceColors::kNone ? raw : PieceColors::Of(index, PieceColors::Current());
}

engine::Color TileColour::Stored() const {
    return index == PieceColors::kNone ? raw : PieceColors::Of(index, PieceColors::Palette::Standard);
}

void TileColour::ApplyTo(engine::Image& image) const {
    image.SetColor(Shown().WithAlpha(image.alpha()));
    const int glyph = PieceColors::Glyph(index, PieceColors::Current());
    image.material = glyph < 0 ? nullptr : TilePattern::For(glyph);
}
