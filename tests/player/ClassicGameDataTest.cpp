/*
 * Player records are turned into JSON text and back, and the tests pin both directions. Writing
 * gives every field in a fixed order, which lets whole texts be compared; reading accepts keys in
 * any order and starts from the initial values. A damaged field is converted, reset or dropped
 * without losing its neighbours, and only text that is not a single JSON object is refused
 * outright. Repaired records are written and read once more to show that the repair settles at
 * once.
 */
#include "player/ClassicGameData.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {

// Nearly every field differs from its initial value, so one that is forgotten in writing or
// reading shows up as a difference in the round trip.
ClassicGameData FullRecord() {
    ClassicGameData d;
    d.key = "KEY_GUEST_INFO_classicpuzzle";
    d.abSN = "B7";
    d.userID = 123456;
    d.name = "Ann";
    d.sessionID = "s-1";
    d.locationName = "SG";
    d.todayTime = 18779;
    // 0.1 has no exact binary form, which makes it a good probe for how the float is printed.
    d.amountTotal = 0.1f;
    d.LocalMoneyTimes = 4;
    IntGrid board(10, 10);
    board(0, 0) = 1;
    // The two indices differ, so a round trip that swapped rows and columns would not give an
    // equal board.
    board(9, 3) = 1;
    d.chessboard = board;
    d.slotbricks = std::vector<int>{2048, 0, 262144};
    d.score = 120;
    d.highscore = 900;
    d.totalscore = 15000;
    d.currentLevel = 17;
    d.giftStates = std::vector<int>{1, 0, 0};
    d.items.itemcount[GameItemType::TrashBin] = 2;
    d.items.itemGetTimes[GameItemType::TrashBin] = 5;
    d.daliyData.intData["item_get_TrashBin"] = 2;
    // The list mixes a number and a text on purpose: array entries keep their JSON kinds, while
    // intData holds integers.
    d.daliyData.arrayData["seen"] = Json::array({1, "a"});
    d.saveTime = *IsoDateTime::Parse("2021-06-01T00:00:00+08:00");
    return d;
}

// Pins the exact text, including key order, null for an absent board, slots and gift states, and
// both items listed with 0. Renaming or moving a field changes the stored form and fails here.
TEST(ClassicGameDataTest, ANewRecordIsWrittenInTheStoredForm) {
    EXPECT_EQ(
        ClassicGameData{}.ToJsonText(),
        R"({"key":"","abSN":"default","userID":0,"name":"guest","sessionID":"","locationName":"",)"
        R"("todayTime":0,"amountTotal":0.0,"LocalMoneyTimes":0,"chessboard":null,"slotbricks":null,)"
        R"("score":0,"highscore":0,"totalscore":0,"currentLevel":1,"giftStates":null,)"
        R"("items":{"itemcount":{"ChangeItem":0,"TrashBin":0},"itemGetTimes":{"ChangeItem":0,"TrashBin":0}},)"
        R"("daliyData":{"intData":{},"arrayData":{}},"saveTime":"0001-01-01T00:00:00"})");
}

TEST(ClassicGameDataTest, AFullRecordSurvivesARoundTrip) {
    const ClassicGameData d = FullRecord();
    const std::string text = d.ToJsonText();
    // The shortest text that gives the same float is expected. Widened to double first, the value
    // would print as 0.10000000149011612.
    EXPECT_NE(text.find(R"("amountTotal":0.1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("chessboard":[[1,0,0,0,0,0,0,0,0,0],)"), std::string::npos) << text;
    // The offset is kept as given; the time is not converted to UTC or to the zone of the machine.
    EXPECT_NE(text.find(R"("saveTime":"2021-06-01T00:00:00+08:00"})"), std::string::npos) << text;

    auto back = ClassicGameData::Parse(text);
    ASSERT_TRUE(back);
    // Equal text covers all the fields at once; the checks below compare some of the parsed values
    // directly, without going through the writer.
    EXPECT_EQ(back->ToJsonText(), text);
    EXPECT_EQ(back->chessboard, d.chessboard);
    EXPECT_EQ(back->items.itemGetTimes, d.items.itemGetTimes);
    EXPECT_EQ(back->saveTime, d.saveTime);
    EXPECT_FLOAT_EQ(back->amountTotal, 0.1f);

    ClassicGameData whole;
    whole.amountTotal = 48.0f;
    // A whole amount keeps its decimal part, so it stays a floating-point number in JSON and is
    // not written as 48.
    EXPECT_NE(whole.ToJsonText().find(R"("amountTotal":48.0,)"), std::string::npos);
}

