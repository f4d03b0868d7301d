/*
 * Drives the player model with stored text, server replies and a settable clock, and checks the
 * record it ends up with. A test prepares assets and the stored record first, then reaches the
 * model through Model(), Data() or Post(), and reads the outcome from the model, the store on
 * disk, posted events or queued requests. The player, level and cash models are shared instances,
 * so loops over stored records call Restart between cases to load afresh. The clock is set by hand
 * because save dates, daily counters and the names of set-aside copies depend on it.
 */
#include "player/PlayerDataModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "net/BoundAccount.h"
#include "net/Outbox.h"
#include "net/ProtocolCmd.h"
#include "net/TCP.h"
#include "player/LevelScoreModel.h"
#include "player/RedPaperConfigModel.h"
#include "support/EventWatcher.h"
#include "support/ModelFixture.h"
#include "support/NativeRecord.h"
#include "util/NodelEx.h"

namespace {

using engine::PlayerPrefs;
using testsupport::EventWatcher;

constexpr int kHour = 3600;
constexpr auto kRecordKey = "KEY_GUEST_INFO_classicpuzzle";
// Lines cleared at once pay the baseScore plus the extraScore of their entry: two lines give 20 +
// 10 = 30, three give 30 + 30 = 60. Tests below rely on these sums, so a change here moves their
// expected scores.
constexpr auto kConfig =
    R"({"weightMap":[{"id":1,"weight":[[5,100]],"desc":""}],)"
    R"("scoreArr":[{"num":1,"baseScore":10,"extraScore":0},{"num":2,"baseScore":20,"extraScore":10},)"
    R"({"num":3,"baseScore":30,"extraScore":30}]})";

// Levels start at 0, 100, 300, 600, then every 300 points (the last entry continues the list).
class PlayerDataModelTest : public testsupport::ModelTest {
  protected:
    // Assets are written before the test body runs, so a test can still replace or remove one
    // before it first asks for the model. The level list holds the length of each level: 100, 200
    // and 300 add up to the thresholds 100, 300 and 600.
    PlayerDataModelTest() {
        WriteAsset("Configs/GameConfig", kConfig);
        WriteAsset("Configs/LevelScoreConfig", "[100, 200, 300]");
        UsePackagedAsset("Configs/Protocols");  // so that a request, once made, is parked to be seen
    }
    // The instance is looked up on each call, so a test can keep using this after Restart.
    static PlayerDataModel& Model() { return PlayerDataModel::Instance(); }
    static ClassicGameData& Data() { return PlayerDataModel::Instance().data(); }
    // The record as the store on disk holds it.
    ClassicGameData SavedRecord(const std::string& key = kRecordKey) const {
        auto d = ClassicGameData::Parse(StoreOnDisk().GetString(key));
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. A missing or broken record fails the test and yields a default record,
        // so the caller's remaining checks still run.
        EXPECT_TRUE(d) << key;
        return d.value_or(ClassicGameData{});
    }
    static void StoreRecord(const std::string& text) { PlayerPrefs::SetString(kRecordKey, text); }
    // The game-info reply, as the connection announces it; the model listens from its creation on.
    static void Post(const Json& result) {
        Model();
        EventManager::Instance().DispatchNotice(ProtocolCmd::Notice::profile_get_game_info, result);
    }
};

// Creating the model writes the packaged configuration to the store at once, while the player
// record stays unwritten until a save.
TEST_F(PlayerDataModelTest, ANewInstallStartsAtLevelOneWithNothing) {
    const ClassicGameData& d = Data();
    EXPECT_EQ(d.currentLevel, 1);
    EXPECT_EQ(d.score, 0);
    EXPECT_EQ(d.totalscore, 0);
    EXPECT_FALSE(d.chessboard);
    EXPECT_EQ(Model().GetItemCount(GameItemType::ChangeItem), 0);
    EXPECT_EQ(Model().GetItemCount(GameItemType::TrashBin), 0);
    EXPECT_TRUE(Model().HasConfig());
    EXPECT_EQ(Model().config().scoreArr.size(), 3u);
    EXPECT_EQ(StoreOnDisk().GetString("GAME_CONFIG_KEY"), Model().config().ToJsonText());
    EXPECT_FALSE(StoreOnDisk().HasKey(kRecordKey));  // nothing is saved until something happens
}

// The stored entry has neither "num" nor "extraScore", yet it still serves one cleared line: the
// absent extra counts as 0, which leaves 99.
TEST_F(PlayerDataModelTest, TheStoredConfigurationWinsOverThePackagedOne) {
    PlayerPrefs::SetString("GAME_CONFIG_KEY", R"({"weightMap":[],"scoreArr":[{"baseScore":99}]})");
    EXPECT_EQ(Model().GetClearScore(1), 99);
}

// The broken text moves to a key that ends in the current second of the fixed clock, and the
// packaged configuration takes its place under the normal key. The bonus for two lines, 30, shows
// that the packaged table is in use.
TEST_F(PlayerDataModelTest, AnUnreadableStoredConfigurationIsKeptAsideAndThePackagedOneUsed) {
    PlayerPrefs::SetString("GAME_CONFIG_KEY", "{broken");
    EXPECT_EQ(Model().GetClearScore(2), 30);
    const auto disk = StoreOnDisk();
    EXPECT_EQ(disk.GetString("GAME_CONFIG_KEY_UNREADABLE_1622520000"), "{broken");
    EXPECT_EQ(disk.GetString("GAME_CONFIG_KEY"), Model().config().ToJsonText());
}

TEST_F(PlayerDataModelTest, WithoutAnyConfigurationTheGameStillRuns) {
    // The asset has to go before the first call of Model(), otherwise the packaged configuration
    // would already be loaded.
    RemoveAsset("Configs/GameConfig");
    EXPECT_FALSE(Model().HasConfig());
    EXPECT_EQ(Model().GetClearScore(1), 0);
    // Saving without a configuration must write nothing, since an empty entry in the store would
    // win over a packaged configuration at a later start.
    Model().SaveConfig();
    EXPECT_FALSE(StoreOnDisk().HasKey("GAME_CONFIG_KEY"));
}

// The key is worked out on each call, so a login that appears while the model is alive redirects
// the next save. The record also carries the key it was saved under.
TEST_F(PlayerDataModelTest, TheRecordKeyFollowsTheSocialLogin) {
    EXPECT_EQ(Model().GetSaveKey(), "KEY_GUEST_INFO_classicpuzzle");
    PlayerPrefs::SetString("KEY_SNS_ID", "sns-1");
    EXPECT_EQ(Model().GetSaveKey(), "KEY_USER_INFO_classicpuzzle");
    Model().Save();
    EXPECT_EQ(SavedRecord("KEY_USER_INFO_classicpuzzle").key, "KEY_USER_INFO_classicpuzzle");
}

// The stamp is the start of the player's local day, not of the UTC day. In the first case it is
// still 16:30 on May 31 in UTC, in the second already 04:30 on June 2, and both give June 1.
TEST_F(PlayerDataModelTest, SaveStampsLocalMidnightWithTheLocalOffset) {
    struct Case {
        double utc;
        int offset;
        const char* saveTime;
    };
    const Case cases[] = {
        {1622505600.0 - 7.5 * kHour, 8 * kHour, "2021-06-01T00:00:00+08:00"},    // 00:30 local
        {1622505600.0 + 28.5 * kHour, -5 * kHour, "2021-06-01T00:00:00-05:00"},  // 23:30 local
    };
    for (const Case& c : cases) {
        engine::WallClock::Fix(c.utc, c.offset);
        Model().Save();
        const auto saved = SavedRecord();
        EXPECT_EQ(saved.saveTime.ToString(), c.saveTime);
        EXPECT_EQ(saved.key, kRecordKey);
    }
}

// The zone of the machine, for one test: the offset then comes from the system's zone rules.
class ZoneOfTheMachine {
  public:
    explicit ZoneOfTheMachine(const char* tz) {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid after the variable changes.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // The C library takes its zone rules from TZ when tzset is called, so each change of the
        // variable is followed by this call.
        tzset();
    }
    // TZ belongs to the whole process, so the destructor puts it back even when an ASSERT leaves
    // the test early. Otherwise later tests would run in the wrong zone.
    ~ZoneOfTheMachine() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    // Empty when TZ was not set at all, which is a different state from TZ set to an empty string
    // and is restored with unsetenv.
    std::optional<std::string> old_;
};

// On a day when the clocks change, midnight and the present moment have different offsets. At
// 14:00 on 2026-03-29 Berlin is at +02:00, but that day began at +01:00, so stamping the present
// offset would name a moment one hour off.
TEST_F(PlayerDataModelTest, SaveStampsTheOffsetOfMidnightOnTheDaysTheClocksChange) {
    ZoneOfTheMachine berlin("Europe/Berlin");
    struct Case {
        double utc;
        const char* saveTime;
    };
    const Case cases[] = {
        {1774785600.0, "2026-03-29T00:00:00+01:00"},  // 14:00 summer time; midnight was winter time
        {1792929600.0, "2026-10-25T00:00:00+02:00"},  // 13:00 winter time; midnight was summer time
        {1774740600.0, "2026-03-29T00:00:00+01:00"},  // 00:30, before the change
        {1792881000.0, "2026-10-25T00:00:00+02:00"},  // 00:30, before the change
        {1782907200.0, "2026-07-01T00:00:00+02:00"},  // an ordinary summer day
        {1767268800.0, "2026-01-01T00:00:00+01:00"},  // an ordinary winter day
    };
    for (const Case& c : cases) {
        // Reset drops the fixed offset set by the fixture, and the provider then supplies just the
        // time. Calling Fix here would bring an offset of its own and bypass the zone rules under
        // test.
        engine::WallClock::Reset();
        engine::WallClock::SetNowProvider([t = c.utc] { return t; });
        Model().Save();
        const auto saved = SavedRecord();
        // std::fixed prints the time in full digits; the default format would shorten it to a few
        // digits and make the cases look alike.
        EXPECT_EQ(saved.saveTime.ToString(), c.saveTime) << std::fixed << c.utc;
    }
    // Ends the use of the provider and returns to a fixed time and offset, so what runs after the
    // loop no longer depends on the zone set above.
    engine::WallClock::Fix(kNow, kUtc8);
}

// The date in the record is compared with today's local date, and the counters go only when it is
// earlier. The rest of the record, here level 4, loads either way.
TEST_F(PlayerDataModelTest, DailyCountersAreEmptiedOnlyForARecordOfAnEarlierDay) {
    struct Case {
        const char* what;
        double utc;
        int offset;
        const char* saveTime;
        bool kept;
    };
    const double june1 = 1622505600.0;  // 2021-06-01T00:00:00Z
    // In the fifth case the saved moment is 11:00 on May 31 when converted to UTC-5, while the
    // local date is June 1. Comparing moments would empty the counters; comparing the written
    // calendar days, June 1 with June 1, keeps them.
    const Case cases[] = {
        {"UTC+8, saved today", june1 - 7.5 * kHour, 8 * kHour, "2021-06-01T00:00:00+08:00", true},
        {"UTC+8, saved yesterday", june1 - 7.5 * kHour, 8 * kHour, "2021-05-31T00:00:00+08:00", false},
        {"UTC-5 late in the day, saved today", june1 + 28.5 * kHour, -5 * kHour, "2021-06-01T00:00:00-05:00",
         true},
        {"UTC-5, saved yesterday", june1 + 10 * kHour, -5 * kHour, "2021-05-31T00:00:00-05:00", false},
        {"a day saved in another zone counts as that calendar day", june1 + 28.5 * kHour, -5 * kHour,
         "2021-06-01T00:00:00+08:00", true},
        {"the zero date", june1, 0, "0001-01-01T00:00:00", false},
        {"a date in the future is not an earlier day", june1, 0, "2031-01-01T00:00:00+00:00", true},
    };
    for (const Case& c : cases) {
        engine::WallClock::Fix(c.utc, c.offset);
        // The first piece is wrapped in std::string because two plain literals cannot be joined
        // with +. The pieces together form one JSON object that ends with the save time of the
        // case.
        StoreRecord(
            std::string(
                R"({"currentLevel": 4, "totalscore": 700, "daliyData": {"intData": {"item_get_TrashBin": 2}},)") +
            R"("saveTime": ")" + c.saveTime + R"("})");
        const ClassicGameData& d = Data();
        EXPECT_EQ(d.daliyData.intData.size(), c.kept ? 1u : 0u) << c.what;
        EXPECT_EQ(d.currentLevel, 4) << c.what;
        Restart();
    }
}

// The two starts lie on either side of midnight, two minutes apart on the clock. The daily counter
// is dropped, but the two items themselves stay, because the item balance is not a daily value.
TEST_F(PlayerDataModelTest, ANewDayAfterASaveStartsWithEmptyDailyCounters) {
    engine::WallClock::Fix(1622563140.0, 8 * kHour);  // 2021-06-01 23:59 local
    Model().AddItem(GameItemType::TrashBin, 2);
    Restart();
    EXPECT_EQ(Data().daliyData.intData.at("item_get_TrashBin"), 2);  // same day
    Restart();
    // The clock moves after Restart and before Data() loads the record, since the comparison of
    // days belongs to loading.
    engine::WallClock::Fix(1622563140.0 + 120, 8 * kHour);  // 00:01 the next day
    EXPECT_TRUE(Data().daliyData.intData.empty());
    EXPECT_EQ(Model().GetItemCount(GameItemType::TrashBin), 2);
}

// The cut-off text is copied to a key with the time in it, and the player starts at level 1. The
// later save writes the normal key and must leave the copy as it was.
TEST_F(PlayerDataModelTest, AnUnreadableRecordIsKeptAsideAndANewOneStarts) {
    StoreRecord(R"({"score": 5, "currentLevel")");
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_EQ(Data().score, 0);
    const std::string aside = std::string(kRecordKey) + "_UNREADABLE_1622520000";
    EXPECT_EQ(StoreOnDisk().GetString(aside), R"({"score": 5, "currentLevel")");
    Model().Save();
    EXPECT_EQ(SavedRecord().currentLevel, 1);
    EXPECT_EQ(StoreOnDisk().GetString(aside), R"({"score": 5, "currentLevel")");
}

// A damaged field falls back on its own and does not spoil the others. Text in "score" reads as 0,
// rows of unequal length give a board with no cells, and in the slots 7 turns into 0 while 16
// stays in its place.
TEST_F(PlayerDataModelTest, ARecordWithDamagedFieldsLoadsWhatCanBeRead) {
    StoreRecord(R"({"score": "abc", "chessboard": [[1,2],[3]], "slotbricks": [7, 16, 0], "items": 5,
                   "currentLevel": 3, "totalscore": 400, "highscore": 810})");
    const ClassicGameData& d = Data();
    EXPECT_EQ(d.score, 0);
    ASSERT_TRUE(d.chessboard);
    EXPECT_TRUE(d.chessboard->empty()) << "no grid: a board of no cells, which the board refuses";
    EXPECT_EQ(d.slotbricks, (std::vector<int>{0, 16, 0}));
    EXPECT_EQ(Model().GetItemCount(GameItemType::ChangeItem), 0);
    EXPECT_EQ(d.currentLevel, 3);
    EXPECT_EQ(d.highscore, 810);
}

