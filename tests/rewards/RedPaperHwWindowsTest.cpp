// The cash windows over the real game scene, in the local mode of the packaged settings: packets paid
// from the list, the cap, a kill at any moment of the opening window, the withdrawal form's checks,
// the records, and how they look.
#include <gtest/gtest.h>

#include "config/LayerConfigModel.h"
#include "engine/PlayerPrefs.h"
#include "engine/anim/Animator.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "events/GameEvent.h"
#include "gameplay/BoardUI.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwBtn.h"
#include "rewards/RedPaperHwHelpWindow.h"
#include "rewards/RedPaperHwListWindow.h"
#include "rewards/RedPaperHwOpen2Window.h"
#include "rewards/RedPaperHwOpenWindow.h"
#include "rewards/RedPaperHwTipWindow.h"
#include "rewards/RedPaperHwWithdrawWindow.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/NativeRecord.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"
#include "util/TextFormat.h"

namespace {

RedPaperConfigModel& Model() {
    return RedPaperConfigModel::Instance();
}
// Takes the amount as text, so that a comparison also fixes the two decimals: 4.00 must not appear
// as 4 or 4.0.
std::string Amount(const char* key, const char* amount) {
    return TextFormat::Format(Word::GetWord(key), amount);
}

class RedPaperWindowsTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    // Opens one packet and lets the window settle; the window stays open.
    RedPaperHwOpenWindow* OpenPacket() {
        // The packet is paid while the window opens, before any step: a kill straight after Open()
        // already keeps the 6.01. The 0.6 s only lets the opening play out.
        auto* w = Open<RedPaperHwOpenWindow>();
        driver->stepSeconds(0.6);
        return w;
    }
    void Close(BaseWindow* w) {
        // Two steps let the close take full effect before the caller reads flags and notices.
        w->Close();
        driver->step(2);
    }
    std::string TipText() {
        auto* tip = Shown<RedPaperHwTipWindow>();
        return tip ? tip->tip->text : "";
    }
    static Money::Cents Balance() { return Model().AmountTotalCents(); }
    static int Opened() { return Model().LocalMoneyTime(); }
    // The record as the disk has it.
    ClassicGameData Saved() const {
        // Reads the store's file and not the model in memory, so it shows what a restart would
        // find. A record that cannot be parsed gives a default one, and the field checks then
        // report it.
        auto saved = ClassicGameData::Parse(StoreOnDisk().GetString(PlayerDataModel::GUEST_INFO_KEY));
        return saved ? *saved : ClassicGameData{};
    }
};

TEST_F(RedPaperWindowsTest, AmountsFollowTheListByPacketsOpened) {
    // The balance is the running sum: 6.01 + 4.00 = 10.01, + 4.16 = 14.17, + 1.66 = 15.83. The
    // amounts are fixed by the number of packets opened before, not drawn.
    struct Step {
        const char* thisTime;
        const char* balance;
    } steps[] = {{"6.01", "6.01"}, {"4.00", "10.01"}, {"4.16", "14.17"}, {"1.66", "15.83"}};
    int n = 0;
    for (const auto& s : steps) {
        // A new watcher for each packet, so the count of one notice belongs to that packet's close
        // alone.
        testsupport::EventWatcher bus{GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE};
        RedPaperHwOpenWindow* w = OpenPacket();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(Model().openWindowIsShow);
        EXPECT_EQ(w->amountThisTimeText->text, Amount("RBopen1_stn1", s.thisTime));
        EXPECT_EQ(w->amountTotalText->text, Amount("RBopen1_stn2", s.balance));
        EXPECT_EQ(w->amountTargetText->text, Amount("RBopen1_stn3", "50.00"));
        EXPECT_TRUE(w->amountTargetText->gameObject()->activeSelf());
        EXPECT_FALSE(w->loadingImg->activeSelf());
        EXPECT_TRUE(w->parts->activeSelf());
        EXPECT_EQ(Opened(), ++n);
        EXPECT_EQ(Money::Text(Balance()), s.balance);
        Close(w);
        EXPECT_FALSE(Model().openWindowIsShow);
        // Asserted, because the next line reads the first post; its payload false is what lets the
        // bar run.
        ASSERT_EQ(bus.Count(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE), 1) << "the gift bar goes on";
        EXPECT_FALSE(bus.posts[0].second.AsBool());
    }
    const ClassicGameData saved = Saved();
    EXPECT_EQ(saved.LocalMoneyTimes, 4);
    // The record keeps the sum as a float, so it is turned into cents before comparing: 15.83
    // becomes 1583.
    EXPECT_EQ(Money::FromFloat(saved.amountTotal), 1583);
    const auto logs = testsupport::BiLogs(204460036);
    ASSERT_EQ(logs.size(), 4u);
    EXPECT_EQ(logs[3]["from"], "local");
    EXPECT_EQ(logs[3]["amountThisTime"], "1.66");
    EXPECT_EQ(logs[3]["amountTotal"], "15.83");
}

