// The server's ledger is the truth: what changes money or progress goes through the outbox, survives
// a kill and a server outage, reaches the server once, and the balance shown is the server's.
#include "e2e/GameStart.h"
#include "engine/SceneManager.h"
#include "events/EventManager.h"
#include "net/Outbox.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwOpenWindow.h"
#include "sdk/SDKBaseInfo.h"
#include "support/EventWatcher.h"
#include "ui/ViewHelper.h"
#include "util/NodelEx.h"

namespace e2e {
namespace {

using Script::Sdk::SDKBaseInfo;

struct E2ELedger : GameStart {
    E2ELedger() { server.Start(); }

    static Outbox& Box() { return Outbox::Instance(); }
    static RedPaperConfigModel& Cash() { return RedPaperConfigModel::Instance(); }
    static PlayerDataModel& Player() { return PlayerDataModel::Instance(); }

    // The player just below `level`; one point more passes it, as a move would.
    static void JustBelow(int level) {
        Player().data().currentLevel = level - 1;
        Player().data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(level) - 1;
        Player().Save();
        LevelScoreModel::Instance().OnLevelChange({});
    }
    // One move's points and its save.
    static void Move(int points) {
        Player().AddScore(points);
        Player().Save();
    }
    // The server told that `user` played to the player's level: the journal these faked moves have
    // none of would have brought it.
    void Verified(std::int64_t user) { VerifiedLevel(user, Player().data().currentLevel); }
    // Bound, the outbox emptied and the server caught up.
    // A loaded machine (CI with two cores) may take a while: generous bounds, never open ones.
    bool Settle() {
        constexpr std::chrono::seconds kBound{30};
        const auto bound = [&] {
            return Bound() && GameLogin::Instance().state() == GameLogin::State::Bound;
        };
        return RunUntil(bound, kBound) && RunUntil([] { return Box().entries().empty(); }, kBound) &&
               ServerCaughtUp();
    }
};

// A level passed while the server is down goes out once the account is bound again, once.
TEST_F(E2ELedger, ALevelPassedDuringAnOutageReachesTheServerOnceAfterTheReconnection) {
    Boot();
    ASSERT_TRUE(Settle());
    const int user = SDKBaseInfo::UserInfo::userId;
    JustBelow(5);
    server.Stop();
    ASSERT_TRUE(RunUntil([] { return !TCP::IsConnected(); }));
    testsupport::EventWatcher replies{"Notice_level_set_level"};
    Move(1);
    EXPECT_EQ(Player().data().currentLevel, 5);
    ASSERT_TRUE(Box().HasPending(ProtocolCmd::level_set_level)) << "kept, not dropped";
    Frames(60);
    EXPECT_TRUE(Box().HasPending(ProtocolCmd::level_set_level));

    server.Start();
    now = 11;  // the re-login throttle has passed
    ASSERT_TRUE(Settle());
    Frames(60);
    EXPECT_EQ(replies.Count("Notice_level_set_level"), 1);
    Quit();
    server.Stop();
    EXPECT_EQ(server.store.Level(user), 5);
}

// A run killed right after the save that queued a change, before anything was sent: the next start
// sends it. Here the server is down at the kill, on a first start and on a later one.
TEST_F(E2ELedger, AKillBetweenTheSaveAndTheSendLosesNothing) {
    for (bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "later start");
        FreshFolder();
        now = 0;
        server.Start();
        if (!firstStart) {
            Boot();
            ASSERT_TRUE(Settle());
            Quit();
        }
        server.Stop();
        Boot();
        JustBelow(4);
        Move(1);  // level 4: two red-packet levels behind it
        ASSERT_TRUE(Box().HasPending(ProtocolCmd::level_set_level));
        Quit();  // killed: only what the save wrote is left

        server.Start();
        Boot();
        ASSERT_TRUE(Settle());
        const int user = SDKBaseInfo::UserInfo::userId;
        EXPECT_EQ(Player().data().currentLevel, 4);
        Quit();
        server.Stop();
        EXPECT_EQ(server.store.Level(user), 4);
        EXPECT_FALSE(server.store.FindAccount(user + 1)) << "one account";
        server.Start();
    }
}

// A packet asked for while the server is down, then a kill: it is opened once the server is back,
// and the balance and count the game shows are the server's.
TEST_F(E2ELedger, APacketOpenedDuringAnOutageIsPaidOnceAndTheBalanceIsTheServers) {
    Boot();
    JustBelow(3);
    Move(1);  // level 2 done: one packet waits
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(Cash().IsLocalMode()) << "the server's settings decide the amounts";
    const int user = SDKBaseInfo::UserInfo::userId;
    server.Stop();
    ASSERT_TRUE(RunUntil([] { return !TCP::IsConnected(); }));
    Verified(user);
    Cash().RequestOpen();
    EXPECT_EQ(Cash().PendingOpens(), 1);
    Quit();

    server.Start();
    Boot();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cash().PendingOpens(), 0);
    const Money::Cents shown = Cash().AmountTotalCents();
    const int opened = Cash().LocalMoneyTime();
    Quit();
    server.Stop();
    const bpserver::Wallet wallet = server.store.LoadWallet(user);
    EXPECT_EQ(wallet.opened, 1);
    EXPECT_EQ(wallet.balanceCents, 601);
    EXPECT_EQ(shown, wallet.balanceCents);
    EXPECT_EQ(opened, wallet.opened);
}

