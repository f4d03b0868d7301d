/*
 * Checks how a list of per-level point amounts turns into level thresholds, how a score maps back
 * to a level, and how that list is loaded, repaired, stored and refreshed. The tests work on
 * singletons: records go into PlayerPrefs first, the first use of the models reads them along with
 * the asset files, and Restart() separates cases that need a new load. The level model and the
 * player model affect each other: the player's level decides how far a score may count, and the
 * thresholds correct the player's total. Cached thresholds change when events are posted through
 * EventManager.
 */
#include "player/LevelScoreModel.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "player/PlayerDataModel.h"
#include "support/EventWatcher.h"
#include "support/HttpRecorder.h"
#include "support/ModelFixture.h"
#include "util/NodelEx.h"
#include "util/ResourceManager.h"

namespace {

using engine::PlayerPrefs;

// With [100, 200, 300] levels start at 0, 100, 300, 600, 900, … (300 apart after the list), and
// level 1201 at 600 + 300 × 1197.
constexpr int kEnd = 359700;

class LevelScoreModelTest : public testsupport::ModelTest {
  protected:
    // Both assets must be in place before the level model is first used, because it falls back on
    // the packaged list when the store holds no usable one.
    LevelScoreModelTest() {
        WriteAsset("Configs/GameConfig", R"({"weightMap":[],"scoreArr":[]})");
        WriteAsset("Configs/LevelScoreConfig", "[100, 200, 300]");
    }
    static LevelScoreModel& Levels() { return LevelScoreModel::Instance(); }
    // Call this before the models are first used, or after Restart(), since the record is read
    // when they load.
    static void StorePlayer(int level, int totalscore) {
        PlayerPrefs::SetString("KEY_GUEST_INFO_classicpuzzle",
                               R"({"currentLevel": )" + std::to_string(level) + R"(, "totalscore": )" +
                                   std::to_string(totalscore) + "}");
    }
    // The argument is spliced in as raw JSON, so a test can also pass something that is no list,
    // such as a quoted string.
    static void StoreList(const std::string& scoreJson) {
        PlayerPrefs::SetString("LEVEL_SCORE", R"({"score": )" + scoreJson + R"(, "end_score": 40000})");
    }
    static ClassicGameData& Player() { return PlayerDataModel::Instance().data(); }
    // 1300 levels: 1299 of 10 points, the last of 1000. Level 1201 starts at 12000.
    static void StoreLongerList() {
        // The odd last entry shows whether entries beyond the 1200th are read: level 1301 starts
        // at 12990 + 1000 = 13990, where a list cut off at 1200 entries would go on in tens and
        // give 13000.
        Json list = Json::array();
        for (int i = 0; i < 1299; ++i)
            list.push_back(10);
        list.push_back(1000);
        StoreList(list.dump());
    }
};

// A level starts at the sum of the entries before it, so level 4 starts at 100 + 200 + 300 = 600.
// After the list its last entry repeats, which puts level 5 at 900. Level 1 and anything below it
// start at 0.
TEST_F(LevelScoreModelTest, StartScoresAddUpTheListAndItsLastEntryContinues) {
    const std::pair<int, int> starts[] = {{-3, 0},
                                          {0, 0},
                                          {1, 0},
                                          {2, 100},
                                          {3, 300},
                                          {4, 600},
                                          {5, 900},
                                          {6, 1200},
                                          {1201, kEnd},
                                          {1202, kEnd + 300},
                                          {1300, kEnd + 300 * 99}};
    for (auto [level, start] : starts)
        EXPECT_EQ(Levels().GetCurrentStartLevelScore(level), start) << "level " << level;
    // The next threshold is the start of the following level: 600 for level 3. For the largest int
    // neither the level plus one nor the sum fits an int, so the result has to stop at the limit
    // instead of wrapping.
    EXPECT_EQ(Levels().GetNextLevelScore(3), 600);
    EXPECT_EQ(Levels().GetNextLevelScore(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

// Three entries allow level 4 at most. A score of 900 would begin level 5 by the thresholds, yet
// it still counts as level 4, and so does a billion. Negative scores give level 1. The cap depends
// on the player's level as well as on the score: here no player is stored and IsLevelEnd() is
// false.
TEST_F(LevelScoreModelTest, UpToLevel1200AScoreCountsAtMostAsTheLevelAfterTheList) {
    const std::pair<int, int> levels[] = {{-10, 1},      {0, 1},    {99, 1},        {100, 2},
                                          {599, 3},      {600, 4},  {899, 4},       {900, 4},
                                          {kEnd - 1, 4}, {kEnd, 4}, {1000000000, 4}};
    for (auto [score, level] : levels)
        EXPECT_EQ(Levels().GetCurrentLevel(score), level) << "score " << score;
    EXPECT_FALSE(Levels().IsLevelEnd());
}

TEST_F(LevelScoreModelTest, AtTheEndOfAShortListPointsStillCountButTheLevelStays) {
    // Level 3 covers 300 to 599, so a total of 500 loads unchanged, and adding 200 gives 700, past
    // the 600 where level 4 starts.
    StorePlayer(3, 500);
    testsupport::EventWatcher events{GameEvent::CLASSIC_LEVEL_CHANGE};
    PlayerDataModel::Instance().AddScore(200);
    EXPECT_EQ(Player().currentLevel, 4);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_LEVEL_CHANGE), 1);
    // Five moves of 400 raise the total from 700 to 2700. The cap keeps the computed level at 4,
    // and the event must not be posted again for a level that did not change.
    for (int move = 0; move < 5; ++move)
        PlayerDataModel::Instance().AddScore(400);  // past every threshold the list has
    EXPECT_EQ(Player().currentLevel, 4);
    EXPECT_EQ(Player().totalscore, 2700);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_LEVEL_CHANGE), 1) << "no level-up to the same level";
}