// Counts outside the table pay 0, so neither a negative count nor 4 or more lines may read past
// its three entries.
TEST_F(PlayerDataModelTest, TheLineBonusComesFromTheTable) {
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 10}, {2, 30}, {3, 60}, {4, 0}, {1000, 0}};
    for (auto [lines, bonus] : cases)
        EXPECT_EQ(Model().GetClearScore(lines), bonus) << lines << " lines";
}

// One call raises score, total and high score together: 4 for the square plus 30 for two lines
// makes 34. The high score is announced before the score, and the list of names checks that order.
TEST_F(PlayerDataModelTest, PointsRaiseTheScoreAndTheHighScore) {
    EventWatcher events{GameEvent::CLASSIC_SCORE_CHANGE, GameEvent::CLASSIC_HIGHSCORE_CHANGE,
                        GameEvent::CLASSIC_LEVEL_CHANGE};
    const int squareClearingTwoLines = 4 + Model().GetClearScore(2);
    Model().AddScore(squareClearingTwoLines);
    EXPECT_EQ(Data().score, 34);
    EXPECT_EQ(Data().highscore, 34);
    EXPECT_EQ(Data().totalscore, 34);
    EXPECT_TRUE(QoConst::UpdateHighScore);
    ASSERT_EQ(events.Names(), (std::vector<std::string>{"CLASSIC_HIGHSCORE_CHANGE", "CLASSIC_SCORE_CHANGE"}));
    EXPECT_EQ(events.posts[0].second.AsInt(), 34);
    EXPECT_EQ(events.posts[1].second.AsInt(), 34);

    Model().ClearScore();
    // The flag is a static that the first AddScore raised, so the test lowers it by hand. It can
    // then tell that 4 points, below the high score of 34, do not raise it again.
    QoConst::UpdateHighScore = false;
    events.posts.clear();
    Model().AddScore(4);  // no lines
    EXPECT_EQ(Data().score, 4);
    EXPECT_EQ(Data().highscore, 34);
    EXPECT_FALSE(QoConst::UpdateHighScore);
    EXPECT_EQ(events.Names(), std::vector<std::string>{"CLASSIC_SCORE_CHANGE"});
}