// The same level-up with no verified play behind it is a claim: the server keeps the level and
// pays nothing for it, and the balance and count the game shows are the server's.
TEST_F(E2ELedger, AClaimedLevelWithoutVerifiedPlayPaysNothing) {
    Boot();
    JustBelow(3);
    Move(1);
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(Cash().IsLocalMode()) << "the server's settings decide the amounts";
    const int user = SDKBaseInfo::UserInfo::userId;
    Cash().RequestOpen();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cash().PendingOpens(), 0) << "answered, not kept to be sent again";
    EXPECT_EQ(Cash().AmountTotalCents(), 0);
    EXPECT_EQ(Cash().LocalMoneyTime(), 0);
    Quit();
    server.Stop();
    EXPECT_EQ(server.store.Level(user), 3) << "the claim is kept";
    const bpserver::Wallet wallet = server.store.LoadWallet(user);
    EXPECT_EQ(wallet.opened, 0);
    EXPECT_EQ(wallet.balanceCents, 0);
}

// A request whose answer was lost (the removal never reached the disk) goes again with its key: the
// server answers it as the first time and pays nothing twice.
TEST_F(E2ELedger, ARepeatedKeyIsAppliedOnce) {
    Boot();
    JustBelow(3);
    Move(1);
    ASSERT_TRUE(Settle());
    const int user = SDKBaseInfo::UserInfo::userId;
    Verified(user);
    Cash().RequestOpen();
    // The entry as a kill before its removal was saved would leave it.
    const std::string entryKey = Outbox::EntryKey(Box().entries().back().id);
    const std::string stored = engine::PlayerPrefs::GetString(entryKey);
    ASSERT_NE(stored.find("idempotency_key"), std::string::npos);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cash().AmountTotalCents(), 601);
    Quit();

    prefs = std::make_shared<engine::PreferenceStore>(data.path() / engine::kPrefsFileName);
    prefs->Load();
    prefs->SetString(entryKey, stored);
    prefs->Save();
    prefs->Flush();
    prefs.reset();
    Boot();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cash().AmountTotalCents(), 601);
    EXPECT_EQ(Cash().LocalMoneyTime(), 1);
    Quit();
    server.Stop();
    EXPECT_EQ(server.store.LoadWallet(user).opened, 1);
    EXPECT_EQ(server.store.LoadWallet(user).balanceCents, 601);
}