TEST_F(LevelScoreModelTest, PastTheListLevelsAreEquallyWide) {
    // Level 1250 lies 49 steps after level 1201, so its start is kEnd + 300 × 49. With the player
    // this far, IsLevelEnd() is true and the cap at the end of the list no longer applies: scores
    // map to levels by steps of 300.
    StorePlayer(1250, kEnd + 300 * 49);
    EXPECT_TRUE(Levels().IsLevelEnd());
    EXPECT_EQ(Levels().GetCurrentLevel(kEnd + 300 * 49), 1250);
    EXPECT_EQ(Levels().GetCurrentLevel(kEnd + 300 * 50 - 1), 1250);
    EXPECT_EQ(Levels().GetCurrentLevel(kEnd + 300 * 52), 1253);
    EXPECT_EQ(Levels().NextLevelScore(), kEnd + 300 * 50);
    // Past level 1200 both marks coincide with the bounds of the level itself: the previous one is
    // the start of level 1250, the next one the start of level 1251.
    EXPECT_EQ(Levels().GetNextRedBagScore(1250), kEnd + 300 * 50);
    EXPECT_EQ(Levels().GetPrevRedBagScore(1250), kEnd + 300 * 49);
    EXPECT_EQ(Player().totalscore, kEnd + 300 * 49);
}

// The next mark is 900, which is the list's sum of 600 plus one more step of 300, and the previous
// one is 0. The calls without a level use the current player and give the same values here.
TEST_F(LevelScoreModelTest, WithoutCashLevelsTheMarksSitAtTheEndOfTheList) {
    EXPECT_EQ(Levels().GetNextRedBagScore(3), 900);
    EXPECT_EQ(Levels().GetPrevRedBagScore(3), 0);
    EXPECT_EQ(Levels().NextRedbagScore(), 900);
    EXPECT_EQ(Levels().PrevRedBagScore(), 0);
}

