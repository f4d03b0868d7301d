// Interstitial pacing: a level rule and a seconds rule per position, each with a daily maximum, the
// cool-down after a rewarded video, and how all of it holds across midnight and a restart.
#include "ads/InsertAdConfigModel.h"

#include <gtest/gtest.h>

#include <string>

#include "ads/AdsConfigModel.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "support/ModelFixture.h"
#include "support/NativeRecord.h"
#include "util/NodelEx.h"

namespace {

using engine::PlayerPrefs;
using Reason = InsertAdConfigModel::Reason;

constexpr int kBiInsertNotPlayed = 204460055;

// Builds one pacing rule. The caller names the spacing key, because there the two kinds differ:
// "space_level" counts levels since the last interstitial, "space_second" counts seconds.
Json Rule(bool open, const char* spaceKey, int space, int max, Json barred = Json::array()) {
    return Json{
        {"is_open", open}, {spaceKey, space}, {"max_times", max}, {"notInsertLevel", std::move(barred)}};
}

// Works on one position, "P", with numbers small enough to check by hand. The tests steer the
// level, the wall clock and the stored JSON, and read most results back from PlayerPrefs.
class InsertAdConfigModelTest : public testsupport::ModelTest {
  protected:
    void SetUp() override {
        Json doc{
            {"InsertConfig",
             {{"switch", {{"InsertSwitch", 0}}},
              {"P",
               {{"start_level", 3},
                {"LevelFirst", true},
                {"LevelConfig", Rule(true, "space_level", 2, 3)},
                {"SecondConfig", Rule(true, "space_second", 100, 2)}}}}},
            {"UserData",
             {{"P", {{"secondTimes", 0}, {"levelTimes", 0}}}, {"LastInsertLevel", 5}, {"LastInsertTime", 0}}},
            {"InsertSpaceSecondByReward", 60}};
        // The asset has to be written before M() is used below, since a first start builds its
        // document from it. The level source reads the member through this, so assigning level is
        // enough to change the next answer.
        WriteAsset(InsertAdConfigModel::ASSET, doc.dump());
        M().SetLevelSource([this] { return level; });
    }
    static InsertAdConfigModel& M() { return InsertAdConfigModel::Instance(); }
    // Shows what has been saved; a change held only in the model's memory does not appear here.
    static Json Stored() { return Json::parse(PlayerPrefs::GetString(InsertAdConfigModel::KEY)); }
    // Restart the game and set the rules of "P".
    void Rules(const Json& rules) {
        // Only the rules of "P" are replaced. The UserData read with them goes back unchanged, so
        // counters and marks stored before the call survive it. After the restart the level source
        // must be given again.
        Json doc = Stored();
        doc["InsertConfig"]["P"] = rules;
        PlayerPrefs::SetString(InsertAdConfigModel::KEY, doc.dump());
        Restart();
        M().SetLevelSource([this] { return level; });
    }
    // Shows one interstitial if the rules allow it.
    bool Show() {
        // The 0 means no rewarded video yet, which keeps the cool-down out. The check has to come
        // first: AfterPlayProcessData is given only the position, while the counter it raises
        // belongs to the rule the check settled on.
        if (M().CheckCanShowADForInsert("P", 0) != Reason::None) return false;
        M().AfterPlayProcessData("P");
        M().Save();
        return true;
    }
    static void At(double seconds) { engine::WallClock::Fix(kNow + seconds, kUtc8); }
    int level = 6;
};

// The asset has InsertSwitch 0, yet a first start must report it on and store 1. A position
// without an entry gets start level 15.
TEST_F(InsertAdConfigModelTest, AFirstStartTurnsTheSwitchOnAndSaves) {
    EXPECT_TRUE(M().InsertSwitch());
    EXPECT_EQ(Stored()["InsertConfig"]["switch"]["InsertSwitch"], 1);
    EXPECT_EQ(M().InsertSpaceSecondByReward(), 60);
    EXPECT_EQ(M().InsertStartLevel("P"), 3);
    EXPECT_EQ(M().InsertStartLevel("Absent"), 15);
}

// The last interstitial was at level 5 and the spacing is 2, so level 6 is refused (6 - 5 = 1) and
// level 7 passes. LastInsertTime is 0, so the 100 seconds have long gone by and the seconds rule
// depends on is_open.
TEST_F(InsertAdConfigModelTest, TheFallbackRuleDecidesWhenThePrimaryRefuses) {
    struct Case {
        const char* name;
        int level;
        bool secondsOpen;
        int levelTimes;
        bool allowed;
        // Not a permission: in the last case the spacing is met but the 3 plays are used up, so
        // the answer is no and the number is still 2. A refusal on spacing, as in the first case,
        // leaves 0.
        int num;  // the rule that let it through: 1 seconds, 2 levels
    };
    const Case cases[] = {
        {"one level after the last: seconds closed", 6, false, 0, false, 0},
        {"one level after the last: seconds decide", 6, true, 0, true, 1},
        {"two levels after the last", 7, false, 0, true, 2},
        {"level maximum reached: seconds decide", 7, true, 3, true, 1},
        {"level maximum reached: seconds closed", 7, false, 3, false, 2},
    };
    for (const Case& c : cases) {
        Json rules{{"start_level", 0},
                   {"LevelFirst", "true"},
                   {"LevelConfig", Rule(true, "space_level", 2, 3)},
                   {"SecondConfig", Rule(c.secondsOpen, "space_second", 100, 2)}};
        Json doc = Stored();
        // Stored before Rules() restarts the model, because the restart loads them. Setting both
        // on each pass keeps the cases independent.
        doc["UserData"]["P"]["levelTimes"] = c.levelTimes;
        doc["UserData"]["LastInsertLevel"] = 5;
        PlayerPrefs::SetString(InsertAdConfigModel::KEY, doc.dump());
        Rules(rules);
        level = c.level;
        EXPECT_EQ(M().CanPlayShowInsertAd("P"), c.allowed) << c.name;
        EXPECT_EQ(M().num(), c.num) << c.name;
    }
}

// The level rule allows the play (7 - 5 = 2), so levelTimes rises alone. Both marks must move
// whichever rule allowed it, or the other rule could show a second one at once.
TEST_F(InsertAdConfigModelTest, AShownInterstitialMovesBothMarksAndCountsItsRule) {
    level = 7;
    At(1000);
    ASSERT_TRUE(Show());
    const Json user = Stored()["UserData"];
    EXPECT_EQ(user["LastInsertLevel"], 7);
    EXPECT_EQ(user["P"]["levelTimes"], 1);
    EXPECT_EQ(user["P"]["secondTimes"], 0);
    EXPECT_DOUBLE_EQ(user["LastInsertTime"].get<double>(), kNow + 1000);
    // Right after it neither rule may show another: the seconds rule counts from it too.
    At(1000 + 99);
    // The level distance is now 0 and 99 of 100 seconds have passed. One second later the spacing
    // is met exactly, which is enough.
    EXPECT_FALSE(Show());
    At(1000 + 100);
    EXPECT_TRUE(Show()) << "the seconds rule, once its spacing has passed";
    EXPECT_EQ(Stored()["UserData"]["P"]["secondTimes"], 1);
}

// Level 6 is barred in the seconds rule, which is asked first; the level rule has no bar and would
// say yes. A bar must end the decision instead of passing it on.
TEST_F(InsertAdConfigModelTest, ABarredLevelRefusesWhateverTheFallbackSays) {
    platform::GetNativeLayer().ClearCalls();
    Rules(Json{{"LevelFirst", false},
               {"SecondConfig", Rule(true, "space_second", 0, 9, Json::array({4, 6}))},
               {"LevelConfig", Rule(true, "space_level", 0, 9)}});
    level = 6;
    EXPECT_FALSE(M().CanPlayShowInsertAd("P"));
    ASSERT_EQ(testsupport::BiLogs(kBiInsertNotPlayed).size(), 1u);
    EXPECT_EQ(testsupport::BiLogs(kBiInsertNotPlayed)[0]["error"], "no_insert_level");
    level = 5;
    EXPECT_TRUE(M().CanPlayShowInsertAd("P"));
}

// A missing entry reads as 0 plays, so the play is allowed, and counting it afterwards must not
// create the entry.
TEST_F(InsertAdConfigModelTest, AnAbsentCounterCountsAsNoPlay) {
    Json doc = Stored();
    doc["UserData"].erase("P");
    PlayerPrefs::SetString(InsertAdConfigModel::KEY, doc.dump());
    Restart();
    M().SetLevelSource([this] { return level; });
    level = 7;
    EXPECT_TRUE(M().CanPlayShowInsertAd("P"));
    M().AfterPlayProcessData("P");
    EXPECT_FALSE(Stored()["UserData"].contains("P")) << "not counted";
    EXPECT_TRUE(Stored()["UserData"].contains("NoThanksInsert")) << "the stored document gets its counters";
}

TEST_F(InsertAdConfigModelTest, PacingHoldsAcrossMidnightAndARestart) {
    // With the level rule closed, the seconds rule decides alone: midnight resets its maximum of 1
    // but not its spacing of 600 seconds. There is no start_level here and level 6 still passes,
    // so the 15 applies to a position without an entry.
    Rules(Json{{"LevelFirst", false},
               {"SecondConfig", Rule(true, "space_second", 600, 1)},
               {"LevelConfig", Rule(false, "space_level", 0, 9)}});
    At(11 * 3600 + 3300);  // 23:55 local
    ASSERT_TRUE(Show());
    At(11 * 3600 + 3599);
    EXPECT_FALSE(Show());
    // Past midnight the counters start again, but the spacing still counts from 23:55.
    At(12 * 3600 + 30);
    // 330 seconds after the play. The counter starts again at 0, so this refusal comes from the
    // spacing.
    EXPECT_FALSE(Show());
    EXPECT_EQ(Stored()["UserData"]["P"]["secondTimes"], 0) << "reset by the first check of the new day";
    At(12 * 3600 + 60);
    Restart();
    M().SetLevelSource([this] { return level; });
    EXPECT_EQ(Stored()["UserData"]["P"]["secondTimes"], 0) << "reset on the restart after midnight";
    EXPECT_FALSE(Show());
    // 00:05 is 600 seconds after 23:55, exactly the spacing.
    At(12 * 3600 + 300);
    EXPECT_TRUE(Show());
    EXPECT_FALSE(Show()) << "the new day's maximum of 1";
}

// The clock does not move, so the reset comes from the event alone, and it is saved without a
// further call.
TEST_F(InsertAdConfigModelTest, TheDayChangeEventResetsCountersButNotTheMarks) {
    level = 7;
    ASSERT_TRUE(Show());
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_TODAY_TIME_CHANGE);
    const Json user = Stored()["UserData"];
    EXPECT_EQ(user["P"]["levelTimes"], 0);
    EXPECT_EQ(user["LastInsertLevel"], 7);
    EXPECT_DOUBLE_EQ(user["LastInsertTime"].get<double>(), kNow);
}