TEST(ClassicGameDataTest, KeysReadInAnyOrderAndMissingOnesKeepTheirInitialValue) {
    // The null name counts as missing and leaves "guest". Inside items the same rule holds one
    // level down: TrashBin reads 3, while ChangeItem and the whole of itemGetTimes stay at 0.
    auto d = ClassicGameData::Parse(R"({"score": 7, "saveTime": "2021-05-31T00:00:00-05:00", "name": null,
                                       "items": {"itemcount": {"TrashBin": 3}}})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->score, 7);
    EXPECT_EQ(d->name, "guest");
    EXPECT_EQ(d->abSN, "default");
    EXPECT_EQ(d->currentLevel, 1);
    EXPECT_FALSE(d->chessboard);
    EXPECT_EQ(d->items.itemcount.at(GameItemType::TrashBin), 3);
    EXPECT_EQ(d->items.itemcount.at(GameItemType::ChangeItem), 0);
    EXPECT_EQ(d->items.itemGetTimes.at(GameItemType::TrashBin), 0);
    EXPECT_EQ(d->saveTime.ToString(), "2021-05-31T00:00:00-05:00");
}

// `rows` empty board rows of ten cells, as text.
std::string BoardOfRows(int rows) {
    std::string out = "[";
    for (int r = 0; r < rows; ++r)
        out += std::string(r ? "," : "") + "[0,0,0,0,0,0,0,0,0,0]";
    return out + "]";
}

// A valid 10 x 10 board as text, with one row replaced.
std::string BoardWithRow(int row, const std::string& rowText) {
    std::string out = "[";
    for (int r = 0; r < 10; ++r)
        out += std::string(r ? "," : "") + (r == row ? rowText : "[0,0,0,0,0,0,0,0,0,0]");
    return out + "]";
}

