/*
 * Rebuilds a game's rules state one journal entry at a time and stops at the first entry that
 * disagrees with it. ReplayJournal hands the entries in order to JournalReplayer::Take, then asks
 * Reaches to compare the end state when there is a record. Two flags carry knowledge between
 * entries: a placement notes whether the rules refilled the slots, and a deal notes whether it
 * recorded the random state, which together decide if the next deal can be checked.
 */
#include "player/JournalReplay.h"

#include <algorithm>

namespace {

// Fields 0 to 3 are score, best, total and level, 4 to 6 the slots, 7 and 8 the board size, then
// one number per row, so a board of 10 rows needs exactly 19 fields. On false, config and s may
// already be partly overwritten.
bool ReadState(const MoveJournal::Entry& e, rules::Config& config, rules::State& s) {
    if (e.f.size() < 9) return false;
    const std::int64_t rows = e.f[7], cols = e.f[8];
    // The clamp comes before the narrowing to int: 4294967306 rows is tested as 1000 instead of
    // being cut down to 10.
    if (!rules::Board::ValidSize(static_cast<int>(std::clamp<std::int64_t>(rows, 0, 1000)),
                                 static_cast<int>(std::clamp<std::int64_t>(cols, 0, 1000))) ||
        e.f.size() != static_cast<size_t>(9 + rows))
        return false;
    config.rows = static_cast<int>(rows);
    config.cols = static_cast<int>(cols);
    s = rules::State{};
    s.board = rules::Board::Empty(config.rows, config.cols);
    for (int r = 0; r < config.rows; ++r) {
        const std::int64_t bits = e.f[static_cast<size_t>(9 + r)];
        // No bit may lie beyond the last column: with 10 columns 1023 is a full row and 1024 is
        // refused.
        if (bits < 0 || (bits >> config.cols) != 0) return false;
        s.board.bits[static_cast<size_t>(r)] = static_cast<uint32_t>(bits);
    }
    s.score = static_cast<int32_t>(e.f[0]);
    s.best = static_cast<int32_t>(e.f[1]);
    s.total = static_cast<int32_t>(e.f[2]);
    s.level = static_cast<int32_t>(e.f[3]);
    for (size_t i = 0; i < 3; ++i)
        s.slots[i] =
            rules::IsShape(e.f[4 + i]) ? static_cast<rules::ShapeId>(e.f[4 + i]) : rules::ShapeId::None;
    // A snapshot taken mid-level has opened every chest its progress reached.
    if (e.kind == 'S') {
        const float progress = config.levels.Progress(s.level, s.total);
        const auto bar = config.gifts.BarChests(s.level, config.cash.CarriesPacket(s.level, s.level));
        // Bit i of giftOpened stands for bar.chests[i]; the bound of 32 keeps the shift within the
        // mask's width.
        for (int i = 0; i < bar.count && i < 32; ++i)
            if (rules::GiftRules::OpenAt(bar.chests[i].rate, progress)) s.giftOpened |= uint32_t{1} << i;
    }
    // The entry does not store whether the game is over, so it is derived here, once board and
    // slots are both filled in.
    s.over = !rules::AnyPieceFits(s);
    return true;
}

// The sizes are compared first, so the loops read only cells both boards have. A grid cell counts
// as filled only when it is exactly 1.
bool SameBoard(const IntGrid& grid, const rules::Board& board) {
    if (grid.rows() != board.rows || grid.cols() != board.cols) return false;
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c)
            if ((grid(r, c) == 1) != board.Get(r, c)) return false;
    return true;
}

std::vector<int> SlotValues(const rules::State& s) {
    std::vector<int> v;
    for (rules::ShapeId p : s.slots)
        v.push_back(static_cast<int>(p));
    return v;
}

}  // namespace

