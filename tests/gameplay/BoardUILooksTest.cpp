// The HUD as a player sees it, on screenshots of the packaged game scene: where its labels sit and
// whether each one can be read against what is behind it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "gameplay/FlyText.h"
#include "gameplay/GameItemCollectWindow.h"
#include "gameplay/GiftBox.h"
#include "gameplay/PieceColors.h"
#include "player/LevelScoreModel.h"
#include "player/MatrixHelper.h"
#include "rewards/GameFinishWindow.h"
#include "rewards/GameItemWindow.h"
#include "rewards/GameReviveWindow.h"
#include "rewards/GameRewardWindow.h"
#include "support/GameSceneFixture.h"
#include "support/InkContrast.h"
#include "ui/CameraHelper.h"
#include "ui/Word.h"

namespace {

using testsupport::Ink;
using testsupport::Picture;

class BoardUILooksTest : public testsupport::GameSceneTest {
  public:
    // Set in the constructor, which gtest runs before SetUp, so the choice is already made when
    // the scene is set up. Frame cannot work without a camera.
    BoardUILooksTest() { withCamera = true; }

  protected:
    // A game well under way: a busy board of many colours, nine-digit scores, the first gift box open.
    void StartBusyGame(int score = 123456780, int highscore = 123456789) {
        auto& p = Player();
        IntGrid grid(10, 10);
        PlayerDataModel::CellColors colors(10, std::vector<std::optional<engine::Color>>(10));
        const MatrixType kinds[] = {MatrixType::R4, MatrixType::H5, MatrixType::L3LU, MatrixType::V3,
                                    MatrixType::R1, MatrixType::H4, MatrixType::L5RB, MatrixType::R9};
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 10; ++c) {
                if ((r * 7 + c * 3) % 5 == 0 || r == c) continue;  // holes in every line
                grid(r, c) = 1;
                colors[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                    PieceColors::ForShape(kinds[(r + c) % 8]);
            }
        }
        p.data().chessboard = grid;
        p.data().slotbricks = {static_cast<int>(MatrixType::R1), static_cast<int>(MatrixType::R4),
                               static_cast<int>(MatrixType::H2)};
        p.data().score = score;
        p.data().highscore = highscore;
        p.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(2) / 2;
        p.data().giftStates = std::vector<int>{1, 0, 0};
        p.SaveCellColors(colors);
        p.Save();
        Kill();
        StartGame();
    }
    // The next frame, with time stood still.
    Picture Frame() {
        camera->CaptureNextFrame();
        const float scale = eng->clock().timeScale;
        eng->clock().timeScale = 0;
        driver->step();
        eng->clock().timeScale = scale;
        return Picture::Of(camera->canvas());
    }
    static engine::Rect OnScreen(const engine::GameObject* g) {
        engine::Vector2 corners[4];
        g->transform()->GetWorldCorners(corners);
        float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
        for (const auto& p : corners) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The label's ink on this frame.
    Ink InkOf(engine::Text* label) {
        const Picture with = Frame();
        const float alpha = label->alpha();
        label->SetAlpha(0);
        const Picture without = Frame();
        label->SetAlpha(alpha);
        engine::Rect area = OnScreen(label->gameObject());
        // Glyphs may reach a little past a label's rectangle. The picture starts at the view's corner
        // (one pixel per design unit: the shot is as large as the view).
        const engine::Rect v = engine::Screen::view();
        area = {area.x - 8 - v.x, area.y - 8 - v.y, area.width + 16, area.height + 16};
        Ink ink = testsupport::MeasureInk(with, without, area);
        ink.box.x += v.x;
        ink.box.y += v.y;
        return ink;
    }
    // Under `root`: the scene, or a layer that dims everything behind it.
    std::vector<engine::Text*> VisibleLabels(engine::GameObject* root = nullptr) const {
        std::vector<engine::Text*> out;
        if (!root) root = controller()->gameObject();
        for (engine::Text* t : root->GetComponentsInChildren<engine::Text>())
            if (t->isActiveAndEnabled() && !t->text.empty() && t->alpha() > 0) out.push_back(t);
        return out;
    }
    // Large numerals may have 3 : 1; every other label 4.5 : 1.
    static double Required(const engine::Text* t) {
        static const std::regex numerals(R"([+x]?[0-9]+)");
        return t->fontSize >= 24 && std::regex_match(t->text, numerals) ? 3.0 : 4.5;
    }
    // Every label on screen now: readable, and not cut by the screen's edges.
    void ExpectEveryLabelReadable(const std::string& when, engine::GameObject* root = nullptr) {
        const std::vector<engine::Text*> labels = VisibleLabels(root);
        ASSERT_FALSE(labels.empty());
        for (engine::Text* t : labels) {
            const Ink ink = InkOf(t);
            const std::string what = when + ": \"" + t->text + "\" (" + t->gameObject()->Path() + ")";
            ASSERT_GT(ink.pixels, 0) << what << " draws nothing";
            EXPECT_GE(ink.contrast, Required(t)) << what;
            // Ink that reaches an edge of the screen is cut off there.
            const engine::Rect v = engine::Screen::view();
            EXPECT_GT(ink.box.x, v.x) << what;
            EXPECT_LT(ink.box.x + ink.box.width, v.x + v.width) << what;
            EXPECT_GT(ink.box.y, v.y) << what;
            EXPECT_LT(ink.box.y + ink.box.height, v.y + v.height) << what;
        }
    }
};

TEST_F(BoardUILooksTest, EveryLabelCanBeReadOnABusyBoard) {
    StartBusyGame();
    Shoot("board_ui");
    ExpectEveryLabelReadable("no items and no ads");
    // Item counts such as "x3" and "x12" appear on the buttons only once items are held, so the
    // labels are measured again with one and with two digits.
    Player().AddItem(GameItemType::ChangeItem, 3);
    Player().AddItem(GameItemType::TrashBin, 12);
    ExpectEveryLabelReadable("with items");

    // Over a tile, the move's points; then the same points over the gift bar.
    Drop(0, 0, 0);
    // The single square fills the hole at (0, 0). Row 0 and column 0 still have their holes at
    // index 5, so no line clears, and exactly one floating text is expected.
    const auto flying = hud()->gameObject()->Find("uinode")->GetComponentsInChildren<FlyText>();
    ASSERT_EQ(flying.size(), 1u);
    // Measured only at full opacity, as a half-faded text would show less contrast than the player
    // finally gets. The frames taken afterwards do not advance the fade.
    ASSERT_TRUE(driver->stepUntil([&] { return flying[0]->bodyGroup->alpha() > 0.999f; }, 30));
    Shoot("board_ui_points");
    ExpectEveryLabelReadable("the move's points");
    // The bar has a text of its own, held by the HUD. It is tested for being active as well as
    // opaque, because an inactive object can still report full alpha.
    FlyText* bar = hud()->progressFlyText;
    ASSERT_TRUE(driver->stepUntil(
        [&] { return bar->gameObject()->activeInHierarchy() && bar->bodyGroup->alpha() > 0.999f; }, 60));
    Shoot("board_ui_bar_points");
    ExpectEveryLabelReadable("the bar's points");
}

// The same checks on a desktop's landscape windows, where the HUD stands beside the board. The shots
// are as large as the view (one pixel per design unit): 16:9 as 1280 x 720 and 1920 x 1080 are, 4:3
// as 1024 x 768 is.
struct LandscapeShot {
    const char* name;
    int width, height;
};
class BoardUILooksLandscapeTest : public BoardUILooksTest,
                                  public ::testing::WithParamInterface<LandscapeShot> {
  protected:
    BoardUILooksLandscapeTest() {
        CameraHelper::Reset();
        shotWidth = GetParam().width;
        shotHeight = GetParam().height;
    }
    ~BoardUILooksLandscapeTest() override { CameraHelper::Reset(); }
};

TEST_P(BoardUILooksLandscapeTest, EveryLabelCanBeReadBesideTheBoard) {
    StartBusyGame();
    ASSERT_TRUE(CameraHelper::IsLandscape);
    ASSERT_NEAR(engine::Screen::view().width, shotWidth, 1) << "a pixel per design unit";
    Shoot(std::string("board_ui_landscape_") + GetParam().name);
    // With item counts: every kind of HUD label is on screen once (the ad icons are the portrait's).
    Player().AddItem(GameItemType::ChangeItem, 3);
    Player().AddItem(GameItemType::TrashBin, 12);
    ExpectEveryLabelReadable("with items");
    engine::Ref<BaseWindow> w(Open<GameFinishWindow>({Payload(1234)}));
    driver->stepSeconds(0.6);
    ASSERT_TRUE(w && w->isShown);
    ExpectEveryLabelReadable("result", w->gameObject());
}

const LandscapeShot kLandscapeShots[] = {{"16x9", 1422, 800}, {"4x3", 1340, 1005}};
INSTANTIATE_TEST_SUITE_P(Landscapes, BoardUILooksLandscapeTest, ::testing::ValuesIn(kLandscapeShots),
                         [](const ::testing::TestParamInfo<LandscapeShot>& info) {
                             return std::string("W") + info.param.name;
                         });

TEST_F(BoardUILooksTest, TheDeleteModeTipCanBeRead) {
    StartBusyGame();
    // One item in hand lets the click enter delete mode.
    Player().AddItem(GameItemType::TrashBin, 1);
    driver->click(hud()->gameObject()->Find("uinode/items/trashBinBtn"));
    ASSERT_TRUE(hud()->trashMask->gameObject()->activeSelf());
    Shoot("board_ui_delete_mode");
    // The HUD behind the mask is dimmed on purpose; what is above it must read.
    ExpectEveryLabelReadable("choosing a piece to delete", hud()->trashMask->gameObject());
}

TEST_F(BoardUILooksTest, TheWindowsOverTheGameCanBeRead) {
    StartBusyGame();
    // Each case opens its window through a function, so a window is created only when its turn
    // comes and no two are measured together.
    struct Case {
        const char* name;
        std::function<BaseWindow*()> open;
    };
    const Case cases[] = {
        {"revive", [this] { return Open<GameReviveWindow>({Payload(1234)}); }},
        {"result", [this] { return Open<GameFinishWindow>({Payload(1234)}); }},
        {"items",
         [this] {
             return Open<GameItemCollectWindow>({ItemInfo::ToPayload({{GameItemType::ChangeItem, 2}})});
         }},
        {"item for a video", [this] { return Open<GameItemWindow>({Payload(GameItemType::TrashBin)}); }},
        {"gift to double",
         [this] {
             auto* w = Open<GameRewardWindow>({ItemInfo::ToPayload({{GameItemType::ChangeItem, 2}})});
             // As with an ad to offer, which this scene has not.
             w->hasAdNode->SetActive(true);
             w->noAdNode->SetActive(false);
             w->adText->text = "Claim x2";
             return w;
         }},
        {"gift",
         [this] {
             return Open<GameRewardWindow>({ItemInfo::ToPayload({{GameItemType::TrashBin, 12}})});
         }},
    };
    for (const Case& c : cases) {
        // The handle turns false once its object is destroyed. It is tested again after the wait,
        // so a window that closed itself fails the test instead of being used through a dangling
        // pointer.
        engine::Ref<BaseWindow> w(c.open());
        ASSERT_TRUE(w) << c.name;
        driver->stepSeconds(0.6);  // shown, past its opening animation
        ASSERT_TRUE(w && w->isShown) << c.name;
        // Only labels inside the window are checked; the dimmed game behind it is left out.
        ExpectEveryLabelReadable(c.name, w->gameObject());
        w->Close();
        // Time for the closing to finish, so the old window does not cover the next one.
        driver->stepSeconds(0.6);
    }
}

TEST_F(BoardUILooksTest, TheBestScoreSitsOnOneLineCentredOverTheScore) {
    {
        StartBusyGame();
        ASSERT_EQ(hud()->highscore->text, Word::GetWord("Block_highest_score") + ":123456789");
        const Ink best = InkOf(hud()->highscore);
        const Ink score = InkOf(hud()->score);
        const std::string what = hud()->highscore->text;
        EXPECT_LT(best.box.height, hud()->highscore->fontSize * 1.5f) << what << ": one line";
        EXPECT_LT(score.box.height, hud()->score->fontSize * 1.5f) << "nine digits of score on one line";
        EXPECT_NEAR(best.center().x, score.center().x, 4) << what;
        EXPECT_GT(best.box.y, score.box.y + score.box.height) << what << ": over the score";
        Kill();
    }
}

TEST_F(BoardUILooksTest, ItemButtonsKeepTheirLabelsBesideThemAndClearOfTheEdge) {
    StartBusyGame();
    for (const char* name : {"changeBtn", "trashBinBtn"}) {
        engine::GameObject* button = hud()->gameObject()->Find(std::string("uinode/items/") + name);
        // The button is measured by its rectangle but the label by its ink, because empty space in
        // a label's rectangle may overlap the button without anyone seeing it.
        const engine::Rect round = OnScreen(button);
        const Ink label = InkOf(button->Find("label")->GetComponent<engine::Text>());
        EXPECT_GT(round.y, 24) << name << ": off the bottom edge";
        EXPECT_GT(label.box.y, 12) << name;
        // The label's ink stays outside the round button.
        const float gapBelow = round.y - (label.box.y + label.box.height);
        // A button starting at 60 over ink from 30 to 50 gives a gap of 10; a negative gap would
        // mean the ink runs into the button.
        EXPECT_GE(gapBelow, 2) << name << ": its label under it, not on it";
    }
}

TEST_F(BoardUILooksTest, TheBackgroundArcFitsTheScreen) {
    StartBusyGame();
    engine::GameObject* glow = controller()->gameObject()->Find("glow");
    ASSERT_NE(glow, nullptr);
    const engine::Rect r = OnScreen(glow);
    // Only the left and right edges are compared; the height is left free.
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, engine::Screen::width);
}

