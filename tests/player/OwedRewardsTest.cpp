// Every reward is owed from the save of what earned it: a run killed at any frame after the move (or
// the ad's reward) is paid exactly once at the next start, and not again at the one after.
#include "player/OwedRewards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <variant>

#include "engine/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "gameplay/GiftBox.h"
#include "player/LevelScoreModel.h"
#include "player/MoveRewards.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/AdSceneFixture.h"
#include "rewards/GameItemWindow.h"
#include "rewards/GameReviveWindow.h"
#include "rewards/RedPaperHwOpenWindow.h"
#include "support/EventWatcher.h"

namespace {

enum class Kind { GiftBox, RedPacket, LevelUp, AdReward, Revive };
void PrintTo(Kind k, std::ostream* os) {
    *os << static_cast<int>(k);
}

constexpr int kRevivedScore = 123;

class OwedRewardsKillTest : public adtest::AdSceneTest, public ::testing::WithParamInterface<Kind> {
  protected:
    // Every level takes 10 points; the board is nearly empty and the slots hold 2 x 2 squares.
    static void UseTenPointLevels() {
        Json levels = {{"score", Json::array()}, {"end_score", 40000}};
        for (int i = 0; i < 1200; ++i)
            levels["score"].push_back(10);
        engine::PlayerPrefs::SetString("LEVEL_SCORE", levels.dump());
    }
    void SaveGame(int level, int total, const IntGrid& grid, int slot = static_cast<int>(MatrixType::R4)) {
        auto& d = Player().data();
        d.currentLevel = level;
        d.totalscore = total;
        d.chessboard = grid;
        d.slotbricks = std::vector<int>{slot, slot, slot};
        // The boxes the score has passed were paid in earlier games.
        const std::vector<float> rates = MoveRewards::BarRates(level);
        const float progress = MoveRewards::Progress(level, total);
        d.giftStates = std::vector<int>(rates.size(), 0);
        for (size_t i = 0; i < rates.size(); ++i)
            (*d.giftStates)[i] = rates[i] - 0.001f < progress ? 1 : 0;
        Player().Save();
        KillWithAds();
    }
    static IntGrid NearlyEmpty() {
        IntGrid g(10, 10);
        g(9, 9) = 1;
        return g;
    }
    // Single holes only: a 2 x 2 square fits nowhere.
    static IntGrid Riddled() {
        IntGrid g(10, 10, 1);
        for (int i = 0; i < 10; ++i)
            g(i, i) = g(i, (i + 5) % 10) = 0;
        return g;
    }
    static int LevelStart(int level) { return LevelScoreModel::Instance().GetCurrentStartLevelScore(level); }
    static std::pair<int, int> Sum(const std::vector<ItemInfo>& items, std::pair<int, int> base) {
        for (const ItemInfo& i : items)
            (i.type == GameItemType::ChangeItem ? base.first : base.second) += i.count;
        return base;
    }
    std::pair<int, int> UnopenedBoxItems() const {
        std::vector<ItemInfo> all;
        for (GiftBox* box : hud()->giftBoxs)
            if (!box->_hasOpen) all.insert(all.end(), box->rewardList.begin(), box->rewardList.end());
        return Sum(all, Counts());
    }

    // Starts a run with the watcher of level ends in place; `opened` counts them over all runs.
    void StartRun() {
        watcher = std::make_unique<testsupport::EventWatcher>(
            std::initializer_list<const char*>{GameEvent::CLASSIC_OPEN_REDBAG});
        StartWithAds();
    }
    void EndRun() {
        opened += watcher->Count(GameEvent::CLASSIC_OPEN_REDBAG);
        watcher.reset();
        KillWithAds();
    }

