/*
 * Keeps a numbered log of each move in the preference store, split into games and each game into
 * small text parts. The public recorders build a list of numbers and hand it to Append, which
 * numbers the entry, writes it to the last part of the newest game, trims old games and writes the
 * index back. Readers go the other way, from the index to the part keys to decoded lines. The
 * index is the only guide to which parts exist, so it has to be written after each change to a
 * game. NewGame or Snapshot must come before the other recorders of a game, because those add to
 * whichever game is last.
 */
#include "player/MoveJournal.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "player/MatrixGenerator.h"
#include "util/UnreadableText.h"

namespace {

struct Game {
    std::int64_t id = 0;
    int parts = 0;
    std::int64_t bytes = 0;
};

struct Index {
    std::uint64_t next = 1;
    std::uint64_t acked = 0;
    std::vector<Game> games;
};

// A function-local static gives the cap a default that can be changed at run time without
// depending on the order in which globals are initialised.
std::size_t& Cap() {
    static std::size_t cap = MoveJournal::kCapBytes;
    return cap;
}

std::string PartKey(std::int64_t game, int part) {
    return std::string(MoveJournal::PART_PREFIX) + std::to_string(game) + "_" + std::to_string(part);
}

// The last index read or written, with its text: a move reads it back without parsing it again.
struct Cached {
    // The exact stored text is the cache's key: if the store holds anything else, the index is
    // parsed again, so a stale copy is not returned.
    std::string text;
    Index index;
};
Cached& Cache() {
    static Cached cached;
    return cached;
}

// An index that cannot be read is kept aside; the journal then starts again from the record.
Index ReadIndex() {
    Index index;
    const std::string text = engine::PlayerPrefs::GetString(MoveJournal::INDEX_KEY);
    if (text.empty()) return index;
    if (text == Cache().text) return Cache().index;
    // With exceptions turned off, a parse error gives a discarded value, which fails the is_object
    // test below and takes the same path as a wrong version.
    const Json j = Json::parse(text, nullptr, false);
    bool ok = j.is_object() && j.value("v", 0) == 1 && j.contains("games") && j["games"].is_array();
    if (ok) {
        index.next = j.value("next", std::uint64_t{1});
        index.acked = j.value("acked", std::uint64_t{0});
        for (const Json& g : j["games"]) {
            // One malformed game entry rejects the whole index, since part keys and trimming rely
            // on all three numbers.
            if (!g.is_array() || g.size() != 3 || !g[0].is_number_integer() || !g[1].is_number_integer() ||
                !g[2].is_number_integer()) {
                ok = false;
                break;
            }
            index.games.push_back({g[0].get<std::int64_t>(), g[1].get<int>(), g[2].get<std::int64_t>()});
        }
    }
    if (!ok) {
        // The text is already held in a local variable, so it survives the deletion and can still
        // be kept aside.
        engine::PlayerPrefs::DeleteKey(MoveJournal::INDEX_KEY);
        UnreadableText::KeepAside(MoveJournal::INDEX_KEY, text);
        return Index{};
    }
    Cache() = {text, index};
    return index;
}

void WriteIndex(const Index& index) {
    Json games = Json::array();
    for (const Game& g : index.games)
        games.push_back(Json::array({g.id, g.parts, g.bytes}));
    std::string text = Json{{"v", 1}, {"next", index.next}, {"acked", index.acked}, {"games", games}}.dump();
    engine::PlayerPrefs::SetString(MoveJournal::INDEX_KEY, text);
    // The text is moved only after the store has received it; the next ReadIndex then matches it
    // and skips parsing.
    Cache() = {std::move(text), index};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The entries of one game. A part with a line that cannot be read is kept aside as it was, and
// keeps only the lines before it; what follows cannot be trusted.
std::vector<MoveJournal::Entry> ReadGame(const Game& g, bool* damaged = nullptr) {
    std::vector<MoveJournal::Entry> entries;
    for (int part = 0; part < g.parts; ++part) {
        const std::string key = PartKey(g.id, part);
        const std::string text = engine::PlayerPrefs::GetString(key);
        std::string good;
        for (const std::string& line : Lines(text)) {
            auto e = MoveJournal::Decode(line);
            if (!e) {
                UnreadableText::KeepAside(key, text);
                // The part is cut back to its readable lines, so a later read does not stop at the
                // same line or set it aside again.
                engine::PlayerPrefs::SetString(key, good);
                if (damaged) *damaged = true;
                return entries;
            }
            entries.push_back(*e);
            good += line + "\n";
        }
    }
    return entries;
}

// Column c becomes bit c, so a row with columns 0 and 3 occupied gives 1 + 8 = 9. Stopping at 63
// columns keeps the sign bit clear.
std::int64_t BoardRow(const IntGrid& board, int r) {
    std::int64_t bits = 0;
    for (int c = 0; c < board.cols() && c < 63; ++c)
        if (board(r, c) == 1) bits |= std::int64_t{1} << c;
    return bits;
}

// The order is fixed: four scores and level, three slots, rows, columns, then one number per row.
// A 10 x 10 board gives 4 + 3 + 2 + 10 = 19 numbers. A missing slot is written as 0 so that the
// later positions do not shift.
std::vector<std::int64_t> StateFields(const ClassicGameData& d) {
    std::vector<std::int64_t> f{d.score, d.highscore, d.totalscore, d.currentLevel};
    for (int i = 0; i < 3; ++i)
        f.push_back(d.slotbricks && static_cast<size_t>(i) < d.slotbricks->size()
                        ? (*d.slotbricks)[static_cast<size_t>(i)]
                        : 0);
    const IntGrid board = d.chessboard ? *d.chessboard : IntGrid(10, 10);
    f.push_back(board.rows());
    f.push_back(board.cols());
    for (int r = 0; r < board.rows(); ++r)
        f.push_back(BoardRow(board, r));
    return f;
}

// Whole games, oldest first, until the journal fits its cap; never the game being played, nor one
// the server has not acknowledged while it is owed entries.
void Trim(Index& index) {
    auto total = [&] {
        std::int64_t t = 0;
        for (const Game& g : index.games)
            t += g.bytes;
        return t;
    };
    // At least one game stays, even if it alone is over the cap.
    while (index.games.size() > 1 && total() > static_cast<std::int64_t>(Cap())) {
        const Game oldest = index.games.front();
        const std::vector<MoveJournal::Entry> entries = ReadGame(oldest);
        // The game's last entry decides. With acked at 40, a game ending at 35 may go, while one
        // ending at 41 stops the trimming and the journal stays over its cap. While acked is 0
        // nothing counts as owed, so a journal without acknowledgements is still bounded.
        const bool owed = index.acked > 0 && !entries.empty() && entries.back().seq > index.acked;
        if (owed) break;
        for (int part = 0; part < oldest.parts; ++part)
            engine::PlayerPrefs::DeleteKey(PartKey(oldest.id, part));
        index.games.erase(index.games.begin());
    }
}

}  // namespace

// Nothing is trimmed here; a smaller cap takes effect at the next Append or Acknowledge.
void MoveJournal::SetCapBytes(std::size_t bytes) {
    Cap() = bytes;
}

std::size_t MoveJournal::CapBytes() {
    return Cap();
}

std::string MoveJournal::Encode(const Entry& e) {
    std::string s = std::to_string(e.seq);
    s += ' ';
    s += e.kind;
    for (std::int64_t v : e.f) {
        s += ' ';
        s += std::to_string(v);
    }
    return s;
}

std::optional<MoveJournal::Entry> MoveJournal::Decode(const std::string& line) {
    std::istringstream in(line);
    Entry e;
    std::string kind;
    // The kind must be one character from the known set, so a new kind has to be added here too or
    // its lines will read as damaged.
    if (!(in >> e.seq >> kind) || kind.size() != 1 ||
        std::string("SNKDPIRG").find(kind[0]) == std::string::npos)
        return std::nullopt;
    e.kind = kind[0];
    for (std::string token; in >> token;) {
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
        // The whole token must be a number in range: "12x" fails because parsing stops before its
        // end. An entry with no numbers at all is accepted.
        if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
        e.f.push_back(v);
    }
    return e;
}

// An empty journal opens a game even when newGame is false, so an entry always has a game to go
// to.
void MoveJournal::Append(char kind, std::vector<std::int64_t> f, bool newGame) {
    Index index = ReadIndex();
    if (index.games.empty() || newGame) {
        // Trim removes games from the front only, so the last id plus one is not in use by a game
        // still listed.
        const std::int64_t id = index.games.empty() ? 0 : index.games.back().id + 1;
        index.games.push_back({id, 0, 0});
    }
    Game& g = index.games.back();
    const Entry e{index.next++, kind, std::move(f)};
    const std::string line = Encode(e) + "\n";
    std::string text;
    if (g.parts > 0) text = engine::PlayerPrefs::GetString(PartKey(g.id, g.parts - 1));
    // Each entry is one line, so counting line ends counts entries. A part holding 32 is full, and
    // the 33rd entry starts the next part with empty text.
    if (g.parts == 0 || std::count(text.begin(), text.end(), '\n') >= kPartEntries) {
        ++g.parts;
        text.clear();
    }
    text += line;
    engine::PlayerPrefs::SetString(PartKey(g.id, g.parts - 1), text);
    g.bytes += static_cast<std::int64_t>(line.size() + PartKey(g.id, g.parts - 1).size());
    // Trim may erase from the front of the vector that g refers into, so g must not be used after
    // this call.
    Trim(index);
    WriteIndex(index);
}

void MoveJournal::Snapshot(const ClassicGameData& record) {
    Append('S', StateFields(record), true);
}

void MoveJournal::NewGame(const ClassicGameData& record) {
    Append('N', StateFields(record), true);
}

std::vector<std::int64_t> MoveJournal::RandomState() {
    // The pieces' stream after the deal, whole: the next deal follows from it alone.
    std::vector<std::int64_t> words;
    // The cast keeps all 64 bits. A word with its top bit set is written as a negative number and
    // gives the same word when cast back.
    for (std::uint64_t w : MatrixGenerator::Instance().GetRandomState())
        words.push_back(static_cast<std::int64_t>(w));
    return words;
}

// Call this once the pieces are drawn, because the generator's state is read here and must be the
// one after the deal.
void MoveJournal::Deal(const std::vector<int>& slots) {
    std::vector<std::int64_t> f;
    for (int i = 0; i < 3; ++i)
        f.push_back(static_cast<size_t>(i) < slots.size() ? slots[static_cast<size_t>(i)] : 0);
    for (std::int64_t v : RandomState())
        f.push_back(v);
    Append('D', std::move(f), false);
}

void MoveJournal::GameSeed(int source, std::uint64_t seed, std::int64_t game) {
    Append('K', {source, static_cast<std::int64_t>(seed), game}, false);
}

void MoveJournal::Place(int slot, int row, int col, const Outcome& o) {
    Append('P', {slot, row, col, o.cells, o.lines, o.points, o.levelAfter, o.boxes, o.packets}, false);
}

void MoveJournal::UseItem(int type, int slot) {
    Append('I', {type, slot}, false);
}

void MoveJournal::Revive(int score) {
    Append('R', {score}, false);
}

void MoveJournal::GameOver(int score) {
    Append('G', {score}, false);
}

void MoveJournal::Acknowledge(std::uint64_t seq) {
    Index index = ReadIndex();
    // The mark neither goes back nor passes the newest entry. With next at 41, acknowledging 100
    // gives 40, and a late 30 leaves it at 40.
    index.acked = std::max(index.acked, std::min(seq, index.next - 1));
    Trim(index);
    WriteIndex(index);
}

std::uint64_t MoveJournal::Acknowledged() {
    return ReadIndex().acked;
}

std::uint64_t MoveJournal::LastEntry() {
    return ReadIndex().next - 1;
}

std::vector<MoveJournal::Entry> MoveJournal::From(std::uint64_t seq) {
    // Newest game first, until one starts at or before `seq`: an upload reads only what it sends.
    const Index index = ReadIndex();
    std::vector<Entry> out;
    for (auto g = index.games.rbegin(); g != index.games.rend(); ++g) {
        std::vector<Entry> entries = ReadGame(*g);
        // With games starting at 1, 50 and 90 and seq 60, the games from 90 and 50 are read and
        // the first is left alone. A game without readable entries does not end the search.
        const bool reached = !entries.empty() && entries.front().seq <= seq;
        std::erase_if(entries, [seq](const Entry& e) { return e.seq < seq; });
        // Games are visited newest first, so each goes in at the front to keep the result oldest
        // first.
        out.insert(out.begin(), entries.begin(), entries.end());
        if (reached) break;
    }
    return out;
}

std::vector<MoveJournal::Entry> MoveJournal::CurrentGame(bool* damaged) {
    const Index index = ReadIndex();
    if (index.games.empty()) return {};
    return ReadGame(index.games.back(), damaged);
}

std::vector<MoveJournal::Entry> MoveJournal::All() {
    std::vector<Entry> all;
    for (const Game& g : ReadIndex().games) {
        auto entries = ReadGame(g);
        all.insert(all.end(), entries.begin(), entries.end());
    }
    return all;
}

bool MoveJournal::Empty() {
    return ReadIndex().games.empty();
}

// Uses the byte counts kept in the index, so no part has to be read.
std::size_t MoveJournal::Bytes() {
    std::size_t total = engine::PlayerPrefs::GetString(INDEX_KEY).size();
    for (const Game& g : ReadIndex().games)
        total += static_cast<std::size_t>(g.bytes);
    return total;
}
