#include "player/JournalReplay.h"

#include <algorithm>

#include "player/LevelScoreModel.h"
#include "player/MatrixHelper.h"
#include "player/PlayerDataModel.h"

const IntGrid* GameJournalRules::Shape(int type) const {
    const MatrixData* m = MatrixHelper::Instance().FindMatrix(type);
    return m ? &m->matrix : nullptr;
}

bool GameJournalRules::Fits(const IntGrid& board, const IntGrid& shape, int row, int col) const {
    const int h = shape.rows();
    for (int k = 0; k < h; ++k) {
        for (int l = 0; l < shape.cols(); ++l) {
            if (shape(k, l) == 0) continue;
            const int r = row - (h - 1 - k), c = col + l;
            if (r < 0 || c < 0 || r >= board.rows() || c >= board.cols() || board(r, c) == 1) return false;
        }
    }
    return true;
}

int GameJournalRules::ClearBonus(int lines) const {
    return PlayerDataModel::Instance().GetClearScore(lines);
}

int GameJournalRules::Level(int total, int level) const {
    auto& levels = LevelScoreModel::Instance();
    if (total < levels.GetCurrentStartLevelScore(level + 1)) return level;
    return std::max(level, levels.GetCurrentLevel(total));
}

namespace {

struct State {
    IntGrid board{10, 10};
    std::vector<int> slots{0, 0, 0};
    int score = 0, highscore = 0, total = 0, level = 1;
};

bool ReadState(const MoveJournal::Entry& e, State& s) {
    if (e.f.size() < 9) return false;
    s.score = static_cast<int>(e.f[0]);
    s.highscore = static_cast<int>(e.f[1]);
    s.total = static_cast<int>(e.f[2]);
    s.level = static_cast<int>(e.f[3]);
    s.slots = {static_cast<int>(e.f[4]), static_cast<int>(e.f[5]), static_cast<int>(e.f[6])};
    const int rows = static_cast<int>(e.f[7]), cols = static_cast<int>(e.f[8]);
    if (rows <= 0 || cols <= 0 || rows > 64 || cols > 63 || e.f.size() != static_cast<size_t>(9 + rows))
        return false;
    s.board = IntGrid(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            s.board(r, c) = (e.f[static_cast<size_t>(9 + r)] >> c) & 1;
    return true;
}

ReplayResult Differs(const MoveJournal::Entry* e, std::string why) {
    ReplayResult r;
    if (e) r.firstDiffering = e->seq;
    r.reason = std::move(why);
    return r;
}

}  // namespace

ReplayResult ReplayJournal(const std::vector<MoveJournal::Entry>& game, const ClassicGameData& record,
                           const JournalRules& rules) {
    if (game.empty() || (game.front().kind != 'S' && game.front().kind != 'N'))
        return Differs(game.empty() ? nullptr : &game.front(), "the game has no first state");
    State s;
    for (const MoveJournal::Entry& e : game) {
        switch (e.kind) {
            case 'S':
            case 'N':
                if (&e != &game.front()) return Differs(&e, "a first state inside the game");
                if (!ReadState(e, s)) return Differs(&e, "an unreadable first state");
                break;
            case 'D':
                if (e.f.size() < 3) return Differs(&e, "a deal without its pieces");
                s.slots = {static_cast<int>(e.f[0]), static_cast<int>(e.f[1]), static_cast<int>(e.f[2])};
                break;
            case 'P': {
                if (e.f.size() != 9) return Differs(&e, "a placement of another form");
                const int slot = static_cast<int>(e.f[0]), row = static_cast<int>(e.f[1]),
                          col = static_cast<int>(e.f[2]);
                if (slot < 0 || slot > 2) return Differs(&e, "no such slot");
                const IntGrid* shape = rules.Shape(s.slots[static_cast<size_t>(slot)]);
                if (!shape || !rules.Fits(s.board, *shape, row, col))
                    return Differs(&e, "the piece does not fit");
                int cells = 0;
                for (int k = 0; k < shape->rows(); ++k)
                    for (int l = 0; l < shape->cols(); ++l)
                        if ((*shape)(k, l) != 0) {
                            s.board(row - (shape->rows() - 1 - k), col + l) = 1;
                            ++cells;
                        }
                std::vector<int> fullRows, fullCols;
                for (int r = 0; r < s.board.rows(); ++r) {
                    bool full = true;
                    for (int c = 0; c < s.board.cols() && full; ++c)
                        full = s.board(r, c) == 1;
                    if (full) fullRows.push_back(r);
                }
                for (int c = 0; c < s.board.cols(); ++c) {
                    bool full = true;
                    for (int r = 0; r < s.board.rows() && full; ++r)
                        full = s.board(r, c) == 1;
                    if (full) fullCols.push_back(c);
                }
                for (int r : fullRows)
                    for (int c = 0; c < s.board.cols(); ++c)
                        s.board(r, c) = 0;
                for (int c : fullCols)
                    for (int r = 0; r < s.board.rows(); ++r)
                        s.board(r, c) = 0;
                const int lines = static_cast<int>(fullRows.size() + fullCols.size());
                const int points = cells + (lines > 0 ? rules.ClearBonus(lines) : 0);
                s.score += points;
                s.highscore = std::max(s.highscore, s.score);
                s.total += points;
                s.level = rules.Level(s.total, s.level);
                s.slots[static_cast<size_t>(slot)] = 0;
                if (e.f[3] != cells || e.f[4] != lines || e.f[5] != points || e.f[6] != s.level)
                    return Differs(&e, "the move's outcome differs");
                break;
            }
            case 'I':
                if (e.f.size() != 2) return Differs(&e, "an item use of another form");
                if (e.f[0] == 1 && e.f[1] >= 0 && e.f[1] <= 2) s.slots[static_cast<size_t>(e.f[1])] = 0;
                break;
            case 'R':
                if (e.f.empty()) return Differs(&e, "a revive without its score");
                s.score = static_cast<int>(e.f[0]);
                break;
            case 'G':
                break;
            default:
                return Differs(&e, "an unknown entry");
        }
    }
    const MoveJournal::Entry* last = &game.back();
    if (!record.chessboard || !MatrixHelper::IsMatrixEqual(*record.chessboard, s.board))
        return Differs(last, "the board differs from the record's");
    const std::vector<int> slots = record.slotbricks ? *record.slotbricks : std::vector<int>{0, 0, 0};
    if (slots != s.slots) return Differs(last, "the pieces differ from the record's");
    if (record.score != s.score || record.totalscore != s.total || record.currentLevel != s.level)
        return Differs(last, "the score or level differs from the record's");
    ReplayResult ok;
    ok.matches = true;
    return ok;
}
