/*
 * Checks PreferenceStore, a key-value store kept in an SQLite file, along with the PlayerPrefs
 * facade over it, its JSON export and import, and the choice of the data folder. The usual path is
 * to set values, call Save to hand the changes to a background writer, call Flush to learn whether
 * they were committed, and then look at the file through a second store or a plain SQLite
 * connection. Save alone does not mean the data is on disk, so a store is flushed, closed or
 * destroyed before its file is judged. Umask and environment belong to the whole process, so
 * guards put them back.
 */
#include "engine/PlayerPrefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/WallClock.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;
using Health = engine::PreferenceStore::Health;

namespace {

// A file that cannot be opened gives an empty string, not an error, so comparing the result with
// non-empty text also proves that the file exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces whatever the file held. The unnamed stream closes at the end of the statement, so the
// bytes are there for the next reader.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Directory iteration has no fixed order, so the names are sorted to be comparable with a literal
// list. The result is a copy, which lets callers delete files while they loop over it.
std::vector<std::string> FolderListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask also keeps the setuid, setgid and sticky bits, so a match with 0600 rules those out
// too.
unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// umask sets the new mask and returns the old one in the same call, and the destructor puts that
// back even when a failed assertion leaves the test early.
class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

  private:
    mode_t old_;
};

// A connection of the test's own to the store's file, to look at it as another program would.
class Sql {
  public:
    explicit Sql(const fs::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK)
            << file;
        // The store's writer may hold the lock for a moment; waiting up to 5000 ms avoids a busy
        // error that has nothing to do with the test.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Sql() { sqlite3_close_v2(db_); }
    // Takes several statements separated by semicolons, which the scripts in BadDatabases need.
    // SQLite allocates the error text, so it is released with sqlite3_free, which accepts null.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    // Every row of a query, its columns joined by '|'.
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        // A query that failed to prepare leaves st null: the loop is skipped, an empty list comes
        // back, and finalizing null does nothing.
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c) row += '|';
                const auto* text = sqlite3_column_text(st, c);
                // A NULL column has no text and stays an empty field. The length is asked for
                // after the text, so it counts the bytes of the converted value, and embedded NULs
                // are kept.
                if (text) row.append(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, c));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }
    // Records every key the store writes, in order, in a table beside its own.
    void WatchWrites() {
        // n is the row id and grows with each insert, so ordering by it gives the order of the
        // writes. The triggers are stored in the database itself and therefore fire for the
        // store's connection too. Inserts and updates are both logged as 'put', so the tests do
        // not depend on which of them the store uses.
        Exec("CREATE TABLE written(n INTEGER PRIMARY KEY, op TEXT, key)");
        Exec(
            "CREATE TRIGGER w_ins AFTER INSERT ON prefs BEGIN INSERT INTO written(op, key) VALUES('put', "
            "NEW.key); END");
        Exec(
            "CREATE TRIGGER w_upd AFTER UPDATE ON prefs BEGIN INSERT INTO written(op, key) VALUES('put', "
            "NEW.key); END");
        Exec(
            "CREATE TRIGGER w_del AFTER DELETE ON prefs BEGIN INSERT INTO written(op, key) VALUES('del', "
            "OLD.key); END");
    }
    std::vector<std::string> Written() { return Rows("SELECT op || ' ' || key FROM written ORDER BY n"); }

  private:
    sqlite3* db_ = nullptr;
};

class PrefsFileTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    // Built from dir, which must therefore stay declared before it.
    fs::path file = dir.path() / "prefs.sqlite3";

    // A store loaded from the folder.
    std::unique_ptr<PreferenceStore> Open() {
        auto store = std::make_unique<PreferenceStore>(file);
        // Load returns the path of a file it moved aside. No value means that nothing was moved,
        // not that the disk works: a store that plays from memory returns none either.
        EXPECT_FALSE(store->Load().has_value());
        return store;
    }
};

std::string AllBytes() {
    std::string s;
    // The counter is an int because a char cannot reach 256, and the loop would not end.
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

// Strings a caller may hand over: JSON texts, Chinese, control bytes, and bytes that are not UTF-8.
const std::vector<std::string>& AwkwardStrings() {
    // The order matters. The round-trip test stores entry i under "value" + i and expects value7,
    // the lone 0xff byte, to be a blob. Entries 6 to 12 are not valid UTF-8, and these are the
    // seven blob keys it counts, so a change to this list needs a change there.
    static const std::vector<std::string> strings = {
        "",
        "5",
        "{\"board\":[[0,1],[1,0]],\"name\":\"a\\\"b\\\\c\",\"nl\":\"x\\ny\"}",
        "分数已保存，等级提升",
        "emoji 🧩 and \t tab \r\n newline",
        std::string("nul\0inside", 10),
        AllBytes(),
        "\xff",
        "\xc0\x80",          // overlong NUL
        "\xed\xa0\x80",      // a UTF-16 surrogate
        "\xe4\xb8",          // a Chinese character cut short
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "ok\x80",
        "'); DROP TABLE prefs; --",
    };
    return strings;
}

using testsupport::FileSizeLimit;

int CountLines(const testsupport::LogCapture& log, engine::LogLevel level) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(),
                                          [&](const auto& line) { return line.level == level; }));
}

}  // namespace

