// The cash model: its first document, the levels that carry a red packet, the settings from the
// server, and amounts kept in whole cents.
#include "player/RedPaperConfigModel.h"

#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "events/QoConst.h"
#include "player/LevelScoreModel.h"
#include "player/Money.h"
#include "player/PlayerDataModel.h"
#include "support/EventWatcher.h"
#include "support/ModelFixture.h"
#include "util/NodelEx.h"

namespace {

using testsupport::ModelTest;

// Each amount is rounded to whole cents before adding, so 0.1 + 0.2 is 10 + 20 = 30 cents, free of
// binary fractions. 19.999 rounds up to 2000 cents, a huge value stops at an upper limit instead
// of overflowing, and -0.05 keeps its sign although its whole part is 0.
TEST(Money, AddsAndShowsInWholeCents) {
    struct Case {
        double a, b;
        const char* sum;
    } cases[] = {{0.1, 0.2, "0.30"},           {47.99, 0.01, "48.00"}, {0, 0, "0.00"},
                 {6.01, 4.0, "10.01"},         {-0.05, 0, "-0.05"},    {19.999, 0, "20.00"},
                 {1e300, 0, "100000000000.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(Money::Text(Money::FromDouble(c.a) + Money::FromDouble(c.b)), c.sum) << c.a << " + " << c.b;
    // A balance written as a float in the record comes back as the same cents.
    for (Money::Cents c : {1, 4799, 4800, 5000, 123456})
        EXPECT_EQ(Money::FromFloat(Money::ToFloat(c)), c);
    const Json j = {{"n", "0.70"}, {"x", "abc"}, {"d", 0.7}};
    EXPECT_EQ(Money::FromJson(NodelEx::Get(j, "n")), 70);
    EXPECT_EQ(Money::FromJson(NodelEx::Get(j, "d")), 70);
    // Text that is no number, null and NaN count as no money, so damaged input cannot enter a
    // balance.
    EXPECT_EQ(Money::FromJson(NodelEx::Get(j, "x")), 0);
    EXPECT_EQ(Money::FromJson(nullptr), 0);
    EXPECT_EQ(Money::FromDouble(std::numeric_limits<double>::quiet_NaN()), 0);
}

class RedPaperModelTest : public ModelTest {
  protected:
    RedPaperModelTest() { UsePackagedAssets(); }
    static RedPaperConfigModel& Model() { return RedPaperConfigModel::Instance(); }
    // A table of `n` levels with red packets at `cash`.
    static Json Table(int n, std::initializer_list<int> cash) {
        Json t = Json::object();
        for (int l = 1; l <= n; ++l)
            t[std::to_string(l)] = {
                {"levelHallRedPaper", std::find(cash.begin(), cash.end(), l) != cash.end() ? 1 : 0}};
        return t;
    }
};

// With nothing stored, the model builds its document from the packaged settings and saves it at
// once. The local mode includes its last level: 500 is in, 501 is out.
TEST_F(RedPaperModelTest, AFirstStartIsTheLocalModeOfThePackagedSettingsAndIsSaved) {
    auto& m = Model();
    EXPECT_TRUE(m.NewPlayer());
    EXPECT_EQ(m.LevelMax(), 500);
    EXPECT_EQ(m.MoneyMaxCents(), 4800);
    EXPECT_EQ(m.ThresholdCents(), 5000);
    EXPECT_TRUE(m.RedPaperSwitch());
    EXPECT_TRUE(m.IsLocalMode(500));
    EXPECT_FALSE(m.IsLocalMode(501));
    // The list: 390 amounts adding up to exactly 50.00, 48.00 reached at entry 189.
    Money::Cents sum = 0;
    int reaches48 = -1;
    // The loop stops at the first index without an amount, and that end is checked again below
    // with index 390. The running sum notes the first index at which 48.00 is reached, so a change
    // in the order of the list shows up even if the total remains 50.00.
    for (int i = 0; m.LocalAmount(i); ++i) {
        sum += *m.LocalAmount(i);
        if (sum >= 4800 && reaches48 < 0) reaches48 = i;
    }
    EXPECT_EQ(sum, 5000);
    EXPECT_EQ(reaches48, 189);
    EXPECT_EQ(*m.LocalAmount(0), 601);
    EXPECT_EQ(*m.LocalAmount(78), 2);
    EXPECT_EQ(*m.LocalAmount(389), 1);
    EXPECT_FALSE(m.LocalAmount(390));
    // Red packets end levels 2 to 10, then every second level to 100, then every third.
    for (int l : {2, 3, 10, 12, 100, 103, 499, 1198})
        EXPECT_TRUE(m.CheckLevelHallCanShowRedPaper(l)) << l;
    for (int l : {1, 11, 13, 101, 102, 104, 1200, 1201})
        EXPECT_FALSE(m.CheckLevelHallCanShowRedPaper(l)) << l;
    const Json stored = Json::parse(StoreOnDisk().GetString(RedPaperConfigModel::KEY));
    EXPECT_EQ(stored["requestResult"]["is_end"], false);
    EXPECT_EQ(stored["config"]["new_redenvelope"], true);
    EXPECT_EQ(stored["levelConfig"].size(), 1200u);

    Restart();  // the stored document is read back as it was
    EXPECT_TRUE(Model().CheckLevelHallCanShowRedPaper(12));
    EXPECT_EQ(Model().ThresholdCents(), 5000);
}

TEST_F(RedPaperModelTest, PastTheTableRedPacketsComeEveryMasterSpaceLevels) {
    // The player's own level is moved past the list, which brings the spacing rule into play.
    // Level 1200 shows no red packet for a new player in the test above, yet shows one here.
    PlayerDataModel::Instance().data().currentLevel = 1250;  // past the level list
    Json c = Model().ConfigList();
    // The spacing may arrive as text. With 20, levels 1200, 1220 and 1240 carry a red packet and
    // 1210 falls between them.
    c["master_space"] = "20";
    Model().ConfigList(c);
    for (int l : {1200, 1220, 1240})
        EXPECT_TRUE(Model().CheckLevelHallCanShowRedPaper(l)) << l;
    EXPECT_FALSE(Model().CheckLevelHallCanShowRedPaper(1210));
    // A spacing of 0 means no red packets past the table, and it must not end in a division by
    // zero.
    c["master_space"] = 0;
    Model().ConfigList(c);
    EXPECT_FALSE(Model().CheckLevelHallCanShowRedPaper(1220));
}

// The forward search includes the level it starts from, so 5 finds 5; the backward search does
// not, so 12 finds 5 and 5 finds nothing. Nothing found is 9999 forward and -1 backward, so
// callers must check for these before using the result as a level.
TEST_F(RedPaperModelTest, NextAndPreviousRedPacketLevels) {
    Model().LevelConfig(Table(30, {5, 12}));
    EXPECT_EQ(Model().FindNextRedPaperLevel(6), 12);
    EXPECT_EQ(Model().FindNextRedPaperLevel(5), 5);
    EXPECT_EQ(Model().FindNextRedPaperLevel(13), 9999);
    EXPECT_EQ(Model().FindPrevRedPaperLevel(12), 5);
    EXPECT_EQ(Model().FindPrevRedPaperLevel(5), -1);
    EXPECT_FALSE(Model().CheckLevelHallCanShowRedPaper(31)) << "no entry, no red packet";
}

// The level model places the red-packet marks at the ends of the packaged red-packet levels.
TEST_F(RedPaperModelTest, TheLevelModelFindsTheScoresOfTheNextAndPreviousRedPacketLevels) {
    // A mark sits where its level ends, which is the start score of the level after it. From level
    // 12 the previous red packet is at level 10, so the mark is the start of level 11. Without a
    // previous one the score is 0.
    auto& levels = LevelScoreModel::Instance();
    EXPECT_EQ(levels.GetNextRedBagScore(1), levels.GetCurrentStartLevelScore(3)) << "level 2 ends in one";
    EXPECT_EQ(levels.GetPrevRedBagScore(1), 0);
    EXPECT_EQ(levels.GetNextRedBagScore(11), levels.GetCurrentStartLevelScore(13));
    EXPECT_EQ(levels.GetPrevRedBagScore(12), levels.GetCurrentStartLevelScore(11));
    EXPECT_EQ(levels.GetPrevRedBagScore(104), levels.GetCurrentStartLevelScore(104));
}

TEST_F(RedPaperModelTest, TheCampaignsEndHidesEveryRedPacketWhileTheSwitchStaysOn) {
    testsupport::EventWatcher events{QoConst::Event::NOTICE_USERLAYER_CHANGE};
    // Checked first, so that the loop below proves the end of the campaign hides the packets and
    // not that there were none.
    ASSERT_TRUE(Model().CheckLevelHallCanShowRedPaper(2));
    Model().IsEnd(true);
    EXPECT_TRUE(Model().RedPaperSwitch());
    EXPECT_FALSE(Model().CampaignOn());
    for (int l = 1; l <= 1200; ++l)
        ASSERT_FALSE(Model().CheckLevelHallCanShowRedPaper(l)) << l;
    EXPECT_EQ(events.Count(QoConst::Event::NOTICE_USERLAYER_CHANGE), 1)
        << "what shows the feature looks again";
}

// The server's settings replace the whole set and are not merged: LevelMax falls from the packaged
// 500 to the default 100 because the key is absent. Settings without "is_open" are dropped with no
// event, while a repeated valid set is announced again, hence two events.
TEST_F(RedPaperModelTest, ServerSettingsReplaceTheLocalOnesAndAreAnnouncedEvenWhenUnchanged) {
    testsupport::EventWatcher events{QoConst::Event::NOTICE_USERLAYER_CHANGE};
    Model().UpdateConfig(Json{{"amount_max", "10"}});  // without "is_open": ignored
    EXPECT_EQ(events.Count(QoConst::Event::NOTICE_USERLAYER_CHANGE), 0);
    EXPECT_TRUE(Model().NewPlayer());

    // Amounts may come as text or as numbers and are kept in cents: "30.50" becomes 3050 and 25
    // becomes 2500.
    const Json setting = {{"is_open", "1"}, {"amount_max", "30.50"}, {"money_max", 25}};
    Model().UpdateConfig(setting);
    Model().UpdateConfig(setting);
    EXPECT_EQ(events.Count(QoConst::Event::NOTICE_USERLAYER_CHANGE), 2);
    EXPECT_FALSE(Model().NewPlayer()) << "no \"new_redenvelope\": the server decides";
    EXPECT_FALSE(Model().HasNewRedenvelope());
    EXPECT_EQ(Model().ThresholdCents(), 3050);
    EXPECT_EQ(Model().MoneyMaxCents(), 2500);
    EXPECT_EQ(Model().LevelMax(), 100) << "absent keys read as their defaults";

    Model().UpdateConfig(Json{{"is_open", "0"}});
    EXPECT_FALSE(Model().RedPaperSwitch());
    EXPECT_FALSE(Model().CheckLevelHallCanShowRedPaper(2));
    // The numbers 1 and 1.0 and the text "1" switch the feature on. The text "01" does not, so
    // text is not simply read as a number here.
    for (const Json& on : {Json(1), Json("1"), Json(1.0)}) {
        Model().UpdateConfig(Json{{"is_open", on}});
        EXPECT_TRUE(Model().RedPaperSwitch()) << on.dump();
    }
    Model().UpdateConfig(Json{{"is_open", "01"}});
    EXPECT_FALSE(Model().RedPaperSwitch());
}

// The broken text gives way to a fresh first-start document. Json::parse throws on text it cannot
// read, so the last line also shows that the document on disk was replaced.
TEST_F(RedPaperModelTest, AStoredDocumentThatCannotBeReadIsKeptAsideAndStartsAfresh) {
    engine::PlayerPrefs::SetString(RedPaperConfigModel::KEY, "{not json");
    engine::PlayerPrefs::Save();
    EXPECT_TRUE(Model().NewPlayer());
    EXPECT_TRUE(Model().CheckLevelHallCanShowRedPaper(2));
    EXPECT_TRUE(Json::parse(StoreOnDisk().GetString(RedPaperConfigModel::KEY)).is_object());
}

// The reset hangs on the notice for a new day, which reaches the model because the lines above
// have already created it. The cleared counters are saved as well, so a restart does not bring the
// old ones back.
TEST_F(RedPaperModelTest, ADailyResetClearsTheDaysBookkeeping) {
    Model().data["times"]["todayOpenTimes"] = 4;
    Model().data["times"]["currentLevelPopTimes"] = 2;
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_TODAY_TIME_CHANGE);
    EXPECT_EQ(Model().TimesList()["todayOpenTimes"], 0);
    EXPECT_EQ(Model().TimesList()["currentLevelPopTimes"], 0);
    EXPECT_EQ(Json::parse(StoreOnDisk().GetString(RedPaperConfigModel::KEY))["times"]["todayOpenTimes"], 0);
}

// A packet opened while the server cannot hear it is on its way: a ledger answer that has not booked
// it yet shows the server's balance and count with it on top, so the balance shown never goes down.
TEST_F(RedPaperModelTest, TheLedgerShownCarriesWhatIsStillOnItsWay) {
    // One packet of 6.01 is opened without the server having booked it, so it stays pending
    // through both answers below.
    Model().RecordOpened(601, 1);
    ASSERT_EQ(Model().PendingCents(), 601);
    ASSERT_EQ(Model().PendingPackets(), 1);
    struct Case {
        Money::Cents balance;
        int opened;
        Money::Cents shown;
        int count;
    } cases[] = {{0, 0, 601, 1}, {1000, 2, 1601, 3}};
    // Each answer replaces the server's part, and the pending part is added on top: 1000 + 601 =
    // 1601 cents and 2 + 1 = 3 packets. The second case would fail if answers were added to the
    // balance already shown. The same total is written to the player's record.
    for (const auto& c : cases) {
        Model().ApplyLedger(c.balance, c.opened);
        EXPECT_EQ(Model().AmountTotalCents(), c.shown) << c.balance;
        EXPECT_EQ(Model().LocalMoneyTime(), c.count) << c.balance;
        EXPECT_EQ(Money::FromFloat(PlayerDataModel::Instance().data().amountTotal), c.shown);
    }
}

}  // namespace
