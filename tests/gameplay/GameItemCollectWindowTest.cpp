/*
 * Checks that items given as a reward fly as icons to their HUD buttons, are counted on landing,
 * and are neither lost nor paid twice if the run ends in between. Tests open the window directly
 * or through a gift box, then advance the clock and compare the item counts in PlayerDataModel
 * with the list stored under kPendingKey. That list is what ties the window to the next start: it
 * shrinks as icons land, and a restart pays what is left. Opening while icons still fly adds to
 * the same window, so tests watch it through a Ref that turns false once it closes.
 */
#include "gameplay/GameItemCollectWindow.h"

#include <gtest/gtest.h>
#include <ostream>

#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "gameplay/GiftBox.h"
#include "player/AccessSettings.h"
#include "player/PlayerDataModel.h"
#include "support/GameSceneFixture.h"
#include "ui/ViewFactory.h"

namespace {

using Items = std::vector<ItemInfo>;
// One item of the first type and two of the second, so both the order and the number of arrivals
// can be told from the counts: (0,0), (1,0), (1,1), (1,2).
const Items kGift = {{GameItemType::ChangeItem, 1}, {GameItemType::TrashBin, 2}};

class GameItemCollectWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    static int Count(GameItemType t) { return PlayerDataModel::Instance().GetItemCount(t); }
    static std::pair<int, int> Counts() {
        return {Count(GameItemType::ChangeItem), Count(GameItemType::TrashBin)};
    }
    // The icons in the air: the clones of the two templates.
    static int Icons(const GameItemCollectWindow* w) {
        // The two templates are skipped by pointer because their clones sit beside them as
        // children; an icon that has landed is inactive and no longer counts.
        int n = 0;
        for (auto& child : w->gameObject()->children())
            if (child->activeSelf() && child.get() != w->changeNode && child.get() != w->trashbinNode &&
                child->name.find("Node") != std::string::npos)
                ++n;
        return n;
    }
    // A gift box of the HUD past which the bar has just run, as in a game.
    GiftBox* OpenFirstBox(const Items& rewards) {
        PlayerDataModel::Instance().data().totalscore = 200;  // 40 % of level 1; the first box sits at 35 %
        GiftBox* box = hud()->giftBoxs.at(0);
        // The reward goes in before the progress update, since that update is what opens the box
        // and pays out.
        box->SetReward(0, rewards, hud()->collectGift);
        hud()->UpdateGiftProgress(BoardUI::LevelProgress());
        return box;
    }
};

TEST_F(GameItemCollectWindowTest, ItemsFlyOneByOneToTheirButtonsAndCountOnArrival) {
    GameItemCollectWindow* w = Open<GameItemCollectWindow>({ItemInfo::ToPayload(kGift)});
    ASSERT_NE(w, nullptr);
    // The window closes during the loop below, so its state is asked of this Ref and the raw
    // pointer is not used from there on.
    engine::Ref<GameItemCollectWindow> ref(w);
    EXPECT_EQ(Icons(w), 3);
    // A count is spread into single entries: {TrashBin, 2} becomes two entries and so two flights.
    EXPECT_EQ(w->_list, (std::vector<GameItemType>{GameItemType::ChangeItem, GameItemType::TrashBin,
                                                   GameItemType::TrashBin}));
    // Arrivals at i x 0.5 + 0.3 + 0.8 s; each one adds exactly one item.
    std::vector<std::pair<double, std::pair<int, int>>> changes;
    std::pair<int, int> last = Counts();
    const double start = eng->clock().time;
    // The limit of 4 s makes a window that never closes fail the checks below instead of hanging
    // the test.
    while (ref && eng->clock().time - start < 4) {
        driver->step();
        // Two items landing in the same step would give one entry here, so three entries prove
        // three separate arrivals.
        if (Counts() != last) {
            changes.emplace_back(eng->clock().time - start, Counts());
            last = Counts();
        }
    }
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].second, std::make_pair(1, 0));
    EXPECT_EQ(changes[1].second, std::make_pair(1, 1));
    EXPECT_EQ(changes[2].second, std::make_pair(1, 2));
    EXPECT_NEAR(changes[0].first, 1.1, 0.03);
    EXPECT_NEAR(changes[1].first, 1.6, 0.03);
    EXPECT_NEAR(changes[2].first, 2.1, 0.03);
    EXPECT_FALSE(ref) << "closed after the last one";
    // The last item lands at 2 x 0.5 + 1.1 = 2.1 s, and the window stays about 0.3 s longer for
    // the pulse.
    EXPECT_NEAR(eng->clock().time - start, 2.4, 0.05) << "once the last button has pulsed";
    EXPECT_NEAR(hud()->trashBinBtnTrans->localScale().x, 1, 1e-4);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey)) << "nothing owed";
}