// Entries must come in journal order, since each is judged against the state the earlier ones
// left. A false return does not undo what the entry already changed, so the replay cannot continue
// from there.
bool JournalReplayer::Take(const MoveJournal::Entry& e, std::string& why) {
    rules::State& s = _state;
    auto fail = [&](const char* what) {
        why = what;
        return false;
    };
    const bool firstState = e.kind == 'S' || e.kind == 'N';
    if (!_started && !firstState) return fail("the game has no first state");
    if (_started && firstState) return fail("a first state inside the game");
    switch (e.kind) {
        case 'S':
        case 'N':
            if (!ReadState(e, _config, s)) return fail("an unreadable first state");
            _started = true;
            break;
        case 'K': {
            if (e.f.size() < 2) return fail("a seed without its value");
            // Only the two random streams are taken from the seeded state; board, slots and scores
            // stay as the first state set them.
            const rules::State seeded = rules::NewState(_config, static_cast<uint64_t>(e.f[1]));
            s.pieces = seeded.pieces;
            s.chests = seeded.chests;
            _streamKnown = true;
            break;
        }
        case 'D':
            if (e.f.size() < 3) return fail("a deal without its pieces");
            // A refill the rules dealt themselves (in Apply) from the recorded stream: the same
            // pieces, and the stream where the deal left it.
            if (_refillDue && _streamKnown) {
                // Apply has already put its own pieces in the slots and advanced the stream, so
                // both must be compared before the code below overwrites them. A deal that no
                // placement caused is taken as it stands.
                for (size_t k = 0; k < 3; ++k)
                    if (e.f[k] != static_cast<std::int64_t>(s.slots[k]))
                        return fail("the deal is not the generator's");
                if (e.f.size() >= 7)
                    for (size_t k = 0; k < 4; ++k)
                        if (static_cast<uint64_t>(e.f[3 + k]) != s.pieces[k])
                            return fail("the deal is not the generator's");
            }
            _refillDue = false;
            _streamKnown = e.f.size() >= 7;
            for (size_t k = 0; k < 3; ++k)
                s.slots[k] =
                    rules::IsShape(e.f[k]) ? static_cast<rules::ShapeId>(e.f[k]) : rules::ShapeId::None;
            // The recorded words become the stream the next refill is dealt from. A deal with only
            // its three pieces leaves the stream unknown, and the next refill goes unchecked.
            if (e.f.size() >= 7)
                for (size_t k = 0; k < 4; ++k)
                    s.pieces[k] = static_cast<uint64_t>(e.f[3 + k]);
            s.over = !rules::AnyPieceFits(s);
            break;
        case 'P': {
            if (e.f.size() != 9) return fail("a placement of another form");
            const std::int64_t slot = e.f[0];
            if (slot < 0 || slot > 2) return fail("no such slot");
            const rules::ShapeId id = s.slots[static_cast<size_t>(slot)];
            if (id == rules::ShapeId::None) return fail("the slot is empty");
            // The journal names the cell under the piece's top-left square; the core the bottom-left
            // corner of its box.
            const std::int64_t row = e.f[1] - (rules::ShapeOf(id).height - 1), col = e.f[2];
            // By now row is the bottom of the piece's box: a piece 3 high recorded at row 5 gives
            // 5 - (3 - 1) = 3. The range is tested on the 64-bit values, before they are narrowed
            // for the move.
            if (row < -128 || row > 127 || col < -128 || col > 127) return fail("the piece does not fit");
            rules::Outcome o = rules::Apply(
                s, _config,
                rules::Move::Place(static_cast<int>(slot), static_cast<int>(row), static_cast<int>(col)));
            if (!o.ok()) return fail("the piece does not fit");
            // The order must match fields 3 to 8 of the entry, as they are compared by position.
            // Boxes and packets are compared by number only, and are counted here because o is
            // moved away below.
            const std::int64_t got[] = {o.cells,
                                        o.lines.Count(),
                                        o.points,
                                        o.levelAfter,
                                        static_cast<std::int64_t>(o.boxes.size()),
                                        static_cast<std::int64_t>(o.packets.size())};
            _refillDue = o.dealt;
            // Stored before the comparison, so lastOutcome() also shows the outcome of a placement
            // that differs.
            _last = std::move(o);
            if (!std::equal(std::begin(got), std::end(got), e.f.begin() + 3))
                return fail("the move's outcome differs");
            break;
        }
        case 'I':
            if (e.f.size() != 2) return fail("an item use of another form");
            // Only item 1 with a slot from 0 to 2 changes the state; other uses are accepted
            // without effect.
            if (e.f[0] == 1 && e.f[1] >= 0 && e.f[1] <= 2)
                s.slots[static_cast<size_t>(e.f[1])] = rules::ShapeId::None;
            break;
        case 'R':
            if (e.f.empty()) return fail("a revive without its score");
            s.score = static_cast<int32_t>(e.f[0]);
            break;
        case 'G':
            break;
        default:
            return fail("an unknown entry");
    }
    return true;
}

// Board, pieces and scores are compared in that order, and why names the first that differs. The
// best score is not compared.
bool JournalReplayer::Reaches(const ClassicGameData& record, std::string& why) const {
    if (!record.chessboard || !SameBoard(*record.chessboard, _state.board)) {
        why = "the board differs from the record's";
        return false;
    }
    std::vector<int> slots = record.slotbricks ? *record.slotbricks : std::vector<int>{};
    // A missing or short list is padded with 0 and a longer one cut to three. Numbers that are no
    // shape also become 0, so an empty slot matches only while ShapeId::None is 0.
    slots.resize(3, 0);
    for (int& v : slots)
        v = rules::IsShape(v) ? v : 0;
    if (slots != SlotValues(_state)) {
        why = "the pieces differ from the record's";
        return false;
    }
    if (record.score != _state.score || record.totalscore != _state.total ||
        record.currentLevel != _state.level) {
        why = "the score or level differs from the record's";
        return false;
    }
    return true;
}

ReplayResult ReplayJournal(const std::vector<MoveJournal::Entry>& game, const rules::Config& config,
                           const ClassicGameData* record) {
    ReplayResult result;
    JournalReplayer replayer(config);
    auto differs = [&](size_t i, std::string why) {
        // An empty game has no entry to point at, so firstDiffering and index stay unset.
        if (i < game.size()) {
            result.firstDiffering = game[i].seq;
            result.index = i;
        }
        result.reason = std::move(why);
        result.state = replayer.state();
        return result;
    };
    if (game.empty()) return differs(0, "the game has no first state");
    std::string why;
    for (size_t i = 0; i < game.size(); ++i)
        if (!replayer.Take(game[i], why)) return differs(i, why);
    if (record && !replayer.Reaches(*record, why)) {
        // Every entry passed, so the last one is reported, and endDiffers tells this case from a
        // last entry that itself failed.
        result.endDiffers = true;
        return differs(game.size() - 1, why);
    }
    result.matches = true;
    result.state = replayer.state();
    return result;
}
