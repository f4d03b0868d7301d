#pragma once
// The journal on the command line: --export-journal writes the data folder's games as JSON lines
// (player/JournalExport.h), --replay --headless checks an export against the rules core. Both read
// the store in use (engine::PlayerPrefs); the check also reads the game's configuration from it and
// from the packaged data, and writes nothing.
#include <iosfwd>
#include <optional>
#include <string>

#include "player/JournalExport.h"

namespace ReplayCommand {

// Writes every game the journal holds and the saved record to `target` (a file, or "-" for `out`).
// 0, or 1 with one line on `err`.
int ExportJournal(const std::string& target, std::ostream& out, std::ostream& err);

// An export and the rules of the data folder for its board; none, with one line on `err`, when the
// file cannot be read, a line does not parse or it holds no game.
struct Replay {
    JournalExport::Document doc;
    rules::Config config;
};
std::optional<Replay> LoadReplay(const std::string& file, std::ostream& err);

// 0 when every recorded outcome and the end state replay as recorded; 1 with the first differing
// line (or the line that does not parse) on `err`.
int CheckReplay(const std::string& file, std::ostream& err);

}  // namespace ReplayCommand
