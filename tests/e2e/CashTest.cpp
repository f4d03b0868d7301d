// The cash reward through the game's own login chain against the reference server: once bound, the
// server's settings end the local mode, and the packet the board opens is the server's.
#include "e2e/GameStart.h"
#include "engine/SceneManager.h"
#include "engine/ui/Text.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwOpenWindow.h"
#include "ui/ViewHelper.h"

namespace e2e {
namespace {

struct E2ECash : GameStart {
    E2ECash() { server.Start(); }
};

TEST_F(E2ECash, AfterTheBindThePacketIsTheServers) {
    Boot();
    ASSERT_TRUE(eng->scenes().LoadSceneNow("classicgame"));
    Frames(2);
    auto& cash = RedPaperConfigModel::Instance();
    EXPECT_TRUE(cash.IsLocalMode()) << "offline: the packaged local mode";
    auto& player = PlayerDataModel::Instance();
    player.data().currentLevel = 3;  // level 2 done
    player.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(3);
    player.Save();
    ASSERT_TRUE(RunUntil([&] { return Bound() && !cash.IsLocalMode(); })) << "the server's settings arrive";
    ASSERT_TRUE(ServerCaughtUp()) << "the server knows the level";
    // The server pays only play it verified: the level set above stands for moves played to it.
    VerifiedLevel(player.data().userID, 3);
    ASSERT_TRUE(RunUntil([] { return GameLogin::Instance().state() == GameLogin::State::Bound; },
                         std::chrono::seconds(30)));
    ASSERT_TRUE(ServerCaughtUp());

    auto* w = ViewHelper::Instance().PopupWindow<RedPaperHwOpenWindow>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunUntil([&] { return w->Paid(); }));
    EXPECT_EQ(w->amountThisTimeText->text.find("6.01") != std::string::npos, true)
        << w->amountThisTimeText->text;
    EXPECT_EQ(cash.AmountTotalCents(), 601);
    const std::int64_t user = player.data().userID;
    Quit();
    server.Stop();
    EXPECT_EQ(server.store.Level(user), 3);
    const bpserver::Wallet wallet = server.store.LoadWallet(user);
    EXPECT_EQ(wallet.balanceCents, 601);
    EXPECT_EQ(wallet.opened, 1);
}

}  // namespace
}  // namespace e2e
