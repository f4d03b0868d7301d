// The game scene and its windows on the window shapes a desktop gives: tall phones, 9:16, 16:9 and
// tablets. Nothing may leave the visible area, nothing may be stretched, and a resize in the middle
// of a scene is laid out by the next frame. Pictures go to <build>/screenshots/shape_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/KeysWindow.h"
#include "app/SettingWindow.h"
#include "engine/Camera.h"
#include "engine/sdl/Letterbox.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "hall/HelpWindow.h"
#include "rewards/GameFinishWindow.h"
#include "rewards/GameReviveWindow.h"
#include "support/GameSceneFixture.h"
#include "ui/CameraHelper.h"

namespace {

enum class Layout {
    Phone,
    Tablet,     // more room around the board, windows at 80%
    Landscape,  // wider than tall: the HUD beside the board, windows scaled with the height
};
struct Shape {
    const char* name;
    int width, height;
    Layout layout;
    bool tablet() const { return layout != Layout::Phone; }
};
const Shape kShapes[] = {
    {"9x19.5", 540, 1170, Layout::Phone},   {"9x16", 720, 1280, Layout::Phone},
    {"3x4", 768, 1024, Layout::Tablet},     {"16x9", 1920, 1080, Layout::Landscape},
    {"4x3", 1600, 1200, Layout::Landscape},
};

// The scale a popup's content gets on a shape.
float WindowScale(Layout layout) {
    if (layout == Layout::Landscape) return std::min(1.0f, engine::Screen::view().height / 1000);
    return layout == Layout::Tablet ? 0.8f : 1.0f;
}

class ScreenShapesTest : public testsupport::GameSceneTest, public ::testing::WithParamInterface<Shape> {
  protected:
    // The size has to be known here, because StartGame runs later, from SetUp, with these values
    // already in place. CameraHelper keeps its findings in static members, so they are reset
    // before the scene starts, or a shape measured by an earlier test could still be in them.
    ScreenShapesTest() {
        CameraHelper::Reset();
        withCamera = true;
        shotWidth = GetParam().width;
        shotHeight = GetParam().height;
    }
    // Resets the static flags once more, so that a test of another fixture does not start with
    // this shape's tablet setting.
    ~ScreenShapesTest() override { CameraHelper::Reset(); }
    void SetUp() override { StartGame(); }
    std::string Name(const std::string& what) const { return "shape_" + what + "_" + GetParam().name; }