// The level comes from the total after all points are added, so 350 passes 100 and 300 in one step
// and lands in level 3. The event, the log entry and the tracked event each come once and tell the
// final level, not one for level 2 as well.
TEST_F(PlayerDataModelTest, PassingTwoThresholdsAtOnceIsOneLevelChange) {
    EventWatcher events{GameEvent::CLASSIC_LEVEL_CHANGE};
    Model().AddScore(350);
    EXPECT_EQ(Data().currentLevel, 3);
    EXPECT_EQ(events.Count("CLASSIC_LEVEL_CHANGE"), 1);
    auto started = testsupport::BiLogs(204462055);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["param_0"], "3");
    EXPECT_EQ(testsupport::TrackedEvents(),
              (std::vector<std::pair<std::string, Json>>{{"af_level", {{"af_curlevel", "3"}}}}));
    EXPECT_FALSE(TCP::WaitCmd().has_value());  // not bound: nothing is sent, nor parked for later
    EXPECT_EQ(LevelScoreModel::Instance().NextLevelScore(), 600);

    // 350 + 249 = 599 stays one point short of the threshold; the next point makes 600 and opens
    // level 4, so a threshold belongs to the level it starts.
    Model().AddScore(249);
    EXPECT_EQ(Data().currentLevel, 3);
    Model().AddScore(1);
    EXPECT_EQ(Data().currentLevel, 4);
    // The three entries make four levels; up to level 1200 a score counts at most as the fourth.
    Model().AddScore(300);
    EXPECT_EQ(Data().currentLevel, 4);
    EXPECT_EQ(events.Count("CLASSIC_LEVEL_CHANGE"), 2);
}

