/*
 * Builds small UI scenes in design coordinates, turns them into a draw list, paints that list with
 * a software canvas and reads pixels back to compare with expected colours. A test first places
 * its objects, then calls Render, then probes, because Render is what fills both the picture and
 * the background colour the probes compare against. Two coordinate systems meet here: design
 * points have y growing upwards on a 720 x 1280 area, while raw pixels have y growing downwards.
 * The text tests cannot name exact glyph pixels, so they count rows that hold near-white ink
 * instead.
 */
#include "engine/sdl/SoftwareCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/render/DrawList.h"
#include "engine/sdl/FontLocator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

using namespace engine;

namespace {

constexpr Color kBlue{0.30f, 0.67f, 0.97f, 1};
constexpr Color kRed{1, 0.2f, 0.2f, 1};

::testing::AssertionResult Near(Rgba got, Color want, int tolerance = 3) {
    // Colours are compared as bytes, so a wanted channel of 0.2 becomes 51 and passes from 48 to
    // 54 at the default tolerance. The worst of red, green and blue decides; alpha is not looked
    // at.
    auto byte = [](float f) { return static_cast<int>(std::lround(f * 255)); };
    int d = std::max(
        {std::abs(got.r - byte(want.r)), std::abs(got.g - byte(want.g)), std::abs(got.b - byte(want.b))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgb(" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << "), want " << want.ToHex() << " within " << tolerance;
}

// Shapes built in code on a fresh headless engine, drawn by the software canvas: the same painter
// the window uses.
class SoftwareCanvasTest : public testsupport::EngineTest {
  protected:
    SoftwareCanvasTest() {
        root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
    }

    // An object centred at a design point.
    GameObject* Place(const char* name, Vector2 centre, Vector2 size, GameObject* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent ? parent : root);
        RectTransform* rt = g->transform();
        // The anchored position is an offset from the parent's centre, and the root's centre is
        // the middle of the 720 x 1280 design. A child at {400, 300} under a parent at {360, 300}
        // gets {40, 0}. The offset is worked out once, so a parent has to be in place before its
        // children are made.
        Vector2 parentCentre = parent ? Driver::centerOf(parent) : Vector2{360, 640};
        rt->SetAnchoredPosition(centre - parentCentre);
        rt->SetSizeDelta(size);
        return g;
    }
    Image* Box(const char* name, Vector2 centre, Vector2 size, Color color, GameObject* parent = nullptr) {
        Image* img = Place(name, centre, size, parent)->AddComponent<Image>();
        img->SetColor(color);
        return img;
    }
    void Render(SoftwareCanvas& target) {
        DrawList list;
        eng->BuildDrawList(list);
        // Kept from the list itself, so the tests do not hard-code the scene's clear colour.
        // Before the first Render it holds no meaningful value to compare with.
        background = list.clearColor;
        target.Render(list);
    }
    // Takes design coordinates and reads only the member picture; tests that paint another canvas
    // use its PixelAt with raw pixels.
    Rgba At(float x, float y) const { return picture.DesignPixelAt({x, y}); }

    using Driver = testsupport::Driver;
    GameObject* root = nullptr;
    SoftwareCanvas picture;
    Color background;
};

TEST_F(SoftwareCanvasTest, DrawsTilesOnTheBackgroundAtDesignSize) {
    Image* filled = Box("filled", {200, 300}, {60, 60}, kBlue);
    // The tile spans x 170..230 and y 270..330, so the upper left arc is centred on (182, 318).
    // The corner probe at (171, 329) is about 15.6 from there, beyond the radius of 12.
    filled->cornerRadius = 12;
    filled->shade = true;
    Box("empty", {300, 300}, {60, 60}, {0.15f, 0.18f, 0.32f, 1})->cornerRadius = 12;
    Render(picture);

    EXPECT_EQ(picture.width(), 720);
    EXPECT_EQ(picture.height(), 1280);
    EXPECT_TRUE(Near(picture.PixelAt(1, 1), background));
    EXPECT_TRUE(Near(picture.PixelAt(718, 1278), background));
    EXPECT_TRUE(Near(At(200, 300), kBlue)) << "the shade leaves the middle of a tile its own colour";
    EXPECT_TRUE(Near(At(300, 300), {0.15f, 0.18f, 0.32f, 1}));
    // The shade: a darker foot and a lighter top.
    EXPECT_LT(At(200, 272).b, At(200, 300).b);
    // With the tile ending at y 330, this probe sits 2 units below the top edge, as the one at 272
    // sits 2 above the foot.
    EXPECT_GT(At(200, 328).r, At(200, 300).r);
    // Rounded: the corner of the bounding square stays background, the edge midpoint is tile.
    EXPECT_TRUE(Near(At(171, 329), background));
    // Only 1.5 units inside the left edge at x 170, hence the much wider tolerance than in the
    // middle of the tile.
    EXPECT_TRUE(Near(At(171.5f, 300), kBlue, 30));
}

TEST_F(SoftwareCanvasTest, FillsAreClippedToTheirAmount) {
    // The origin is read according to the fill method: 0 is the bottom for the radial and vertical
    // fills, while 1 is the right for the horizontal one.
    auto filled = [&](const char* name, Vector2 c, FillMethod m, float amount, int origin, bool cw) {
        Image* img = Box(name, c, {100, 100}, kRed);
        img->type = Image::Type::Filled;
        img->fillMethod = m;
        img->SetFillAmount(amount);
        img->fillOrigin = origin;
        img->fillClockwise = cw;
    };
    filled("radialCw", {150, 1000}, FillMethod::Radial360, 0.25f, 0, true);  // from the bottom, clockwise
    filled("radialCcw", {400, 1000}, FillMethod::Radial360, 0.25f, 0,
           false);  // from the bottom, the other way
    filled("horizontal", {150, 700}, FillMethod::Horizontal, 0.5f, 1, true);  // from the right
    filled("vertical", {400, 700}, FillMethod::Vertical, 0.3f, 0, true);      // from the bottom
    filled("nothing", {600, 700}, FillMethod::Radial360, 0, 0, true);
    Render(picture);

    // The four probes lie 20 units from the centre (150, 1000) on both axes, one in each quadrant,
    // so a wrong start or direction lights the wrong one.
    EXPECT_TRUE(Near(At(130, 980), kRed)) << "a quarter from the bottom, clockwise: the lower left quadrant";
    EXPECT_TRUE(Near(At(170, 1020), background)) << "the opposite quadrant stays empty";
    EXPECT_TRUE(Near(At(170, 980), background));
    EXPECT_TRUE(Near(At(130, 1020), background));
    EXPECT_TRUE(Near(At(420, 980), kRed)) << "anticlockwise: the lower right quadrant";
    EXPECT_TRUE(Near(At(380, 980), background));

    // Half of x 100..200, taken from the right, is 150..200: 180 is filled and 120 is not.
    EXPECT_TRUE(Near(At(180, 700), kRed));
    EXPECT_TRUE(Near(At(120, 700), background));
    EXPECT_TRUE(Near(At(400, 665), kRed));
    EXPECT_TRUE(Near(At(400, 690), background)) << "30% of 100 from y 650 ends at 680";
    // The probe is the centre of the image, so an amount of 0 has to draw nothing at all, not even
    // a sliver.
    EXPECT_TRUE(Near(At(600, 700), background));
}

TEST_F(SoftwareCanvasTest, ClipsNestAndRotationAndOpacityApply) {
    GameObject* mask = Place("mask", {360, 300}, {100, 100});
    mask->AddComponent<RectMask2D>();
    Box("wide", {360, 300}, {400, 40}, kRed, mask);
    // The outer mask covers x 310..410 and this one 350..450, which leaves 350..410 for whatever
    // is drawn inside both.
    GameObject* inner = Place("inner", {400, 300}, {100, 100}, mask);  // overlaps the right half of the mask
    inner->AddComponent<RectMask2D>();
    // This strip covers y 315..325 and the red one 280..320. Probes at y 317 therefore cross both,
    // and red shows wherever the inner clip holds the blue back.
    Box("innerWide", {400, 320}, {400, 10}, kBlue, inner);
    // It lies outside both masks, so it appears only if the clips are undone once the mask's
    // children have been drawn.
    Box("after", {100, 300}, {40, 40}, kBlue);  // after the masks: drawn unclipped again

    GameObject* bar = Box("bar", {360, 800}, {200, 20}, kRed)->gameObject();
    // Upright, the bar covers x 350..370 and y 700..900. Lying flat it would have reached x 460,
    // so the probe at (440, 800) must find background.
    bar->transform()->SetLocalRotation(90);
    Box("half", {600, 1100}, {80, 80}, Color::white().WithAlpha(0.5f));
    Render(picture);

    EXPECT_TRUE(Near(At(360, 300), kRed));
    EXPECT_TRUE(Near(At(450, 300), background)) << "outside its mask";
    EXPECT_TRUE(Near(At(390, 317), kBlue));
    EXPECT_TRUE(Near(At(330, 317), kRed)) << "the inner clip is the intersection: not left of it";
    EXPECT_TRUE(Near(At(430, 317), background)) << "nor right of the outer mask";
    EXPECT_TRUE(Near(At(100, 300), kBlue));

    EXPECT_TRUE(Near(At(360, 880), kRed)) << "only the rotation puts the bar here";
    EXPECT_TRUE(Near(At(440, 800), background));

    EXPECT_TRUE(Near(At(600, 1100), Color::Lerp(background, Color::white(), 0.5f), 4));
}

TEST_F(SoftwareCanvasTest, OutlinesDrawInsideTheEdge) {
    Image* img = Box("outlined", {360, 640}, {100, 100}, kBlue);
    img->cornerRadius = 10;
    // The box starts at x 310, so the outline fills 310..318 and the probe at 314 is in its
    // middle. The probe at 305 shows that nothing spills outwards.
    img->outlineWidth = 8;
    img->outlineColor = kRed;
    Render(picture);
    EXPECT_TRUE(Near(At(360, 640), kBlue));
    EXPECT_TRUE(Near(At(314, 640), kRed, 10)) << "4 px inside the left edge";
    EXPECT_TRUE(Near(At(360, 686), kRed, 10));
    EXPECT_TRUE(Near(At(305, 640), background));
}

TEST_F(SoftwareCanvasTest, LetterboxesIntoOtherShapes) {
    Box("tile", {360, 640}, {100, 100}, kRed);
    // The scale is the smaller of 400/720 and 400/1280, that is 0.3125. The area is then 225 wide
    // and starts at x 87.5, so pixel column 20 falls in a bar and column 100 in the scene.
    SoftwareCanvas wide(400, 400);  // the design area is 225 x 400 in the middle
    Render(wide);
    EXPECT_TRUE(Near(wide.PixelAt(20, 200), Color::black())) << "a bar";
    EXPECT_TRUE(Near(wide.PixelAt(100, 20), background));
    EXPECT_TRUE(Near(wide.PixelAt(200, 200), kRed));
}

TEST_F(SoftwareCanvasTest, SpritesAreTintedAndMissingOnesDrawTheirShapeAndWarnOnce) {
    // A white picture, made with a canvas of the design's proportions.
    {
        // 9 x 16 has the proportions of 720 x 1280, so no black bars get into the saved picture.
        // Being white throughout, it shows the tint unchanged.
        SoftwareCanvas white(9, 16);
        DrawList blank;
        blank.clearColor = Color::white();
        white.Render(blank);
        std::filesystem::create_directories(assetsDir() / "sprites");
        ASSERT_TRUE(white.SavePng(assetsDir() / "sprites" / "white.png"));
    }
    Image* sprite = Box("sprite", {200, 400}, {80, 80}, kRed);
    // The name is relative to the assets directory and carries no extension; the file written
    // above is white.png.
    sprite->sprite = "sprites/white";
    // After 30 degrees the edge above the centre is at 40 / cos 30, about 46.2 units up, so y 444
    // is covered. The upright square would have ended at 440.
    sprite->gameObject()->transform()->SetLocalRotation(30);
    Image* missing = Box("missing", {500, 400}, {80, 80}, kBlue);
    missing->sprite = "sprites/nowhere";
    testsupport::LogCapture log;
    Render(picture);
    // The second pass is what tests the single warning: a canvas that reported the missing sprite
    // on each frame would log it twice.
    Render(picture);
    EXPECT_TRUE(Near(At(200, 400), kRed));
    EXPECT_TRUE(Near(At(200, 444), kRed)) << "rotated: a corner reaches above the upright square";
    EXPECT_TRUE(Near(At(500, 400), kBlue));
    EXPECT_EQ(log.Count("sprites/nowhere"), 1);
}

// The row counts and line breaks expected below depend on the font's metrics, so a font override
// through BP_FONT counts as not having it, whatever it names.
bool HaveDejaVu() {
    return !std::getenv("BP_FONT") && FontLocator::SystemFonts().family == "DejaVu Sans";
}

// A pixel is ink when red, green and blue are each above 200, so the text has to be white and
// faint edge pixels are ignored. The range excludes x1.
bool InkRow(const SoftwareCanvas& c, int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) {
        Rgba p = c.PixelAt(x, y);
        if (p.r > 200 && p.g > 200 && p.b > 200) return true;
    }
    return false;
}

// Rows of the rectangle [x0, x1) x [y0, y1) (pixels) that hold near-white ink.
int InkRows(const SoftwareCanvas& c, int x0, int x1, int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; ++y)
        rows += InkRow(c, x0, x1, y) ? 1 : 0;
    return rows;
}