// Level 3 owns the totals from 300 up to but not including 600. Thus 599 stays, while 600, which
// already belongs to level 4, goes back to 300. The stored level wins over the total: a total of
// 5000 does not raise the level.
TEST_F(LevelScoreModelTest, ATotalScoreOutsideTheLevelIsMovedToItsStart) {
    struct Case {
        int total;
        int repaired;
    };
    for (const Case& c : {Case{50, 300}, Case{600, 300}, Case{5000, 300}, Case{-7, 300}, Case{300, 300},
                          Case{450, 450}, Case{599, 599}}) {
        StorePlayer(3, c.total);
        // Using the level model is the step under test here; the corrected total is then read from
        // the player model.
        Levels();
        EXPECT_EQ(Player().totalscore, c.repaired) << c.total;
        // Not saved here: the stored record still holds the old total.
        EXPECT_NE(PlayerPrefs::GetString("KEY_GUEST_INFO_classicpuzzle").find(std::to_string(c.total)),
                  std::string::npos);
        // Without a restart the next case would still see the models loaded for this one.
        Restart();
    }
}

TEST_F(LevelScoreModelTest, TheFirstStartStoresThePackagedList) {
    Levels();
    // The text is compared as a whole, so the key order and the compact form without spaces are
    // part of what is checked.
    EXPECT_EQ(StoreOnDisk().GetString("LEVEL_SCORE"), R"({"score":[100,200,300],"end_score":40000})");
}

// The stored text is cut off and does not parse. It has to survive unchanged under a second key,
// while the main key is rewritten from the packaged list, so nothing the player had is lost by the
// rebuild.
TEST_F(LevelScoreModelTest, AnUnreadableStoredListIsKeptAsideAndRebuilt) {
    PlayerPrefs::SetString("LEVEL_SCORE", "[1, 2");
    EXPECT_EQ(Levels().GetCurrentStartLevelScore(3), 300);
    const auto disk = StoreOnDisk();
    EXPECT_EQ(disk.GetString("LEVEL_SCORE_UNREADABLE_1622520000"), "[1, 2");
    EXPECT_EQ(disk.GetString("LEVEL_SCORE"), R"({"score":[100,200,300],"end_score":40000})");
}

// Each case gives a stored score value, the number of entries that count and the resulting starts.
// In the first case the usable list is 100, 100, 100, 100, 200, 150, 150: bad entries copy their
// predecessor, "200" is read as a number and 150.7 loses its fraction. Its sum is 900 at level 8,
// and level 9 adds the last 150 again for 1050.
TEST_F(LevelScoreModelTest, DamagedListsStillRise) {
    struct Case {
        const char* what;
        std::string score;
        int entries;              // of the list that counts
        std::vector<int> starts;  // levels 1, 2, 3, …
    };
    const Case cases[] = {
        {"entries that are no positive integer repeat the one before",
         R"([100, "abc", 0, -5, "200", 150.7, null])",
         7,
         {0, 100, 200, 300, 400, 600, 750, 900, 1050}},
        {"a bad first entry takes the first good one", R"(["x", 50])", 2, {0, 50, 100, 150}},
        {"numeric strings count", R"(["10", "20"])", 2, {0, 10, 30, 50}},
        {"no list: the packaged one counts", R"("nope")", 3, {0, 100, 300, 600, 900}},
        {"an empty list: the packaged one counts", "[]", 3, {0, 100, 300, 600}},
        {"nothing usable: the packaged one counts", R"([0, "a", {}])", 3, {0, 100, 300, 600}},
        {"sums beyond the int range stop at its limit",
         "[2000000000, 2000000000]",
         2,
         {0, 2000000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}},
    };
    // The reverse check turns thresholds back into levels. It ends where a start reaches the int
    // limit, because from there on several levels share one start and a score no longer identifies
    // a level.
    for (const Case& c : cases) {
        StoreList(c.score);
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(Levels().GetCurrentStartLevelScore(static_cast<int>(i) + 1), c.starts[i])
                << c.what << ", level " << i + 1;
        // Every threshold of the list raises the level by exactly one; past the list the level stays.
        for (int level = 1;
             level < static_cast<int>(c.starts.size()) && c.starts[level] < std::numeric_limits<int>::max();
             ++level)
            EXPECT_EQ(Levels().GetCurrentLevel(c.starts[level]), std::min(level + 1, c.entries + 1))
                << c.what;
        Restart();
    }
}