// [SECTION] Values and the table

TEST_F(PrefsFileTest, ValuesRoundTripAsTheTypeTheyWereWithEveryByteKept) {
    {
        auto store = Open();
        store->SetString("as_text", "5");
        store->SetInt("as_int", 5);
        // 0.25 has an exact binary form, so the value read back can be compared with plain
        // equality.
        store->SetFloat("as_float", 0.25f);
        for (int v : {0, -1, INT_MIN, INT_MAX})
            store->SetInt("int" + std::to_string(v), v);
        int i = 0;
        for (const auto& s : AwkwardStrings()) {
            store->SetString("value" + std::to_string(i++), s);
            // The same strings serve as keys, the empty one and those that are not UTF-8 included.
            store->SetString(s, "as key");
        }
        ASSERT_TRUE(store->Save());
        // Flush waits for the writer and tells whether the commit worked; a true result from Save
        // only means that the changes were taken.
        ASSERT_TRUE(store->Flush());
    }
    auto loaded = Open();
    EXPECT_EQ(loaded->GetString("as_text"), "5");
    // Nothing is converted between types: the text "5" read as an int gives the caller's default,
    // -7, and not 5.
    EXPECT_EQ(loaded->GetInt("as_text", -7), -7);
    EXPECT_EQ(loaded->GetInt("as_int"), 5);
    EXPECT_EQ(loaded->GetString("as_int", "default"), "default");
    EXPECT_EQ(loaded->GetFloat("as_float"), 0.25f);
    EXPECT_EQ(loaded->GetInt("as_float", 3), 3);
    EXPECT_EQ(loaded->GetInt("int" + std::to_string(INT_MIN)), INT_MIN);
    EXPECT_EQ(loaded->GetInt("int" + std::to_string(INT_MAX)), INT_MAX);
    for (size_t i = 0; i < AwkwardStrings().size(); ++i) {
        const auto& s = AwkwardStrings()[i];
        EXPECT_EQ(loaded->GetString("value" + std::to_string(i)), s) << i;
        EXPECT_EQ(loaded->GetString(s), "as key") << i;
    }
    // What other programs see: one table, text where the bytes are UTF-8, blobs where not.
    Sql sql(file);
    EXPECT_EQ(sql.Rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // The exact list matters: a second table of any kind in the file would fail here.
    EXPECT_EQ(sql.Rows("SELECT name FROM sqlite_master WHERE type = 'table'"),
              std::vector<std::string>{"prefs"});
    // The value column has no declared type, which shows as two spaces in a row. SQLite then
    // leaves integers, reals, text and blobs as they were bound.
    EXPECT_EQ(sql.Rows("SELECT name || ' ' || type || ' ' || pk FROM pragma_table_info('prefs')"),
              (std::vector<std::string>{"key TEXT 1", "kind TEXT 0", "value  0"}));
    // Sorted by key the rows are as_float, as_int and as_text, which is the order of the expected
    // list.
    EXPECT_EQ(sql.Rows("SELECT kind || ' ' || typeof(value) FROM prefs WHERE key IN ('as_int', 'as_float', "
                       "'as_text')  ORDER BY key"),
              (std::vector<std::string>{"float real", "int integer", "string text"}));
    EXPECT_EQ(sql.Rows("SELECT typeof(key) || ' ' || typeof(value) FROM prefs WHERE key = 'value7'"),
              std::vector<std::string>{"text blob"});
    // The value 'as key' marks the rows whose key was an awkward string; seven of those keys are
    // not UTF-8 and so are stored as blobs.
    EXPECT_EQ(
        sql.Rows("SELECT typeof(key) FROM prefs WHERE value = 'as key' AND typeof(key) = 'blob'").size(), 7u);
}

TEST(PreferenceStoreTest, MismatchedOrMissingKeysReadTheDefault) {
    // Has an empty path and is neither loaded nor saved, so this test sees only the values in
    // memory.
    PreferenceStore store{fs::path()};
    store.SetInt("n", 3);
    store.SetString("s", "three");
    EXPECT_EQ(store.GetString("n", "d"), "d");
    EXPECT_EQ(store.GetInt("s", 9), 9);
    EXPECT_EQ(store.GetInt("missing", 4), 4);
    store.SetString("n", "now text");  // a key holds one value, of the type last set
    EXPECT_EQ(store.GetInt("n", -1), -1);
    EXPECT_EQ(store.GetString("n"), "now text");
    // NaN and the infinities are refused with an exception before anything is stored, as the
    // missing key below shows.
    EXPECT_THROW(store.SetFloat("f", NAN), std::invalid_argument);
    EXPECT_THROW(store.SetFloat("f", INFINITY), std::invalid_argument);
    EXPECT_FALSE(store.HasKey("f"));
    store.DeleteKey("n");
    EXPECT_FALSE(store.HasKey("n"));
    EXPECT_TRUE(store.HasKey("s"));
    store.DeleteAll();
    EXPECT_TRUE(store.values().empty());
}

// [SECTION] Saving

TEST_F(PrefsFileTest, EachSaveWritesExactlyWhatChangedAndNothingWhenNothingDid) {
    auto store = Open();
    store->SetString("record", "a");
    store->SetInt("level", 3);
    // Far larger than the other values, so that writing it again without need would show clearly
    // in the size of the -wal.
    store->SetString("config", std::string(300000, 'c'));
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    Sql sql(file);
    // Set up after the first commit, so that the log starts with the next save and the three
    // initial keys are not in it.
    sql.WatchWrites();

    store->SetString("record", "b");
    store->SetInt("level", 3);  // the value it has: not a change
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(sql.Written(), std::vector<std::string>{"put record"});

    // A commit appends pages to the -wal, so an unchanged size shows that setting equal values led
    // to no commit at all, not even an empty one.
    const auto walSize = fs::file_size(file.string() + "-wal");
    store->SetString("record", "b");
    store->SetString("config", std::string(300000, 'c'));
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(fs::file_size(file.string() + "-wal"), walSize) << "nothing changed: nothing written";

    store->DeleteKey("level");
    store->SetString("new", "n");
    // Deleting a key that is not there is no change, so it must not appear among the logged
    // writes.
    store->DeleteKey("missing");
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    // Only the net difference between the last save and this one is written: record is cleared and
    // set again before the save, so it appears as one put with no del.
    store->DeleteAll();
    store->SetString("record", "c");
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    const auto written = sql.Written();
    // Skips the "put record" entry that was already checked above.
    const std::vector<std::string> tail(written.begin() + 1, written.end());
    // The first two entries come from the save before DeleteAll, the other three from the one
    // after it. Within a save the keys are expected in sorted order: config, new, record.
    EXPECT_EQ(tail,
              (std::vector<std::string>{"del level", "put new", "del config", "del new", "put record"}));
    EXPECT_EQ(sql.Rows("SELECT key || '=' || value FROM prefs"), std::vector<std::string>{"record=c"});
}

// A save writes every page it touches whole into the -wal: a new file has small pages, so a move's
// few small values cost a few KiB. A file made before keeps its pages and everything in it.
TEST_F(PrefsFileTest, ANewFileHasSmallPagesAndAnOlderOneKeepsItsOwn) {
    {
        auto store = Open();
        // Fifty values of 700 bytes fill many pages, so key7 and key42 below do not share one.
        for (int i = 0; i < 50; ++i)
            store->SetString("key" + std::to_string(i), std::string(700, 'v'));
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Flush());
        Sql sql(file);
        EXPECT_EQ(sql.Rows("PRAGMA page_size"), std::vector<std::string>{"2048"});
        const auto before = fs::file_size(file.string() + "-wal");
        // The new values are as long as the old ones, so the pages are rewritten without a split
        // that would add more of them.
        store->SetString("key7", std::string(700, 'w'));
        store->SetString("key42", std::string(700, 'w'));
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Flush());
        // Each value in a page of its own, with the frame headers: two pages, not two 4 KiB ones.
        EXPECT_LE(fs::file_size(file.string() + "-wal") - before, 2u * (2048 + 24));
    }
    // Both connections were closed with the block above, so the folder can be emptied and the next
    // database made by the test itself.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    {
        Sql sql(file);
        sql.Exec("PRAGMA page_size=4096");
        sql.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
        sql.Exec("INSERT INTO prefs VALUES('record', 'string', 'kept')");
    }
    auto store = Open();
    EXPECT_EQ(store->GetString("record"), "kept");
    store->SetString("record", "changed");
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    Sql sql(file);
    EXPECT_EQ(sql.Rows("PRAGMA page_size"), std::vector<std::string>{"4096"});
    EXPECT_EQ(sql.Rows("SELECT value FROM prefs"), std::vector<std::string>{"changed"});
}

