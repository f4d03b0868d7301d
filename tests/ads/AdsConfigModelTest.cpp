// Where rewarded, banner and native ads may show: switches, start levels, daily maximums that end
// with the local day, the reward amounts and the server's layers.
#include "ads/AdsConfigModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "support/AdRules.h"
#include "support/ModelFixture.h"
#include "support/NativeRecord.h"
#include "util/NodelEx.h"

namespace {

using engine::PlayerPrefs;
using Reason = AdsConfigModel::Reason;
using AdType = AdsConfigModel::AdType;

// The layer test below looks up native records by this id: one is expected when the layer name
// changes, none when the same layer comes again.
constexpr int kBiAdLayerChange = 204460067;

// SetUp only writes the asset and must not call M(), because the model reads its rules at first
// use and some tests swap or remove the asset before that.
class AdsConfigModelTest : public testsupport::ModelTest {
  protected:
    // The limits are small so a test reaches them in a few plays. Both switches are stored as "0"
    // although a first start opens them, and the banner maximum is text, so reading numbers from
    // strings is covered too.
    void SetUp() override {
        WriteAsset(AdsConfigModel::ASSET, R"({
          "reward": {"ItemChangeReward": [{"weight": 0, "count": 5}, {"weight": 10, "count": 8}],
                     "Zero": [{"weight": 0, "count": 4}], "Empty": []},
          "display": {"switch": {"RewardSwitch": "0", "BannerSwitch": "0"},
                      "startLevel": {"GameReviveReward": 4, "GameBanner": 3},
                      "maxAdsTimes": {"GameReviveReward": 3, "GameBanner": "2", "GameItemInfo": 1}}})");
    }
    // Calling this builds the model when none exists yet, so where the first call stands in a test
    // decides which asset and which stored document it loads.
    static AdsConfigModel& M() { return AdsConfigModel::Instance(); }
    // Reads the saved document rather than the model's memory, so an expectation on it proves that
    // the change was written. It needs a model that has already saved, since parsing an empty
    // string throws.
    static Json Stored() { return Json::parse(PlayerPrefs::GetString(AdsConfigModel::KEY)); }
    // Counts plays without showing an ad. The gate test uses it for banner and native positions as
    // well, since the daily maximum looks only at the position's counter.
    static void Play(const std::string& pos, int times) {
        for (int i = 0; i < times; ++i)
            M().AddIncentiveUseTime(pos);
    }
    // Replaces the whole display object under the layer name L1. The layer test relies on that
    // fixed name to send the same layer twice.
    static void SetDisplay(const Json& display) { testsupport::UseAdDisplay(display, "L1"); }
};

TEST_F(AdsConfigModelTest, AFirstStartSavesZeroCountersAndOpensEverySwitch) {
    // The call alone builds the model and saves the defaults; without it there would be no
    // document for Stored() to parse.
    M();
    const Json doc = Stored();
    EXPECT_EQ(doc["ad_sn"], "");
    ASSERT_EQ(doc["hasPlayTimes"].size(), 13u);
    // GameBanner would sort before HallBanner, so this also pins that the document keeps its own
    // key order instead of an alphabetical one.
    EXPECT_EQ(doc["hasPlayTimes"].begin().key(), "HallBanner");
    for (const auto& [pos, n] : doc["hasPlayTimes"].items())
        EXPECT_EQ(n, 0) << pos;
    // The asset closes RewardSwitch and BannerSwitch and does not mention the other two, yet all
    // four are saved as "1": the first start overrides the asset here.
    EXPECT_EQ(
        doc["displayConfig"]["switch"],
        (Json{{"RewardSwitch", "1"}, {"InsertSwitch", "1"}, {"InfoSwitch", "1"}, {"BannerSwitch", "1"}}));
    EXPECT_EQ(M().GetAdStartLevel("GameReviveReward"), 4);
    EXPECT_EQ(M().GetAdStartLevel("ItemChangeReward"), 0) << "no start level: open from the first level";
}

