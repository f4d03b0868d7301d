// The models' server halves against the reference server over loopback: the record's sync between
// devices, the layered configuration and the versioned downloads of the large tables.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/LayerConfigModel.h"
#include "config/ServerLoopback.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "net/LoopbackServer.h"
#include "player/ChestConfigModel.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"

namespace configtest {
namespace {

using bpserver::Json;

// Each GameServer starts with an empty store in memory, and the two device folders live as long as
// one test. Within a test a device can therefore be left and taken up again with what it saved,
// while nothing carries over to the next test.
class ServerSyncTest : public ServerLoopbackTest {
  protected:
    // The device's own record at `level`, saved, as a player who played there offline.
    static void PlayLocallyTo(int level) {
        auto& player = PlayerDataModel::Instance();
        // The total is set to the score at which the level starts, so that level and score agree.
        // Save() is needed because UseDevice() builds the models again from the store.
        player.data().currentLevel = level;
        player.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(level);
        player.Save();
    }
    static int LocalLevel() { return PlayerDataModel::Instance().data().currentLevel; }
    void BindAndWait(GameServer& server, const Account& account) {
        // Bind() posts the bind notice from inside its reply. A model created after that would
        // miss it, ask for no groups and leave the wait below to run out.
        LayerConfigModel::Instance();  // created before the bind, as the login flow does
        ASSERT_TRUE(Bind(server, account));
        ASSERT_TRUE(WaitForBindReplies());
    }
};

TEST_F(ServerSyncTest, TheHigherLevelWinsBetweenTwoDevicesOfOneAccount) {
    GameServer server(OperatorFile());
    const Account account = NewGuest(server);
    // NewGuest() gives 0 when the reply holds no userId, so the test ends here rather than binding
    // no account.
    ASSERT_NE(account.userId, 0);

    // UseDevice() also clears the recorded posts, so the counts awaited after each switch start
    // from zero and belong to the current device alone.
    UseDevice(0);
    PlayLocallyTo(7);
    BindAndWait(server, account);
    ASSERT_TRUE(WaitFor("Notice_profile_sync", 1)) << "the server had no record: ours is sent";
    // The store is read directly, which is allowed only while the server's thread is idle; the
    // awaited sync reply shows that the record has been handled.
    EXPECT_EQ(server.store().Level(account.userId), 7);

    UseDevice(1);  // a new data folder: level 1
    BindAndWait(server, account);
    EXPECT_EQ(LocalLevel(), 7) << "the server's higher level replaces the lower local one";
    UseDevice(1);
    // No bind was made since this restart, so the 7 can come only from the device's own store.
    EXPECT_EQ(LocalLevel(), 7) << "and it was saved";

    PlayLocallyTo(9);
    // Started again before the bind, so that the 9 is compared with the server's 7 as a level
    // loaded from disk.
    UseDevice(1);
    BindAndWait(server, account);
    ASSERT_TRUE(WaitFor("Notice_profile_sync", 1));
    EXPECT_EQ(LocalLevel(), 9) << "a higher local level is kept";
    EXPECT_EQ(server.store().Level(account.userId), 9) << "and sent";

    UseDevice(0);  // still at 7
    BindAndWait(server, account);
    EXPECT_EQ(LocalLevel(), 9);
    // The record's text is read as well as the level, since a sync from the device at 7 would have
    // replaced the whole record.
    const Json held = Json::parse(*server.store().FindRecord(account.userId));
    EXPECT_EQ(held["currentLevel"], 9) << "the lower device did not overwrite the server's record";
}

TEST_F(ServerSyncTest, ALevelGainedWhileBoundReachesTheServerWithTheRecord) {
    GameServer server(OperatorFile());
    const Account account = NewGuest(server);
    BindAndWait(server, account);
    // The new account has no record on the server, so the bind itself causes a first sync, at
    // level 1. The second one awaited below is then due to the level change.
    ASSERT_TRUE(WaitFor("Notice_profile_sync", 1));
    EXPECT_EQ(server.store().Level(account.userId), 1);
    auto& player = PlayerDataModel::Instance();
    // The record starts at level 1, so adding the score that ends level 2 crosses two borders in
    // one call and leads to level 3.
    player.AddScore(LevelScoreModel::Instance().GetNextLevelScore(2));  // two levels at once
    ASSERT_EQ(LocalLevel(), 3);
    ASSERT_TRUE(WaitFor("Notice_level_set_level", 1));
    ASSERT_TRUE(WaitFor("Notice_profile_sync", 2)) << "the record follows the level";
    EXPECT_EQ(server.store().Level(account.userId), 3);
    const Json held = Json::parse(*server.store().FindRecord(account.userId));
    EXPECT_EQ(held["totalscore"], player.data().totalscore);
    // One for the bind and one for the jump: passing two levels in a single call asks for the
    // layers only once more.
    EXPECT_EQ(rec.Count("Notice_profile_setup"), 2) << "the level change asked for the layers again";
}

// The reference server never sends a record it cannot read; a server that does is played here by a
// loopback stand-in that answers the game-info request with a damaged "info".
TEST_F(ServerSyncTest, AnUnreadableServerRecordKeepsTheLocalOneAndSendsNothing) {
    nettest::LoopbackServer fake;
    // The returned list holds the frames to send back. Apart from the damaged game info, commands
    // get a bare success, so nothing else keeps the model from syncing.
    fake.onFrame = [](const std::string& frame) -> std::vector<std::string> {
        const Json request = Json::parse(frame, nullptr, false);
        const std::string cmd = request.is_object() ? request.value("cmd", std::string()) : std::string();
        // The text breaks off inside a key, but its level 12 comes before the break. A model that
        // took over what it could read would show 12 instead of 4.
        if (cmd == "profile_get_game_info")
            return {Json{{"cmd", cmd}, {"result", {{"code", 0}, {"info", "{\"currentLevel\": 12, \"tot"}}}}
                        .dump()};
        // An empty list means no answer, as for heartbeats and frames without a command.
        if (cmd.empty() || cmd == "heart_beat") return {};
        return {Json{{"cmd", cmd}, {"result", {{"code", 0}}}}.dump()};
    };
    PlayLocallyTo(4);
    // The steps of Bind() are done by hand here, which leaves out the account login over HTTP. The
    // identity source reads this member, so it is set before the connection is opened.
    userId = 77;
    int opened = 0;
    EventManager::Instance().RegisterListener(Utils::TCPEventType::TCP_OPENED,
                                              Action::From([&](const Payload&) { ++opened; }), this);
    TCP::Connect(fake.WsUrl());
    ASSERT_TRUE(RunUntil([&] { return opened > 0; }));
    // The listener holds a reference to the local counter, so it must be gone before the test
    // returns.
    EventManager::Instance().RemoveListener(this);
    // Set before Parse(), as in Bind(), because Parse() starts the request for the game info and
    // the account has to count as bound by then.
    bound = true;
    PlayerDataModel::Instance().Parse(Json{{"code", 0}, {"user_info", {{"user_id", 77}}}});
    ASSERT_TRUE(WaitFor("Notice_profile_get_game_info", 1));
    // Anything sent after the reply would arrive before this one's answer.
    NetworkManager::Instance().Request("profile_setup");
    ASSERT_TRUE(WaitFor("Notice_profile_setup", 1));
    EXPECT_EQ(LocalLevel(), 4);
    for (const std::string& frame : fake.Received())
        EXPECT_EQ(frame.find("profile_sync"), std::string::npos)
            << "the unread server copy is not overwritten";
    // The marker is looked for anywhere in the key, so the part in front of it may vary.
    bool kept = false;
    for (const auto& [key, value] : engine::PlayerPrefs::Store().values())
        kept = kept || key.find("_SERVER_UNREADABLE") != std::string::npos;
    EXPECT_TRUE(kept) << "the damaged server record is kept aside";
    // Started again from disk, to show that the damaged copy did not reach the saved record
    // either.
    UseDevice(0);
    EXPECT_EQ(LocalLevel(), 4);
}

// Lists the groups by the order of their replies. The server answers in order, so this is also the
// order in which they were asked for.
std::vector<std::string> RuleGroups(const testsupport::EventRecorder& rec) {
    std::vector<std::string> groups;
    for (const auto& [name, payload] : rec.posts)
        if (name == "Notice_profile_rule") groups.push_back(NodelEx::GetString(payload.AsJson(), "group"));
    return groups;
}

TEST_F(ServerSyncTest, EveryTriggerAsksForEveryGroupInOrderButOnlyWhileBound) {
    GameServer server(OperatorFile());
    BindAndWait(server, NewGuest(server));
    const std::vector<std::string> order = {"ad_config",        "ad_insert_config", "ad_reward_config",
                                            "difficult_config", "chest_config",     "level_score_config01",
                                            "rate_config"};
    EXPECT_EQ(RuleGroups(rec), order) << "the bind asks once";
    const char* triggers[] = {QoConst::Event::NOTICE_ON_BINDUSER_FINISH, QoConst::Event::NOTICE_BACK_TO_HALL,
                              GameEvent::CLASSIC_GAME_RESTART, GameEvent::CLASSIC_LEVEL_CHANGE};
    // Only the flag behind BoundAccount changes; the socket stays open. Requests would still get
    // through, so it is the models' own check that has to hold them back.
    bound = false;
    for (const char* trigger : triggers)
        EventManager::Instance().DispatchNotice(trigger);
    // The server answers in order: once this reply is in, any request sent before it was answered.
    NetworkManager::Instance().Request("profile_get_game_info");
    ASSERT_TRUE(WaitFor("Notice_profile_get_game_info", 2));
    EXPECT_EQ(RuleGroups(rec).size(), 7u) << "nothing is asked without a bound account";
    EXPECT_EQ(rec.Count("Notice_profile_setup"), 1);

    bound = true;
    for (int i = 0; i < 4; ++i) {
        EventManager::Instance().DispatchNotice(triggers[i]);
        // The bind made the first round, so trigger i completes round i + 2: after the first
        // trigger there are 2 setup replies and 14 rule replies, after the last 5 and 35.
        ASSERT_TRUE(WaitFor("Notice_profile_setup", i + 2)) << triggers[i];
        const auto groups = RuleGroups(rec);
        ASSERT_EQ(groups.size(), 7u * (i + 2)) << triggers[i];
        // Only the last seven belong to this trigger; the earlier rounds stay in the list.
        EXPECT_EQ(std::vector<std::string>(groups.end() - 7, groups.end()), order) << triggers[i];
    }
}

// An operator's file whose players from level 5 on get harder pieces and other chests.
bpserver::ServerConfig WithLateLayers(const std::filesystem::path& files) {
    // The folder is copied so that a table can be added without touching the reference data.
    std::filesystem::copy(BP_SERVER_DATA "/files", files, std::filesystem::copy_options::recursive);
    // The temporary stream is closed at the end of this statement, so the table is complete on
    // disk before the folder is handed to OperatorFile().
    std::ofstream(files / "LateChests.json")
        << R"({"5": [{"rate": 1, "reward": [[{"id": 2, "count": 3, "weight": 1}]]}],
               "6": [{"rate": 1, "reward": [[{"id": 2, "count": 3, "weight": 1}]]}]})";
    return OperatorFile(
        [](Json& doc) {
            // Put in front of the existing layers, so that a default behind it is not chosen
            // first. A player below level 5 does not meet level_min and falls through to the old
            // layers.
            auto& weights = doc["groups"]["difficult_config"]["layers"];
            weights.insert(
                weights.begin(),
                Json{{"id", "late_weights"},
                     {"when", {{"level_min", 5}}},
                     {"value",
                      {{"weightMap", {{{"id", 1}, {"weight", {{5, 100}}}}}}, {"scoreArr", Json::array()}}}});
            auto& chests = doc["groups"]["chest_config"]["layers"];
            chests.insert(chests.begin(), Json{{"id", "late_chests"},
                                               {"when", {{"level_min", 5}}},
                                               {"value", {{"file", "LateChests.json"}}}});
        },
        files);
}