TEST_F(PrefsFileTest, SavesThatQueueWhileTheDiskIsBusyAreMergedAndCommittedInOrder) {
    auto store = Open();
    store->SetInt("seq", 0);
    store->SetString("record", "0");
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    Sql sql(file);
    sql.WatchWrites();
    // IMMEDIATE takes the write lock now and not at the first write, so the store's writer is held
    // up from its first commit on.
    sql.Exec("BEGIN IMMEDIATE");  // another program holds the write lock for a while
    for (int seq = 1; seq <= 5; ++seq) {
        store->SetInt("seq", seq);
        store->SetString("record", std::to_string(seq));
        // Save returns true although the database is locked, because it only queues the change and
        // does not wait for the lock.
        EXPECT_TRUE(store->Save());
    }
    sql.Exec("ROLLBACK");
    ASSERT_TRUE(store->Flush());
    auto written = sql.Written();
    // Each commit logs two rows, seq and record. The writer may already have taken the first save
    // when it met the lock, and the others then merge into one more commit, which gives 2 or 4
    // rows.
    EXPECT_LE(written.size(), 4u) << "five saves in at most two commits";
    // An odd count would mean that a commit held one key of a save without the other.
    EXPECT_EQ(written.size() % 2, 0u) << "a save's keys always together";
    auto loaded = Open();
    EXPECT_EQ(loaded->GetInt("seq"), 5);
    EXPECT_EQ(loaded->GetString("record"), "5");
}

