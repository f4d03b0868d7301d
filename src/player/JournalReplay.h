#pragma once
// Replays the journal of a game from its first state with the rules core (rules::Apply) and compares
// each move's outcome, and the state it ends in, with what was stored. The record wins: a journal
// that does not replay to it is reported with its first differing entry.
//
// What the replay takes from each entry (see MoveJournal.h for their fields):
//   'S' / 'N'  the first state: board, pieces, scores, level; a snapshot's open chests are those its
//              progress has reached (the game opens a chest on the move that reaches it), a new
//              game has none open
//   'K'        the game's seed: both random streams as rules::NewState seeds them
//   'D'        the pieces dealt and the pieces' random state after the deal; the refill after a
//              placement that emptied the slots must be the one the rules deal from the last
//              recorded random state (when the deal before recorded it)
//   'P'        one rules::Apply of the placement; its cells, lines, points, level, boxes and packets
//              must be what was stored
//   'I'        a deleted piece leaves its slot (new pieces arrive as the next deal)
//   'R'        the revived score;  'G' nothing
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/ClassicGameData.h"
#include "player/MoveJournal.h"
#include "rules/Game.h"

// The replay one entry at a time, for a view that shows it as it goes.
class JournalReplayer {
  public:
    explicit JournalReplayer(rules::Config config) : _config(std::move(config)) {}
    // Takes the game's next entry (the first one must be its first state); false, with why, when it
    // differs from what the rules make of it.
    bool Take(const MoveJournal::Entry& e, std::string& why);
    // Whether the state is the record's; false, with why, when not.
    bool Reaches(const ClassicGameData& record, std::string& why) const;

    const rules::State& state() const { return _state; }
    const rules::Config& config() const { return _config; }
    // The last placement's outcome (none before the first).
    const std::optional<rules::Outcome>& lastOutcome() const { return _last; }

  private:
    rules::Config _config;
    rules::State _state;
    bool _started = false;
    bool _refillDue = false;    // the last placement emptied the slots and the rules dealt
    bool _streamKnown = false;  // the pieces' random state is the recorded one
    std::optional<rules::Outcome> _last;
};

struct ReplayResult {
    bool matches = false;
    std::optional<std::uint64_t> firstDiffering;  // the entry's seq (or none: the end state differs)
    std::optional<std::size_t> index;             // its position in the game's entries
    std::string reason;                           // empty when it matches
    bool endDiffers = false;                      // every move matched; the end is not the record
    rules::State state;                           // where the replay stopped
};

// `config` is what the game was played by; its board size is taken from the first state. Without a
// record only the moves are checked (a game that ended long ago has none).
ReplayResult ReplayJournal(const std::vector<MoveJournal::Entry>& game, const rules::Config& config,
                           const ClassicGameData* record);
inline ReplayResult ReplayJournal(const std::vector<MoveJournal::Entry>& game, const ClassicGameData& record,
                                  const rules::Config& config) {
    return ReplayJournal(game, config, &record);
}