// The total falls back to the start of the current level, from 450 to 300, so the level stays 3
// while the 150 points made inside it are lost. The high score survives, and the gift states are
// cleared.
TEST_F(PlayerDataModelTest, ANewGameLosesTheProgressInsideTheLevel) {
    Model().AddScore(450);
    Data().giftStates = std::vector<int>{1, 0};
    Model().ClearScore();
    EXPECT_EQ(Data().score, 0);
    EXPECT_EQ(Data().totalscore, 300);
    EXPECT_EQ(Data().currentLevel, 3);
    EXPECT_FALSE(Data().giftStates);
    EXPECT_EQ(Data().highscore, 450);
}

// Receiving raises the balance, the lifetime count and the daily count; using lowers the balance
// alone. The counts follow the amount, so a single call with 2 gives 2.
TEST_F(PlayerDataModelTest, ItemsAreCountedAndSaved) {
    EventWatcher events{GameEvent::CLASSIC_ITEM_COUNT_CHANGE};
    Model().AddItem(GameItemType::TrashBin, 2);
    EXPECT_EQ(Model().GetItemCount(GameItemType::TrashBin), 2);
    EXPECT_EQ(SavedRecord().items.itemcount.at(GameItemType::TrashBin), 2);
    EXPECT_EQ(SavedRecord().daliyData.intData.at("item_get_TrashBin"), 2);

    Model().UseItem(GameItemType::TrashBin, 1);
    const ClassicGameData saved = SavedRecord();
    EXPECT_EQ(saved.items.itemcount.at(GameItemType::TrashBin), 1);
    EXPECT_EQ(saved.items.itemGetTimes.at(GameItemType::TrashBin), 2);
    EXPECT_EQ(saved.daliyData.intData.at("item_get_TrashBin"), 2);  // using is not receiving
    EXPECT_EQ(saved.daliyData.intData.size(), 1u);
    EXPECT_EQ(events.Count("CLASSIC_ITEM_COUNT_CHANGE"), 2);

    // Using an item the player does not have leaves the balance at 0 and does not take it to -1.
    Model().UseItem(GameItemType::ChangeItem, 1);
    EXPECT_EQ(Model().GetItemCount(GameItemType::ChangeItem), 0);
}