TEST_F(PrefsFileTest, TheFileAndItsCompanionsAreOwnerOnlyWhateverTheUmask) {
    for (mode_t mask : {0000, 0022}) {
        SCOPED_TRACE(mask);
        // Clears what the previous round left, so that the files are created anew under this
        // round's umask; the first round finds nothing.
        for (const auto& name : FolderListing(dir.path()))
            fs::remove(dir.path() / name);
        UmaskGuard guard(mask);
        {
            auto store = Open();
            store->SetString("SdkLogin_Token_Key", "token");
            ASSERT_TRUE(store->Save());
            ASSERT_TRUE(store->Flush());
            // Checked while the store is open, because that is when the -wal and -shm files are
            // sure to exist.
            for (const char* suffix : {"", "-wal", "-shm"})
                EXPECT_EQ(ModeOf(file.string() + suffix), 0600u) << suffix;
        }
        // Files made readable by someone else are tightened at the next start.
        for (const auto& name : FolderListing(dir.path()))
            fs::permissions(dir.path() / name, fs::perms::all);
        // Everything in the folder was just set to 0777, so it is the load that has to bring the
        // files back to 0600.
        auto store = Open();
        for (const auto& name : FolderListing(dir.path()))
            EXPECT_EQ(ModeOf(dir.path() / name), 0600u) << name;
    }
}

TEST_F(PrefsFileTest, AFailedCommitIsKeptRetriedAndReportedOnceUntilItWorks) {
    auto store = Open();
    store->SetString("record", "old");
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    testsupport::LogCapture log;
    {
        // The limit equals the present size of the -wal, so a commit cannot append anything while
        // what is already on disk stays readable.
        FileSizeLimit limit(fs::file_size(file.string() + "-wal"));  // the disk is full from now on
        store->SetString("record", std::string(100000, 'n'));
        store->SetInt("owed", 2);
        // The result is not checked: the failure comes to light in the writer, and Flush reports
        // it. Once the store is Failing, Save returns false as well, as the loop below expects.
        store->Save();
        EXPECT_FALSE(store->Flush());
        EXPECT_EQ(store->health(), Health::Failing);
        for (int i = 0; i < 3; ++i) {
            store->SetInt("moves", i);
            EXPECT_FALSE(store->Save());
            EXPECT_FALSE(store->Flush());
        }
        EXPECT_EQ(CountLines(log, engine::LogLevel::Warning), 1) << "one report for the whole outage";
        EXPECT_EQ(store->GetString("record").size(), 100000u);
        // A second store sees the last good commit. Both keys of the failed save are missing, not
        // just the large one.
        auto disk = Open();
        EXPECT_EQ(disk->GetString("record"), "old");
        EXPECT_FALSE(disk->HasKey("owed")) << "nothing of a failed save is half there";
    }
    // The limit ended with the block. No new Save is needed, since Flush tries again with the
    // changes the store held on to.
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(store->health(), Health::Saving);
    EXPECT_EQ(CountLines(log, engine::LogLevel::Warning), 1);
    EXPECT_EQ(CountLines(log, engine::LogLevel::Info), 1) << "and one when it works again";
    auto disk = Open();
    EXPECT_EQ(disk->GetString("record").size(), 100000u);
    EXPECT_EQ(disk->GetInt("owed"), 2);
    // The loop set 0, 1 and 2 during the outage, and only the last value has to reach the disk.
    EXPECT_EQ(disk->GetInt("moves"), 2);
}

// An export or a replay's check reads the saved data and leaves the folder exactly as it was.
TEST_F(PrefsFileTest, AStoreLoadedForReadingMakesAndWritesNothing) {
    {
        PreferenceStore missing(file);
        // LoadForReading returns an error text. Empty means success, and a file that does not
        // exist counts as an empty store.
        EXPECT_EQ(missing.LoadForReading(), "");
        missing.SetInt("LEVEL", 2);
        EXPECT_FALSE(missing.Save());
        EXPECT_TRUE(fs::is_empty(dir.path())) << "no store was made";
    }
    {
        auto store = Open();
        store->SetInt("LEVEL", 3);
        ASSERT_TRUE(store->Save());
        // Closing brings the -wal's content into the main file, so the bytes read next are the
        // whole store and a fair baseline for the comparison.
        ASSERT_TRUE(store->Close());
    }
    const std::string before = ReadBytes(file);
    {
        PreferenceStore reader(file);
        EXPECT_EQ(reader.LoadForReading(), "");
        EXPECT_EQ(reader.GetInt("LEVEL"), 3);
        reader.SetInt("LEVEL", 4);
        // The value may change in memory, but a store loaded for reading refuses both Save and
        // Flush.
        EXPECT_FALSE(reader.Save());
        EXPECT_FALSE(reader.Flush());
    }
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));

    WriteBytes(file, "not a database");
    PreferenceStore broken(file);
    // Here the bad file is only reported. Load would have moved it aside, which changes the
    // folder.
    EXPECT_NE(broken.LoadForReading(), "");
    EXPECT_EQ(ReadBytes(file), "not a database") << "left in place, not moved aside";
}