TEST_F(AdsConfigModelTest, WithoutAnyConfigurationNoPositionIsOpen) {
    // Must come before the first M(), which would otherwise load the rules that SetUp wrote.
    RemoveAsset(AdsConfigModel::ASSET);
    EXPECT_EQ(M().GetAdStartLevel("GameReviveReward"), 10);
    // Level 50 is far above the fallback start level of 10, so the refusal can only come from the
    // missing rules. The check by play times reports the same state with a different reason,
    // no_config.
    EXPECT_EQ(M().CheckCanShowAD("GameReviveReward", AdType::Incentive, 50), Reason::no_model);
    EXPECT_EQ(M().CheckCanShowAdByPlayTimes("GameReviveReward"), Reason::no_config);
}

// The first request draws an amount and later ones repeat it, so the amount a player is shown is
// the amount paid, even if the table changes in between.
TEST_F(AdsConfigModelTest, TheRewardAmountIsDrawnByWeightAndKeptUntilReset) {
    struct Case {
        const char* pos;
        int amount;
    };
    // In ItemChangeReward the entry of 5 has weight 0 and the entry of 8 has all the weight, so 8
    // is certain. Zero has an entry of 4 but no weight to draw it with, so it yields 0, as an
    // empty or missing table does.
    for (const Case& c :
         {Case{"ItemChangeReward", 8}, Case{"Zero", 0}, Case{"Empty", 0}, Case{"Missing", 0}}) {
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(M().GetRewardCountByADPos(c.pos), c.amount) << c.pos;
    }
    // A new table applies only once the amount shown has been earned.
    M().UpdateRewardData(Json{{"reward", {{"ItemChangeReward", {{{"weight", 1}, {"count", 3}}}}}}});
    EXPECT_EQ(M().GetRewardCountByADPos("ItemChangeReward"), 8);
    // Dropping the kept 8 makes the next request draw from the new table, whose single entry gives
    // 3.
    M().ResetRewardCount("ItemChangeReward");
    EXPECT_EQ(M().GetRewardCountByADPos("ItemChangeReward"), 3);
    // A reply without a reward table clears the old one: after the reset the amount is 0, not
    // another 3.
    M().UpdateRewardData(Json::object());
    M().ResetRewardCount("ItemChangeReward");
    EXPECT_EQ(M().GetRewardCountByADPos("ItemChangeReward"), 0);
}

TEST_F(AdsConfigModelTest, TheSwitchOfEachFormatDecides) {
    struct Case {
        const char* name;
        Json display;
        Reason reason;
    };
    // Each case gives P a maximum of 5 and no start level, so at level 1 with no plays the switch
    // alone decides. A missing switch is refused with another reason than one that is off.
    const Case cases[] = {
        {"no switch object", Json{{"maxAdsTimes", {{"P", 5}}}}, Reason::no_model_switch},
        {"switch missing", Json{{"switch", Json::object()}, {"maxAdsTimes", {{"P", 5}}}},
         Reason::no_model_switch_insert},
        {"switch off", Json{{"switch", {{"RewardSwitch", "0"}}}, {"maxAdsTimes", {{"P", 5}}}},
         Reason::switch_close},
        {"number one is on", Json{{"switch", {{"RewardSwitch", 1}}}, {"maxAdsTimes", {{"P", 5}}}},
         Reason::None},
        {"text one is on", Json{{"switch", {{"RewardSwitch", "1"}}}, {"maxAdsTimes", {{"P", 5}}}},
         Reason::None},
    };
    for (const Case& c : cases) {
        // The display is replaced and not merged, so a case without a switch does not inherit the
        // one from the case before.
        SetDisplay(c.display);
        EXPECT_EQ(M().CheckCanShowAD("P", AdType::Incentive, 1), c.reason) << c.name;
    }
}

TEST_F(AdsConfigModelTest, StartLevelAndDailyMaximumGateEachPosition) {
    struct Case {
        const char* pos;
        AdType type;
        int level, played;
        Reason reason;
    };
    // Both bounds are inclusive on the side shown: start level 4 opens at level 4, and a maximum
    // of 3 allows the third play after 2 but refuses after 3. A position without a maximum, such
    // as HallItemInfo, is refused, not unlimited.
    const Case cases[] = {
        {"GameReviveReward", AdType::Incentive, 3, 0, Reason::low_start_level},
        {"GameReviveReward", AdType::Incentive, 4, 2, Reason::None},
        {"GameReviveReward", AdType::Incentive, 4, 3, Reason::no_play_count},
        {"GameBanner", AdType::Banner, 2, 0, Reason::low_start_level},
        {"GameBanner", AdType::Banner, 3, 1, Reason::None},
        {"GameBanner", AdType::Banner, 3, 2, Reason::no_play_count},
        {"GameItemInfo", AdType::NativeFeed, 0, 1, Reason::no_play_count},
        {"HallItemInfo", AdType::NativeFeed, 9, 0, Reason::no_config_max},
    };
    for (const Case& c : cases) {
        // Each case starts from zero counters, so played is the full count. Otherwise the 2 plays
        // of the second case would add to the 3 of the third.
        Restart();
        PlayerPrefs::DeleteAll();
        M().ResetHasPlayAdsTimes();
        Play(c.pos, c.played);
        EXPECT_EQ(M().CheckCanShowAD(c.pos, c.type, c.level), c.reason) << c.pos << " " << c.played;
    }
}