// AddItem saves, which stamps the save time; without it the comparison below could hold between
// two zero dates. The level model follows the reset too, and its next threshold is 100 again.
TEST_F(PlayerDataModelTest, ResetDataKeepsOnlyTheGiftStatesAndTheSaveTime) {
    Model().AddScore(700);
    Model().AddItem(GameItemType::ChangeItem, 3);  // saves
    Data().giftStates = std::vector<int>{1, 1, 0};
    Data().name = "Ann";
    const IsoDateTime saveTime = Data().saveTime;
    Model().ResetData();
    EXPECT_EQ(Data().giftStates, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(Data().saveTime, saveTime);
    EXPECT_NE(Data().saveTime, IsoDateTime::Zero());
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_EQ(Data().totalscore, 0);
    EXPECT_EQ(Data().name, "guest");
    EXPECT_EQ(Model().GetItemCount(GameItemType::ChangeItem), 0);
    EXPECT_TRUE(Data().daliyData.intData.empty());
    EXPECT_EQ(LevelScoreModel::Instance().NextLevelScore(), 100);
}

// A server record of `level` with a balance and a packet count of its own.
Json ServerRecord(int level) {
    ClassicGameData d;
    d.currentLevel = level;
    d.name = "server";
    d.totalscore = 1550;
    d.amountTotal = 2.5f;
    d.LocalMoneyTimes = 9;
    return d.ToJson();
}

// The server's record is adopted only when its level is strictly higher; a tie keeps the local
// one. A record without a level cannot win, and one sent as JSON text is parsed first. Adoption
// also saves the record and hands its balance and packet count to the cash model.
TEST_F(PlayerDataModelTest, TheHigherLevelWins) {
    struct Case {
        const char* what;
        Json result;
        bool adopted;
    };
    const Case cases[] = {
        {"server 7 against local 5", Json{{"info", ServerRecord(7)}}, true},
        {"server 5 against local 5", Json{{"info", ServerRecord(5)}}, false},
        {"server 3 against local 5", Json{{"info", ServerRecord(3)}}, false},
        {"no info", Json{{"code", 0}}, false},
        {"info without a level", Json{{"info", Json{{"name", "server"}}}}, false},
        {"info as text", Json{{"info", ServerRecord(7).dump()}}, true},
    };
    for (const Case& c : cases) {
        StoreRecord(R"({"currentLevel": 5, "totalscore": 950, "name": "local"})");
        Post(c.result);
        EXPECT_EQ(Data().name, c.adopted ? "server" : "local") << c.what;
        EXPECT_EQ(Data().currentLevel, c.adopted ? 7 : 5) << c.what;
        if (c.adopted) {
            EXPECT_EQ(SavedRecord().currentLevel, 7) << c.what;
            EXPECT_EQ(RedPaperConfigModel::Instance().LocalMoneyTime(), 9) << c.what;
            EXPECT_FLOAT_EQ(RedPaperConfigModel::Instance().AmountTotal(), 2.5f) << c.what;
        }
        EXPECT_FALSE(TCP::WaitCmd().has_value()) << c.what;  // the local copy is sent only when bound
        EXPECT_FALSE(Model().isSwitchUser);
        Restart();
    }
}

// Bound, the server hears the record the player goes on with: the local one when it is not lower,
// else the adopted one.
TEST_F(PlayerDataModelTest, ABoundAccountSendsTheRecordThePlayerGoesOnWith) {
    engine::Engine eng;  // a request that waits for its reply is timed by the connection's component
    BoundAccount::SetSourceForTesting([] { return true; });
    const struct {
        int server;
        int sentLevel;
        const char* sentName;
    } cases[] = {{3, 5, "local"}, {5, 5, "local"}, {7, 7, "server"}};
    for (const auto& c : cases) {
        StoreRecord(R"({"currentLevel": 5, "totalscore": 950, "name": "local"})");
        Post(Json{{"info", ServerRecord(c.server)}});
        // Offline: the request waits in the outbox for the bound connection.
        const auto& queued = Outbox::Instance().entries();
        // The search runs from the back to find the newest record sync, because other requests or
        // older syncs may be queued before it.
        const auto sync = std::find_if(queued.rbegin(), queued.rend(), [](const Outbox::Entry& e) {
            return e.protoKey == ProtocolCmd::profile_sync;
        });
        ASSERT_TRUE(sync != queued.rend()) << "server level " << c.server << ": no record sync queued";
        const Json record = sync->params.value("server", Json());
        EXPECT_EQ(NodelEx::GetInt(record, "currentLevel"), c.sentLevel) << record.dump();
        EXPECT_EQ(NodelEx::GetString(record, "name"), c.sentName);
        Restart();
    }
}

// The loaded total of 950 lies in level 5, which ends at 1200. After adoption the total is 1550,
// and 10 more points stay below 1800, so no level change may be posted: the level model has to
// work from the adopted record, not the old one.
TEST_F(PlayerDataModelTest, LevelsFollowAnAdoptedRecord) {
    StoreRecord(R"({"currentLevel": 5, "totalscore": 950})");
    EXPECT_EQ(LevelScoreModel::Instance().NextLevelScore(), 1200);
    Post(Json{{"info", ServerRecord(7)}});  // level 7 runs from 1500 to 1800
    EventWatcher events{GameEvent::CLASSIC_LEVEL_CHANGE};
    Model().AddScore(10);
    EXPECT_EQ(events.Count("CLASSIC_LEVEL_CHANGE"), 0);
    EXPECT_EQ(Data().currentLevel, 7);
    EXPECT_EQ(LevelScoreModel::Instance().NextLevelScore(), 1800);
}

// The three replies arrive in the same second of the fixed clock and would share one key, so the
// second and third get the endings _2 and _3. Text is kept as it is, without JSON quotes; other
// values are written as JSON.
TEST_F(PlayerDataModelTest, AnUnreadableServerRecordIsKeptAsideAndTheLocalOneStays) {
    StoreRecord(R"({"currentLevel": 5, "name": "local"})");
    for (const Json& info : {Json("not a record"), Json(42), Json::array({1})}) {
        Post(Json{{"info", info}});
        EXPECT_EQ(Data().name, "local");
    }
    const auto disk = StoreOnDisk();
    const std::string base = std::string(kRecordKey) + "_SERVER_UNREADABLE_1622520000";
    EXPECT_EQ(disk.GetString(base), "not a record");
    EXPECT_EQ(disk.GetString(base + "_2"), "42");
    EXPECT_EQ(disk.GetString(base + "_3"), "[1]");
}

// The notice may come with no argument or with one that is not an object. Both leave the record
// alone.
TEST_F(PlayerDataModelTest, AReplyWithoutAResultChangesNothing) {
    StoreRecord(R"({"currentLevel": 5})");
    Data();
    EventManager::Instance().DispatchNotice(ProtocolCmd::Notice::profile_get_game_info);
    EventManager::Instance().DispatchNotice(ProtocolCmd::Notice::profile_get_game_info, 3);
    EXPECT_EQ(Data().currentLevel, 5);
}

TEST_F(PlayerDataModelTest, AnotherUsersServerRecordReplacesTheLocalOneWhichIsKept) {
    // A protocol table with one plain request replaces the packaged one, so the command name
    // checked on the waiting request is known.
    WriteAsset("Configs/Protocols",
               R"({"profile_get_game_info": {"cmd": "profile_get_game_info", "params": {},
                                        "notice": "Notice_profile_get_game_info"}})");
    StoreRecord(R"({"userID": 11, "currentLevel": 5, "giftStates": [1]})");
    // User 22 logs in over a record of user 11. The model raises isSwitchUser, files the old
    // record under user 11 and gives the working record the new identity, while its progress stays
    // until the server answers.
    Model().Parse(Json{{"user_info", {{"user_id", 22}, {"name", "p22"}}}, {"session_id", "s22"}});
    EXPECT_TRUE(Model().isSwitchUser);
    // Nothing is lost before the server's copy answers: the old record is kept under its user.
    EXPECT_EQ(Data().currentLevel, 5);
    EXPECT_EQ(SavedRecord().userID, 22);
    const auto kept = ClassicGameData::Parse(engine::PlayerPrefs::GetString(Model().KeptRecordKey(11)));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->currentLevel, 5);
    EXPECT_EQ(kept->userID, 11);
    ASSERT_TRUE(TCP::WaitCmd());  // asked for, and waiting for a connection
    EXPECT_EQ((*TCP::WaitCmd())["cmd"], "profile_get_game_info");

    EventWatcher events{QoConst::Event::NOTICE_CHANGE_USER};
    // The flag suspends the rule that the higher level wins: level 2 replaces level 5, because the
    // local progress belongs to someone else. The answer also lowers the flag and posts the change
    // of user once.
    Post(Json{{"info", ServerRecord(2)}});  // lower than the old local level, and still adopted
    EXPECT_EQ(Data().currentLevel, 2);
    EXPECT_EQ(SavedRecord().currentLevel, 2);
    EXPECT_EQ(SavedRecord().userID, 22);
    EXPECT_EQ(SavedRecord().sessionID, "s22") << "the bind's identity, not the copy's";
    EXPECT_EQ(events.Count("NOTICE_CHANGE_USER"), 1);
    EXPECT_FALSE(Model().isSwitchUser);
}