TEST_F(PrefsFileTest, AFolderInTheFilesPlaceIsReportedAndTheGamePlaysFromMemory) {
    fs::create_directory(file);
    // Gives the folder some content, which shows later that the store neither emptied nor replaced
    // it.
    WriteBytes(file / "inside", "keep");
    PreferenceStore store(file);
    EXPECT_FALSE(store.Load().has_value());
    // Load returned no path, so the trouble is told through problem(), whose text must name the
    // place on disk.
    EXPECT_NE(store.problem().find(dir.path().string()), std::string::npos) << store.problem();
    EXPECT_EQ(store.health(), Health::Failing);
    store.SetInt("LEVEL", 3);
    store.Save();
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(store.GetInt("LEVEL"), 3);
    EXPECT_EQ(ReadBytes(file / "inside"), "keep");

    // Once the folder is gone, the whole store reaches the disk.
    fs::remove_all(file);
    // No Save comes first: Flush opens the database again and writes all that the store kept in
    // memory.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.health(), Health::Saving);
    EXPECT_EQ(Open()->GetInt("LEVEL"), 3);
}

TEST_F(PrefsFileTest, AFullDiskAtTheFirstStartDoesNotStopTheGameAndLosesNothing) {
    PreferenceStore store(file);
    {
        // With a limit of 0 no file can grow by even a byte, so the database cannot be set up at
        // all.
        FileSizeLimit full(0);
        EXPECT_FALSE(store.Load().has_value());
        EXPECT_NE(store.problem().find(dir.path().string()), std::string::npos) << store.problem();
        EXPECT_EQ(store.health(), Health::Failing);
        store.SetString("record", "first game");
        store.Save();
        EXPECT_FALSE(store.Flush());
    }
    // Set after the outage. The same commit must carry both this value and the record that failed
    // before.
    store.SetInt("LEVEL", 2);
    store.Save();
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.health(), Health::Saving);
    auto disk = Open();
    EXPECT_EQ(disk->GetString("record"), "first game");
    EXPECT_EQ(disk->GetInt("LEVEL"), 2);
}

TEST_F(PrefsFileTest, ASaveBeforeAnyLoadWritesEverythingTheStoreHolds) {
    {
        // Without a load the store has no earlier state to compare with, so each value it holds
        // has to count as changed.
        PreferenceStore store(file);
        store.SetInt("a", 1);
        store.SetString("b", "two");
        ASSERT_TRUE(store.Save());
    }  // the destructor waits for the writer
    auto loaded = Open();
    EXPECT_EQ(loaded->GetInt("a"), 1);
    EXPECT_EQ(loaded->GetString("b"), "two");
}

// [SECTION] Unreadable databases

namespace {
// The text of a small store with an int, a UTF-8 string and a string that is not UTF-8. It serves
// as a legacy file, as an import and, cut short, as a broken file.
std::string ValidJson() {
    PreferenceStore store{fs::path()};
    store.SetInt("LEVEL", 12);
    store.SetString("KEY_GUEST_INFO_classicpuzzle", "{\"score\":40,\"名字\":\"玩家\"}");
    store.SetString("raw", "\xff\xfe");
    return store.Serialize();
}

struct BadDatabase {
    std::string name;
    std::string bytes;  // written as the file, when `sql` is empty
    std::string sql;    // run on a fresh database otherwise
};

// The first four are bytes that are no usable database. The others are sound SQLite files whose
// table or rows the store must refuse: 4294967296 is 2^32, past INT_MAX, and the last one has a
// NULL key, which SQLite permits in a TEXT primary key.
std::vector<BadDatabase> BadDatabases() {
    return {
        {"zeros", std::string(4096, '\0'), ""},
        {"garbage", "\x89PNG\r\n\x1a\n not a store", ""},
        {"a JSON file", ValidJson(), ""},
        {"a cut-off header", std::string("SQLite format 3\0\x10\0\x01\x01", 21), ""},
        {"a table of another shape", "", "CREATE TABLE prefs(a, b)"},
        {"an unknown kind", "",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind, value); INSERT INTO prefs "
         "VALUES('a', 'bool', 1)"},
        {"an int that is text", "",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind, value); INSERT INTO prefs "
         "VALUES('a', 'int', 'x')"},
        {"an int out of range", "",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind, value); INSERT INTO prefs "
         "VALUES('a', 'int', 4294967296)"},
        {"a key that is a number", "",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind, value); INSERT INTO prefs "
         "VALUES(NULL, 'string', 'x')"},
    };
}
}  // namespace

