/*
 * Converts move journals to lines of JSON and back, and checks a text by replaying it. Line and
 * Read share the Forms table, which ties each entry's flat list of numbers to named fields; states
 * and the final record use a layout of their own, written by PutState and read by ReadStateFields.
 * Read groups entries into games, each opened by a state, and remembers the line of every entry.
 * Replay uses those numbers to point at the first line that does not fit.
 */
#include "player/JournalExport.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "engine/Json.h"

namespace JournalExport {

namespace {

using Entry = MoveJournal::Entry;
using Fields = std::vector<std::int64_t>;

// The names of an entry's fields after its type, in the journal's order; arrays take `n` fields.
struct Field {
    const char* name;
    std::size_t n = 1;      // more than 1: an array of that many numbers
    bool optional = false;  // older journals lack it (a deal's random state)
};
// `kind` is the letter used in the journal and `type` the word used in the text.
struct Form {
    char kind;
    const char* type;
    std::vector<Field> fields;
};

// The order of the fields is their order in Entry::f, so moving one changes what the numbers mean.
// A full deal has 3 + 4 = 7 numbers: slots at 0 to 2, the random state at 3 to 6. The table is
// static, so the pointers FormOf returns stay valid.
const std::vector<Form>& Forms() {
    static const std::vector<Form> forms = {
        {'K', "seed", {{"source"}, {"seed"}, {"game"}}},
        {'D', "deal", {{"slots", 3}, {"random", 4, true}}},
        {'P',
         "place",
         {{"slot"}, {"row"}, {"col"}, {"cells"}, {"lines"}, {"points"}, {"level"}, {"boxes"}, {"packets"}}},
        {'I', "item", {{"item"}, {"slot"}}},
        {'R', "revive", {{"score"}}},
        {'G', "over", {{"score"}}},
    };
    return forms;
}

const Form* FormOf(char kind) {
    for (const Form& f : Forms())
        if (f.kind == kind) return &f;
    return nullptr;
}

// Stops at the end of `f`, so a short entry gives a shorter array.
Json Numbers(const Fields& f, std::size_t from, std::size_t n) {
    Json a = Json::array();
    for (std::size_t i = from; i < from + n && i < f.size(); ++i)
        a.push_back(f[i]);
    return a;
}

// The state fields of 'S' / 'N' and of the record: score best total level slots rows cols rows' bits.
void PutState(Json& j, const Fields& f) {
    j["score"] = f[0];
    j["best"] = f[1];
    j["total"] = f[2];
    j["level"] = f[3];
    j["slots"] = Numbers(f, 4, 3);
    j["rows"] = f[7];
    j["cols"] = f[8];
    // Needs at least 9 fields, as the unsigned subtraction would wrap below that. Line checks the
    // size first and RecordFields always supplies them.
    j["board"] = Numbers(f, 9, f.size() - 9);
}

// Only JSON integers pass: 3.0 and "3" are both refused. On failure `out` keeps its value.
bool GetInt(const Json& j, const char* key, std::int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<std::int64_t>();
    return true;
}

// Appends to `out`, and may have added some numbers before it meets a bad one, so a caller must
// give up the list on failure.
bool GetInts(const Json& j, const char* key, std::size_t n, Fields& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != n) return false;
    for (const Json& v : *it) {
        if (!v.is_number_integer()) return false;
        out.push_back(v.get<std::int64_t>());
    }
    return true;
}

// The state fields from a "state" or "record" object, or an empty list.
Fields ReadStateFields(const Json& j, std::string& why) {
    // Filled in the order PutState reads. An empty list can stand for failure because a good one
    // has at least 10 numbers: four counters, three slots, two sizes and one row.
    Fields f;
    for (const char* key : {"score", "best", "total", "level"}) {
        std::int64_t v = 0;
        if (!GetInt(j, key, v)) {
            why = std::string("no whole number \"") + key + "\"";
            return {};
        }
        f.push_back(v);
    }
    std::int64_t rows = 0, cols = 0;
    if (!GetInts(j, "slots", 3, f)) {
        why = "\"slots\" is not three whole numbers";
        return {};
    }
    if (!GetInt(j, "rows", rows) || !GetInt(j, "cols", cols) || rows < 1 || cols < 1 || rows > 64 ||
        cols > 63) {
        why = "no board size (\"rows\" and \"cols\" from 1 to 64)";
        return {};
    }
    f.push_back(rows);
    f.push_back(cols);
    if (!GetInts(j, "board", static_cast<std::size_t>(rows), f)) {
        why = "\"board\" is not one whole number per row";
        return {};
    }
    return f;
}

ClassicGameData RecordOf(const Fields& f) {
    ClassicGameData d;
    d.score = static_cast<int>(f[0]);
    d.highscore = static_cast<int>(f[1]);
    d.totalscore = static_cast<int>(f[2]);
    d.currentLevel = static_cast<int>(f[3]);
    d.slotbricks = std::vector<int>{static_cast<int>(f[4]), static_cast<int>(f[5]), static_cast<int>(f[6])};
    const int rows = static_cast<int>(f[7]), cols = static_cast<int>(f[8]);
    IntGrid board(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            board(r, c) = static_cast<int>((f[static_cast<std::size_t>(9 + r)] >> c) & 1);
    d.chessboard = board;
    return d;
}

// The reverse of RecordOf. Missing slots become 0 and a missing board counts as 10 by 10.
Fields RecordFields(const ClassicGameData& d) {
    Fields f{d.score, d.highscore, d.totalscore, d.currentLevel};
    for (std::size_t i = 0; i < 3; ++i)
        f.push_back(d.slotbricks && i < d.slotbricks->size() ? (*d.slotbricks)[i] : 0);
    const IntGrid board = d.chessboard ? *d.chessboard : IntGrid(10, 10);
    f.push_back(board.rows());
    f.push_back(board.cols());
    for (int r = 0; r < board.rows(); ++r) {
        std::int64_t bits = 0;
        // Bit 63 is the sign of the int64, so columns stop at 62. Only cells equal to 1 set a bit.
        for (int c = 0; c < board.cols() && c < 63; ++c)
            if (board(r, c) == 1) bits |= std::int64_t{1} << c;
        f.push_back(bits);
    }
    return f;
}

}  // namespace

std::string Line(const Entry& e) {
    Json j;
    if (e.kind == 'S' || e.kind == 'N') {
        // The field count must be 9 plus the row count held in f[7], so a state with 10 rows has
        // 19 fields. The first test comes before f[7] is read.
        if (e.f.size() < 9 || e.f.size() != static_cast<std::size_t>(9 + std::max<std::int64_t>(0, e.f[7])))
            return {};
        j = Json{{"type", "state"}, {"seq", e.seq}, {"start", e.kind == 'N' ? "new" : "snapshot"}};
        PutState(j, e.f);
        return j.dump();
    }
    const Form* form = FormOf(e.kind);
    if (!form) return {};
    j = Json{{"type", form->type}, {"seq", e.seq}};
    std::size_t at = 0;
    for (const Field& field : form->fields) {
        // With only three numbers in a deal, `at` is 3 after the slots, the loop ends and "random"
        // is left out.
        if (at >= e.f.size()) break;  // an older entry without its last fields (a deal's random state)
        if (field.n == 1)
            j[field.name] = e.f[at];
        else
            j[field.name] = Numbers(e.f, at, field.n);
        at += field.n;
    }
    return j.dump();
}

std::string RecordLine(const ClassicGameData& record) {
    Json j{{"type", "record"}};
    PutState(j, RecordFields(record));
    return j.dump();
}

// Entries that Line cannot express are skipped without a word. The record goes last because Read
// refuses any line after it.
void Write(std::ostream& out, const std::vector<Entry>& entries, const ClassicGameData* record) {
    for (const Entry& e : entries)
        if (std::string line = Line(e); !line.empty()) out << line << '\n';
    if (record) out << RecordLine(*record) << '\n';
}

std::optional<Document> Read(std::istream& in, Error& error) {
    Document doc;
    std::size_t number = 0;
    // Takes the number of the line being read, counted from 1, and returns none, so each check
    // below can report and leave in one statement.
    auto fail = [&](std::string why) {
        error = {number, std::move(why)};
        return std::nullopt;
    };
    for (std::string text; std::getline(in, text);) {
        ++number;
        if (doc.record) return fail("a line after the record");
        const Json j = Json::parse(text, nullptr, false);
        // A blank line fails here too, since empty text does not parse.
        if (!j.is_object()) return fail("not a JSON object");
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) return fail("no \"type\"");
        const std::string name = type->get<std::string>();
        std::string why;
        if (name == "record") {
            const Fields f = ReadStateFields(j, why);
            if (f.empty()) return fail("record: " + why);
            doc.record = RecordOf(f);
            doc.recordLine = number;
            continue;
        }
        Entry e;
        std::int64_t seq = 0;
        if (!GetInt(j, "seq", seq) || seq < 0) return fail(name + ": no whole number \"seq\"");
        e.seq = static_cast<std::uint64_t>(seq);
        if (name == "state") {
            auto start = j.find("start");
            if (start == j.end() || !start->is_string() || (*start != "new" && *start != "snapshot"))
                return fail("state: \"start\" is neither \"new\" nor \"snapshot\"");
            e.kind = *start == "new" ? 'N' : 'S';
            e.f = ReadStateFields(j, why);
            if (e.f.empty()) return fail("state: " + why);
            // A state opens a new game and is itself that game's first entry.
            doc.games.emplace_back();
        } else {
            const Form* form = nullptr;
            for (const Form& f : Forms())
                if (name == f.type) form = &f;
            if (!form) return fail("unknown type \"" + name + "\"");
            e.kind = form->kind;
            for (const Field& field : form->fields) {
                // Ends the loop instead of skipping the field, which is right only while an
                // optional field is the last of its form.
                if (field.optional && !j.contains(field.name)) break;
                // emplace_back adds a 0 and returns a reference to it, which GetInt fills, so the
                // numbers land in table order.
                const bool ok = field.n == 1 ? GetInt(j, field.name, e.f.emplace_back())
                                             : GetInts(j, field.name, field.n, e.f);
                if (!ok)
                    return fail(name + ": no " + (field.n == 1 ? "whole number" : "list") + " \"" +
                                field.name + "\"");
            }
            // Guarantees that games.back() exists below.
            if (doc.games.empty()) return fail(name + " before the first state");
        }
        doc.games.back().entries.push_back(std::move(e));
        // Kept in step with `entries`: lines[i] is the line entry i came from.
        doc.games.back().lines.push_back(number);
    }
    return doc;
}

// Games are replayed in order and the first mismatch ends the check. A document without games
// matches.
Check Replay(const Document& doc, const rules::Config& config) {
    Check check;
    for (std::size_t g = 0; g < doc.games.size(); ++g) {
        const Game& game = doc.games[g];
        const bool last = g + 1 == doc.games.size();
        const ReplayResult r =
            ReplayJournal(game.entries, config, last && doc.record ? &*doc.record : nullptr);
        if (r.matches) continue;
        if (r.endDiffers)
            check.line = doc.recordLine;
        else
            check.line = r.index && *r.index < game.lines.size() ? game.lines[*r.index] : game.lines.back();
        check.reason = r.reason;
        return check;
    }
    check.matches = true;
    return check;
}

}  // namespace JournalExport
