// A game's journal replays on the rules core: every recorded outcome and the end state must be what
// the core computes from the first state, and the first entry that is not is named.
#include "player/JournalReplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots/Bot.h"
#include "support/JournalFromCore.h"

namespace {

using Entry = MoveJournal::Entry;
using testsupport::CoreGame;

class JournalReplayTest : public ::testing::Test {
  protected:
    rules::Config config = testsupport::QuickConfig();
};

TEST_F(JournalReplayTest, AGamePlayedOnTheCoreReplaysToItsRecord) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        const CoreGame g = testsupport::PlayOnCore(config, seed, 60);
        const ReplayResult r = ReplayJournal(g.entries, g.record, config);
        EXPECT_TRUE(r.matches) << "seed " << seed << ": entry " << r.index.value_or(0) << ": " << r.reason;
        EXPECT_EQ(r.state.board, g.end.board);
        EXPECT_EQ(r.state.total, g.end.total);
        std::int64_t boxes = 0, packets = 0;
        for (const Entry& e : g.entries)
            if (e.kind == 'P') boxes += e.f[7], packets += e.f[8];
        EXPECT_GT(boxes, 0) << "seed " << seed << ": chests opened on the way";
        EXPECT_GT(packets, 0) << "seed " << seed << ": packets earned on the way";
        EXPECT_GT(g.end.level, 2) << "seed " << seed;
    }
}

// Every field of a placement's outcome is compared: one off by one is reported at that entry.
TEST_F(JournalReplayTest, AnEditedOutcomeIsReportedAtItsEntry) {
    const CoreGame g = testsupport::PlayOnCore(config, 4, 60);
    size_t place = 0;
    while (g.entries[place].kind != 'P' || g.entries[place].f[4] == 0)
        ++place;  // a placement that clears lines
    const char* fields[] = {"cells", "lines", "points", "level", "boxes", "packets"};
    for (size_t field = 3; field < 9; ++field) {
        std::vector<Entry> edited = g.entries;
        edited[place].f[field] += 1;
        const ReplayResult r = ReplayJournal(edited, g.record, config);
        EXPECT_FALSE(r.matches) << fields[field - 3];
        EXPECT_EQ(r.index, place) << fields[field - 3];
        EXPECT_EQ(r.firstDiffering, edited[place].seq) << fields[field - 3];
        EXPECT_FALSE(r.endDiffers);
    }
}

TEST_F(JournalReplayTest, MovesThatCannotBeMadeAreReported) {
    const CoreGame g = testsupport::PlayOnCore(config, 5, 30);
    size_t place = 0;
    while (g.entries[place].kind != 'P')
        ++place;
    struct Edit {
        const char* name;
        size_t field;
        std::int64_t value;
    };
    for (const Edit& e :
         {Edit{"off the board", 1, 40}, Edit{"no such slot", 0, 3}, Edit{"left of it", 2, -1}}) {
        std::vector<Entry> edited = g.entries;
        edited[place].f[e.field] = e.value;
        const ReplayResult r = ReplayJournal(edited, g.record, config);
        EXPECT_FALSE(r.matches) << e.name;
        EXPECT_EQ(r.index, place) << e.name;
    }
    // The same placement twice: its slot is empty the second time.
    std::vector<Entry> twice = g.entries;
    twice.insert(twice.begin() + static_cast<long>(place) + 1, g.entries[place]);
    EXPECT_EQ(ReplayJournal(twice, g.record, config).index, place + 1);
}

// A refill after the slots emptied is the generator's own from the recorded random state: other
// pieces, or the stream left elsewhere, are reported at that deal.
TEST_F(JournalReplayTest, ARefillThatIsNotTheGeneratorsIsReported) {
    const CoreGame g = testsupport::PlayOnCore(config, 10, 30);
    size_t deal = 2;
    while (g.entries[deal].kind != 'D')
        ++deal;  // the first refill after a placement
    ASSERT_EQ(g.entries[deal - 1].kind, 'P');
    for (size_t field : {size_t{0}, size_t{2}, size_t{4}}) {
        std::vector<Entry> edited = g.entries;
        edited[deal].f[field] = field < 3 ? (edited[deal].f[field] == 1 ? 2 : 1) : edited[deal].f[field] ^ 1;
        const ReplayResult r = ReplayJournal(edited, config, nullptr);
        EXPECT_FALSE(r.matches) << "field " << field;
        EXPECT_EQ(r.index, deal) << "field " << field;
    }
}