TEST(PreferenceStoreBadFileTest, IsMovedAsideWithItsCompanionsAndTheStoreStartsEmpty) {
    // The time becomes part of the moved file's name, so it is fixed to make that name known in
    // advance.
    engine::WallClock::Fix(1797981300, 0);  // 2026-12-22 23:15:00 UTC
    for (const auto& bad : BadDatabases()) {
        SCOPED_TRACE(bad.name);
        testsupport::TempDir dir;
        fs::path file = dir.path() / "prefs.sqlite3";
        if (bad.sql.empty()) {
            WriteBytes(file, bad.bytes);
            // A leftover -wal must move together with its database; left behind, it would lie
            // beside the new file of the same name.
            WriteBytes(file.string() + "-wal", "a journal that belongs to it");
        } else {
            // The unnamed connection closes at the end of the statement, so the file is complete
            // when its bytes are read below.
            Sql(file).Exec(bad.sql);
        }
        const std::string bytes = ReadBytes(file);
        PreferenceStore store(file);
        // Set before the load to show that Load replaces the values in memory and does not merge
        // with them.
        store.SetInt("stale", 1);

        auto aside = store.Load();

        fs::path expected = dir.path() / "prefs.sqlite3.corrupt-20261222T231500Z";
        ASSERT_EQ(aside, expected);
        EXPECT_EQ(ReadBytes(expected), bytes);
        if (bad.sql.empty()) {
            EXPECT_EQ(ReadBytes(expected.string() + "-wal"), "a journal that belongs to it");
        }
        EXPECT_EQ(ModeOf(expected), 0600u) << "a kept copy may hold a token: owner only";
        EXPECT_TRUE(store.values().empty());
        // After the move the store counts as working again: there is no lasting problem, and the
        // next save goes to a new file under the usual name.
        EXPECT_TRUE(store.problem().empty());
        store.SetInt("LEVEL", 1);
        ASSERT_TRUE(store.Save());
        ASSERT_TRUE(store.Flush());
        PreferenceStore again(file);
        EXPECT_FALSE(again.Load().has_value());
        EXPECT_EQ(again.GetInt("LEVEL"), 1);
    }
}

TEST_F(PrefsFileTest, MovingAsideNeverOverwritesAnEarlierCopy) {
    engine::WallClock::Fix(1797981300, 0);
    const fs::path first = dir.path() / "prefs.sqlite3.corrupt-20261222T231500Z";
    for (int round = 0; round < 3; ++round) {
        WriteBytes(file, "broken " + std::to_string(round));
        PreferenceStore store(file);
        auto aside = store.Load();
        ASSERT_TRUE(aside.has_value());
        // The fixed clock gives the same name each round, so a number has to tell the copies
        // apart: round 0 has none, round 1 gets "-1" and round 2 gets "-2".
        EXPECT_EQ(*aside, round == 0 ? first : fs::path(first.string() + "-" + std::to_string(round)));
    }
    EXPECT_EQ(ReadBytes(first), "broken 0");
    EXPECT_EQ(ReadBytes(first.string() + "-2"), "broken 2");
}

// [SECTION] Upgrading from the JSON file

TEST_F(PrefsFileTest, ALegacyJsonFileIsImportedOnceAndKeptUnderANewName) {
    const fs::path json = dir.path() / "prefs.json";
    WriteBytes(json, ValidJson());
    // Takes the name that the imported file would get, so the import has to use
    // "prefs.json.imported-1".
    WriteBytes(dir.path() / "prefs.json.imported", "an earlier import");
    {
        auto store = Open();
        EXPECT_EQ(store->values(), PreferenceStore::Parse(ValidJson()));
    }
    EXPECT_FALSE(fs::exists(json));
    EXPECT_EQ(ReadBytes(dir.path() / "prefs.json.imported"), "an earlier import");
    EXPECT_EQ(ReadBytes(dir.path() / "prefs.json.imported-1"), ValidJson());
    // The JSON file is gone by now, so these values can only come from the database.
    EXPECT_EQ(Open()->values(), PreferenceStore::Parse(ValidJson()));

    // A JSON file beside a store that has data is not the player's current state: left alone.
    WriteBytes(json, R"({"version":1,"values":[{"key":"LEVEL","int":1}]})");
    // The JSON file says 1 and the database says 12; the database wins, and the file is not even
    // renamed.
    EXPECT_EQ(Open()->GetInt("LEVEL"), 12);
    EXPECT_TRUE(fs::exists(json));
}

TEST_F(PrefsFileTest, AnEmptyDatabaseLeftByAnInterruptedFirstStartStillImports) {
    // A table without rows, as a start leaves it that ended before the import was committed. What
    // decides is whether the store has data, not whether its file exists.
    Sql(file).Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
    WriteBytes(dir.path() / "prefs.json", ValidJson());
    EXPECT_EQ(Open()->GetInt("LEVEL"), 12);
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.json.imported"));
}

TEST(PreferenceStoreLegacyTest, AnUnreadableJsonFileIsMovedAsideByteForByte) {
    engine::WallClock::Fix(1797981300, 0);
    const std::string valid = ValidJson();
    // Each entry breaks one rule: 2147483648 is INT_MAX + 1, "6g" is not hexadecimal, and keyHex
    // 61 is the byte for "a", so that key occurs twice. The last one has a raw byte that is not
    // UTF-8.
    std::vector<std::string> cases = {
        std::string(64, '\0'),
        "[]",
        R"({"version":2,"values":[]})",
        R"({"version":1,"values":[{"key":"a","int":1.5}]})",
        R"({"version":1,"values":[{"key":"a","int":2147483648}]})",
        R"({"version":1,"values":[{"key":"a","int":1,"string":"x"}]})",
        R"({"version":1,"values":[{"key":"a","stringHex":"6g"}]})",
        R"({"version":1,"values":[{"key":"a","int":1},{"keyHex":"61","int":2}]})",
        "{\"version\":1,\"values\":[{\"key\":\"a\",\"string\":\"\xff\"}]}",
    };
    // Adds the valid text cut after 0, 7, 14 and so on bytes. The first cut is an empty file, and
    // none is the whole text, since n stays below its size.
    for (size_t n = 0; n < valid.size(); n += 7)
        cases.push_back(valid.substr(0, n));
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        testsupport::TempDir dir;
        WriteBytes(dir.path() / "prefs.json", bytes);
        PreferenceStore store(dir.path() / "prefs.sqlite3");
        auto aside = store.Load();
        ASSERT_EQ(aside, dir.path() / "prefs.json.corrupt-20261222T231500Z");
        EXPECT_EQ(ReadBytes(*aside), bytes);
        EXPECT_TRUE(store.values().empty());
        // A broken legacy file does not hold the store back: it starts empty with a database that
        // can be saved to.
        EXPECT_EQ(store.health(), Health::Saving);
    }
}

