// The models' server halves against the reference server over loopback: the record's sync between
// devices, the layered configuration and the versioned downloads of the large tables.
#include <gtest/gtest.h>

#include "config/LayerConfigModel.h"
#include "config/ServerLoopback.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "gameplay/ChestConfigModel.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"

namespace configtest {
namespace {

using bpserver::Json;

class ServerSyncTest : public ServerLoopbackTest {
  protected:
    // The device's own record at `level`, saved, as a player who played there offline.
    static void PlayLocallyTo(int level) {
        auto& player = PlayerDataModel::Instance();
        player.data().currentLevel = level;
        player.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(level);
        player.Save();
    }
    static int LocalLevel() { return PlayerDataModel::Instance().data().currentLevel; }
    void BindAndWait(GameServer& server, const Account& account) {
        LayerConfigModel::Instance();  // created before the bind, as the login flow does
        ASSERT_TRUE(Bind(server, account));
        ASSERT_TRUE(WaitForBindReplies());
    }
};

TEST_F(ServerSyncTest, TheHigherLevelWinsBetweenTwoDevicesOfOneAccount) {
    GameServer server(OperatorFile());
    const Account account = NewGuest(server);
    ASSERT_NE(account.userId, 0);

    UseDevice(0);
    PlayLocallyTo(7);
    BindAndWait(server, account);
    ASSERT_TRUE(WaitFor("Notice_profile_sync", 1)) << "the server had no record: ours is sent";
    EXPECT_EQ(server.store().Level(account.userId), 7);

    UseDevice(1);  // a new data folder: level 1
    BindAndWait(server, account);
    EXPECT_EQ(LocalLevel(), 7) << "the server's higher level replaces the lower local one";
    UseDevice(1);
    EXPECT_EQ(LocalLevel(), 7) << "and it was saved";

    PlayLocallyTo(9);
    UseDevice(1);
    BindAndWait(server, account);
    ASSERT_TRUE(WaitFor("Notice_profile_sync", 1));
    EXPECT_EQ(LocalLevel(), 9) << "a higher local level is kept";
    EXPECT_EQ(server.store().Level(account.userId), 9) << "and sent";

    UseDevice(0);  // still at 7
    BindAndWait(server, account);
    EXPECT_EQ(LocalLevel(), 9);
    const Json held = Json::parse(*server.store().FindRecord(account.userId));
    EXPECT_EQ(held["currentLevel"], 9) << "the lower device did not overwrite the server's record";
}

}  // namespace
}  // namespace configtest