// A session through several red-packet levels, as a soak plays them: one packet paid locally on a
// first start before any bind, two paid by the server through the open window, one asked for while
// the server is down, one asked for just before the server stops and the game is killed.
// At every step the balance shown never goes down; at the end the game's balance and count are the
// ledger's, and every packet was paid once.
TEST_F(E2ELedger, SeveralPacketLevelsThroughAnOutageAndAKillEndAtTheLedgersBalanceAndCount) {
    server.Stop();
    Money::Cents shown = 0;
    const auto neverDown = [&] {
        const Money::Cents current = Cash().AmountTotalCents();
        EXPECT_GE(current, shown) << "the balance shown went down";
        shown = std::max(shown, current);
    };
    int user = 0;  // once the account exists
    // Past the next red-packet level: the packet waits there.
    const auto passPacketLevel = [&] {
        const int packet = Cash().FindNextRedPaperLevel(Player().data().currentLevel);
        ASSERT_LT(packet, 9999) << "the table has packets left";
        JustBelow(packet + 1);
        Move(1);
        if (user != 0) Verified(user);
        neverDown();
    };
    const auto openInWindow = [&] {
        auto* w = ViewHelper::Instance().PopupWindow<RedPaperHwOpenWindow>();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(RunUntil([&] {
            neverDown();
            return w->Paid();
        }));
        w->Close();
    };

    // A first start, offline: the packaged local mode pays. The level played offline is verified
    // as soon as the login made the account, before its bind reports the packet opened.
    Boot([&] {
        Script::Sdk::SDKNotificationCenter::defaultCenter().addEventLisener(
            "LOGIN_SUCCESS", this,
            Script::Sdk::SDKNotificationDelegate::From([&](const Script::Sdk::SDKNotification& n) {
                const Json login = Json::parse(n.UserInfo, nullptr, false);
                const Json& r = login.contains("result") ? login["result"] : login;
                if (const int id = NodelEx::GetInt(r, "userId"); id != 0) Verified(id);
            }));
    });
    ASSERT_TRUE(eng->scenes().LoadSceneNow("classicgame"));
    Frames(2);
    ASSERT_TRUE(Cash().IsLocalMode());
    passPacketLevel();
    openInWindow();
    EXPECT_EQ(Cash().PendingPackets(), 1) << "on its way";

    server.Start();
    now += 11;  // the re-login throttle has passed
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(Cash().IsLocalMode()) << "the server's settings decide the amounts";
    NotAtLinks();
    user = SDKBaseInfo::UserInfo::userId;
    neverDown();
    for (int i = 0; i < 2; ++i) {
        passPacketLevel();
        ASSERT_TRUE(Settle());
        openInWindow();
        ASSERT_TRUE(Settle());
    }

    // As in a soak, with no binding since the packets were paid: the server's store is read once
    // it stopped.
    server.Stop();
    const bpserver::Wallet midway = server.store.LoadWallet(user);
    EXPECT_EQ(midway.opened, 3);
    EXPECT_EQ(Cash().AmountTotalCents(), midway.balanceCents);
    EXPECT_EQ(Cash().LocalMoneyTime(), midway.opened);
    ASSERT_TRUE(RunUntil([] { return !TCP::IsConnected(); }));
    passPacketLevel();
    Cash().RequestOpen();
    Frames(60);
    neverDown();
    server.Start();
    now += 11;  // the re-login throttle has passed
    ASSERT_TRUE(Settle());
    neverDown();

    passPacketLevel();
    Cash().RequestOpen();
    server.Stop();  // before it left: only the save holds it
    Quit();
    server.Start();
    now += 11;
    Boot();
    ASSERT_TRUE(Settle());
    neverDown();
    EXPECT_EQ(Cash().PendingOpens(), 0);
    EXPECT_EQ(Cash().PendingCents(), 0);
    const Money::Cents balance = Cash().AmountTotalCents();
    const int opened = Cash().LocalMoneyTime();
    Quit();
    server.Stop();
    const bpserver::Wallet wallet = server.store.LoadWallet(user);
    EXPECT_EQ(wallet.opened, 5);
    EXPECT_EQ(wallet.balanceCents, 601 + 400 + 416 + 166 + 228) << "the first five amounts, once each";
    EXPECT_EQ(balance, wallet.balanceCents);
    EXPECT_EQ(opened, wallet.opened);
    EXPECT_FALSE(server.store.FindAccount(user + 1)) << "one account";
}

}  // namespace
}  // namespace e2e