    // Sets the game up, earns the reward and answers what the player must hold once it is paid.
    struct Expected {
        std::pair<int, int> items;
        int level = 1;
    };
    Expected Earn(Kind kind) {
        UseTenPointLevels();
        Expected want;
        switch (kind) {
            case Kind::GiftBox:  // 4 of 10 points pass the first box (at 35 %)
            case Kind::LevelUp:  // 8 + 4 points complete level 1 with all its boxes
                SaveGame(1, kind == Kind::GiftBox ? 0 : 8, NearlyEmpty());
                StartRun();
                want.items = kind == Kind::GiftBox ? Sum(hud()->giftBoxs.front()->rewardList, Counts())
                                                   : UnopenedBoxItems();
                want.level = kind == Kind::GiftBox ? 1 : 2;
                Drop(0, 0, 0);
                break;
            case Kind::RedPacket:  // level 2 carries a packet; 4 points complete it
                SaveGame(2, LevelStart(3) - 3, NearlyEmpty());
                StartRun();
                want.items = UnopenedBoxItems();
                want.level = 3;
                Drop(0, 0, 0);
                break;
            case Kind::AdReward: {
                SaveGame(1, 0, NearlyEmpty());
                StartRun();
                auto* w = Open<GameItemWindow>({Payload(static_cast<int>(GameItemType::TrashBin))});
                driver->stepSeconds(0.6);
                want.items = {0, w->Amount()};
                WatchToReward(w, "content/adBtn");
                break;
            }
            case Kind::Revive: {
                SaveGame(1, 0, Riddled());
                StartRun();
                auto* w = Open<GameReviveWindow>({Payload(kRevivedScore)});
                driver->stepSeconds(0.6);
                WatchToReward(w, "content/countdown/adBtn");
                break;
            }
        }
        return want;
    }
    // Plays the window's video to its end and closes it; returns in the frame its reward arrived.
    void WatchToReward(BaseWindow* w, const char* button) {
        testsupport::EventWatcher reward{QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS};
        Click(w, button);
        ASSERT_NE(AdOverlay(), nullptr);
        driver->stepSeconds(1.2);
        AdOverlay()->Find("close")->GetComponent<engine::Button>()->Press();
        ASSERT_TRUE(driver->stepUntil(
            [&] { return reward.Count(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS) > 0; }, 60));
    }

    // After a start: what the start pays, and a packet's window, have had time to come.
    void Check(Kind kind, const Expected& want, int frame, int run) {
        driver->stepSeconds(0.7);  // a packet's window opens half a second after a start
        const std::string at =
            "killed " + std::to_string(frame) + " frames after, start " + std::to_string(run);
        EXPECT_EQ(Player().data().currentLevel, want.level) << at;
        switch (kind) {
            case Kind::GiftBox:
            case Kind::AdReward:
                EXPECT_EQ(Counts(), want.items) << at;
                break;
            case Kind::LevelUp:
                EXPECT_EQ(Counts(), want.items) << at << ": every box of the level, once";
                EXPECT_EQ(opened + watcher->Count(GameEvent::CLASSIC_OPEN_REDBAG), 1)
                    << at << ": the level's end shows once";
                ASSERT_TRUE(Player().data().giftStates) << at;
                for (int s : *Player().data().giftStates)
                    EXPECT_EQ(s, 0) << at << ": the new level's boxes are its own";
                break;
            case Kind::RedPacket:
                EXPECT_EQ(RedPaperConfigModel::Instance().LocalMoneyTime(), 1) << at;
                EXPECT_EQ(Money::Text(RedPaperConfigModel::Instance().AmountTotalCents()), "6.01") << at;
                EXPECT_EQ(Counts(), want.items) << at;
                break;
            case Kind::Revive:
                EXPECT_EQ(Player().data().score, kRevivedScore) << at;
                EXPECT_EQ(Shown<GameReviveWindow>(), nullptr) << at << ": the game goes on";
                for (int slot = 0; slot < 3; ++slot)
                    EXPECT_NE(hud()->GetSlotBricks()[static_cast<size_t>(slot)], 0) << at;
                break;
        }
        EXPECT_TRUE(OwedRewards::Empty()) << at << ": nothing is left owed";
        if (auto* w = Shown<RedPaperHwOpenWindow>()) w->Close();
        driver->step(2);
    }