TEST_F(InsertAdConfigModelTest, TheGlobalChecksComeFirst) {
    struct Case {
        const char* name;
        int level;
        double sinceReward;
        Reason reason;
    };
    const Case cases[] = {
        {"below the start level", 2, 1e9, Reason::low_start_level},
        {"a rewarded video just closed", 7, 10, Reason::reward_time},
        {"59.9 s after it", 7, 59.9, Reason::reward_time},
        {"60 s after it", 7, 60, Reason::None},
        {"never a rewarded video", 7, -1, Reason::None},
    };
    At(100);
    for (const Case& c : cases) {
        level = c.level;
        // A negative distance becomes 0, the value for no rewarded video. With a cool-down of 60,
        // an age of 59.9 is refused and 60 passes.
        const double last = c.sinceReward < 0 ? 0 : kNow + 100 - c.sinceReward;
        EXPECT_EQ(M().CheckCanShowADForInsert("P", last), c.reason) << c.name;
    }
    Rules(Json{{"LevelConfig", Rule(false, "space_level", 0, 9)},
               {"SecondConfig", Rule(false, "space_second", 0, 9)}});
    EXPECT_EQ(M().CheckCanShowADForInsert("P", 0), Reason::interstitial_time) << "both rules closed";
    // A layer without InsertConfig turns the pacing refusal into a closed switch, while the
    // cool-down of 60 stays stored.
    M().UpdateServeConfig(Json{{"other", 1}});
    EXPECT_EQ(M().CheckCanShowADForInsert("P", 0), Reason::switch_close) << "a layer without rules";
    EXPECT_EQ(Stored()["InsertSpaceSecondByReward"], 60);
}

