// The cash windows in the server's mode, against the reference server over loopback: the server
// decides every packet, checks every withdrawal, logs the records the list shows, and can end the
// campaign.
#include <gtest/gtest.h>

#include "config/LayerConfigModel.h"
#include "config/ServerLoopback.h"
#include "engine/SceneManager.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "events/NotificationCenter.h"
#include "net/Outbox.h"
#include "player/LevelScoreModel.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwListWindow.h"
#include "rewards/RedPaperHwOpenWindow.h"
#include "rewards/RedPaperHwTipWindow.h"
#include "rewards/RedPaperHwWithdrawWindow.h"
#include "support/Driver.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"
#include "util/TextFormat.h"

namespace configtest {
namespace {

RedPaperConfigModel& Model() {
    return RedPaperConfigModel::Instance();
}
std::string Amount(const char* key, const char* amount) {
    return TextFormat::Format(Word::GetWord(key), amount);
}

class RedPaperServerTest : public ServerLoopbackTest {
  protected:
    // A player at `level` of the game scene, bound to a new guest of `server` that verified play
    // to that level (unless `verified` is false: the level is only claimed).
    void Start(GameServer& server, int level, bool newAccount = true, bool verified = true) {
        ASSERT_TRUE(eng.scenes().LoadSceneNow("classicgame"));
        Frames(2);
        auto& player = PlayerDataModel::Instance();
        player.data().currentLevel = level;
        player.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(level);
        player.Save();
        if (newAccount) account = NewGuest(server);
        if (verified) server.VerifiedLevel(account.userId, level);
        LayerConfigModel::Instance();
        ASSERT_TRUE(Bind(server, account));
        ASSERT_TRUE(WaitForBindReplies());
        ASSERT_TRUE(WaitFor("Notice_redenvelope_status", 1));
        ASSERT_FALSE(Model().IsLocalMode()) << "the server's settings have no local mode";
    }
    template <class T>
    T* Open() {
        return ViewHelper::Instance().PopupWindow<T>();
    }
    template <class T>
    T* Shown() const {
        T* w = ViewHelper::Instance().GetWindow<T>();
        return w && w->isShown ? w : nullptr;
    }
    std::string TipText() {
        auto* tip = Shown<RedPaperHwTipWindow>();
        return tip ? tip->tip->text : "";
    }
    void Press(BaseWindow* w, const std::string& path) {
        testsupport::Driver d(eng);
        d.click(w->gameObject()->Find(path));
    }
    bpserver::Wallet Wallet(GameServer& server) { return server.store().LoadWallet(account.userId); }
    Account account;
};

TEST_F(RedPaperServerTest, AnOpenedPacketsAmountIsTheServers) {
    GameServer server(OperatorFile());
    Start(server, 3);  // level 2 completed: one packet waits on the server
    RedPaperHwOpenWindow* w = Open<RedPaperHwOpenWindow>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunUntil([&] { return w->Paid(); }));
    EXPECT_EQ(Wallet(server).balanceCents, 601);
    EXPECT_EQ(Wallet(server).opened, 1);
    EXPECT_EQ(w->amountThisTimeText->text, Amount("RBopen1_stn1", "6.01"));
    EXPECT_EQ(w->amountTotalText->text, Amount("RBopen1_stn2", "6.01"));
    EXPECT_FALSE(w->amountTargetText->gameObject()->activeSelf()) << "only the local mode shows it";
    EXPECT_EQ(Model().AmountTotalCents(), 601);
    EXPECT_EQ(Model().LocalMoneyTime(), 1);
    w->Close();
    Frames(2);