// An account the server has no progress for takes the local progress, never the other account's
// money; one this folder kept a record for gets that record back.
TEST_F(PlayerDataModelTest, ANewAccountTakesTheLocalProgressAndAKnownOneItsKeptRecord) {
    struct Case {
        const char* name;
        Json reply;
        const char* keptFor22;
        int level;
        float amount;
    } cases[] = {
        {"no server record", Json{{"code", 0}}, "", 5, 0.0f},
        {"an empty server record", Json{{"info", {{"currentLevel", 1}, {"amountTotal", 0.5}}}}, "", 5, 0.5f},
        {"a record kept for that user", Json{{"code", 0}},
         R"({"userID": 22, "currentLevel": 9, "amountTotal": 3.0})", 9, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StoreRecord(R"({"userID": 11, "currentLevel": 5, "name": "old", "amountTotal": 6.01})");
        // The store outlives Restart, so the case that plants a record for user 22 stands last;
        // earlier, the cases that expect none could find it.
        if (*c.keptFor22) engine::PlayerPrefs::SetString(Model().KeptRecordKey(22), c.keptFor22);
        Model().Parse(Json{{"user_info", {{"user_id", 22}, {"name", "new"}}}});
        EventWatcher events{QoConst::Event::NOTICE_CHANGE_USER};
        Post(c.reply);
        EXPECT_EQ(SavedRecord().currentLevel, c.level);
        EXPECT_EQ(SavedRecord().userID, 22);
        EXPECT_EQ(SavedRecord().name, "new");
        EXPECT_FLOAT_EQ(SavedRecord().amountTotal, c.amount);
        EXPECT_EQ(events.Count("NOTICE_CHANGE_USER"), 1);
        const auto kept = ClassicGameData::Parse(engine::PlayerPrefs::GetString(Model().KeptRecordKey(11)));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->currentLevel, 5);
        EXPECT_FLOAT_EQ(kept->amountTotal, 6.01f);
    }
}

