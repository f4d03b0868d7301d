/*
 * Turns the player record into JSON text and back. Parse accepts only an object and hands it to
 * FromJson, which starts from a default record and passes each field through a reader that keeps
 * the initial value, repairs or drops what it finds. One damaged field therefore does not cost the
 * rest of the record. ToJson writes under the same key names that FromJson looks up, so a key must
 * be renamed in both, and records already saved would still carry the old one.
 */
#include "player/ClassicGameData.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "player/MatrixType.h"
#include "util/NodelEx.h"

namespace {

// Unsigned values are tested first because nlohmann's is_number_integer is true for them too, and
// reading a huge one as int64 would wrap: 18446744073709551615 would become -1 and pass the range
// test.
bool IsInt(const Json& node) {
    if (node.is_number_unsigned()) return node.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (!node.is_number_integer()) return false;
    const auto v = node.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Only a missing key keeps the initial value. A present value goes through NodelEx::GetInt
// whatever its kind, and a string is accepted without a warning.
int ReadInt(const Json& o, const char* key, int initial) {
    const Json* n = NodelEx::Get(o, key);
    if (!n) return initial;
    if (!n->is_number() && !n->is_string()) engine::Debug::LogWarning("record: {} is not a number", key);
    return NodelEx::GetInt(n);
}

std::string ReadString(const Json& o, const char* key, const std::string& initial) {
    const Json* n = NodelEx::Get(o, key);
    return n ? NodelEx::GetString(n) : initial;
}

// The value is clamped before the cast, since converting a double outside the float range is
// undefined: 1e300 becomes the largest float. Infinity and NaN read as 0.
float ReadFloat(const Json& o, const char* key) {
    const double d = NodelEx::GetDouble(o, key);
    if (!std::isfinite(d)) return 0.0f;
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::fmax(-kMax, std::fmin(kMax, d)));
}

// The float's shortest decimal form as a double, so 0.1f is written 0.1 and not 0.100000001490116.
double FloatForWriting(float f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    // to_chars writes no terminating zero, so r.ptr marks the end of the digits.
    std::from_chars(buf, r.ptr, d);
    return d;
}

// A grid of ints of any size, kept as stored: the board refuses one that is not its size, and the game
// goes on with the rest of the record. Anything else reads as a board of no cells, refused the same way.
std::optional<IntGrid> ReadBoard(const Json& o) {
    const Json* n = NodelEx::Get(o, "chessboard");
    if (!n) return std::nullopt;
    bool ok = n->is_array();
    // The first row sets the width and every other row must match it: [[1,0],[1]] expects 2 cells,
    // finds 1 in the second row and is refused. An empty array passes as a grid of no rows.
    const size_t cols = ok && !n->empty() && (*n)[0].is_array() ? (*n)[0].size() : 0;
    for (size_t r = 0; ok && r < n->size(); ++r) {
        const Json& row = (*n)[r];
        ok = row.is_array() && row.size() == cols;
        for (size_t c = 0; ok && c < row.size(); ++c)
            ok = IsInt(row[c]);
    }
    if (!ok) {
        engine::Debug::LogWarning(
            "record: chessboard is no grid of ints; the game goes on on an empty board");
        return IntGrid();
    }
    IntGrid board(static_cast<int>(n->size()), static_cast<int>(cols));
    // Reached only when every cell has passed IsInt, so get<int> neither throws nor cuts a value
    // here.
    for (int r = 0; r < board.rows(); ++r)
        for (int c = 0; c < board.cols(); ++c)
            board(r, c) = (*n)[static_cast<size_t>(r)][static_cast<size_t>(c)].get<int>();
    return board;
}

// An array of ints, or none. An element that is no int, or one `accept` refuses, reads 0 (logged).
template <class Accept>
std::optional<std::vector<int>> ReadIntList(const Json& o, const char* key, Accept accept,
                                            const char* refusal) {
    const Json* n = NodelEx::Get(o, key);
    if (!n) return std::nullopt;
    if (!n->is_array()) {
        engine::Debug::LogWarning("record: {} is not an array, dropped", key);
        return std::nullopt;
    }
    std::vector<int> list;
    for (const Json& v : *n) {
        // IsInt must come first: get<int> throws on a value such as a string, and `accept` expects
        // a real int.
        const bool ok = IsInt(v) && accept(v.get<int>());
        if (!ok)
            engine::Debug::LogWarning("record: {} value {} {}, reads 0", key, NodelEx::GetString(&v),
                                      refusal);
        // A refused element is replaced, not left out, so those after it keep their positions.
        list.push_back(ok ? v.get<int>() : 0);
    }
    return list;
}

// 0 is accepted beside the shape values because it marks an empty slot. The list is then brought
// to kSlotCount: two values gain a third, 0, and five lose the last two. A missing list stays none
// and is not padded.
std::optional<std::vector<int>> ReadSlots(const Json& o) {
    auto slots = ReadIntList(
        o, "slotbricks", [](int v) { return v == 0 || MatrixTypeFromValue(v).has_value(); }, "is no shape");
    if (slots && slots->size() != static_cast<size_t>(ClassicGameData::kSlotCount)) {
        engine::Debug::LogWarning("record: {} slot values instead of {}", slots->size(),
                                  ClassicGameData::kSlotCount);
        slots->resize(ClassicGameData::kSlotCount, 0);
    }
    return slots;
}

// A missing key gives the zero date silently; a value that is no string or does not parse gives
// the same date with a warning.
IsoDateTime ReadSaveTime(const Json& o) {
    const Json* n = NodelEx::Get(o, "saveTime");
    if (!n) return IsoDateTime::Zero();
    std::optional<IsoDateTime> t;
    if (n->is_string()) t = IsoDateTime::Parse(n->get_ref<const std::string&>());
    if (!t)
        engine::Debug::LogWarning("record: saveTime {} is no date, reads as the zero date",
                                  NodelEx::GetString(n));
    return t.value_or(IsoDateTime::Zero());
}

template <class T>
T ReadObject(const Json& o, const char* key) {
    const Json* n = NodelEx::Get(o, key);
    if (!n) return T{};
    if (!n->is_object()) {
        engine::Debug::LogWarning("record: {} is not an object, starts empty", key);
        return T{};
    }
    return T::FromJson(*n);
}

// None is written as null and an empty list as [], so the two stay distinct in the text.
Json IntsToJson(const std::optional<std::vector<int>>& list) {
    return list ? Json(*list) : Json(nullptr);
}

}  // namespace