// With neither a stored nor a packaged list, each level costs 40000, so level 1202 starts after
// 1201 such steps, at 48040000, which still fits an int.
TEST_F(LevelScoreModelTest, WithoutAnyListEveryLevelTakesTheDefault) {
    RemoveAsset("Configs/LevelScoreConfig");
    EXPECT_EQ(Levels().GetCurrentStartLevelScore(2), 40000);
    EXPECT_EQ(Levels().GetCurrentStartLevelScore(1202), 40000 * 1201);
    EXPECT_FALSE(StoreOnDisk().HasKey("LEVEL_SCORE"));  // a later start can still read the packaged list
}

// Sums run on through entries 1201 to 1300 and then repeat the final 1000, so level 1302 is at
// 14990. The cap follows the length of the list too: with 1300 entries even a billion points count
// as level 1301.
TEST_F(LevelScoreModelTest, ALongerListUsesItsFurtherEntries) {
    StoreLongerList();
    const std::pair<int, int> starts[] = {
        {1201, 12000}, {1202, 12010}, {1300, 12990}, {1301, 13990}, {1302, 14990}};
    for (auto [level, start] : starts)
        EXPECT_EQ(Levels().GetCurrentStartLevelScore(level), start) << "level " << level;
    const std::pair<int, int> levels[] = {
        {12009, 1201}, {12010, 1202}, {12999, 1300}, {13990, 1301}, {1000000000, 1301}};
    for (auto [score, level] : levels)
        EXPECT_EQ(Levels().GetCurrentLevel(score), level) << "score " << score;
}

TEST_F(LevelScoreModelTest, PastLevel1200ALongerListStillCountsItsEntries) {
    StoreLongerList();
    // Level 1250 covers 12490 to 12499, so the stored total is already at its start and must not
    // be moved.
    StorePlayer(1250, 12490);
    ASSERT_TRUE(Levels().IsLevelEnd());
    EXPECT_EQ(Player().totalscore, 12490) << "inside level 1250";
    // Unlike for a player up to level 1200, 14990 now gives level 1302, one more than the list
    // size plus one, because the cap is lifted.
    const std::pair<int, int> levels[] = {{12499, 1250}, {12500, 1251}, {12990, 1300},
                                          {13990, 1301}, {14989, 1301}, {14990, 1302}};
    for (auto [score, level] : levels)
        EXPECT_EQ(Levels().GetCurrentLevel(score), level) << "score " << score;
    EXPECT_EQ(Levels().NextLevelScore(), 12500);
    EXPECT_EQ(Levels().GetNextRedBagScore(1250), 12500);
    EXPECT_EQ(Levels().GetPrevRedBagScore(1250), 12490);
}

// The level threshold and the marks are cached apart, each with its own event. Code that changes
// currentLevel directly has to post the event, or the old values stay.
TEST_F(LevelScoreModelTest, TheCachesFollowTheirEvents) {
    StorePlayer(3, 400);
    EXPECT_EQ(Levels().NextLevelScore(), 600);
    Player().currentLevel = 5;
    EXPECT_EQ(Levels().NextLevelScore(), 600);  // cached until the level change is posted
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_LEVEL_CHANGE);
    EXPECT_EQ(Levels().NextLevelScore(), 1200);

    // The marks still show the value from before this change. Only CLASSIC_OPEN_REDBAG moves them
    // to the bounds of level 1300, and the level threshold keeps the 1200 of level 5, since that
    // event does not touch it.
    Player().currentLevel = 1300;
    EXPECT_EQ(Levels().NextRedbagScore(), 900);
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_OPEN_REDBAG);
    EXPECT_EQ(Levels().NextRedbagScore(), kEnd + 300 * 100);
    EXPECT_EQ(Levels().PrevRedBagScore(), kEnd + 300 * 99);
    EXPECT_EQ(Levels().NextLevelScore(), 1200);
}