    // The store as a kill at some frame left it.
    void Restore(const std::string& disk) {
        engine::PlayerPrefs::DeleteAll();
        for (const auto& [key, value] : engine::PreferenceStore::Parse(disk)) {
            if (const auto* t = std::get_if<std::string>(&value)) engine::PlayerPrefs::SetString(key, *t);
            if (const auto* i = std::get_if<int>(&value)) engine::PlayerPrefs::SetInt(key, *i);
            if (const auto* f = std::get_if<double>(&value))
                engine::PlayerPrefs::SetFloat(key, static_cast<float>(*f));
        }
        engine::PlayerPrefs::Save();
        KillWithAds();
    }

    std::unique_ptr<testsupport::EventWatcher> watcher;
    int opened = 0;
};

// What a kill leaves is what reached the disk: the store is taken after every frame, and the game
// starts again from each different one (with the level ends shown before it).
TEST_P(OwedRewardsKillTest, PaidExactlyOnceAfterOneAndAfterTwoRestarts) {
    const Kind kind = GetParam();
    const Expected want = Earn(kind);
    // Every frame to the end of what shows the reward (the bar, the flights, the windows), and on.
    constexpr int kFrames = 400;
    std::map<std::pair<std::string, int>, int> firstFrameOf;  // disk and ends shown -> first frame
    std::vector<std::filesystem::file_time_type> written;
    int lastShown = -1;
    for (int frame = 0; frame <= kFrames; ++frame) {
        if (frame > 0) driver->step();
        engine::PlayerPrefs::Flush();
        // The disk is read again only when a commit has touched its files.
        std::vector<std::filesystem::file_time_type> now;
        for (const char* file : {"prefs.sqlite3", "prefs.sqlite3-wal"}) {
            std::error_code ec;
            now.push_back(std::filesystem::last_write_time(data.path() / file, ec));
        }
        const int shown = watcher->Count(GameEvent::CLASSIC_OPEN_REDBAG);
        if (now != written || shown != lastShown) {
            firstFrameOf.try_emplace({StoreOnDisk().Serialize(), shown}, frame);
            written = now;
            lastShown = shown;
        }
    }
    EndRun();
    for (const auto& [state, frame] : firstFrameOf) {
        Restore(state.first);
        opened = state.second;
        for (int run = 1; run <= 2; ++run) {
            StartRun();
            Check(kind, want, frame, run);
            EndRun();
        }
    }
}

std::string KindName(const ::testing::TestParamInfo<Kind>& p) {
    static const char* names[] = {"GiftBox", "RedPacket", "LevelUp", "AdReward", "Revive"};
    return names[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, OwedRewardsKillTest,
                         ::testing::Values(Kind::GiftBox, Kind::RedPacket, Kind::LevelUp, Kind::AdReward,
                                           Kind::Revive),
                         KindName);

// Earlier versions kept the one packet a run left unopened inside the red-packet document.
using OwedImportTest = testsupport::GameSceneTest;

TEST_F(OwedImportTest, APacketAnEarlierVersionLeftUnopenedIsOwedAndOpensOnce) {
    StartGame();
    RedPaperConfigModel::Instance().data["pendingPacket"] = 2;
    RedPaperConfigModel::Instance().Save();
    Player().data().currentLevel = 3;
    Player().Save();
    for (int run = 0; run < 2; ++run) {
        KillAndRestart();
        EXPECT_FALSE(RedPaperConfigModel::Instance().data.contains("pendingPacket"));
        if (run == 0) {
            ASSERT_TRUE(driver->stepUntil([&] { return Shown<RedPaperHwOpenWindow>() != nullptr; }, 120));
            Shown<RedPaperHwOpenWindow>()->Close();
        }
        driver->stepSeconds(1);
        EXPECT_EQ(Shown<RedPaperHwOpenWindow>(), nullptr) << "run " << run;
        EXPECT_EQ(RedPaperConfigModel::Instance().LocalMoneyTime(), 1) << "run " << run << ": paid once";
        EXPECT_EQ(OwedRewards::PacketsOwed(), 0);
    }
}

}  // namespace