TEST_F(BoardUILooksTest, AnOpenedGiftBoxIsTheSameBrightBoxOpened) {
    StartBusyGame();
    GiftBox* open = hud()->giftBoxs.at(0);
    GiftBox* shut = hud()->giftBoxs.at(1);
    // Both looks must be the active ones, or the pixels read below would belong to something else.
    ASSERT_TRUE(open->openedNode->activeSelf());
    ASSERT_TRUE(shut->unopenNode->activeSelf());
    // Both boxes are read from one picture, so no animation can come between the two samples.
    const Picture shot = Frame();
    Shoot("board_ui_gift_boxes");
    // Left of the ribbon, on each box's body.
    auto bodyPixel = [&](engine::GameObject* look) {
        const engine::Vector2 at = look->Find("box")->transform()->position().xy() + engine::Vector2{-14, 0};
        return shot.At(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    const engine::Rgba opened = bodyPixel(open->openedNode), unopened = bodyPixel(shut->unopenNode);
    // The largest difference of the three channels counts. Colours (200, 150, 90) and (210, 120,
    // 95) differ by 10, 30 and 5, which gives 30 and passes.
    const int d = std::max(
        {std::abs(opened.r - unopened.r), std::abs(opened.g - unopened.g), std::abs(opened.b - unopened.b)});
    EXPECT_LE(d, 40) << "opened rgb(" << int(opened.r) << "," << int(opened.g) << "," << int(opened.b)
                     << ") against rgb(" << int(unopened.r) << "," << int(unopened.g) << ","
                     << int(unopened.b) << ")";
    EXPECT_NE(open->openedNode->Find("lid"), nullptr) << "its lid lifted off";
}

}  // namespace