// A switch needs two different known users. A stored userID of 0 means nobody has logged in on
// this record yet, so user 22 takes it over with its progress.
TEST_F(PlayerDataModelTest, TheSameUserOrAFirstLoginIsNoSwitch) {
    for (int local : {22, 0}) {
        StoreRecord(R"({"currentLevel": 5, "userID": )" + std::to_string(local) + "}");
        Model().Parse(Json{{"user_info", {{"user_id", 22}}}});
        EXPECT_FALSE(Model().isSwitchUser) << local;
        EXPECT_EQ(Data().currentLevel, 5) << local;
        Restart();
    }
}

// The guest marker allows one takeover: the first login of a new account finds it, keeps level 5
// and empties it. The second login finds no marker and resets the record to level 1, though the
// gift states stay, as in ResetData. The notice is posted both times.
TEST_F(PlayerDataModelTest, ANewAccountForALinkedLoginTakesOverTheGuestRecordOnce) {
    PlayerPrefs::SetString("KEY_SNS_ID", "sns-1");
    PlayerPrefs::SetString("KEY_USER_INFO_classicpuzzle", R"({"currentLevel": 5, "giftStates": [1]})");
    PlayerPrefs::SetString("KEY_GUEST_INFO", "guest-1");
    EventWatcher events{QoConst::Event::NOTICE_NEWBINDUSER_DATA};
    Model().Parse(Json{{"user_info", {{"user_id", 22}}}, {"is_create", true}});
    EXPECT_EQ(Data().currentLevel, 5);
    EXPECT_EQ(PlayerPrefs::GetString("KEY_GUEST_INFO"), "");
    EXPECT_EQ(SavedRecord("KEY_USER_INFO_classicpuzzle").currentLevel, 5);
    EXPECT_EQ(events.Count("NOTICE_NEWBINDUSER_DATA"), 1);
    EXPECT_FALSE(TCP::WaitCmd().has_value());  // neither asked for, nor the record sent: not bound

    // Without the old guest marker the record starts again.
    Model().Parse(Json{{"user_info", {{"user_id", 22}}}, {"is_create", true}});
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_EQ(Data().giftStates, std::vector<int>{1});
    EXPECT_EQ(SavedRecord("KEY_USER_INFO_classicpuzzle").currentLevel, 1);
    EXPECT_EQ(events.Count("NOTICE_NEWBINDUSER_DATA"), 2);
}

// A configuration is accepted as an object or as JSON text and is saved at once. Text that does
// not parse, null and an array are refused, and the bonus of 8 from the last good one stays in
// force.
TEST_F(PlayerDataModelTest, TheServerConfigurationReplacesTheCurrentOne) {
    Model().UpdateGameConfigFromServer(Json::parse(R"({"weightMap":[],"scoreArr":[{"baseScore":7}]})"));
    EXPECT_EQ(Model().GetClearScore(1), 7);
    EXPECT_EQ(StoreOnDisk().GetString("GAME_CONFIG_KEY"), Model().config().ToJsonText());

    Model().UpdateGameConfigFromServer(Json(R"({"scoreArr":[{"baseScore":8}]})"));
    EXPECT_EQ(Model().GetClearScore(1), 8);

    for (const Json& bad : {Json("not json"), Json(nullptr), Json::array({1})}) {
        Model().UpdateGameConfigFromServer(bad);
        EXPECT_EQ(Model().GetClearScore(1), 8) << bad.dump();
    }
}

}  // namespace
