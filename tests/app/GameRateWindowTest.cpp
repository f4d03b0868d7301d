/*
 * Opens the rating window in a running game, clicks its buttons and checks what comes out: the
 * store page asked for, the click logs and the event that resumes the gift progress. URLs go to a
 * recording opener, which is set before the game starts. The two buttons that close the window
 * share one parameterised test, and a last fixture adds a camera so that the moving light can be
 * measured in rendered pixels.
 */
#include "app/GameRateWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "events/GameEvent.h"
#include "platform/DesktopLayer.h"
#include "platform/Settings.h"
#include "sdk/SDKInterface.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/NativeRecord.h"
#include "support/ParamName.h"
#include "ui/ImageFlowLight.h"

namespace {

class GameRateWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override {
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        Script::Sdk::SDKInterface::init();
        platform::SetNativeLayer(platform::MakeDesktopLayer({.seed = 5}));
        StartGame();
    }
    void TearDown() override {
        // The opener writes into this fixture's `opened`, so it is removed before the fixture goes
        // away.
        engine::Application::SetUrlOpener(nullptr);
        GameSceneTest::TearDown();
    }
    GameRateWindow* OpenIt() {
        GameRateWindow* w = Open<GameRateWindow>();
        // Half a second gives the window time to open before a test clicks in it.
        driver->stepSeconds(0.5);
        return w;
    }
    // Joins the two parameters of each click log, as in "rate/refuse"; a missing one shows as "?"
    // in the failure message.
    static std::vector<std::string> Clicks() {
        std::vector<std::string> out;
        for (const Json& j : testsupport::BiLogs(204462050))
            out.push_back(j.value("param_0", "?") + "/" + j.value("param_1", "?"));
        return out;
    }
    std::vector<std::string> opened;
};

TEST_F(GameRateWindowTest, RateOpensTheStorePageAndStays) {
    GameRateWindow* w = OpenIt();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(testsupport::BiLogs(204462054).size(), 1u);
    // Created after the window has opened, so it counts what the click causes and nothing from the
    // opening.
    testsupport::EventWatcher events{GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE};
    Click(w, "content/rateBtn");
    EXPECT_EQ(
        opened,
        (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.zumbar.blockpuzzle"}));
    EXPECT_EQ(Shown<GameRateWindow>(), w);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE), 0);
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"rate/rate"}));
}

TEST_F(GameRateWindowTest, TheStoreComesFromTheSettings) {
    platform::Settings s;
    s.storeUrl = "https://store.example.org";
    platform::SetSettings(s);
    // Called without a window: the page depends on the settings alone, whose storeUrl replaces
    // just the front of the address.
    EXPECT_TRUE(GameRateWindow::OpenStorePage());
    EXPECT_EQ(
        opened,
        (std::vector<std::string>{"https://store.example.org/store/apps/details?id=com.zumbar.blockpuzzle"}));
}

class RateWindowLeavesTest : public GameRateWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RateWindowLeavesTest, EveryWayOutResumesTheGiftProgress) {
    const std::string button = GetParam();
    GameRateWindow* w = OpenIt();
    testsupport::EventWatcher events{GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE};
    Click(w, "content/" + button);
    EXPECT_EQ(Shown<GameRateWindow>(), nullptr);
    // Exactly one post, so the progress is not resumed twice; the assertion also guards the index
    // below.
    ASSERT_EQ(events.posts.size(), 1u);
    EXPECT_TRUE(events.posts[0].second.IsBool());
    EXPECT_FALSE(events.posts[0].second.AsBool());
    EXPECT_EQ(Clicks(), (std::vector<std::string>{button == "refuseBtn" ? "rate/refuse" : "rate/close"}));
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, RateWindowLeavesTest, ::testing::Values("refuseBtn", "closeBtn"),
                         testsupport::ParamName());

class GameRateWindowTestLooks : public GameRateWindowTest {
  public:
    // Set in the constructor because SetUp, which runs after it, already starts the game.
    GameRateWindowTestLooks() { withCamera = true; }
};

TEST_F(GameRateWindowTestLooks, TheRateButtonShinesWithAMovingBandOfLight) {
    GameRateWindow* w = OpenIt();
    engine::GameObject* btn = Part(w, "content/rateBtn");
    auto* light = btn->GetComponent<ImageFlowLight>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(btn->GetComponent<engine::Image>()->material, light->imageMat);
    // Frames a third of a second apart over one sweep: the light moves across the button.
    const engine::Vector2 c = testsupport::Driver::centerOf(btn);
    // 37 points, ten units apart from -180 to 180, in a row 36 units off the button's centre line.
    std::vector<engine::Vector2> probes;
    for (int x = -180; x <= 180; x += 10)
        probes.push_back(c + engine::Vector2{static_cast<float>(x), -36});
    // Per frame, the green of each probe: the light is yellow-white over a green button, so where it
    // passes red rises well above the plain button's.
    std::vector<std::vector<int>> red;
    // Twelve shots 0.33 seconds apart span about 3.6 seconds from first to last.
    for (int shot = 0; shot < 12; ++shot) {
        engine::SoftwareCanvas& frame = Shoot(shot == 4 ? "game_rate_window" : "game_rate_window_sweep");
        std::vector<int> row;
        for (const engine::Vector2& p : probes)
            row.push_back(frame.DesignPixelAt(p).r);
        red.push_back(row);
        driver->stepSeconds(0.33);
    }
    std::vector<std::vector<int>> lit(red.size());
    for (size_t i = 0; i < probes.size(); ++i) {
        // The lowest red a probe shows in any shot is taken as the unlit button. With readings of
        // 90, 95 and 180, plain is 90 and only 180 passes the limit of 130. Light that never moved
        // would raise the minimum itself and count as unlit.
        int plain = 255;
        for (const auto& row : red)
            plain = std::min(plain, row[i]);
        for (size_t f = 0; f < red.size(); ++f)
            if (red[f][i] > plain + 40) lit[f].push_back(static_cast<int>(i));
    }
    int framesLit = 0;
    std::set<int> where;
    for (const auto& on : lit) {
        framesLit += !on.empty();
        where.insert(on.begin(), on.end());
    }
    EXPECT_GE(framesLit, 3) << "the band is seen on several frames";
    EXPECT_LT(framesLit, 12) << "and rests between sweeps";
    // The set joins the lit probes of all shots, so a band that flashed in one narrow place would
    // not reach nine.
    EXPECT_GE(where.size(), 9u) << "at many places across the button";
}

}  // namespace