// Runs of inked rows: the lines of a block of text.
int InkBands(const SoftwareCanvas& c, int x0, int x1, int y0, int y1) {
    int bands = 0;
    bool in = false;
    for (int y = y0; y < y1; ++y) {
        bool ink = InkRow(c, x0, x1, y);
        // A band is counted on its first inked row only. Rows blank, ink, ink, blank, ink give 2;
        // two lines without a blank row between them would count as one.
        bands += ink && !in ? 1 : 0;
        in = ink;
    }
    return bands;
}

TEST_F(SoftwareCanvasTest, TextIsDrawnInsideItsRectAndWraps) {
    if (!testsupport::MachineHas(HaveDejaVu(), "the DejaVu Sans font (fonts-dejavu-core)")) GTEST_SKIP();
    Text* label = Place("label", {360, 1000}, {400, 60})->AddComponent<Text>();
    label->text = "Hello, Block Puzzle";
    label->fontSize = 32;
    label->SetColor(Color::white());
    // The rectangle covers x 300..420, and the search for stray ink on its left stops at column
    // 295.
    Text* wrapped = Place("wrapped", {360, 500}, {120, 300})->AddComponent<Text>();
    wrapped->text = "one two three four";
    wrapped->fontSize = 28;
    wrapped->SetColor(Color::white());
    Render(picture);
    ASSERT_TRUE(picture.HasFont());
    // Pixel rows: the label spans y 250..310, the wrapped block 630..930.
    const int labelRows = InkRows(picture, 160, 560, 250, 310);
    EXPECT_GT(labelRows, 12) << "the label's glyphs are there";
    EXPECT_EQ(InkRows(picture, 0, 720, 150, 245), 0) << "nothing above the label";
    EXPECT_EQ(InkBands(picture, 300, 420, 630, 930), 3) << "\"one two\", \"three\", \"four\"";
    EXPECT_EQ(InkRows(picture, 0, 295, 630, 930), 0) << "wrapped inside its width";
}

TEST_F(SoftwareCanvasTest, TextCacheStaysBoundedWithinOneFrame) {
    if (!testsupport::MachineHas(HaveDejaVu(), "the DejaVu Sans font (fonts-dejavu-core)")) GTEST_SKIP();
    // The 600 distinct strings exceed the limit of 512 within a single Render, so the cache has to
    // drop entries while the frame is still being drawn.
    for (int i = 0; i < 600; ++i) {
        Text* t = Place("n", {360, 640}, {200, 40})->AddComponent<Text>();
        t->text = std::to_string(i);
        t->fontSize = 12;
        t->SetColor(Color::white());
    }
    Render(picture);
    EXPECT_LE(picture.cachedTextCount(), 512u);
    EXPECT_GT(InkRows(picture, 260, 460, 620, 660), 4) << "the last labels still draw";
}

}  // namespace
