// The game's journal against the reference server's replay: the built-in player plays real games,
// the seeds and the uploads take the game's own way, and what the server verified is what the game
// shows, online from the start and after offline play.
#include <algorithm>
#include <functional>
#include <string>

#include "Verifier.h"
#include "app/AutoPlayer.h"
#include "e2e/GameStart.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "events/GameEvent.h"
#include "net/Outbox.h"
#include "player/GameSeeds.h"
#include "player/JournalUpload.h"
#include "player/MoveJournal.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"

namespace e2e {
namespace {

class E2EVerifiedPlay : public GameStart {
  protected:
    // The game scene with the built-in player at full speed, until `done`.
    void PlayUntil(const std::function<bool()>& done) {
        if (!player) {
            ASSERT_TRUE(eng->scenes().LoadSceneNow("classicgame"));
            Frames(2);
            player = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
            player->glideFrames = 1;
            player->pauseFrames = 0;
        }
        ASSERT_TRUE(RunUntil(done, std::chrono::seconds(120)))
            << "at level " << PlayerDataModel::Instance().data().currentLevel;
    }
    void StopPlaying() {
        engine::DestroyImmediate(player->gameObject());
        player = nullptr;
    }
    void PlayTo(int level) {
        PlayUntil([&] { return PlayerDataModel::Instance().data().currentLevel >= level; });
        StopPlaying();
    }
    // Whatever the journal holds is on the server and answered.
    void UploadEverything() {
        ASSERT_TRUE(RunUntil([] {
            JournalUpload::Instance().Queue();  // what the last frames wrote, too
            // The packets' own commands too: an open answered after the check would move the balance.
            return !Outbox::Instance().HasPending(ProtocolCmd::journal_upload) &&
                   !Outbox::Instance().HasPending(ProtocolCmd::redenvelope_open) &&
                   !Outbox::Instance().HasPending(ProtocolCmd::redenvelope_sync) &&
                   MoveJournal::Acknowledged() == MoveJournal::LastEntry();
        })) << MoveJournal::Acknowledged()
            << " of " << MoveJournal::LastEntry();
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
        std::int64_t opened = 0;
        Json verified;
    };
    Shown GameShows() {
        const auto& p = PlayerDataModel::Instance();
        return {p.data().userID,          p.data().currentLevel,
                PacketsEarned(),          RedPaperConfigModel::Instance().AmountTotalCents(),
                p.data().LocalMoneyTimes, p.Verified()};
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
        // Packets opened after the last upload's reply reach the record, not that reply.
        EXPECT_EQ(game.opened, wallet.opened);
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

// One entry the server cannot replay: the upload is refused, the game keeps every entry and plays
// on, and the next game on a server seed is verified from its own start, by the real server.
TEST_F(E2EVerifiedOffline, ARefusedStretchIsLeftBehindAndTheNextServerSeededGameVerifies) {
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    PlayTo(2);
    // The first placement's points, changed where the journal keeps them.
    const Json index = Json::parse(engine::PlayerPrefs::GetString(MoveJournal::INDEX_KEY));
    const std::string key = std::string(MoveJournal::PART_PREFIX) +
                            std::to_string(index["games"][0][0].get<std::int64_t>()) + "_0";
    std::string part = engine::PlayerPrefs::GetString(key), changed;
    std::uint64_t tampered = 0;
    for (std::size_t at = 0; at < part.size();) {
        const std::size_t end = std::min(part.find('\n', at), part.size());
        auto e = MoveJournal::Decode(part.substr(at, end - at));
        ASSERT_TRUE(e.has_value());
        if (e->kind == 'P' && tampered == 0) {
            e->f[5] += 1;
            tampered = e->seq;
        }
        changed += (changed.empty() ? "" : "\n") + MoveJournal::Encode(*e);
        at = end + 1;
    }
    ASSERT_GT(tampered, 0u);
    engine::PlayerPrefs::SetString(key, changed);
    engine::PlayerPrefs::Save();
    const std::uint64_t lastBefore = MoveJournal::LastEntry();

    server.Start();
    now = 11;
    ASSERT_TRUE(RunUntil([&] { return Bound() && JournalUpload::Instance().Refused(); }));
    EXPECT_EQ(MoveJournal::LastEntry(), lastBefore) << "every entry kept";

    // The player starts a new game once a server seed is held, and plays on in it.
    ASSERT_TRUE(RunUntil([] { return GameSeeds::Instance().Ahead().has_value(); }));
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_GAME_RESTART);
    Frames(2);
    ASSERT_EQ(Games(GameSeeds::kSourceServer), 1);
    EXPECT_FALSE(JournalUpload::Instance().Refused());
    PlayUntil([&] { return MoveJournal::LastEntry() > lastBefore + 80; });
    StopPlaying();
    UploadEverything();
    EXPECT_FALSE(JournalUpload::Instance().Refused());
    EXPECT_EQ(MoveJournal::Acknowledged(), MoveJournal::LastEntry());
    EXPECT_EQ(JournalUpload::UnverifiedPackets(), 0);
    const Shown game = GameShows();
    const auto last = static_cast<std::int64_t>(MoveJournal::LastEntry());
    Quit();
    server.Stop();
    const auto refused = server.store.Suspicious(10);
    ASSERT_EQ(refused.size(), 1u) << "refused once, never again";
    EXPECT_EQ(refused[0].reason, bpserver::JournalRefusal::OutcomeDiffers);
    EXPECT_EQ(refused[0].firstDiffering, static_cast<std::int64_t>(tampered));
    const auto row = server.store.LoadVerified(game.user);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->acked, last);
    EXPECT_EQ(game.verified["level"], row->level);
    EXPECT_EQ(game.verified["packets_owed"], row->packetsOwed);
}

}  // namespace
}  // namespace e2e
