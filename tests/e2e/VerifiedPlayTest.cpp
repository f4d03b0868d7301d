// The game's journal against the reference server's replay: the built-in player plays real games,
// the seeds and the uploads take the game's own way, and what the server verified is what the game
// shows, online from the start and after offline play.
#include <algorithm>

#include "Verifier.h"
#include "app/AutoPlayer.h"
#include "e2e/GameStart.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "net/Outbox.h"
#include "player/GameSeeds.h"
#include "player/JournalUpload.h"
#include "player/MoveJournal.h"
#include "player/PlayerDataModel.h"
#include "rewards/RedPaperConfigModel.h"

namespace e2e {
namespace {

class E2EVerifiedPlay : public GameStart {
  protected:
    // The game scene with the built-in player at full speed, until the level is reached.
    void PlayTo(int level) {
        ASSERT_TRUE(eng->scenes().LoadSceneNow("classicgame"));
        Frames(2);
        player = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        player->glideFrames = 1;
        player->pauseFrames = 0;
        ASSERT_TRUE(RunUntil([&] { return PlayerDataModel::Instance().data().currentLevel >= level; },
                             std::chrono::seconds(120)))
            << "reached level " << PlayerDataModel::Instance().data().currentLevel;
        engine::DestroyImmediate(player->gameObject());
        player = nullptr;
    }
    // Whatever the journal holds is on the server and answered.
    void UploadEverything() {
        JournalUpload::Instance().Queue();
        ASSERT_TRUE(RunUntil([] { return !Outbox::Instance().HasPending(ProtocolCmd::journal_upload); }));
        ASSERT_TRUE(ServerCaughtUp());
    }
    // The red packets the journal's moves earned, as the game counted them.
    static std::int64_t PacketsEarned() {
        std::int64_t n = 0;
        for (const MoveJournal::Entry& e : MoveJournal::All())
            if (e.kind == 'P' && e.f.size() >= 9) n += e.f[8];
        return n;
    }
    static int Games(std::int64_t source) {
        int n = 0;
        for (const MoveJournal::Entry& e : MoveJournal::All())
            n += e.kind == 'K' && !e.f.empty() && e.f[0] == source;
        return n;
    }

    // What the game shows once its journal is acknowledged, and then the server's own rows.
    struct Shown {
        std::int64_t user = 0, level = 0, packets = 0, balance = 0;
        Json verified;
    };
    Shown GameShows() {
        const auto& p = PlayerDataModel::Instance();
        return {p.data().userID, p.data().currentLevel, PacketsEarned(),
                RedPaperConfigModel::Instance().AmountTotalCents(), p.Verified()};
    }
    void ExpectServerAgrees(const Shown& game) {
        Quit();
        server.Stop();
        EXPECT_TRUE(server.store.Suspicious(10).empty())
            << server.store.Suspicious(10).front().reason << " at "
            << server.store.Suspicious(10).front().firstDiffering;
        const auto row = server.store.LoadVerified(game.user);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->level, game.level);
        EXPECT_EQ(row->packetsOwed, game.packets);
        const bpserver::Wallet wallet = server.store.LoadWallet(game.user);
        EXPECT_EQ(wallet.balanceCents, game.balance);
        EXPECT_EQ(game.verified["level"], row->level);
        EXPECT_EQ(game.verified["packets_owed"], row->packetsOwed);
        EXPECT_EQ(game.verified["packets_opened"], wallet.opened);
        EXPECT_EQ(game.verified["balance"], wallet.balanceCents);
    }

    AutoPlayer* player = nullptr;
};

TEST_F(E2EVerifiedPlay, OnlinePlayOfSeveralLevelsVerifiesToExactlyWhatTheGameShows) {
    server.Start();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    ASSERT_TRUE(RunUntil([] { return GameSeeds::Instance().Ahead().has_value(); }));
    PlayTo(4);
    UploadEverything();
    EXPECT_FALSE(JournalUpload::Instance().Refused());
    EXPECT_EQ(MoveJournal::Acknowledged(), MoveJournal::LastEntry());
    EXPECT_EQ(JournalUpload::UnverifiedPackets(), 0);
    EXPECT_EQ(Games(GameSeeds::kSourceLocal), 0) << "every game dealt from a server seed";
    const Shown game = GameShows();
    EXPECT_GT(game.packets, 0);
    ExpectServerAgrees(game);
}

struct E2EVerifiedOffline : E2EVerifiedPlay {
    // A port the server will come back on.
    E2EVerifiedOffline() {
        server.Start();
        server.Stop();
    }
};

TEST_F(E2EVerifiedOffline, OfflinePlayThenABindingVerifiesWithinTheOfflineAllowance) {
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ASSERT_FALSE(Bound());
    PlayTo(3);
    EXPECT_GT(JournalUpload::UnverifiedPackets(), 0) << "pending until verified";
    EXPECT_GT(Games(GameSeeds::kSourceLocal), 0);

    server.Start();
    now = 11;  // past the re-login throttle
    ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    UploadEverything();
    EXPECT_FALSE(JournalUpload::Instance().Refused());
    EXPECT_EQ(MoveJournal::Acknowledged(), MoveJournal::LastEntry());
    EXPECT_EQ(JournalUpload::UnverifiedPackets(), 0);
    // Under the allowance every offline level counts.
    const Shown game = GameShows();
    ASSERT_LE(game.level - 1, bpserver::VerifyLimits{}.offlineLevels);
    ExpectServerAgrees(game);
}

}  // namespace
}  // namespace e2e