// Each case damages one field and names the fragment that the rewritten record must contain.
TEST(ClassicGameDataTest, DamagedFieldsAreReadTolerantlyOrDropped) {
    struct Case {
        const char* what;
        std::string fields;
        std::string expectedPart;  // in the record written back
    };
    // Numbers convert where they can: "12" and 12.9 both give 12, junk gives the default, and
    // 1e300 is held at the largest float. A board is kept or emptied as a whole, so one bad cell
    // yields [], while null stays null. Slots keep their positions: [3, 2048, "x"] becomes
    // [0,2048,0], and the list is padded or cut to three. In the daily data a bad entry is left
    // out and the others remain.
    const Case cases[] = {
        {"a score that is no number", R"("score": "abc")", R"("score":0,)"},
        {"a score as text", R"("score": "12")", R"("score":12,)"},
        {"a score as a fraction", R"("score": 12.9)", R"("score":12,)"},
        {"a score as an object", R"("score": {"a": 1})", R"("score":0,)"},
        {"a level below 1", R"("currentLevel": 0)", R"("currentLevel":1,)"},
        {"a level as junk", R"("currentLevel": "x")", R"("currentLevel":1,)"},
        // A board of another size is kept for the board to refuse; one that is no grid has no cells.
        {"a ragged board", R"("chessboard": [[1,2],[3]])", R"("chessboard":[],)"},
        {"a board of nine rows", R"("chessboard": )" + BoardOfRows(9), R"("chessboard":)" + BoardOfRows(9)},
        {"a board row of eleven", R"("chessboard": )" + BoardWithRow(4, "[0,0,0,0,0,0,0,0,0,0,0]"),
         R"("chessboard":[],)"},
        {"a board of eleven columns", R"("chessboard": [[0,0,0,0,0,0,0,0,0,0,1]])",
         R"("chessboard":[[0,0,0,0,0,0,0,0,0,0,1]],)"},
        {"a board cell as text", R"("chessboard": )" + BoardWithRow(9, R"([0,0,0,"1",0,0,0,0,0,0])"),
         R"("chessboard":[],)"},
        {"a board cell as a fraction", R"("chessboard": )" + BoardWithRow(0, "[0,0.5,0,0,0,0,0,0,0,0]"),
         R"("chessboard":[],)"},
        {"a board as text", R"("chessboard": "[[0]]")", R"("chessboard":[],)"},
        {"no board", R"("chessboard": null)", R"("chessboard":null,)"},
        {"a good board", R"("chessboard": )" + BoardWithRow(9, "[1,1,0,0,0,0,0,0,0,1]"),
         R"(,[1,1,0,0,0,0,0,0,0,1]],"slotbricks")"},
        {"slot values that are no shape", R"("slotbricks": [3, 2048, "x"])", R"("slotbricks":[0,2048,0],)"},
        {"too few slots", R"("slotbricks": [16])", R"("slotbricks":[16,0,0],)"},
        {"too many slots", R"("slotbricks": [1, 2, 4, 8])", R"("slotbricks":[1,2,4],)"},
        {"slots as an object", R"("slotbricks": {"a": 1})", R"("slotbricks":null,)"},
        {"gift states with junk", R"("giftStates": [1, "x", 0])", R"("giftStates":[1,0,0],)"},
        {"items that are no object", R"("items": [1, 2])",
         R"("items":{"itemcount":{"ChangeItem":0,"TrashBin":0},)"},
        {"an unknown item", R"("items": {"itemcount": {"Bomb": 4, "ChangeItem": "2"}})",
         R"("itemcount":{"ChangeItem":2,"TrashBin":0})"},
        {"daily lists and counters of the wrong kind",
         R"("daliyData": {"intData": {"a": 1, "b": [], "c": "3"}, "arrayData": {"x": 5, "y": [2]}})",
         R"("daliyData":{"intData":{"a":1,"c":3},"arrayData":{"y":[2]}})"},
        {"a save time that is no date", R"("saveTime": "yesterday")", R"("saveTime":"0001-01-01T00:00:00")"},
        {"a save time that is no text", R"("saveTime": 20210601)", R"("saveTime":"0001-01-01T00:00:00")"},
        {"a balance as text", R"("amountTotal": "1.5")", R"("amountTotal":1.5,)"},
        {"a balance out of range", R"("amountTotal": 1e300)", R"("amountTotal":3.4028235e+38,)"},
        {"a name that is a number", R"("name": 42)", R"("name":"42",)"},
    };
    for (const Case& c : cases) {
        auto d = ClassicGameData::Parse("{" + c.fields + "}");
        ASSERT_TRUE(d) << c.what;
        const std::string text = d->ToJsonText();
        // The fragments carry their opening quote and mostly a closing comma, so "score":12,
        // matches neither 120 nor the highscore field.
        EXPECT_NE(text.find(c.expectedPart), std::string::npos) << c.what << ": " << text;
        auto again = ClassicGameData::Parse(text);
        ASSERT_TRUE(again) << c.what;
        // Reading a repaired record must change nothing more; otherwise values would drift with
        // each load and save.
        EXPECT_EQ(again->ToJsonText(), text) << c.what;
    }
}

// What cannot be read goes, alone: the rest of the record stays as it was.
TEST(ClassicGameDataTest, DroppedValuesReadAsTheirDefaultsAndTheRestStays) {
    // Three damaged fields stand side by side here, unlike the table above, and score comes last
    // to show that reading goes on past them.
    auto d = ClassicGameData::Parse(
        R"({"chessboard": [[1], []], "slotbricks": [5, 1, 0], "items": 3, "score": 7})");
    ASSERT_TRUE(d);
    // The board is present but has no cells, which differs from the absent board that null gives.
    ASSERT_TRUE(d->chessboard);
    EXPECT_EQ(*d->chessboard, IntGrid()) << "a ragged board: the game goes on on an empty one";
    EXPECT_EQ(d->slotbricks, (std::vector<int>{0, 1, 0})) << "5 names no shape";
    EXPECT_EQ(d->items.ToJson(), ItemData().ToJson());
    EXPECT_EQ(d->score, 7);
}

TEST(ClassicGameDataTest, OnlyAJsonObjectIsARecord) {
    // Besides other JSON kinds, the list holds an object wrapped in a string, an unclosed one, a
    // trailing comma and a second object after the first.
    for (const char* text : {"", "null", "[]", "[{}]", "12", "\"{}\"", "{", "{\"score\": 1,}", "{} {}"})
        EXPECT_FALSE(ClassicGameData::Parse(text)) << text;
    EXPECT_TRUE(ClassicGameData::Parse("{}"));
    // Unknown keys are skipped whatever they contain, and blanks around the object are allowed.
    EXPECT_TRUE(ClassicGameData::Parse(" {\"unknown\": [1, {\"x\": 2}]} "));
}

}  // namespace