// Each case sets the balance and the count before a packet is opened.
struct CapCase {
    const char* name;
    // A negative balance stands for one that was never set and counts as zero.
    float balance;
    int opened;
    const char* thisTime;
    const char* after;
    // Stays at opened when the packet pays nothing, so a capped packet does not use up a place in
    // the list.
    int openedAfter;
};
class CapTest : public RedPaperWindowsTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(CapTest, ThePacketStopsBeforeTheCap) {
    const CapCase c = GetParam();
    auto& record = Player().data();
    record.amountTotal = c.balance;
    record.LocalMoneyTimes = c.opened;
    // The count lives both in the saved record and in the model, and both are set so that they
    // agree.
    Model().LocalMoneyTime(c.opened);
    RedPaperHwOpenWindow* w = OpenPacket();
    EXPECT_EQ(w->amountThisTimeText->text, Amount("RBopen1_stn1", c.thisTime));
    EXPECT_EQ(w->amountTotalText->text, Amount("RBopen1_stn2", c.after));
    EXPECT_EQ(Money::Text(Balance()), c.after);
    EXPECT_EQ(Opened(), c.openedAfter);
}

// The packet is cut so that the balance ends at 47.99 at most: from 47.98 it pays 0.01 and counts
// as number 101, from 47.99 it pays 0.00 and the count stays 100. After 390 packets nothing is
// paid even at 10.00. The unset -1 leads to 6.01, not 5.01.
INSTANTIATE_TEST_SUITE_P(Local, CapTest,
                         ::testing::Values(CapCase{"NextWouldPassTheCap", 47.99f, 100, "0.00", "47.99", 100},
                                           CapCase{"JustBelowTheCap", 47.98f, 100, "0.01", "47.99", 101},
                                           CapCase{"TheListIsOver", 10.0f, 390, "0.00", "10.00", 390},
                                           CapCase{"NeverSetCountsAsNothing", -1.0f, 0, "6.01", "6.01", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The packet is paid once, whenever the run ends while its window is up; the next window pays the
// next amount of the list.
TEST_F(RedPaperWindowsTest, TheBalanceSurvivesAKillAtAnyMomentOfTheOpeningWindow) {
    // 0 kills the run right after Open() returns, with no frame of the window played; the larger
    // numbers let it get further each time.
    for (int frames : {0, 1, 5, 15, 30, 60}) {
        SCOPED_TRACE(frames);
        auto* w = Open<RedPaperHwOpenWindow>();
        ASSERT_NE(w, nullptr);
        driver->step(frames);
        KillAndRestart();
        EXPECT_EQ(Money::Text(Balance()), "6.01");
        EXPECT_EQ(Opened(), 1);
        EXPECT_FALSE(Model().openWindowIsShow);
        // The next start pays the second amount, once.
        auto* next = OpenPacket();
        EXPECT_EQ(next->amountThisTimeText->text, Amount("RBopen1_stn1", "4.00"));
        KillAndRestart();
        EXPECT_EQ(Money::Text(Balance()), "10.01");
        EXPECT_EQ(Opened(), 2);
        // Back to nothing for the next moment.
        Player().data().amountTotal = 0;
        // Balance and both counts are put back together: with one of them left over, the next
        // round would not end at 6.01 and one packet.
        Player().data().LocalMoneyTimes = 0;
        Model().LocalMoneyTime(0);
        KillAndRestart();
    }
}

TEST_F(RedPaperWindowsTest, AGiftBarThatEndsACashLevelFliesTheIconAndOpensThePacket) {
    auto& record = Player().data();
    record.currentLevel = 2;  // a cash level
    // Ten points before level 3 begins, so the 20 added below finish level 2 with ten to spare.
    record.totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(3) - 10;
    Player().Save();
    KillAndRestart();
    ASSERT_TRUE(hud()->cashIcon->activeSelf());
    Player().AddScore(20);
    ASSERT_TRUE(driver->stepUntil([&] { return Shown<RedPaperHwOpenWindow>() != nullptr; }, 600));
    EXPECT_TRUE(hud()->seqStop) << "the bar waits for the packet";
    EXPECT_EQ(Opened(), 1);
    EXPECT_EQ(Money::Text(Balance()), "6.01");
    Shown<RedPaperHwOpenWindow>()->Close();
    driver->step(2);
    EXPECT_FALSE(hud()->seqStop);
    EXPECT_TRUE(hud()->cashIcon->activeSelf()) << "level 3 ends in a red packet too";
}

// A run that ends while the cash icon flies, before the window opens: the next start opens the packet
// then, once; a run that ends after it was paid does not open it again.
TEST_F(RedPaperWindowsTest, APacketCompletedButNotYetOpenedOpensAtTheNextStart) {
    auto& record = Player().data();
    record.currentLevel = 2;
    record.totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(3) - 10;
    Player().Save();
    KillAndRestart();
    Player().AddScore(20);
    // Stops in the gap between the bar's end and the window: the icon flies, but nothing has been
    // paid yet.
    ASSERT_TRUE(driver->stepUntil([&] { return hud()->collectCash->gameObject()->activeSelf(); }, 600));
    ASSERT_EQ(Shown<RedPaperHwOpenWindow>(), nullptr);
    KillAndRestart();
    // The restart itself pays nothing; the packet is still due and is paid when its window opens
    // below.
    EXPECT_EQ(Opened(), 0);
    ASSERT_TRUE(driver->stepUntil([&] { return Shown<RedPaperHwOpenWindow>() != nullptr; }, 120));
    EXPECT_EQ(Money::Text(Balance()), "6.01");
    EXPECT_TRUE(hud()->seqStop);
    // This kill comes with the window open and the 6.01 paid, so the next start must find nothing
    // due and must not leave the bar stopped.
    KillAndRestart();
    driver->stepSeconds(1.5);
    EXPECT_EQ(Shown<RedPaperHwOpenWindow>(), nullptr) << "paid once";
    EXPECT_EQ(Opened(), 1);
    EXPECT_FALSE(hud()->seqStop);
}

TEST_F(RedPaperWindowsTest, BelowTheThresholdTheWithdrawalButtonsOnlyTellSo) {
    RedPaperHwOpenWindow* w = OpenPacket();
    // 6.01 is below the 50.00 needed, so the press is logged and answered with a tip, and no form
    // opens.
    Click(w, "content/a_btnNode/paypalBtn");
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_unquali"));
    EXPECT_EQ(Shown<RedPaperHwWithdrawWindow>(), nullptr);
    const auto clicks = testsupport::BiLogs(204460053);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["window_name"], "open");
    EXPECT_EQ(clicks[0]["amount_total"], "6.01");

    // Exactly the threshold, which is enough. Only the balance is overwritten: the 6.01 still
    // waiting for a server is kept apart from it and shows beside the 50.00.
    Player().data().amountTotal = 50.0f;
    auto* balance = Open<RedPaperHwOpen2Window>();
    driver->stepSeconds(0.6);
    // The packet opened offline is still on its way to a server: the view says so beside the balance.
    EXPECT_EQ(balance->amountTotalText->text,
              Amount("RBopen1_stn1", "50.00") + " " + Amount("RBC_pending", "6.01"));
    Click(balance, "content/a_btnNode/amazonBtn");
    EXPECT_NE(Shown<RedPaperHwWithdrawWindow>(), nullptr) << "at the threshold the form opens";
}

TEST_F(RedPaperWindowsTest, TheFormChecksTheAddressAndNeedsTheServer) {
    Player().data().amountTotal = 60.0f;
    auto* w = Open<RedPaperHwWithdrawWindow>();
    driver->stepSeconds(0.6);
    EXPECT_EQ(w->amountTotalText->text, Amount("RBC_opt_title2", "60.00"));
    EXPECT_EQ(w->amountTargetText->text, Amount("RBC_amount1", "50.00"));
    EXPECT_EQ(w->typeIndex, 0);
    EXPECT_TRUE(w->platformBtnBg[0]->activeSelf());
    EXPECT_FALSE(w->platformBtnBg[1]->activeSelf());
    // An untouched field holds the hint as its text, not an empty string.
    EXPECT_EQ(w->input->text(), Word::GetWord("RBC_email"));

    w->input->SetText("player@mail");
    Click(w, "content/btnPP");
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_email1"));
    // The blanks around the address do not matter; it passes the check, and only then does the
    // missing server turn it down, with another tip.
    w->input->SetText("  player@mail.com ");
    Click(w, "content/btnPP");
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_fail")) << "offline: nothing to ask";

    Click(w, "content/platforms/am");
    EXPECT_TRUE(w->platformBtnBg[1]->activeSelf());
    EXPECT_FALSE(w->btnPP->activeSelf());
    EXPECT_TRUE(w->btnAM->activeSelf());
    EXPECT_EQ(w->input->text(), Word::GetWord("RBC_email")) << "another platform starts over";
    // The ending has six letters, one more than allowed, so this address fails later on; before
    // that it serves to show that choosing the same platform keeps the text.
    w->input->SetText("x@y.abcdef");
    Click(w, "content/platforms/am");  // the selected one again
    EXPECT_EQ(w->input->text(), "x@y.abcdef") << "the typed address stays";
    Click(w, "content/btnAM");
    // Each platform's button has a tip of its own for a bad address: RBC_tips_email1 for the
    // first, RBC_tips_email2 here.
    EXPECT_EQ(TipText(), Word::GetWord("RBC_tips_email2"));
    EXPECT_EQ(Money::Text(Balance()), "60.00");
}

TEST(RedPaperEmail, FollowsTheFormsPattern) {
    // The last part takes two to five characters, digits included (cc, fghij, C3), and blanks at
    // either end are ignored. Hyphen and underscore pass before the @.
    for (const char* ok : {"a@b.cc", "  first.last@mail.example.com ", "x_y-z.w@d.e.fghij", "A1@B2.C3"})
        EXPECT_TRUE(RedPaperHwWithdrawWindow::IsEmail(ok)) << ok;
    // Among the rules broken here: a last part of one or six letters, an empty piece next to a
    // dot, a blank inside, a missing name, a hyphen after the @.
    for (const char* bad : {"", "a", "a@", "a@b", "a@b.c", "a@b.cdefgh", "a..b@c.dd", "a@.cc", "a@b..cc",
                            "a b@c.dd", "@b.cc", "a@b-c.dd"})
        EXPECT_FALSE(RedPaperHwWithdrawWindow::IsEmail(bad)) << bad;
    EXPECT_FALSE(RedPaperHwWithdrawWindow::IsEmail(std::string(400, 'a') + "@b.cc"));
}

TEST_F(RedPaperWindowsTest, TheRecordsListShowsTheModelsRecords) {
    // Put into the model's data before the window opens, since the list is filled from there; one
    // record has status true and one false.
    Model().data["requestResult"]["withdrawRecordList"] = Json::array({{{"account_type", "paypal"},
                                                                        {"email", "p@x.com"},
                                                                        {"date", "2027-01-15"},
                                                                        {"time", "08:00:00"},
                                                                        {"status", true},
                                                                        {"qqq", "50.00"}},
                                                                       {{"account_type", "amazon"},
                                                                        {"email", "a@x.com"},
                                                                        {"date", "2027-01-16"},
                                                                        {"time", "09:30:00"},
                                                                        {"status", false},
                                                                        {"qqq", "50.00"}}});
    auto* w = Open<RedPaperHwListWindow>();
    driver->stepSeconds(0.6);
    EXPECT_FALSE(w->emptyText->activeSelf());
    // Uses what RowAt() gives without a check, so row 1 is asserted first; past the last record
    // RowAt() gives null.
    auto row = [&](int i) { return w->verticalScrollRect->RowAt(i)->GetComponent<RedPaperHwListItem>(); };
    ASSERT_NE(w->verticalScrollRect->RowAt(1), nullptr);
    EXPECT_EQ(row(0)->dateText->text, "2027-01-15 08:00:00");
    EXPECT_EQ(row(0)->emailText->text, TextFormat::Format(Word::GetWord("RBC_opt1"), "p@x.com"));
    // A true status shows the sum, a false one the word RBC_ing in its place.
    EXPECT_EQ(row(0)->desText->text, "50.00");
    EXPECT_TRUE(row(0)->ppLogo->activeSelf());
    EXPECT_FALSE(row(0)->amLogo->activeSelf());
    EXPECT_EQ(row(1)->emailText->text, TextFormat::Format(Word::GetWord("RBC_opt2"), "a@x.com"));
    EXPECT_EQ(row(1)->desText->text, Word::GetWord("RBC_ing"));
    EXPECT_TRUE(row(1)->amLogo->activeSelf());
    EXPECT_EQ(w->verticalScrollRect->RowAt(2), nullptr);
}

TEST_F(RedPaperWindowsTest, TheTipClosesItselfAfterThreeSecondsAndTheHelpNamesTheThreshold) {
    auto* tip = Open<RedPaperHwTipWindow>({Payload("hello")});
    EXPECT_EQ(tip->tip->text, "hello");
    driver->stepSeconds(2.9);
    EXPECT_NE(Shown<RedPaperHwTipWindow>(), nullptr);
    driver->stepSeconds(0.2);
    EXPECT_EQ(Shown<RedPaperHwTipWindow>(), nullptr);

    auto* help = Open<RedPaperHwHelpWindow>();
    EXPECT_EQ(help->word2->text, Amount("RBcontent_2", "50.00"));
    EXPECT_FALSE(help->word4->gameObject()->activeSelf());
}

TEST_F(RedPaperWindowsTest, TheButtonShowsWhileTheCampaignIsOnAndMarksAPossibleWithdrawal) {
    engine::GameObject* g = ViewHelper::Instance().LoadPrefab(RedPaperHwBtn::kPrefab, {},
                                                              ViewHelper::Instance().UICanvas.get(), INT_MAX);
    driver->step();
    auto* btn = g->GetComponent<RedPaperHwBtn>();
    ASSERT_NE(btn, nullptr);
    EXPECT_TRUE(btn->body->activeSelf());
    EXPECT_FALSE(btn->receive_obj->activeSelf());
    Player().data().amountTotal = 50.0f;
    // This notice makes the button read the balance again; 50.00 is enough for the withdrawal
    // mark.
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_PROP_EDBAG_UPDATE_UI);
    EXPECT_TRUE(btn->receive_obj->activeSelf());
    driver->stepSeconds(10.1);
    EXPECT_EQ(btn->ani->currentState(), "Redbaghw_icon") << "attention every ten seconds";
    driver->click(g);
    EXPECT_NE(Shown<RedPaperHwOpen2Window>(), nullptr);
    Model().IsEnd(true);
    EXPECT_FALSE(btn->body->activeSelf()) << "the campaign's end hides it";
}

// How the windows look: a few known pixels of each, shot to <build>/screenshots for people to see.
class RedPaperWindowsLooks : public RedPaperWindowsTest {
  public:
    RedPaperWindowsLooks() { withCamera = true; }
};

TEST_F(RedPaperWindowsLooks, Screenshots) {
    struct Shot {
        const char* name;
        // Returns the base type so that one list can hold windows of different classes.
        std::function<BaseWindow*()> open;
        const char* part;
        float dx;
        const char* color;
    } shots[] = {
        {"redbag_open", [&] { return Open<RedPaperHwOpenWindow>(); }, "content/packet/flap", 0, "#ff4d6d"},
        {"redbag_open", [&] { return Open<RedPaperHwOpenWindow>(); }, "content/a_btnNode/paypalBtn", -100,
         "#2b6de0"},
        {"redbag_open2", [&] { return Open<RedPaperHwOpen2Window>(); }, "content/a_btnNode/amazonBtn", -100,
         "#ff9f1a"},
        {"redbag_withdraw", [&] { return Open<RedPaperHwWithdrawWindow>(); }, "content/platforms/pp/bg", -100,
         "#2b6de0"},
        {"redbag_list", [&] { return Open<RedPaperHwListWindow>(); }, "content/header", -180, "#d62848"},
        {"redbag_help", [&] { return Open<RedPaperHwHelpWindow>(); }, "content/panel", -280, "#141d3f"},
        {"redbag_tip", [&] { return Open<RedPaperHwTipWindow>({Payload(Word::GetWord("RBC_tips_succ"))}); },
         "content/bg", -290, "#0b1020"},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(std::string(s.name) + " " + s.part);
        BaseWindow* w = s.open();
        ASSERT_NE(w, nullptr);
        driver->stepSeconds(1.0);
        const engine::Vector2 at = testsupport::Driver::centerOf(Part(w, s.part)) + engine::Vector2{s.dx, 0};
        engine::SoftwareCanvas& shot = Shoot(s.name);
        EXPECT_TRUE(Near(shot.DesignPixelAt(at), s.color, 40));
        // Gives the next entry a fresh scene without the window just shown, which is why each
        // entry opens its own, even when the name repeats.
        KillAndRestart();
    }
}

// The help's panel ends a short way below its last shown line: no empty lower part.
TEST_F(RedPaperWindowsTest, TheHelpPanelFitsItsText) {
    auto* help = Open<RedPaperHwHelpWindow>();
    driver->stepSeconds(1.0);
    const engine::Rect panel = engine::UiTree::WorldBounds(Part(help, "content/panel"));
    // Here y grows upwards, so y is the panel's bottom edge and y + height its top. Starting from
    // the top, each shown line can only lower the value: with a panel from 100 to 500 and the last
    // line ending at 140, lowest goes from 500 to 140 and the gap is 40, within the 60 allowed.
    float lowest = panel.y + panel.height;
    for (engine::Text* t : {help->word1, help->word2, help->word3, help->word4}) {
        // Counting the bounds of a hidden line would judge the panel by text nobody sees; word4 is
        // such a line here.
        if (!t->gameObject()->activeInHierarchy()) continue;
        const engine::Rect b = engine::UiTree::WorldBounds(t->gameObject());
        EXPECT_GE(b.y, panel.y) << t->gameObject()->name << " inside the panel";
        lowest = std::min(lowest, b.y);
    }
    EXPECT_LE(lowest - panel.y, 60) << "the panel's empty lower part, design units";
}

}  // namespace