// [SECTION] Export and import

TEST_F(PrefsFileTest, ExportWritesTheJsonFormAndImportReplacesTheStoreKeepingTheOld) {
    engine::WallClock::Fix(1797981300, 0);
    {
        auto store = Open();
        store->SetInt("LEVEL", 4);
        store->SetString("\xff key", "\xfe value");
        // Not flushed here; the store's destructor at the end of the block waits for the writer,
        // so the export finds the data.
        store->Save();
    }
    const fs::path exported = dir.path() / "backup.json";
    engine::ExportPreferences(file, exported.string());
    EXPECT_EQ(ModeOf(exported), 0600u);
    const auto values = PreferenceStore::Parse(ReadBytes(exported));
    EXPECT_EQ(values, Open()->values());

    const fs::path other = dir.path() / "other.json";
    WriteBytes(other, ValidJson());
    // Returns the path under which the replaced store was kept, named after the fixed time.
    auto kept = engine::ImportPreferences(file, other);
    ASSERT_EQ(kept, dir.path() / "prefs.sqlite3.before-import-20261222T231500Z");
    EXPECT_EQ(Open()->values(), PreferenceStore::Parse(ValidJson()));
    {
        // The kept copy is a full database, not just a backup text: a store can open it and finds
        // the old values.
        PreferenceStore old(*kept);
        old.Load();
        EXPECT_EQ(old.values(), values);
    }

    // A file that cannot be imported leaves the store as it is.
    WriteBytes(dir.path() / "broken.json", "{\"version\":1,");
    // A file that is missing, one that is cut short and a folder. Each must throw an error that
    // names the path, before the store is touched.
    for (const fs::path& bad : {dir.path() / "missing.json", dir.path() / "broken.json", dir.path()}) {
        SCOPED_TRACE(bad);
        try {
            engine::ImportPreferences(file, bad);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(Open()->values(), PreferenceStore::Parse(ValidJson()));
    }
    EXPECT_THROW(engine::ExportPreferences(file, (dir.path() / "no" / "such.json").string()),
                 std::runtime_error);
    // The full listing also proves that no temporary file, no -wal or -shm and no half-written
    // export was left behind.
    EXPECT_EQ(FolderListing(dir.path()),
              (std::vector<std::string>{"backup.json", "broken.json", "other.json", "prefs.sqlite3",
                                        "prefs.sqlite3.before-import-20261222T231500Z"}));
}

// An export to something that is no plain file (a pipe here; /dev/null or a terminal alike) is written
// into it: renaming over it would have replaced the node with a file.
TEST_F(PrefsFileTest, ExportIntoAPipeWritesThroughItAndLeavesThePipe) {
    {
        auto store = Open();
        store->SetInt("LEVEL", 4);
        store->Save();
    }
    const fs::path pipe = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe to write blocks until someone has it open to read, and opening it to read
    // without O_NONBLOCK would wait for a writer in the same way.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);  // so that the writer's open returns
    ASSERT_GE(reader, 0);
    engine::ExportPreferences(file, pipe.string());
    std::string got(4096, '\0');
    // The export has finished, and its bytes wait in the pipe because a reader is still open. One
    // read is enough for a store with a single key.
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    ASSERT_GT(n, 0);
    got.resize(static_cast<size_t>(n));
    EXPECT_EQ(PreferenceStore::Parse(got), Open()->values());
    struct stat st {};
    // lstat looks at the node itself and does not follow a link, so a link put in the pipe's place
    // would be noticed.
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    EXPECT_THROW(engine::ExportPreferences(file, dir.path().string()), std::runtime_error) << "a folder";
}

TEST_F(PrefsFileTest, ExportOfAnUnreadableStoreFailsInsteadOfWritingNothing) {
    WriteBytes(file, "not a database");
    EXPECT_THROW(engine::ExportPreferences(file, (dir.path() / "out.json").string()), std::runtime_error);
    // The failure must come before the output file is created, or an empty file could be taken for
    // a backup.
    EXPECT_FALSE(fs::exists(dir.path() / "out.json"));
}

// [SECTION] Facade

TEST(PlayerPrefsTest, WithoutAStoreKeepsValuesInMemoryAndSaveFails) {
    testsupport::LogCapture log;
    // No store was handed over with Use, so the facade makes one that lives in memory only, and
    // warns about it once.
    engine::PlayerPrefs::SetInt("LEVEL", 7);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LEVEL"), 7);
    EXPECT_FALSE(engine::PlayerPrefs::Save());
    EXPECT_FALSE(engine::PlayerPrefs::Flush());
    EXPECT_EQ(CountLines(log, engine::LogLevel::Warning), 1);  // when made
    EXPECT_EQ(CountLines(log, engine::LogLevel::Error), 1);    // for the save

    // Drops the store in memory; the next access starts with an empty one, so LEVEL is gone.
    engine::PlayerPrefs::Use(nullptr);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("LEVEL"));
}

