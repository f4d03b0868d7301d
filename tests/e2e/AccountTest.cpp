// One account per data folder: the server stops and comes back at every link of the login chain,
// on a first start and on a later one, and the game keeps binding the account it had, with its record.
#include "e2e/GameStart.h"
#include "engine/SceneManager.h"
#include "net/Outbox.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKBaseInfo.h"
#include "support/EventWatcher.h"

namespace e2e {
namespace {

using Script::Sdk::SDKBaseInfo;

struct E2EAccount : GameStart {
    E2EAccount() { server.Start(); }

    // Gives the record a level and scores that a fresh one would not have, so a reset shows at
    // once. It is saved as well, to be there for a later start.
    void Progress(int level) {
        auto& player = PlayerDataModel::Instance();
        player.data().currentLevel = level;
        player.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(level);
        player.data().highscore = 9194;
        player.Save();
    }
};

TEST_F(E2EAccount, AServerOutageAtAnyLinkNeverMakesASecondAccountNorResetsTheRecord) {
    const char* names[] = {"after the SDK login", "after the socket opened", "after the bind"};
    // Six runs, each with a folder of its own: three places to cut, on a first start and on a
    // later one.
    for (bool firstStart : {true, false}) {
        for (int cut = 0; cut < 3; ++cut) {
            SCOPED_TRACE(std::string(names[cut]) + (firstStart ? ", first start" : ""));
            FreshFolder();
            now = 0;
            server.Start();
            // 0 means not known yet. On a later start the first bind fills it in; on a first start
            // it is read after the failure.
            int user = 0;
            if (!firstStart) {
                Boot();
                ASSERT_TRUE(RunUntil([&] { return Bound(); }));
                user = SDKBaseInfo::UserInfo::userId;
                Quit();
            }
            // The login passes the same link again once the server is back. The flag keeps the
            // hook from cutting it a second time.
            bool stopped = false;
            auto stop = [&] {
                if (stopped) return;
                stopped = true;
                server.Stop();
            };
            Boot([&] {
                if (cut < 2) AtLink(static_cast<Link>(cut), stop);
            });
            Progress(56);
            if (cut == 2) {
                ASSERT_TRUE(RunUntil([&] { return Bound(); }));
                stop();
            }
            ASSERT_TRUE(RunUntil([&] { return GameLogin::Instance().state() == GameLogin::State::Failed; }));
            if (user == 0) user = SDKBaseInfo::UserInfo::userId;
            ASSERT_NE(user, 0);

            server.Start();
            // The clock is moved by hand from 0, so that the login is tried again without real
            // waiting.
            now = 10.5;
            ASSERT_TRUE(RunUntil([&] { return GameLogin::Instance().state() == GameLogin::State::Bound; }));
            // The store can be judged only when nothing is left to send and the server has handled
            // what it got.
            ASSERT_TRUE(RunUntil([] { return Outbox::Instance().entries().empty(); }));
            ASSERT_TRUE(ServerCaughtUp());
            auto& record = PlayerDataModel::Instance().data();
            EXPECT_EQ(SDKBaseInfo::UserInfo::userId, user);
            EXPECT_EQ(record.userID, user);
            EXPECT_EQ(record.currentLevel, 56);
            EXPECT_EQ(record.highscore, 9194);
            Quit();
            server.Stop();
            // Looks under the id after the first one, where a second account would be.
            EXPECT_FALSE(server.store.FindAccount(user + 1)) << "a second account";
            EXPECT_EQ(server.store.Level(user), 56) << "the server holds the progress";
        }
    }
}

}  // namespace
}  // namespace e2e