TEST_F(ServerSyncTest, AServerLayerChangesTheGeneratorWeightsAndTheChestsOfOnePlayerOnly) {
    // Declared before the server, so it is destroyed after it and the files exist for as long as
    // they may be served.
    testsupport::TempDir files;
    GameServer server(WithLateLayers(files.path() / "files"));
    const Account early = NewGuest(server);
    const Account late = NewGuest(server);

    UseDevice(0);
    BindAndWait(server, early);
    // The reference belongs to the current model; it must not be used after the next UseDevice(),
    // which creates the models afresh.
    const auto& earlyWeights = PlayerDataModel::Instance().config().weightMap;
    ASSERT_GT(earlyWeights.size(), 1u) << "the default layer";
    const int earlyChests = ChestConfigModel::Instance().GetChestCount(5);
    // The late table has exactly one chest at level 5. If the default had one too, the checks
    // below could not tell the tables apart.
    EXPECT_NE(earlyChests, 1);

    UseDevice(1);
    PlayLocallyTo(6);
    BindAndWait(server, late);
    ASSERT_TRUE(WaitFor("Notice_profile_sync", 1));
    EXPECT_EQ(server.store().Level(late.userId), 6);
    // The server learnt the level with this bind; the layers follow at the next request.
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_BACK_TO_HALL);
    // The wait covers downloads and background work too, so the new chest table is installed when
    // it returns.
    ASSERT_TRUE(WaitFor("Notice_profile_setup", 2));
    const auto& lateWeights = PlayerDataModel::Instance().config().weightMap;
    ASSERT_EQ(lateWeights.size(), 1u);
    EXPECT_EQ(lateWeights[0].weight, (std::vector<std::array<int, 2>>{{5, 100}}));
    EXPECT_EQ(ChestConfigModel::Instance().GetChestCount(5), 1);
    // The only reward entry in the late table, id 2 with count 3, comes out as TrashBin with a
    // count of 3.
    EXPECT_EQ(ChestConfigModel::Instance().GetChestReward(5, 0),
              (std::vector<ItemInfo>{{GameItemType::TrashBin, 3}}));

    UseDevice(1);  // the next start, offline: what the layers gave is kept
    EXPECT_EQ(PlayerDataModel::Instance().config().weightMap.size(), 1u);
    EXPECT_EQ(ChestConfigModel::Instance().GetChestCount(5), 1);
    UseDevice(0);
    EXPECT_EQ(ChestConfigModel::Instance().GetChestCount(5), earlyChests) << "the other player keeps his";
}