TEST_F(PrefsFileTest, FacadeWritesThroughTheStoreInUse) {
    auto store = std::make_shared<PreferenceStore>(file);
    store->Load();
    engine::PlayerPrefs::Use(store);
    engine::PlayerPrefs::SetString("Privacy_Key", "1");
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    ASSERT_TRUE(engine::PlayerPrefs::Flush());
    EXPECT_EQ(Open()->GetString("Privacy_Key"), "1");
    // The facade works on the very object it was given and not on a copy, so the caller's store
    // and the facade see the same values.
    EXPECT_EQ(&engine::PlayerPrefs::Store(), store.get());
}

// [SECTION] Data folder

namespace {
// Remembers the named variables and restores them in the destructor. One that was not set is kept
// as nullopt and is unset again, which differs from being set to an empty string.
class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(std::vector<std::string> names) {
        for (auto& name : names) {
            const char* value = std::getenv(name.c_str());
            // The text is copied because a later setenv can make the pointer from getenv invalid.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard() {
        for (auto& [name, value] : saved_)
            Set(name, value);
    }
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
}  // namespace
TEST(ResolveDataDirectoryTest, PicksTheFirstUsableSourceAndMakesItOwnerOnly) {
    struct Case {
        const char* name;
        std::string explicitDir;  // relative to the test folder
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"explicit wins", "given/deep", "/xdg", "/home", "given/deep"},
        {"XDG_DATA_HOME", "", "xdg", "home", "xdg/puzzle"},
        {"relative XDG_DATA_HOME is ignored", "", "relative/xdg", "home", "home/.local/share/puzzle"},
        {"empty XDG_DATA_HOME is ignored", "", "", "home", "home/.local/share/puzzle"},
        {"HOME", "", std::nullopt, "home", "home/.local/share/puzzle"},
    };
    EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
    // Under this umask a plainly created folder would get 0755, so the 0700 checked below must be
    // asked for on purpose.
    UmaskGuard mask(0022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        // Puts plain names inside the test folder, so "home" becomes a home folder there. Unset,
        // empty, absolute and "relative..." values pass unchanged, because those forms are
        // themselves what some cases are about.
        auto absolute = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v || v->empty() || v->front() == '/' || v->starts_with("relative")) return v;
            return (dir.path() / *v).string();
        };
        EnvironmentGuard::Set("XDG_DATA_HOME", absolute(c.xdg));
        EnvironmentGuard::Set("HOME", absolute(c.home));
        std::string given = c.explicitDir.empty() ? "" : (dir.path() / c.explicitDir).string();

        fs::path result = engine::ResolveDataDirectory(given, "puzzle");

        // The application name is added only below XDG_DATA_HOME or HOME; a folder given
        // explicitly is used just as it is.
        EXPECT_EQ(result, dir.path() / c.expected);
        EXPECT_TRUE(fs::is_directory(result));
        EXPECT_EQ(ModeOf(result), 0700u);
        EXPECT_EQ(ModeOf(result.parent_path()), 0700u);  // parents made here too
    }
}

TEST(ResolveDataDirectoryTest, ExistingFolderIsUsedAsItIs) {
    testsupport::TempDir dir;
    // Mode 0750 differs from the 0700 that new folders get, so any tightening of an existing
    // folder would show.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(engine::ResolveDataDirectory(dir.path().string(), "puzzle"), dir.path());
    EXPECT_EQ(ModeOf(dir.path()), 0750u);
}

TEST(ResolveDataDirectoryTest, ThrowsWhenNoFolderCanBeMade) {
    EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_THROW(engine::ResolveDataDirectory("", "puzzle"), std::runtime_error);
    ::setenv("HOME", "relative/home", 1);
    // A relative HOME is refused just like a relative XDG_DATA_HOME, and no other source is left
    // to fall back on.
    EXPECT_THROW(engine::ResolveDataDirectory("", "puzzle"), std::runtime_error);

    testsupport::TempDir dir;
    // A plain file where a parent folder is needed makes creating "file/data" impossible.
    WriteBytes(dir.path() / "file", "x");
    try {
        engine::ResolveDataDirectory((dir.path() / "file" / "data").string(), "puzzle");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((dir.path() / "file").string()), std::string::npos) << e.what();
    }
    ::setenv("HOME", dir.path().c_str(), 1);
    // HOME is usable here, so only the name can be at fault: "../escape" would lead out of the
    // data folder. invalid_argument is not a runtime_error, which keeps a bad argument apart from
    // a bad environment.
    EXPECT_THROW(engine::ResolveDataDirectory("", "../escape"), std::invalid_argument);
}
