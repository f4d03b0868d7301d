#pragma once
// Replays the journal of a game from its first state with the game's rules and compares each move's
// outcome, and the state it ends in, with what was stored. The record wins: a journal that does not
// replay to it is reported with its first differing entry.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/ClassicGameData.h"
#include "player/MoveJournal.h"
#include "util/IntGrid.h"

// The rule calls a replay needs.
class JournalRules {
  public:
    virtual ~JournalRules() = default;
    virtual const IntGrid* Shape(int type) const = 0;  // null for no shape
    virtual bool Fits(const IntGrid& board, const IntGrid& shape, int row, int col) const = 0;
    virtual int ClearBonus(int lines) const = 0;
    virtual int Level(int total, int level) const = 0;  // the level a total reaches from `level`
};

// Today's rules: MatrixHelper's fit test and the scoring of the player and level models.
class GameJournalRules : public JournalRules {
  public:
    const IntGrid* Shape(int type) const override;
    bool Fits(const IntGrid& board, const IntGrid& shape, int row, int col) const override;
    int ClearBonus(int lines) const override;
    int Level(int total, int level) const override;
};

struct ReplayResult {
    bool matches = false;
    std::optional<std::uint64_t> firstDiffering;  // the entry (or none: the end state differs)
    std::string reason;                           // empty when it matches
};

ReplayResult ReplayJournal(const std::vector<MoveJournal::Entry>& game, const ClassicGameData& record,
                           const JournalRules& rules);
