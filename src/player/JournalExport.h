#pragma once
// The move journal as JSON lines, one object per line with a "type", for people and other programs:
//   {"type":"state","seq":1,"start":"new"|"snapshot","score":..,"best":..,"total":..,"level":..,
//    "slots":[s0,s1,s2],"rows":10,"cols":10,"board":[row bits, bottom row first]}   a game's first state
//   {"type":"seed","seq":..,"source":1|0,"seed":..,"game":..}          the seed that dealt the game
//   {"type":"deal","seq":..,"slots":[..],"random":[w0,w1,w2,w3]}     pieces and the generator after
//   {"type":"place","seq":..,"slot":S,"row":R,"col":C,"cells":..,"lines":..,"points":..,"level":..,
//    "boxes":..,"packets":..}                                         a placement and its outcome
//   {"type":"item","seq":..,"item":0|1,"slot":..}  {"type":"revive","seq":..,"score":..}
//   {"type":"over","seq":..,"score":..}
//   {"type":"record","rows":..,"cols":..,"board":[..],"slots":[..],"score":..,"best":..,"total":..,
//    "level":..}                                     last: the saved game the last game must reach
// Row and column of a placement name the board cell under the piece's top-left square. Nothing in
// it depends on the clock, so the same games export the same bytes.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "player/ClassicGameData.h"
#include "player/JournalReplay.h"
#include "player/MoveJournal.h"

namespace JournalExport {

// One line (without its newline); an entry of an unknown kind gives an empty string.
std::string Line(const MoveJournal::Entry& e);
std::string RecordLine(const ClassicGameData& record);
// Every entry, then the record when there is one.
void Write(std::ostream& out, const std::vector<MoveJournal::Entry>& entries, const ClassicGameData* record);

struct Game {
    std::vector<MoveJournal::Entry> entries;
    std::vector<std::size_t> lines;  // the line (from 1) of each entry
};
struct Document {
    std::vector<Game> games;
    std::optional<ClassicGameData> record;
    std::size_t recordLine = 0;
};
struct Error {
    std::size_t line = 0;
    std::string why;
};
// The games of an export; on a line that does not parse, that line and why.
std::optional<Document> Read(std::istream& in, Error& error);

struct Check {
    bool matches = false;
    std::size_t line = 0;  // the first differing line (0 when it matches)
    std::string reason;
};
// Replays every game; the last one must also reach the record.
Check Replay(const Document& doc, const rules::Config& config);

}  // namespace JournalExport