    // No second packet waits: the next window stays waiting and pays nothing.
    RedPaperHwOpenWindow* again = Open<RedPaperHwOpenWindow>();
    ASSERT_TRUE(WaitFor("Notice_redenvelope_open", 2));
    Frames(2);
    EXPECT_FALSE(again->Paid());
    EXPECT_TRUE(again->loadingImg->activeSelf());
    EXPECT_EQ(Wallet(server).balanceCents, 601);
    EXPECT_EQ(Model().AmountTotalCents(), 601);
}

// Packets opened offline in the local mode reach the server's ledger at the bind, once the server
// knows the level they were played to; it replays them by its own list.
TEST_F(RedPaperServerTest, PacketsOpenedOfflineReachTheLedgerAtTheBind) {
    GameServer server(OperatorFile());
    ASSERT_TRUE(eng.scenes().LoadSceneNow("classicgame"));
    Frames(2);
    auto& player = PlayerDataModel::Instance();
    player.data().currentLevel = 5;  // levels 2, 3 and 4 done, three packets opened offline
    player.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(5);
    player.data().amountTotal = 14.17f;
    player.Save();
    Model().LocalMoneyTime(3);
    account = NewGuest(server);
    server.VerifiedLevel(account.userId, 5);  // the offline play, its journal replayed
    LayerConfigModel::Instance();
    ASSERT_TRUE(Bind(server, account));
    ASSERT_TRUE(WaitForBindReplies());
    ASSERT_TRUE(RunUntil([] { return Outbox::Instance().entries().empty(); }));
    EXPECT_EQ(Wallet(server).opened, 3);
    EXPECT_EQ(Wallet(server).balanceCents, 1417);
    EXPECT_FALSE(Model().IsLocalMode()) << "from now on the server decides";

    while (OwedRewards::TakePacket()) {
    }
    player.data().currentLevel = 6;
    RedPaperHwOpenWindow* w = Open<RedPaperHwOpenWindow>();
    ASSERT_TRUE(RunUntil([&] { return !w->Paid() && rec.Count("Notice_redenvelope_open") > 0; }));
    EXPECT_FALSE(w->Paid()) << "the server has not heard of level 6 yet: no fourth packet";
}

// The same offline packets on levels only claimed, with no journal replayed behind them: the bind
// pays none of them, and the game then shows the server's balance and count, not its own.
TEST_F(RedPaperServerTest, PacketsOpenedOfflineOnClaimedLevelsAreNotPaid) {
    GameServer server(OperatorFile());
    ASSERT_TRUE(eng.scenes().LoadSceneNow("classicgame"));
    Frames(2);
    auto& player = PlayerDataModel::Instance();
    player.data().currentLevel = 5;
    player.data().totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(5);
    player.data().amountTotal = 14.17f;
    player.Save();
    Model().LocalMoneyTime(3);
    account = NewGuest(server);
    LayerConfigModel::Instance();
    ASSERT_TRUE(Bind(server, account));
    ASSERT_TRUE(WaitForBindReplies());
    ASSERT_TRUE(RunUntil([] { return Outbox::Instance().entries().empty(); }));
    EXPECT_EQ(server.store().Level(account.userId), 5) << "the claim is kept";
    EXPECT_EQ(Wallet(server).opened, 0);
    EXPECT_EQ(Wallet(server).balanceCents, 0);
    EXPECT_EQ(Model().AmountTotalCents(), 0);
    EXPECT_EQ(Model().LocalMoneyTime(), 0);
}

TEST_F(RedPaperServerTest, WithdrawalsOverTheBalanceOrWithABadAddressAreRefusedByBothSides) {
    GameServer server(OperatorFile());
    Start(server, 3);
    RedPaperHwOpenWindow* w = Open<RedPaperHwOpenWindow>();
    ASSERT_TRUE(RunUntil([&] { return w->Paid(); }));
    Frames(40);
    Press(w, "content/a_btnNode/paypalBtn");
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_unquali")) << "the client: 6.01 is below 50.00";
    EXPECT_EQ(Shown<RedPaperHwWithdrawWindow>(), nullptr);

    // The server: the form opened anyway, with a good address, asks for more than the balance.
    auto* form = Open<RedPaperHwWithdrawWindow>();
    Frames(40);
    form->input->SetText("player@example.com");
    Press(form, "content/btnPP");
    ASSERT_TRUE(WaitFor("Notice_redenvelope_withdraw", 1));
    Frames(2);
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_fail1"));
    EXPECT_EQ(Wallet(server).balanceCents, 601);
    EXPECT_TRUE(server.store().Withdrawals(account.userId, 10).empty());

    // A malformed address never leaves the client, and the server refuses one sent anyway.
    form->input->SetText("player@example");
    Press(form, "content/btnPP");
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_email1"));
    Frames(10);
    EXPECT_EQ(rec.Count("Notice_redenvelope_withdraw"), 1);
    Json reply;
    NetworkManager::Instance().Request(
        "redenvelope_withdraw",
        Json{{"qqq", 50.0}, {"type", 2}, {"account_type", "paypal"}, {"email", "player@example"}},
        [&](const Json& r) { reply = r; });
    ASSERT_TRUE(RunUntil([&] { return !reply.is_null(); }));
    EXPECT_EQ(reply["status"], false);
    EXPECT_EQ(reply["info"], "BAD_EMAIL");
}

TEST_F(RedPaperServerTest, TheRecordsShowWhatTheServerLoggedAndTheCampaignsEndHidesTheFeature) {
    GameServer server(
        OperatorFile([](bpserver::Json& doc) { doc["redenvelope_campaign"]["withdrawals_per_player"] = 1; }));
    Start(server, 3);
    bpserver::Wallet rich = Wallet(server);
    rich.balanceCents = 5234;  // as after many packets
    server.store().SaveWallet(account.userId, rich);
    Model().AmountTotal(52.34f);

    auto* form = Open<RedPaperHwWithdrawWindow>();
    Frames(40);
    Press(form, "content/platforms/am");
    form->input->SetText(" player@example.com ");
    Press(form, "content/btnAM");
    ASSERT_TRUE(WaitFor("Notice_redenvelope_withdraw", 1));
    Frames(2);
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_succ"));
    ASSERT_TRUE(WaitFor("Notice_redenvelope_withdraw_log", 1)) << "the records follow a withdrawal";
    ASSERT_TRUE(WaitFor("Notice_redenvelope_balance", 1));
    Frames(2);
    EXPECT_EQ(Wallet(server).balanceCents, 234);
    EXPECT_EQ(Model().AmountTotalCents(), 234) << "the balance is the server's";
    EXPECT_EQ(form->amountTotalText->text, Amount("RBC_opt_title2", "2.34"));

    const auto logged = server.store().Withdrawals(account.userId, 10);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].email, "player@example.com");
    EXPECT_EQ(logged[0].accountType, "amazon");
    EXPECT_EQ(logged[0].amountCents, 5000);
    auto* list = Open<RedPaperHwListWindow>();
    Frames(40);
    auto* row = list->verticalScrollRect->RowAt(0)->GetComponent<RedPaperHwListItem>();
    EXPECT_EQ(row->emailText->text, TextFormat::Format(Word::GetWord("RBC_opt2"), "player@example.com"));
    EXPECT_EQ(row->desText->text, Word::GetWord("RBC_ing")) << "pending until paid";
    EXPECT_EQ(row->dateText->text.substr(0, 4), "2027");
    EXPECT_EQ(list->verticalScrollRect->RowAt(1), nullptr);

    // That withdrawal was the player's last: no level carries a red packet any more.
    EXPECT_TRUE(Model().IsEnd());
    EXPECT_FALSE(Model().CheckLevelHallCanShowRedPaper(4));
    // Asked again, the server says so too.
    Model().IsEnd(false);
    Model().RequestRedpaperStatus();
    EXPECT_TRUE(RunUntil([] { return Model().IsEnd(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(Model().CheckLevelHallCanShowRedPaper(4));
}

}  // namespace
}  // namespace configtest