TEST_F(GameItemCollectWindowTest, UnderReducedMotionTheFlightsTakeAQuarterOfTheTimeAndTheButtonsDoNotBounce) {
    AccessSettings::Instance().SetReducedMotion(true);
    GameItemCollectWindow* w = Open<GameItemCollectWindow>({ItemInfo::ToPayload(kGift)});
    engine::Ref<GameItemCollectWindow> ref(w);
    std::vector<double> arrivals;
    std::pair<int, int> last = Counts();
    float largest = 0;
    const double start = eng->clock().time;
    while (ref && eng->clock().time - start < 4) {
        driver->step();
        // The largest scale over the whole run is kept, because a bounce that had already ended
        // would not show in the final scale.
        largest = std::max(largest, hud()->trashBinBtnTrans->localScale().x);
        if (Counts() != last) {
            arrivals.push_back(eng->clock().time - start);
            last = Counts();
        }
    }
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(Counts(), std::make_pair(1, 2)) << "every item still arrives";
    const float share = AccessSettings::kReducedMotionShare;
    // The delays between icons shrink along with the flights: with a share of 0.25 the arrivals
    // are at 0.275, 0.4 and 0.525 s.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(arrivals[i], (static_cast<double>(i) * 0.5 + 0.3 + 0.8) * share, 0.03) << i;
    EXPECT_FALSE(ref);
    // With no pulse to wait for, the extra 0.3 s of the normal case is gone.
    EXPECT_NEAR(eng->clock().time - start, arrivals.back(), 0.03) << "closed on the last arrival";
    EXPECT_NEAR(largest, 1, 1e-4) << "no bounce";
}

TEST_F(GameItemCollectWindowTest, AnIconEndsOnItsButton) {
    Open<GameItemCollectWindow>({ItemInfo::ToPayload({{GameItemType::TrashBin, 1}})});
    GameItemCollectWindow* w = Shown<GameItemCollectWindow>();
    engine::GameObject* icon = nullptr;
    for (auto& child : w->gameObject()->children())
        if (child->activeSelf() && child->name.find("trashbinNode") != std::string::npos) icon = child.get();
    ASSERT_NE(icon, nullptr);
    // A lone icon lands at 1.1 s, so at 0.7 s it must still be visible.
    driver->stepSeconds(0.7);
    EXPECT_TRUE(icon->activeSelf());
    ASSERT_TRUE(driver->stepUntil([] { return Count(GameItemType::TrashBin) == 1; }, 60));
    EXPECT_FALSE(icon->activeSelf()) << "hidden as it lands";
    // The landed icon is hidden but not yet destroyed, because the window outlives the last
    // arrival by its pulse; that is why it can still be read here.
    const engine::Vector3 at = icon->transform()->position();
    const engine::Vector3 target = hud()->trashBinBtnTrans->position();
    EXPECT_NEAR(at.x, target.x, 0.5);
    EXPECT_NEAR(at.y, target.y, 0.5);
    EXPECT_NEAR(icon->transform()->localScale().x, 0.8f, 1e-3);
}

TEST_F(GameItemCollectWindowTest, AListWithoutItemsClosesAtOnceAndOwesNothing) {
    engine::Ref<GameItemCollectWindow> ref(Open<GameItemCollectWindow>({ItemInfo::ToPayload({})}));
    // The window does open for an empty list and goes away within the next two steps.
    ASSERT_TRUE(ref);
    driver->step(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Counts(), std::make_pair(0, 0));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
}