    // Every graphic drawn below `root` lies inside the visible area (the dimming mask, made to
    // overflow, aside).
    static void ExpectInsideTheView(engine::GameObject* root) {
        const engine::Rect v = engine::Screen::view();
        for (engine::Graphic* g : root->GetComponentsInChildren<engine::Graphic>()) {
            if (g->gameObject()->name == "windowMask") continue;
            const engine::Rect b = engine::UiTree::WorldBounds(g->gameObject());
            const std::string where = g->gameObject()->name;
            EXPECT_GE(b.x, v.x - 0.5f) << where;
            EXPECT_GE(b.y, v.y - 0.5f) << where;
            EXPECT_LE(b.x + b.width, v.x + v.width + 0.5f) << where;
            EXPECT_LE(b.y + b.height, v.y + v.height + 0.5f) << where;
        }
    }
    // The view has the picture's shape: one design unit is as many pixels across as up.
    void ExpectNotStretched() const {
        const engine::Rect v = engine::Screen::view();
        EXPECT_NEAR(v.width / v.height, static_cast<double>(shotWidth) / shotHeight, 1e-4);
        const engine::Rect c = engine::UiTree::WorldBounds(eng->scenes().Find("Canvas"));
        EXPECT_NEAR(c.width, v.width, 0.01f) << "the canvas covers the view";
        EXPECT_NEAR(c.height, v.height, 0.01f);
        if (GetParam().layout == Layout::Landscape) return;  // laid out for the view, not the design screen
        // The whole design screen is in view.
        EXPECT_LE(v.x, 0.01f);
        EXPECT_LE(v.y, 0.01f);
        EXPECT_GE(v.x + v.width, 719.99f);
        EXPECT_GE(v.y + v.height, 1279.99f);
    }
    // Pixels per design unit on the picture.
    float PixelsPerUnit() const { return static_cast<float>(shotHeight) / engine::Screen::view().height; }
    engine::Rect Bounds(const std::string& path) const {
        engine::GameObject* g = eng->scenes().Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? engine::UiTree::WorldBounds(g) : engine::Rect{};
    }
    // The height in pixels the label's letters are drawn at.
    float LetterPixels(const engine::Text* t) const {
        const engine::Rect b = engine::UiTree::WorldBounds(t->gameObject());
        const float own = t->gameObject()->transform()->size().y;
        return own > 0 ? t->fontSize * b.height / own * PixelsPerUnit() : 0;
    }
    // The least a label's letters may be: 14 pixels on a desktop window (1024 x 720 and larger), and
    // on a phone's shapes what the portrait layout has always given.
    float LeastLetterPixels() const {
        return shotWidth >= 1024 && shotHeight >= 720 && shotWidth > shotHeight ? 14.0f : kPhoneLetters;
    }
    static constexpr float kPhoneLetters = 10.0f;
    // Every label shown under `root` is at least LeastLetterPixels tall.
    void ExpectLabelsLegible(engine::GameObject* root, const std::string& when) const {
        int seen = 0;
        for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) {
            if (!t->isActiveAndEnabled() || t->text.empty()) continue;
            ++seen;
            EXPECT_GE(LetterPixels(t), LeastLetterPixels())
                << when << ": \"" << t->text << "\" (" << t->gameObject()->Path() << ")";
        }
        EXPECT_GT(seen, 0) << when;
    }
    // The keys window and the help page with its list of keys: in view and legible.
    void ExpectKeysAndHelpFit() {
        driver->stepSeconds(0.6);
        KeysWindow* keys = Open<KeysWindow>();
        ASSERT_NE(keys, nullptr);
        driver->stepSeconds(0.6);
        Shoot(Name("keys_window"));
        EXPECT_FLOAT_EQ(Part(keys, "content")->transform()->localScale().x, WindowScale(GetParam().layout));
        ExpectInsideTheView(Part(keys, "content"));
        ExpectLabelsLegible(keys->gameObject(), "the keys");
        keys->Close();
        driver->stepSeconds(0.6);
        HelpWindow* help = Open<HelpWindow>();
        ASSERT_NE(help, nullptr);
        driver->stepSeconds(0.6);
        Shoot(Name("help_window"));
        ExpectInsideTheView(Part(help, "content"));
        ExpectLabelsLegible(help->gameObject(), "the help");
        help->Close();
    }
    // Pixels from the board's centre to its frame (blue #2c3d78, softened at its edges), leftwards and
    // upwards: equal when squares stay square.
    void ExpectTheBoardSquare(engine::SoftwareCanvas& shot) {
        const engine::Vector2 centre = testsupport::Driver::centerOf(eng->scenes().Find("Canvas/board"));
        const engine::Vector2 p =
            engine::Letterbox::Fit(shot.width(), shot.height(), engine::Screen::view()).DesignToPixel(centre);
        auto frame = [&](int dx, int dy) {
            int x = static_cast<int>(p.x), y = static_cast<int>(p.y), n = 0;
            while (x > 0 && y > 0 &&
                   shot.PixelAt(x, y).b < 80) {  // the frame outshines the panel and the page
                x += dx;
                y += dy;
                ++n;
            }
            return n;
        };
        const int across = frame(-1, 0), up = frame(0, -1);
        const float scale = std::min(shot.width() / engine::Screen::view().width,
                                     shot.height() / engine::Screen::view().height);
        EXPECT_NEAR(across, 335 * scale, 3 * std::max(1.0f, scale))
            << "the frame, half the board's width away";
        EXPECT_NEAR(up, across, 2) << "the board is as tall as it is wide";
    }
};