// A download needs a version that differs from the stored one; a numeric version is accepted as
// well. The new version is not recorded when the download fails, so a later attempt can ask again,
// and the list in use stays as it was.
TEST_F(LevelScoreModelTest, AServerListIsDownloadedOnlyForANewVersion) {
    PlayerPrefs::SetString("LEVEL_SCORE_VERSION", "v1");
    struct Case {
        const char* what;
        Json json;
        bool downloads;
    };
    const Case cases[] = {
        {"no version", Json{{"url", "http://cfg/levels.json"}}, false},
        {"the stored version", Json{{"version", "v1"}, {"url", "http://cfg/levels.json"}}, false},
        {"a new version", Json{{"version", "v2"}, {"url", "http://cfg/levels.json"}}, true},
        {"a version as a number", Json{{"version", 3}, {"url", "http://cfg/levels.json"}}, true},
        {"not an object", Json::array({"v2"}), false},
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts the request count at zero.
        testsupport::HttpRecorder http;
        Levels().UpdateConfigFromServer(c.json);
        EXPECT_EQ(http.Count("http://cfg/levels.json"), c.downloads ? 1 : 0) << c.what;
        EXPECT_EQ(PlayerPrefs::GetString("LEVEL_SCORE_VERSION"), "v1") << c.what;  // the download failed
        EXPECT_EQ(Levels().GetCurrentStartLevelScore(3), 300) << c.what;
    }
    testsupport::HttpRecorder http;
    Levels().UpdateConfigFromServer(Json{{"version", "v2"}, {"url", ""}});
    EXPECT_TRUE(http.urls.empty()) << "no address, nothing asked for";
    EXPECT_EQ(PlayerPrefs::GetString("LEVEL_SCORE_VERSION"), "v1");
}

// The end score arrives as a string and is held as a number. The update changes the document in
// memory, and the store keeps 40000 until Save() is called.
TEST_F(LevelScoreModelTest, AnEndScoreFromTheServerIsKeptWithTheNextSave) {
    Levels().UpdateConfigFromServer(Json{{"end_score", "5000"}});
    EXPECT_EQ(NodelEx::GetInt(Levels().document(), "end_score"), 5000);
    EXPECT_EQ(StoreOnDisk().GetString("LEVEL_SCORE"), R"({"score":[100,200,300],"end_score":40000})");
    Levels().Save();
    EXPECT_EQ(StoreOnDisk().GetString("LEVEL_SCORE"), R"({"score":[100,200,300],"end_score":5000})");
}

TEST_F(LevelScoreModelTest, ThePackagedListRisesGentlyOverTwelveHundredLevels) {
    // This has to come before the first use of the level model, which would otherwise load the
    // fixture's short list.
    UsePackagedAssets();
    auto text = ResourceManager::LoadText("Configs/LevelScoreConfig");
    ASSERT_TRUE(text);
    const Json list = Json::parse(*text);
    ASSERT_TRUE(list.is_array());
    // The check on list[1199] below needs 1200 entries, so a shorter list ends the test here.
    ASSERT_GE(list.size(), 1200u);
    int previous = 0;
    for (const Json& e : list) {
        ASSERT_TRUE(e.is_number_integer());
        EXPECT_GE(e.get<int>(), previous);
        previous = e.get<int>();
    }
    // An early game scores a few hundred points: the first levels take a couple of games each.
    EXPECT_GE(list[0].get<int>(), 300);
    EXPECT_LE(list[0].get<int>(), 1000);
    EXPECT_LE(list[1199].get<int>(), 40 * list[0].get<int>());
    // A level's start must map back to that same level. Level 1201 works because the list has at
    // least 1200 entries, which puts the cap at 1201 or higher.
    for (int level : {1, 2, 10, 100, 1000, 1200, 1201})
        EXPECT_EQ(Levels().GetCurrentLevel(Levels().GetCurrentStartLevelScore(level)), level) << level;
}

}  // namespace