Json ClassicGameData::ToJson() const {
    Json j = Json::object();
    j["key"] = key;
    j["abSN"] = abSN;
    j["userID"] = userID;
    j["name"] = name;
    j["sessionID"] = sessionID;
    j["locationName"] = locationName;
    j["todayTime"] = todayTime;
    // Widening the float directly would put its rounding error into the text.
    j["amountTotal"] = FloatForWriting(amountTotal);
    j["LocalMoneyTimes"] = LocalMoneyTimes;
    j["chessboard"] = chessboard ? Json(chessboard->ToRows()) : Json(nullptr);
    j["slotbricks"] = IntsToJson(slotbricks);
    j["score"] = score;
    j["highscore"] = highscore;
    j["totalscore"] = totalscore;
    j["currentLevel"] = currentLevel;
    j["giftStates"] = IntsToJson(giftStates);
    j["items"] = items.ToJson();
    j["daliyData"] = daliyData.ToJson();
    j["saveTime"] = saveTime.ToString();
    return j;
}

// With the replace handler, invalid UTF-8 in a name or other string is written as the replacement
// character; the default handler would throw and the record could not be written.
std::string ClassicGameData::ToJsonText() const {
    return ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}

ClassicGameData ClassicGameData::FromJson(const Json& o) {
    ClassicGameData d;
    // Anything but an object gives the default record, with no word to the caller; Parse makes
    // that check itself in order to report it.
    if (!o.is_object()) return d;
    d.key = ReadString(o, "key", d.key);
    d.abSN = ReadString(o, "abSN", d.abSN);
    d.userID = ReadInt(o, "userID", d.userID);
    d.name = ReadString(o, "name", d.name);
    d.sessionID = ReadString(o, "sessionID", d.sessionID);
    d.locationName = ReadString(o, "locationName", d.locationName);
    d.todayTime = ReadInt(o, "todayTime", d.todayTime);
    d.amountTotal = ReadFloat(o, "amountTotal");
    d.LocalMoneyTimes = ReadInt(o, "LocalMoneyTimes", d.LocalMoneyTimes);
    d.chessboard = ReadBoard(o);
    d.slotbricks = ReadSlots(o);
    d.score = ReadInt(o, "score", d.score);
    d.highscore = ReadInt(o, "highscore", d.highscore);
    d.totalscore = ReadInt(o, "totalscore", d.totalscore);
    d.currentLevel = ReadInt(o, "currentLevel", d.currentLevel);
    if (d.currentLevel < 1) {
        // Logged before the assignment, so the message shows the stored level.
        engine::Debug::LogWarning("record: level {} reads as 1", d.currentLevel);
        d.currentLevel = 1;
    }
    // Every int is accepted and the length is left as stored, unlike the slots.
    d.giftStates = ReadIntList(
        o, "giftStates", [](int) { return true; }, "is not an int");
    d.items = ReadObject<ItemData>(o, "items");
    d.daliyData = ReadObject<DaliyData>(o, "daliyData");
    d.saveTime = ReadSaveTime(o);
    return d;
}

std::optional<ClassicGameData> ClassicGameData::Parse(std::string_view text) {
    // The false argument turns off exceptions: malformed text comes back as a discarded value,
    // which the next line turns into none.
    Json node = Json::parse(text, nullptr, false);
    if (node.is_discarded() || !node.is_object()) return std::nullopt;
    return FromJson(node);
}