// The packaged rules: no interstitial in the first levels, both rules spaced and capped, a pause
// after every rewarded video.
TEST_F(InsertAdConfigModelTest, ThePackagedRulesAreFair) {
    UsePackagedAssets();
    Restart();
    // The document saved from the small asset has to go before M() is used again, or its values
    // would be read instead of the packaged ones.
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(M().InsertSwitch());
    EXPECT_GE(M().InsertSpaceSecondByReward(), 30);
    for (const char* pos : {"SettingRetryInsert", "SettingBackHomeInsert", "FinishRetryInsert",
                            "FinishBackHomeInsert", "FinishCloseInsert", "NoThanksInsert"}) {
        EXPECT_GE(M().InsertStartLevel(pos), 5) << pos;
        const Json* rules = NodelEx::Get(M().data(), "InsertConfig", pos);
        ASSERT_TRUE(rules) << pos;
        EXPECT_GE(NodelEx::GetInt(*rules, "LevelConfig", "space_level"), 2) << pos;
        EXPECT_GE(NodelEx::GetInt(*rules, "SecondConfig", "space_second"), 180) << pos;
        EXPECT_GT(NodelEx::GetInt(*rules, "LevelConfig", "max_times"), 0) << pos;
        EXPECT_LE(NodelEx::GetInt(*rules, "SecondConfig", "max_times"), 10) << pos;
        // A position without counters is allowed but not counted, so its daily maximum would never
        // be reached.
        EXPECT_TRUE(NodelEx::Get(M().data(), "UserData", pos)) << pos;
    }
}

}  // namespace
