/*
 * Writes the move journal out and loads or checks such an export. ExportJournal hands the
 * journal's entries, with the saved game record when there is one, to JournalExport::Write. In the
 * other direction LoadReplay parses a file and derives the rules' configuration from its first
 * game, and CheckReplay plays that result through JournalExport::Replay. Messages go to the
 * caller's error stream, and the commands return 0 or 1 as exit status. PlayerPrefs must already
 * be using the right store before an export, since the saved record is read from it.
 */
#include "app/ReplayCommand.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/PlayerPrefs.h"
#include "gameplay/GameRules.h"
#include "player/ClassicGameData.h"
#include "player/JournalExport.h"
#include "player/MoveJournal.h"
#include "player/PlayerDataModel.h"
#include "rules/Board.h"

namespace ReplayCommand {

namespace {

std::optional<ClassicGameData> SavedRecord() {
    // The key PlayerDataModel saves under, read without making the model.
    const bool sns = !engine::PlayerPrefs::GetString(PlayerDataModel::SNS_ID_KEY).empty();
    // A non-empty SNS id selects the user record, otherwise the guest record is read. With an id
    // set but no user record the result is nullopt; there is no fallback to the guest's.
    const std::string text = engine::PlayerPrefs::GetString(sns ? PlayerDataModel::USER_INFO_KEY
                                                                : PlayerDataModel::GUEST_INFO_KEY);
    if (text.empty()) return std::nullopt;
    return ClassicGameData::Parse(text);
}

}  // namespace

int ExportJournal(const std::string& target, std::ostream& out, std::ostream& err) {
    const std::vector<MoveJournal::Entry> entries = MoveJournal::All();
    const std::optional<ClassicGameData> record = SavedRecord();
    // Only a record the journal's last game led to is worth checking against.
    const ClassicGameData* end = entries.empty() ? nullptr : (record ? &*record : nullptr);
    if (target == "-") {
        JournalExport::Write(out, entries, end);
        // Buffered output can fail as late as the flush, so the stream is tested only after it.
        out.flush();
        if (!out) {
            err << "blockpuzzle: --export-journal: cannot write to standard output\n";
            return 1;
        }
        return 0;
    }
    std::ostringstream text;
    JournalExport::Write(text, entries, end);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file << text.str();
    // Closing writes out what is still buffered, so the one test below covers a failed open, write
    // or close.
    file.close();
    if (!file) {
        err << "blockpuzzle: --export-journal: cannot write " << target << "\n";
        return 1;
    }
    return 0;
}

std::optional<Replay> LoadReplay(const std::string& path, std::ostream& err) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << "blockpuzzle: --replay: cannot read " << path << "\n";
        return std::nullopt;
    }
    JournalExport::Error error;
    std::optional<JournalExport::Document> doc = JournalExport::Read(file, error);
    if (!doc) {
        err << "blockpuzzle: --replay: " << path << ":" << error.line << ": does not parse: " << error.why
            << "\n";
        return std::nullopt;
    }
    // The board size is taken from the first game, so an empty list has to be turned away before
    // front() is called.
    if (doc->games.empty()) {
        err << "blockpuzzle: --replay: " << path << " holds no game\n";
        return std::nullopt;
    }
    // The size of the first game's board; every game of one data folder has the same.
    const auto& first = doc->games.front().entries.front().f;
    const int rows = static_cast<int>(first[7]), cols = static_cast<int>(first[8]);
    if (!rules::Board::ValidSize(rows, cols)) {
        err << "blockpuzzle: --replay: " << path << ":" << doc->games.front().lines.front() << ": a board of "
            << rows << " x " << cols << " is larger than the rules play (32 x 32)\n";
        return std::nullopt;
    }
    // The document is moved before Config runs, as braces evaluate left to right; rows and cols
    // are copies, so they stay valid.
    return Replay{std::move(*doc), GameRules::Config(rows, cols)};
}

int CheckReplay(const std::string& path, std::ostream& err) {
    const std::optional<Replay> replay = LoadReplay(path, err);
    // LoadReplay has already written the reason to err.
    if (!replay) return 1;
    const JournalExport::Check check = JournalExport::Replay(replay->doc, replay->config);
    if (!check.matches) {
        err << "blockpuzzle: --replay: " << path << ":" << check.line << ": " << check.reason << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ReplayCommand