TEST_P(ScreenShapesTest, TheGameFitsTheShapeWithoutBarsOrStretching) {
    driver->stepSeconds(0.5);
    engine::SoftwareCanvas& shot = Shoot(Name("game"));
    ExpectNotStretched();
    ExpectInsideTheView(eng->scenes().Find("Canvas"));
    ExpectLabelsLegible(eng->scenes().Find("Canvas"), "the game");
    ExpectTheBoardSquare(shot);
    // The scene's background reaches every edge: no black bars.
    for (auto [x, y] : {std::pair{0, 0},
                        {shot.width() - 1, 0},
                        {0, shot.height() - 1},
                        {shot.width() - 1, shot.height() - 1}})
        EXPECT_TRUE(Near(shot.PixelAt(x, y), "#0d1430")) << x << "," << y;
    EXPECT_EQ(CameraHelper::IsIpad, GetParam().tablet());
    EXPECT_EQ(CameraHelper::IsLandscape, GetParam().layout == Layout::Landscape);
    const float aspect = static_cast<float>(GetParam().width) / GetParam().height;
    const float expectedHalfHeight =
        GetParam().layout == Layout::Landscape          ? std::max(8.0f, 13.4f / aspect) / 2
        : GetParam().tablet()                           ? (7.2f + 5.6f + 4.5f) / 2
        : GetParam().width * 16 < GetParam().height * 9 ? 7.2f / (2.0f * GetParam().width / GetParam().height)
                                                        : 6.4f;
    EXPECT_NEAR(engine::Camera::main()->orthographicSize(), expectedHalfHeight, 1e-3);
}

TEST_P(ScreenShapesTest, WindowsFitTheShapeAndShrinkOnTablets) {
    SettingWindow* settings = Open<SettingWindow>({Payload(true)});
    ASSERT_NE(settings, nullptr);
    driver->stepSeconds(0.6);
    Shoot(Name("setting_window"));
    engine::GameObject* content = Part(settings, "content");
    EXPECT_FLOAT_EQ(content->transform()->localScale().x, WindowScale(GetParam().layout));
    EXPECT_FLOAT_EQ(content->transform()->localScale().y, WindowScale(GetParam().layout));
    ExpectInsideTheView(settings->gameObject());
    ExpectLabelsLegible(settings->gameObject(), "the settings");
    ExpectNotStretched();
    const engine::Rect mask = engine::UiTree::WorldBounds(settings->windowMask()->gameObject());
    const engine::Rect v = engine::Screen::view();
    EXPECT_TRUE(mask.x <= v.x && mask.y <= v.y && mask.x + mask.width >= v.x + v.width &&
                mask.y + mask.height >= v.y + v.height)
        << "the dimming mask covers the whole screen";
    settings->Close();

    PlayerDataModel::Instance().data().score = 345;
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_GAME_OVER);
    GameReviveWindow* revive = Shown<GameReviveWindow>();
    ASSERT_NE(revive, nullptr);
    driver->stepSeconds(0.6);
    Shoot(Name("game_revive_window"));
    EXPECT_FLOAT_EQ(Part(revive, "content")->transform()->localScale().x, WindowScale(GetParam().layout));
    ExpectInsideTheView(revive->gameObject());
    ExpectLabelsLegible(revive->gameObject(), "the revive window");
    revive->Close();

    GameFinishWindow* finish = Open<GameFinishWindow>({Payload(1234)});
    ASSERT_NE(finish, nullptr);
    driver->stepSeconds(0.6);
    Shoot(Name("game_finish_window"));
    EXPECT_FLOAT_EQ(Part(finish, "content")->transform()->localScale().x, WindowScale(GetParam().layout));
    ExpectInsideTheView(finish->gameObject());
    ExpectLabelsLegible(finish->gameObject(), "the result");
    finish->Close();
    ExpectKeysAndHelpFit();
}

// Test names in gtest may hold just letters, digits and underscores, so the dot is replaced:
// "9x19.5" becomes "W9x19_5". The screenshot names come from Name() and keep the dot.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapesTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return "W" + n;
                         });

// Wider than tall: the board fills most of the height and the HUD stands beside it, readable.
class LandscapeLayoutTest : public ScreenShapesTest {
  protected:
};

