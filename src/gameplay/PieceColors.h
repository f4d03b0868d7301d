#pragma once
// The colour of each piece shape, so that the player tells shapes apart at a glance, in the palette
// the player chose. Tiles keep a colour's index, so a change of palette recolours the board and the
// pieces at once; what is stored is always the standard palette's colour of that index.
#include <array>

#include "engine/Math.h"
#include "player/AccessSettings.h"
#include "player/MatrixType.h"

namespace engine {
class Image;
}

class PieceColors {
  public:
    static constexpr int kColours = 8;
    static constexpr int kNone = -1;  // a colour of no palette: drawn as it is, without a glyph
    using Palette = AccessSettings::Palette;

    static int IndexForShape(MatrixType type);
    // A restored cell whose colour was not kept.
    static int UnknownIndex();
    // The index of a colour of either palette, or of one an earlier version stored; kNone otherwise.
    static int IndexOf(engine::Color c);

    static const std::array<engine::Color, kColours>& Colours(Palette p);
    static engine::Color Of(int index, Palette p);
    // The glyph each colour carries in a palette (TilePattern), or -1 for none.
    static int Glyph(int index, Palette p);

    // In the player's palette.
    static Palette Current() { return AccessSettings::Instance().palette(); }
    static engine::Color ForShape(MatrixType type) { return Of(IndexForShape(type), Current()); }
    static engine::Color Unknown() { return Of(UnknownIndex(), Current()); }
};

// The colour of one tile (a piece's square or a board cell): the palette index when the colour is
// a palette's, else the colour itself.
struct TileColour {
    int index = PieceColors::UnknownIndex();
    engine::Color raw;

    void Set(engine::Color c) {
        index = PieceColors::IndexOf(c);
        raw = c;
    }
    engine::Color Shown() const;   // in the player's palette
    engine::Color Stored() const;  // in the standard palette, as saves keep it
    // Colour (the image keeps its opacity) and glyph of the player's palette.
    void ApplyTo(engine::Image& image) const;
};