TEST_F(ServerSyncTest, ALargeTableIsDownloadedOnceForItsVersion) {
    GameServer server(OperatorFile());
    BindAndWait(server, NewGuest(server));
    const std::string chests = server.Url("/files/ChestConfig.json");
    const std::string levels = server.Url("/files/LevelScoreConfig.json");
    EXPECT_EQ(Requests(chests), 1);
    EXPECT_EQ(Requests(levels), 1);
    // "default" is what the read falls back to when no version is stored, so any other value shows
    // that one was kept with the table.
    EXPECT_NE(engine::PlayerPrefs::GetString(ChestConfigModel::VERSION_KEY, "default"), "default");
    EXPECT_NE(engine::PlayerPrefs::GetString(LevelScoreModel::VERSION_KEY, "default"), "default");
    // The hall asks for every group twice, and the game again at every restart.
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_BACK_TO_HALL);
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_GAME_RESTART);
    // Three rounds: the bind, the hall and the restart. The url counts must stay at 1 because the
    // stored versions already match.
    ASSERT_TRUE(WaitFor("Notice_profile_setup", 3));
    EXPECT_EQ(Requests(chests), 1);
    EXPECT_EQ(Requests(levels), 1);
}

TEST_F(ServerSyncTest, AFailedDownloadKeepsTheOldTableAndIsTriedAgainLater) {
    GameServer server(OperatorFile([](Json& doc) {
        // The layer names a table that is not in the served folder, so the reply itself is good
        // and only the download fails.
        doc["groups"]["chest_config"]["layers"][0]["value"] = Json{{"file", "Gone.json"}, {"version", "v9"}};
    }));
    // Taken before the bind, while the table is still the packaged one, to compare with after the
    // failure.
    const int packaged = ChestConfigModel::Instance().GetChestCount(1);
    const std::string stored = engine::PlayerPrefs::GetString(ChestConfigModel::KEY);
    BindAndWait(server, NewGuest(server));
    const std::string gone = server.Url("/files/Gone.json");
    EXPECT_EQ(Requests(gone), 1);
    EXPECT_EQ(ChestConfigModel::Instance().GetChestCount(1), packaged);
    EXPECT_EQ(engine::PlayerPrefs::GetString(ChestConfigModel::KEY), stored);
    // The version must not be stored when its table did not arrive. With v9 on record the next
    // reply would look up to date and the download would not be tried again.
    EXPECT_EQ(engine::PlayerPrefs::GetString(ChestConfigModel::VERSION_KEY, "default"), "default");
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_BACK_TO_HALL);
    ASSERT_TRUE(WaitFor("Notice_profile_setup", 2));
    // One attempt for each of the two replies that named the table.
    EXPECT_EQ(Requests(gone), 2);
}

}  // namespace
}  // namespace configtest