TEST_P(LandscapeLayoutTest, TheBoardFillsTheHeightWithTheHudBesideIt) {
    driver->stepSeconds(0.5);
    Shoot(Name("landscape_game"));
    ASSERT_TRUE(CameraHelper::IsLandscape);
    const engine::Rect board = Bounds("Canvas/board/panel");
    const float aspect = static_cast<float>(shotWidth) / shotHeight;
    const float share = board.height * PixelsPerUnit() / shotHeight;
    EXPECT_GE(share, aspect >= 16.0f / 9 - 1e-3f ? 0.8f : 0.6f)
        << "the board's side over the window's height";
    ExpectInsideTheView(eng->scenes().Find("Canvas"));

    // Score, best score, gift bar and settings on the left; the pieces and the items on the right.
    for (const char* left : {"Canvas/hud/uinode/top/settingBtn", "Canvas/hud/uinode/top/highscore",
                             "Canvas/hud/uinode/top/score", "Canvas/hud/uinode/gift/track"})
        EXPECT_LE(Bounds(left).x + Bounds(left).width, board.x) << left;
    for (const char* right : {"Canvas/hud/uinode/slotnode/slot0/bg", "Canvas/hud/uinode/slotnode/slot1/bg",
                              "Canvas/hud/uinode/slotnode/slot2/bg", "Canvas/hud/uinode/items/changeBtn",
                              "Canvas/hud/uinode/items/trashBinBtn"})
        EXPECT_GE(Bounds(right).x, board.x + board.width) << right;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Slot(i), nullptr);
        const engine::Rect piece = engine::UiTree::WorldBounds(Slot(i)->gameObject()->Find("scalenode"));
        EXPECT_GE(piece.x, board.x + board.width) << "piece " << i;
    }
    // The three pieces stand in a column, top to bottom.
    EXPECT_GT(Bounds("Canvas/hud/uinode/slotnode/slot0/bg").y,
              Bounds("Canvas/hud/uinode/slotnode/slot1/bg").y);
    EXPECT_GT(Bounds("Canvas/hud/uinode/slotnode/slot1/bg").y,
              Bounds("Canvas/hud/uinode/slotnode/slot2/bg").y);
    ExpectLabelsLegible(eng->scenes().Find("Canvas"), "the game");
}

TEST_P(LandscapeLayoutTest, PopupsScaleWithTheHeightAndStayLegible) {
    SettingWindow* settings = Open<SettingWindow>({Payload(true)});
    ASSERT_NE(settings, nullptr);
    driver->stepSeconds(0.6);
    Shoot(Name("landscape_setting_window"));
    ExpectInsideTheView(Part(settings, "content"));
    ExpectLabelsLegible(settings->gameObject(), "the settings");
    settings->Close();
    GameFinishWindow* finish = Open<GameFinishWindow>({Payload(1234)});
    ASSERT_NE(finish, nullptr);
    driver->stepSeconds(0.6);
    ExpectInsideTheView(Part(finish, "content"));
    ExpectLabelsLegible(finish->gameObject(), "the result");
    finish->Close();
    ExpectKeysAndHelpFit();
}

const Shape kLandscapes[] = {
    {"1280x720", 1280, 720, Layout::Landscape},
    {"1920x1080", 1920, 1080, Layout::Landscape},
    {"1024x768", 1024, 768, Layout::Landscape},
};
INSTANTIATE_TEST_SUITE_P(Landscapes, LandscapeLayoutTest, ::testing::ValuesIn(kLandscapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return "W" + std::string(info.param.name);
                         });

// Starts the scene at the fixture's own size and lets each test change the size while running. The
// camera helper is reset on both sides here as well, because these tests switch its static flags.
class ScreenResizeTest : public testsupport::GameSceneTest {
  protected:
    ScreenResizeTest() { CameraHelper::Reset(); }
    ~ScreenResizeTest() override { CameraHelper::Reset(); }
    void SetUp() override { StartGame(); }
};