TEST_F(AdsConfigModelTest, TheDailyMaximumEndsWithTheLocalDayEvenAcrossARestart) {
    // The ways a new day can be noticed: the notice, a check that finds the clock moved on, and a
    // check after a restart on the new day.
    enum class Change { Event, Clock, ClockAfterRestart };
    for (Change change : {Change::Event, Change::Clock, Change::ClockAfterRestart}) {
        PlayerPrefs::DeleteAll();
        Restart();
        engine::WallClock::Fix(kNow, kUtc8);  // 12:00 local
        Play("GameReviveReward", 3);
        // Incentive plays are counted even for unlisted positions, unlike native ones, so the
        // daily reset has to reach this counter too.
        M().AddIncentiveUseTime("Extra");  // a position the defaults do not count
        ASSERT_EQ(M().CheckCanShowAD("GameReviveReward", AdType::Incentive, 5), Reason::no_play_count);
        engine::WallClock::Fix(kNow + 11 * 3600, kUtc8);  // 23:00, same day
        EXPECT_EQ(M().CheckCanShowAD("GameReviveReward", AdType::Incentive, 5), Reason::no_play_count);
        engine::WallClock::Fix(kNow + 12 * 3600 + 1, kUtc8);  // just past midnight
        // For Change::Clock neither this branch nor the next runs, so the check itself has to find
        // the new day.
        if (change == Change::Event)
            EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_TODAY_TIME_CHANGE);
        if (change == Change::ClockAfterRestart) Restart();
        EXPECT_EQ(M().CheckCanShowAD("GameReviveReward", AdType::Incentive, 5), Reason::None);
        EXPECT_EQ(M().PlayTimes("Extra"), 0);
        EXPECT_EQ(Stored()["hasPlayTimes"]["GameReviveReward"], 0) << "the reset is saved";
    }
    // A clock set back a day keeps today's plays.
    Play("GameReviveReward", 3);
    // The loop left the clock just past midnight, so this goes back to the previous local day.
    // Resetting on any different day, instead of only a later one, would hand out a second set of
    // plays.
    engine::WallClock::Fix(kNow, kUtc8);
    EXPECT_EQ(M().CheckCanShowAD("GameReviveReward", AdType::Incentive, 5), Reason::no_play_count);
}

TEST_F(AdsConfigModelTest, OnlyKnownNativeAndBannerPositionsAreCounted) {
    // An unlisted native position is dropped without adding a key to the document.
    M().AddInfoUseTime("Unknown");
    M().AddBannerUseTime("GameBanner");
    EXPECT_FALSE(Stored()["hasPlayTimes"].contains("Unknown"));
    EXPECT_EQ(M().PlayTimes("GameBanner"), 1);
    Restart();
    EXPECT_EQ(M().PlayTimes("GameBanner"), 1) << "kept across a restart the same day";
}