TEST_F(GameItemCollectWindowTest, ShownAgainWhileItemsFlyTheNewOnesJoinAndAllArrive) {
    engine::Ref<GameItemCollectWindow> ref(
        Open<GameItemCollectWindow>({ItemInfo::ToPayload({{GameItemType::ChangeItem, 1}})}));
    driver->stepSeconds(0.6);
    // The first icon is due at 1.1 s and still in the air at 0.6 s, so this opening meets a window
    // in use.
    Open<GameItemCollectWindow>({ItemInfo::ToPayload({{GameItemType::TrashBin, 2}})});
    EXPECT_EQ(ref->Flying(), 3);
    // This is 1.6 s after the first opening: past the first landing at 1.1 s, but before 0.6 + 1.1
    // = 1.7 s, the earliest a newly added icon can land.
    driver->stepSeconds(1.0);
    EXPECT_TRUE(ref) << "the first item's arrival does not close the window under the others";
    EXPECT_EQ(Counts(), std::make_pair(1, 0));
    driver->stepSeconds(2.0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
}

// The run ends while the items are in the air, after 0, 1 or 2 of the 3 have arrived.
struct KillPoint {
    double after;
    const char* owed;  // as stored: [type, count, level, box]
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const KillPoint& k, std::ostream* os) {
    *os << "after " << k.after << " s";
}
// Adds the parameter to the fixture above and inherits its helpers; the TEST_F cases of the base
// are not run again for it.
class KilledMidFlightTest : public GameItemCollectWindowTest,
                            public ::testing::WithParamInterface<KillPoint> {};

TEST_P(KilledMidFlightTest, TheNextStartGrantsTheRestOnceAndTheBoxDoesNotPayAgain) {
    OpenFirstBox(kGift);
    ASSERT_NE(Shown<GameItemCollectWindow>(), nullptr) << "no rewarded ad: the box grants at once";
    driver->stepSeconds(GetParam().after);
    const std::pair<int, int> arrived = Counts();
    Kill();

    engine::PreferenceStore disk = StoreOnDisk();
    auto saved = ClassicGameData::Parse(disk.GetString(PlayerDataModel::GUEST_INFO_KEY));
    ASSERT_TRUE(saved && saved->giftStates);
    EXPECT_EQ(saved->giftStates->at(0), 1) << "the box was opened in the same save that owes the items";
    EXPECT_EQ(saved->items.itemcount[GameItemType::ChangeItem], arrived.first);
    EXPECT_EQ(saved->items.itemcount[GameItemType::TrashBin], arrived.second);
    // Arrived and owed must add up to the gift. After 1.3 s the record holds (1,0) and the list
    // still has two of type 1; after 1.8 s it holds (1,1) and the list has one.
    EXPECT_EQ(disk.GetString(GameItemCollectWindow::kPendingKey), GetParam().owed);

    StartGame();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
    EXPECT_EQ(Shown<GameItemCollectWindow>(), nullptr) << "the opened box does not open again";
    // Runs the bar past the box once more: the stored giftStates entry has to keep it from paying
    // a second time.
    hud()->UpdateGiftProgress(BoardUI::LevelProgress());
    driver->stepSeconds(3);
    EXPECT_EQ(Counts(), std::make_pair(1, 2));

    Kill();
    StartGame();
    EXPECT_EQ(Counts(), std::make_pair(1, 2)) << "granted once, not at every start";
}

// The times fall between the landings at 1.1, 1.6 and 2.1 s, so 0, 1 and 2 items have arrived.
// Cases are named by index because a test name cannot contain a decimal point.
INSTANTIATE_TEST_SUITE_P(AfterArrivals, KilledMidFlightTest,
                         ::testing::Values(KillPoint{0.5, "[[0,1,1,0],[1,2,1,0]]"},
                                           KillPoint{1.3, "[[1,2,1,0]]"}, KillPoint{1.8, "[[1,1,1,0]]"}),
                         [](const auto& p) { return "Kill" + std::to_string(p.index); });

TEST_F(GameItemCollectWindowTest, WithoutItsWindowABoxGrantsItsItemsStraightIntoTheRecord) {
    auto& files = ViewFactory::ResourceFiles();
    const std::string tpl = files.at("GameItemCollectWindow");
    files["GameItemCollectWindow"] = "prefabs/hall/no_such_window";
    OpenFirstBox(kGift);
    // The shared table is restored before the first check, so a failing assertion cannot leave the
    // bad path to later tests.
    files["GameItemCollectWindow"] = tpl;
    EXPECT_EQ(Shown<GameItemCollectWindow>(), nullptr);
    // No time has been stepped since the box opened, so the items were granted at once and not by
    // a flight.
    EXPECT_EQ(Counts(), std::make_pair(1, 2));

    Kill();
    engine::PreferenceStore disk = StoreOnDisk();
    auto saved = ClassicGameData::Parse(disk.GetString(PlayerDataModel::GUEST_INFO_KEY));
    ASSERT_TRUE(saved && saved->giftStates);
    EXPECT_EQ(saved->giftStates->at(0), 1);
    EXPECT_EQ(saved->items.itemcount[GameItemType::ChangeItem], 1);
    EXPECT_EQ(saved->items.itemcount[GameItemType::TrashBin], 2);
    EXPECT_FALSE(disk.HasKey(GameItemCollectWindow::kPendingKey)) << "nothing is left owed";
    StartGame();
    driver->stepSeconds(3);
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
}

TEST_F(GameItemCollectWindowTest, AnItemThatIsNoLongerOwedAddsNothingWhenItLands) {
    engine::Ref<GameItemCollectWindow> ref(Open<GameItemCollectWindow>({ItemInfo::ToPayload(kGift)}));
    driver->stepSeconds(1.3);  // the first has landed
    ASSERT_EQ(Counts(), std::make_pair(1, 0));
    // Pays the two bins still listed. Their icons go on flying and land at 1.6 and 2.1 s, where
    // they must find nothing owed.
    GameItemCollectWindow::GrantPending();  // the rest paid another way meanwhile
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
    driver->stepSeconds(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
}

TEST_F(GameItemCollectWindowTest, AHugeCountFliesAFewIconsAndGrantsItAll) {
    engine::Ref<GameItemCollectWindow> ref(
        Open<GameItemCollectWindow>({ItemInfo::ToPayload({{GameItemType::TrashBin, 1000000}})}));
    ASSERT_TRUE(ref);
    // At one icon every 0.5 s a million flights would take 500,000 s, so the icon number is capped
    // while the full amount is still granted.
    EXPECT_EQ(ref->Flying(), GameItemCollectWindow::kMaxIcons);
    driver->stepSeconds(5);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Counts(), std::make_pair(0, 1000000));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
}

TEST_F(GameItemCollectWindowTest, AnUnreadableOwedListIsKeptAsideAndGrantsNothing) {
    engine::PlayerPrefs::SetString(GameItemCollectWindow::kPendingKey, "[[0,");
    GameItemCollectWindow::GrantPending();
    EXPECT_EQ(Counts(), std::make_pair(0, 0));
    // The broken text is moved off the key, so a later start does not meet it again.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
    bool keptAside = false;
    const engine::PreferenceStore disk = StoreOnDisk();
    // rfind with position 0 is a prefix test, so whatever follows the suffix in the key does not
    // matter.
    for (const auto& [key, value] : disk.values())
        keptAside =
            keptAside || key.rfind(std::string(GameItemCollectWindow::kPendingKey) + "_UNREADABLE", 0) == 0;
    EXPECT_TRUE(keptAside);
}

// Shot to <build>/screenshots for people to look at; a few pixels are checked.
class GameItemCollectWindowTestLooks : public GameItemCollectWindowTest {
  public:
    // Set in the constructor because SetUp already starts the game, and the flag has to be in
    // place by then.
    GameItemCollectWindowTestLooks() { withCamera = true; }
};

TEST_F(GameItemCollectWindowTestLooks, LooksRight) {
    Open<GameItemCollectWindow>({ItemInfo::ToPayload(kGift)});
    driver->stepSeconds(1.0);  // the first icon on its way, the second one growing
    engine::SoftwareCanvas& shot = Shoot("game_item_collect_window");
    EXPECT_TRUE(Near(shot.DesignPixelAt({360, 640 + 170 + 30}), "#0b1020", 16)) << "the caption's pill";
}

}  // namespace