TEST_F(JournalReplayTest, TheEndMustBeTheRecord) {
    const CoreGame g = testsupport::PlayOnCore(config, 6, 40);
    struct Edit {
        const char* name;
        std::function<void(ClassicGameData&)> edit;
    };
    const std::vector<Edit> edits = {
        {"board", [](ClassicGameData& d) { (*d.chessboard)(0, 0) = 1 - (*d.chessboard)(0, 0); }},
        {"pieces", [](ClassicGameData& d) { (*d.slotbricks)[0] = (*d.slotbricks)[0] == 1 ? 2 : 1; }},
        {"score", [](ClassicGameData& d) { ++d.score; }},
        {"total", [](ClassicGameData& d) { ++d.totalscore; }},
        {"level", [](ClassicGameData& d) { ++d.currentLevel; }},
    };
    for (const Edit& e : edits) {
        ClassicGameData record = g.record;
        e.edit(record);
        const ReplayResult r = ReplayJournal(g.entries, record, config);
        EXPECT_FALSE(r.matches) << e.name;
        EXPECT_TRUE(r.endDiffers) << e.name;
    }
    EXPECT_TRUE(ReplayJournal(g.entries, config, nullptr).matches) << "without a record the moves alone";
}

// A snapshot taken mid-level (a store of an earlier version, or after a mismatch) knows nothing of
// the chests: those its progress has reached are open, so the next moves open no chest twice.
TEST_F(JournalReplayTest, ASnapshotMidLevelGoesOnWithItsChestsOpen) {
    const CoreGame g = testsupport::PlayOnCore(config, 9, 80);
    int tried = 0;
    for (size_t i = 1; i + 1 < g.entries.size(); ++i) {
        const rules::State& s = g.after[i];
        if (s.giftOpened == 0 || g.entries[i + 1].kind != 'P') continue;
        std::vector<Entry> resumed{{0, 'S', testsupport::StateFields(s)}};
        Entry deal{0, 'D', {}};
        for (rules::ShapeId p : s.slots)
            deal.f.push_back(static_cast<std::int64_t>(p));
        resumed.push_back(deal);
        resumed.insert(resumed.end(), g.entries.begin() + static_cast<long>(i) + 1, g.entries.end());
        const ReplayResult r = ReplayJournal(resumed, g.record, config);
        EXPECT_TRUE(r.matches) << "from entry " << i << ": entry " << r.index.value_or(0) << ", " << r.reason;
        ++tried;
    }
    EXPECT_GT(tried, 0) << "some snapshots have an open chest";
}

// The seed entry another version writes after a new game: tolerated, and taken as the streams'
// start; a journal without it, and deals of an older form without their random state, replay too.
TEST_F(JournalReplayTest, SeedEntriesAndOlderDealsAreRead) {
    const CoreGame g = testsupport::PlayOnCore(config, 7, 30);
    std::vector<Entry> seeded = g.entries;
    seeded.insert(seeded.begin() + 1, Entry{0, 'K', {1, -7, 0}});
    const ReplayResult r = ReplayJournal(seeded, g.record, config);
    EXPECT_TRUE(r.matches) << r.reason;
    std::vector<Entry> old = g.entries;
    for (Entry& e : old)
        if (e.kind == 'D') e.f.resize(3);
    EXPECT_TRUE(ReplayJournal(old, g.record, config).matches);
    std::vector<Entry> bad = g.entries;
    bad.insert(bad.begin() + 1, Entry{0, 'K', {}});
    EXPECT_EQ(ReplayJournal(bad, g.record, config).index, 1u);
}

TEST_F(JournalReplayTest, AJournalWithoutAFirstStateOrWithAnUnknownEntryIsReported) {
    const CoreGame g = testsupport::PlayOnCore(config, 8, 10);
    std::vector<Entry> headless(g.entries.begin() + 1, g.entries.end());
    EXPECT_FALSE(ReplayJournal(headless, g.record, config).matches);
    EXPECT_FALSE(ReplayJournal({}, g.record, config).matches);
    std::vector<Entry> unknown = g.entries;
    unknown.push_back({99, 'Z', {}});
    EXPECT_EQ(ReplayJournal(unknown, g.record, config).index, unknown.size() - 1);
    std::vector<Entry> wide = g.entries;
    wide.front().f[8] = 40;  // a board wider than the core plays
    EXPECT_EQ(ReplayJournal(wide, g.record, config).index, 0u);
}

}  // namespace