TEST_F(AdsConfigModelTest, TheServerLayerReplacesTheDisplayRules) {
    // The record counts at the end cover the whole test, so records from before it must be gone.
    platform::GetNativeLayer().ClearCalls();
    const Json display{{"switch", {{"RewardSwitch", "0"}}}, {"maxAdsTimes", Json::object()}};
    struct Case {
        const char* name;
        Json reply;
        bool replaced;
        std::string sn;
    };
    // Only the first entry of rule_result can choose the layer, and it needs both a true value and
    // a matching rule_config. In the last case the text "true" is enough and L2 is not used; in
    // the others the old rules and the empty name stay.
    const Case cases[] = {
        {"first entry false",
         Json{{"rule_result", {{"L1", false}}}, {"rule_config", {{"L1", {{"display", display}}}}}}, false,
         ""},
        {"layer missing", Json{{"rule_result", {{"L1", true}}}, {"rule_config", Json::object()}}, false, ""},
        {"empty", Json::object(), false, ""},
        {"true as text",
         Json{{"rule_result", {{"L1", "true"}, {"L2", true}}},
              {"rule_config", {{"L1", {{"display", display}}}}}},
         true, "L1"},
    };
    for (const Case& c : cases) {
        // Clearing the stored document gives every case an empty layer name and the asset's rules,
        // so only the last case produces a record.
        PlayerPrefs::DeleteAll();
        Restart();
        M().OnConfigDataBack(c.reply);
        EXPECT_EQ(Stored()["displayConfig"] == display, c.replaced) << c.name;
        EXPECT_EQ(M().AD_SN(), c.sn) << c.name;
    }
    EXPECT_EQ(testsupport::BiLogs(kBiAdLayerChange).size(), 1u);
    EXPECT_EQ(testsupport::BiLogs(kBiAdLayerChange).back()["ad_sn"], "L1");
    const Json other{{"switch", {{"RewardSwitch", "1"}}}, {"maxAdsTimes", Json::object()}};
    SetDisplay(other);  // the same layer again: replaced, not reported
    EXPECT_EQ(Stored()["displayConfig"], other);
    EXPECT_EQ(testsupport::BiLogs(kBiAdLayerChange).size(), 1u);
}

// The packaged rules are fair: rewarded videos open from the start but end for the day, each pays
// something worth the video, and banners and native cards wait for the first levels.
TEST_F(AdsConfigModelTest, ThePackagedRulesAreFair) {
    // Takes the place of SetUp's small rules and has to run before the first M().
    UsePackagedAssets();
    for (const char* pos :
         {"ItemChangeReward", "ItemTrashBinReward", "RewardDoubleReward", "GameReviveReward"}) {
        EXPECT_EQ(M().CheckCanShowAD(pos, AdType::Incentive, 1), Reason::None) << pos;
        const int max = NodelEx::GetInt(M().data(), "displayConfig", "maxAdsTimes", pos);
        EXPECT_GT(max, 0) << pos;
        EXPECT_LE(max, 20) << pos;
        // The two item rewards must pay at least 2, the others at least 1. The comparison goes
        // through std::string because comparing two char pointers would compare addresses, not
        // text.
        EXPECT_GE(M().GetRewardCountByADPos(pos),
                  pos == std::string("ItemChangeReward") || pos == std::string("ItemTrashBinReward") ? 2 : 1)
            << pos;
    }
    EXPECT_EQ(M().GetRewardCountByADPos("RewardDoubleReward"), 2) << "a doubled box is doubled";
    EXPECT_EQ(M().CheckCanShowAD("GameBanner", AdType::Banner, 1), Reason::low_start_level);
    EXPECT_EQ(M().CheckCanShowAD("GameFinishInfo", AdType::NativeFeed, 1), Reason::low_start_level);
}

}  // namespace

namespace {

// Exceptions are off, so a missing or malformed file parses to a discarded value. Indexing that
// value in the test then throws, so the test fails instead of comparing nothing.
Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in, nullptr, false);
}

// The reference server hands out the same rules as a layer, so an online game plays as an offline one.
TEST(AdLayers, TheServerServesThePackagedRules) {
    const Json server = ReadJson(std::string(BP_SERVER_DATA) + "/server.json");
    const Json ads = ReadJson(std::string(BP_SOURCE_ASSETS) + "/Configs/ADConfig.json");
    const Json insert = ReadJson(std::string(BP_SOURCE_ASSETS) + "/Configs/InsertAdConfig.json");
    const Json& groups = server["groups"];
    // Only the first layer of each group is compared, and only the named section. The interstitial
    // comparison leaves out the packaged counters and the pause after a rewarded video.
    EXPECT_EQ(groups["ad_config"]["layers"][0]["value"]["display"], ads["display"]);
    EXPECT_EQ(groups["ad_reward_config"]["layers"][0]["value"]["reward"], ads["reward"]);
    EXPECT_EQ(groups["ad_insert_config"]["layers"][0]["value"]["InsertConfig"], insert["InsertConfig"]);
}

}  // namespace
