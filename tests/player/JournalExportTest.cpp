// The journal as JSON lines: what is written reads back as the same entries, replays to its record,
// names the line of an edited placement, and refuses a line that does not parse by its number.
#include "player/JournalExport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "support/JournalFromCore.h"

namespace {

using Entry = MoveJournal::Entry;

// Plays games on the rules core, writes their journal as JSON lines and checks what reading and
// replaying those lines gives. Exported() fills first, second and entries and returns the text;
// the tests split it into lines, change one, join them again and pass the result to Read and then
// Replay. The fields it fills are empty until it runs, so a test calls it before using them. Line
// indexes in the tests count from 0, reported line numbers from 1.
class JournalExportTest : public ::testing::Test {
  protected:
    // Two games one after the other, a seed entry in the second, and the second game's record.
    std::string Exported() {
        first = testsupport::PlayOnCore(config, 11, 20);
        second = testsupport::PlayOnCore(config, 12, 25);
        // The second game is renumbered to go on from the first one's last seq, so both read as
        // one journal. If the first ends at 30, the second's opening entry gets 31, the added seed
        // 32 and the next entry 33.
        std::vector<Entry> all = first.entries;
        std::uint64_t seq = all.back().seq;
        for (size_t i = 0; i < second.entries.size(); ++i) {
            Entry e = second.entries[i];
            e.seq = ++seq;
            all.push_back(e);
            // The seed goes right behind the second game's first entry and takes a seq of its own.
            // Its negative value shows that the sign survives the trip through JSON.
            if (i == 0) all.push_back({++seq, 'K', {1, -42, 1}});
        }
        entries = all;
        std::ostringstream out;
        JournalExport::Write(out, all, &second.record);
        return out.str();
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        // getline drops the newline and yields no extra string after a final one, so Join restores
        // any text that ends in a newline.
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    static std::string Join(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines)
            s += l + "\n";
        return s;
    }
    static std::optional<JournalExport::Document> Read(const std::string& text, JournalExport::Error& e) {
        std::istringstream in(text);
        return JournalExport::Read(in, e);
    }
    rules::Config config = testsupport::QuickConfig();
    testsupport::CoreGame first, second;
    std::vector<Entry> entries;
};

TEST_F(JournalExportTest, LinesReadBackAsTheEntriesAndReplayToTheRecord) {
    const std::string text = Exported();
    const auto lines = Lines(text);
    // One line for each entry, plus the record at the end.
    ASSERT_EQ(lines.size(), entries.size() + 1);
    const Json place = Json::parse(lines[2]);
    EXPECT_EQ(place["type"], "place");
    for (const char* key : {"slot", "row", "col", "cells", "lines", "points", "level", "boxes", "packets"})
        EXPECT_TRUE(place.contains(key)) << key;
    EXPECT_EQ(Json::parse(lines.front())["type"], "state");
    EXPECT_EQ(Json::parse(lines.back())["type"], "record");
    // The second game's first entry is at index first.entries.size(), so the seed is one further.
    const Json seed = Json::parse(lines[first.entries.size() + 1]);
    EXPECT_EQ(seed["type"], "seed");
    EXPECT_EQ(seed["seed"], -42);

    JournalExport::Error error;
    const auto doc = Read(text, error);
    ASSERT_TRUE(doc) << error.line << ": " << error.why;
    ASSERT_EQ(doc->games.size(), 2u);
    // The two games put back together must equal the entries written, so the split into games
    // loses and reorders nothing.
    std::vector<Entry> back = doc->games[0].entries;
    back.insert(back.end(), doc->games[1].entries.begin(), doc->games[1].entries.end());
    EXPECT_EQ(back, entries);
    EXPECT_EQ(doc->games[1].lines.front(), first.entries.size() + 1);
    ASSERT_TRUE(doc->record);
    EXPECT_EQ(doc->record->chessboard, second.record.chessboard);
    EXPECT_EQ(doc->record->totalscore, second.record.totalscore);
    const JournalExport::Check check = JournalExport::Replay(*doc, config);
    EXPECT_TRUE(check.matches) << check.line << ": " << check.reason;

    std::ostringstream again;
    // Writes what was read, not the originals, so a value changed on the way in would show in the
    // bytes.
    JournalExport::Write(again, back, &*doc->record);
    EXPECT_EQ(again.str(), text) << "read and written again, the same bytes";
}

// An edited placement in either game is reported at its line; an edited record at the record's.
TEST_F(JournalExportTest, AnEditedPlacementIsReportedAtItsLine) {
    auto lines = Lines(Exported());
    // One start in each game; from there the loop goes forward to the nearest placement.
    for (size_t at : {size_t{2}, first.entries.size() + 5}) {
        auto edited = lines;
        size_t line = at;
        while (Json::parse(edited[line])["type"] != "place")
            ++line;
        Json j = Json::parse(edited[line]);
        // The line stays well formed, so Read accepts it and only the replay can notice the
        // difference.
        j["points"] = j["points"].get<int>() + 1;
        edited[line] = j.dump();
        JournalExport::Error error;
        const auto doc = Read(Join(edited), error);
        ASSERT_TRUE(doc);
        const auto check = JournalExport::Replay(*doc, config);
        EXPECT_FALSE(check.matches);
        EXPECT_EQ(check.line, line + 1) << "lines count from 1";
    }
    auto edited = lines;
    Json record = Json::parse(edited.back());
    // The moves are untouched here, so the mismatch belongs to the record, which is the last line.
    record["score"] = record["score"].get<int>() + 1;
    edited.back() = record.dump();
    JournalExport::Error error;
    const auto check = JournalExport::Replay(*Read(Join(edited), error), config);
    EXPECT_FALSE(check.matches);
    EXPECT_EQ(check.line, lines.size());
}

TEST_F(JournalExportTest, ALineThatDoesNotParseIsNamed) {
    const auto lines = Lines(Exported());
    struct Bad {
        const char* name;
        size_t at;  // the line replaced (from 0)
        std::string text;
    };
    // Each case replaces one line of an otherwise good export. The state for the wrong board size
    // declares 10 by 10, which needs 100 cells, but lists one. The move before any state replaces
    // the opening state itself.
    const std::vector<Bad> cases = {
        {"not JSON", 3, "{\"type\":\"place\","},
        {"not an object", 3, "[1,2]"},
        {"no type", 3, "{\"seq\":4}"},
        {"unknown type", 3, "{\"type\":\"teleport\",\"seq\":4}"},
        {"a field missing", 2, "{\"type\":\"place\",\"seq\":3,\"slot\":0,\"row\":9}"},
        {"a field of text", 2,
         "{\"type\":\"place\",\"seq\":3,\"slot\":\"0\",\"row\":9,\"col\":0,\"cells\":1,\"lines\":0,"
         "\"points\":1,\"level\":1,\"boxes\":0,\"packets\":0}"},
        {"a move before any state", 0, "{\"type\":\"over\",\"seq\":1,\"score\":0}"},
        {"a board of the wrong size", 0,
         "{\"type\":\"state\",\"seq\":1,\"start\":\"new\",\"score\":0,\"best\":0,\"total\":0,\"level\":1,"
         "\"slots\":[0,0,0],\"rows\":10,\"cols\":10,\"board\":[0]}"},
        {"an empty line", 4, ""},
    };
    for (const Bad& b : cases) {
        auto edited = lines;
        edited[b.at] = b.text;
        JournalExport::Error error;
        EXPECT_FALSE(Read(Join(edited), error)) << b.name;
        EXPECT_EQ(error.line, b.at + 1) << b.name;
        EXPECT_FALSE(error.why.empty()) << b.name;
    }
    auto after = lines;
    // The copied placement was accepted at its own place, so only its position after the record
    // can be the reason for refusal.
    after.push_back(lines[2]);
    JournalExport::Error error;
    EXPECT_FALSE(Read(Join(after), error)) << "nothing after the record";
    EXPECT_EQ(error.line, after.size());
}

}  // namespace