// What the window's back end does on a resize, then one frame: the layout is the new shape's.
TEST_F(ScreenResizeTest, ALiveResizeIsLaidOutOnTheNextFrame) {
    SettingWindow* w = Open<SettingWindow>({Payload(true)});
    ASSERT_NE(w, nullptr);
    driver->stepSeconds(0.6);
    engine::GameObject* content = Part(w, "content");
    engine::GameObject* board = eng->scenes().Find("Canvas/board");
    const engine::Vector2 boardAt = testsupport::Driver::centerOf(board);
    EXPECT_FLOAT_EQ(content->transform()->localScale().x, 1);

    engine::Screen::SetPixelSize(1536, 2048);
    driver->step();
    EXPECT_TRUE(CameraHelper::IsIpad);
    EXPECT_NEAR(engine::Camera::main()->orthographicSize(), 8.65f, 1e-4);
    EXPECT_NEAR(engine::Screen::view().height, 1730, 0.1f);
    EXPECT_NEAR(engine::Screen::view().width, 1730 * 3 / 4.0f, 0.1f);
    EXPECT_NEAR(engine::UiTree::WorldBounds(eng->scenes().Find("Canvas")).width, engine::Screen::view().width,
                0.01f);
    EXPECT_FLOAT_EQ(content->transform()->localScale().x, 0.8f);
    EXPECT_EQ(testsupport::Driver::centerOf(board), boardAt) << "the design screen stays where it is";
    const engine::Vector2 view{engine::Screen::view().width, engine::Screen::view().height};
    EXPECT_EQ(w->touchMaskObject()->transform()->size(), view) << "the blocker covers the new screen";
    EXPECT_GE(w->windowMask()->transform()->size().x, view.x / w->transform()->localScale().x);
    EXPECT_GE(w->windowMask()->transform()->size().y, view.y / w->transform()->localScale().y);

    engine::Screen::SetPixelSize(540, 1170);
    driver->step();
    EXPECT_FALSE(CameraHelper::IsIpad);
    EXPECT_TRUE(CameraHelper::IsLongerThan16x9);
    EXPECT_NEAR(engine::Screen::view().width, 720, 0.01f);
    EXPECT_NEAR(engine::Screen::view().height, 1560, 0.01f);
    EXPECT_FLOAT_EQ(content->transform()->localScale().x, 1);

    // The buttons still answer where they are drawn.
    Click(w, "content/closeBtn");
    EXPECT_EQ(Shown<SettingWindow>(), nullptr);
}

// Portrait to landscape and back: the HUD moves beside the board and returns to where it was.
TEST_F(ScreenResizeTest, TheLandscapeLayoutFollowsALiveResizeBothWays) {
    const char* paths[] = {"Canvas/board", "Canvas/hud/uinode/top/score", "Canvas/hud/uinode/slotnode/slot0",
                           "Canvas/hud/uinode/items/changeBtn", "Canvas/hud/uinode/gift"};
    std::vector<engine::Rect> portrait;
    for (const char* p : paths)
        portrait.push_back(engine::UiTree::WorldBounds(eng->scenes().Find(p)));

    engine::Screen::SetPixelSize(1280, 720);
    driver->step();
    EXPECT_TRUE(CameraHelper::IsLandscape);
    EXPECT_NEAR(engine::Screen::view().height, 800, 0.1f);
    const engine::Rect board = engine::UiTree::WorldBounds(eng->scenes().Find("Canvas/board"));
    EXPECT_LT(engine::UiTree::WorldBounds(eng->scenes().Find(paths[1])).x, board.x)
        << "the score on the left";
    EXPECT_GT(engine::UiTree::WorldBounds(eng->scenes().Find(paths[2])).x, board.x + board.width)
        << "the pieces on the right";

    engine::Screen::SetPixelSize(720, 1280);
    driver->step();
    EXPECT_FALSE(CameraHelper::IsLandscape);
    for (size_t i = 0; i < std::size(paths); ++i) {
        const engine::Rect now = engine::UiTree::WorldBounds(eng->scenes().Find(paths[i]));
        EXPECT_NEAR(now.x, portrait[i].x, 0.01f) << paths[i];
        EXPECT_NEAR(now.y, portrait[i].y, 0.01f) << paths[i];
        EXPECT_NEAR(now.width, portrait[i].width, 0.01f) << paths[i];
    }
}

// Leaving the scene leaves no camera behind: the transit scene shows the design screen widened.
TEST_F(ScreenResizeTest, WithoutACameraTheViewIsTheDesignScreenGrownToTheShape) {
    // The size is set while the game scene still has its camera. After the scene change one more
    // frame runs before the view is read, so what is measured is the view without a camera.
    engine::Screen::SetPixelSize(1920, 1080);
    driver->step();
    ASSERT_TRUE(eng->scenes().LoadSceneNow("loading"));
    driver->step();
    EXPECT_EQ(engine::Camera::main(), nullptr);
    const engine::Rect v = engine::Screen::view();
    EXPECT_NEAR(v.height, 1280, 0.01f);
    // The height stays at 1280 and the width grows to about 2275.6. With the centre still at 360,
    // half of 720, the extra width is shared equally, about 778 units on each side.
    EXPECT_NEAR(v.width, 1280 * 16 / 9.0f, 0.1f);
    EXPECT_NEAR(v.center().x, 360, 0.01f);
}

}  // namespace
