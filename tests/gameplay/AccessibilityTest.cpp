// The accessibility options in the game scene: marks drawn on tiles, the colour-safe palette on the
// board, in the slots and in the hand, and reduced motion counted in frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/DrawList.h"
#include "engine/ui/Image.h"
#include "gameplay/PieceColors.h"
#include "gameplay/TilePattern.h"
#include "player/AccessSettings.h"
#include "support/GameSceneFixture.h"

namespace {

class AccessibilityTest : public testsupport::GameSceneTest {
  protected:
    AccessSettings& access() { return AccessSettings::Instance(); }
    void SaveGame(const IntGrid& grid, std::vector<int> slots) {
        Player().data().chessboard = grid;
        Player().data().slotbricks = std::move(slots);
        Player().Save();
        testsupport::RestartProcess();
        UseStoreOnDisk();
    }
    // Row 0 full but for its first cell, and a single square to close it.
    void StartWithARowToClear() {
        IntGrid grid(10, 10);
        for (int c = 1; c < 10; ++c)
            grid(0, c) = 1;
        SaveGame(grid, {static_cast<int>(MatrixType::R1), 0, 0});
        StartGame();
    }
    // Marks of the tile patterns drawn this frame over an image (their centres inside its rectangle).
    int MarksOver(const engine::Image* image) {
        engine::DrawList list;
        eng->BuildDrawList(list);
        const engine::RectTransform* t = image->transform();
        const engine::Rect r = t->rect();
        const engine::Vector2 a = t->TransformPoint(r.min()), b = t->TransformPoint(r.max());
        const engine::Color ink = TilePattern::Ink();
        return static_cast<int>(
            std::count_if(list.commands.begin(), list.commands.end(), [&](const auto& cmd) {
                const engine::Color c = cmd.outlineWidth > 0 ? cmd.outlineColor : cmd.color;
                if (cmd.kind != engine::DrawCommand::Kind::Shape || c.a <= 0 ||
                    std::abs(c.r - ink.r) > 1e-4f || std::abs(c.g - ink.g) > 1e-4f ||
                    std::abs(c.b - ink.b) > 1e-4f)
                    return false;
                const engine::Vector2 p = cmd.transform.Apply(cmd.rect.center());
                return p.x > std::min(a.x, b.x) && p.x < std::max(a.x, b.x) && p.y > std::min(a.y, b.y) &&
                       p.y < std::max(a.y, b.y);
            }));
    }
    // Frames from a drop that clears a line until the board takes the next piece again.
    int FramesOfAClear() {
        StartWithARowToClear();
        Drop(0, 0, 0);
        EXPECT_TRUE(board()->clearRowAndColLock) << "the clear runs";
        int frames = 0;
        float maxTurn = 0;
        while (board()->clearRowAndColLock && frames < 600) {
            driver->step();
            ++frames;
            for (int c = 0; c < 10; ++c)
                maxTurn = std::max(maxTurn, std::abs(board()->CellAt(0, c)->square->localRotation()));
        }
        lastMaxTurn = maxTurn;
        EXPECT_TRUE(board()->IsEmptyBoard());
        return frames;
    }
    float lastMaxTurn = 0;
};

// Two of the three pieces cannot fit the riddled board: they are greyed and hatched in both palettes.
TEST_F(AccessibilityTest, APieceThatCannotFitIsHatchedAsWellAsGreyInBothPalettes) {
    testsupport::SaveARecordAboutToEnd();
    testsupport::RestartProcess();
    UseStoreOnDisk();
    StartGame();
    for (auto palette : {AccessSettings::Palette::Standard, AccessSettings::Palette::ColourSafe}) {
        access().SetPalette(palette);
        driver->step();
        for (int slot = 1; slot < 3; ++slot) {
            CombinedSquares* blocked = Slot(slot);
            ASSERT_NE(blocked, nullptr);
            ASSERT_FALSE(blocked->touchEnabled) << "slot " << slot << " cannot fit";
            for (Square* sq : blocked->squares) {
                ASSERT_TRUE(sq->imgGray->gameObject()->activeInHierarchy());
                EXPECT_FALSE(sq->image->gameObject()->activeInHierarchy()) << "grey, not its colour";
                EXPECT_GE(MarksOver(sq->imgGray), 7) << "every stripe of the hatching is drawn";
            }
        }
        Square* fits = Slot(0)->squares.front();
        const int plain = MarksOver(fits->image);
        if (palette == AccessSettings::Palette::Standard)
            EXPECT_EQ(plain, 0) << "a piece that fits is not hatched";
        else
            EXPECT_TRUE(plain >= 1 && plain < 7) << "its glyph, not the hatching: " << plain;
    }
}

TEST_F(AccessibilityTest, TheColourSafePaletteMarksEveryTileInTheSlotsInTheHandAndOnTheBoard) {
    StartGame();
    access().SetPalette(AccessSettings::Palette::ColourSafe);
    for (int slot = 0; slot < 3; ++slot) {
        for (Square* sq : Slot(slot)->squares) {
            const int index = PieceColors::IndexForShape(Slot(slot)->matrix->id);
            EXPECT_EQ(sq->image->color().ToHex(),
                      PieceColors::Of(index, AccessSettings::Palette::ColourSafe).ToHex())
                << "recoloured at once";
            EXPECT_EQ(TilePattern::Of(sq->image->material.get()),
                      PieceColors::Glyph(index, AccessSettings::Palette::ColourSafe));
            EXPECT_GE(MarksOver(sq->image), 1) << "slot " << slot;
        }
    }
    const MatrixType shape = Slot(0)->matrix->id;
    Drop(0, 4, 4);
    int marked = 0, filled = 0;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            if (board()->boardMatrix(r, c) != 1) continue;
            ++filled;
            BoardCell* cell = board()->CellAt(r, c);
            EXPECT_EQ(cell->squareColour().index, PieceColors::IndexForShape(shape));
            if (MarksOver(cell->imgsquare) >= 1) ++marked;
        }
    }
    ASSERT_GT(filled, 0);
    EXPECT_EQ(marked, filled) << "every placed tile shows its glyph";

    // In the hand: the piece grows to board size and keeps its marks; let go off the board, it goes back.
    CombinedSquares* held = Slot(1);
    driver->down(0, held->transform()->TransformPoint(held->transform()->rect().center()));
    driver->step(5);
    ASSERT_TRUE(held->inDrag);
    for (Square* sq : held->squares)
        EXPECT_GE(MarksOver(sq->image), 1) << "while dragged";
    driver->move(0, {20, 20});
    driver->step();
    driver->up(0, {20, 20});
    driver->step(5);

    // The save keeps the standard palette's colours, so a switch back changes nothing stored.
    Kill();
    const Json colours = Json::parse(StoreOnDisk().GetString(std::string(PlayerDataModel::GUEST_INFO_KEY) +
                                                             PlayerDataModel::CELL_COLORS_SUFFIX));
    const std::string standard =
        PieceColors::Of(PieceColors::IndexForShape(shape), AccessSettings::Palette::Standard).ToHex();
    int stored = 0;
    for (const Json& row : colours)
        for (const Json& c : row)
            if (c.is_string()) {
                EXPECT_EQ(c.get<std::string>(), standard);
                ++stored;
            }
    EXPECT_EQ(stored, filled);
    StartGame();
    EXPECT_TRUE(access().colourSafe()) << "the choice outlives the run";
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if (board()->boardMatrix(r, c) == 1)
                EXPECT_EQ(TilePattern::Of(board()->CellAt(r, c)->imgsquare->material.get()),
                          PieceColors::Glyph(PieceColors::IndexForShape(shape),
                                             AccessSettings::Palette::ColourSafe))
                    << "restored tiles take their glyphs";
}

TEST_F(AccessibilityTest, ReducedMotionClearsALineInAQuarterOfTheFramesAndWithoutTheSpin) {
    const int normal = FramesOfAClear();
    const float normalTurn = lastMaxTurn;
    // Nine steps of the ripple and the tile's own clear, at 60 frames a second.
    const float seconds = 9 * ChessBoard::kClearRippleSeconds + BoardCell::kClearSeconds;
    EXPECT_NEAR(normal, seconds * 60, 3);
    EXPECT_GT(normalTurn, 90) << "the tiles spin as they go";

    Kill();
    access().SetReducedMotion(true);
    const int reduced = FramesOfAClear();
    EXPECT_NEAR(reduced, seconds * AccessSettings::kReducedMotionShare * 60, 3);
    EXPECT_EQ(lastMaxTurn, 0) << "no spin";
}

}  // namespace
