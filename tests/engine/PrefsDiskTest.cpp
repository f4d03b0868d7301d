// The preference store on a disk that fails: every write, sync or truncate of a save failing in
// turn, a small disk, a full disk at the start, a read-only folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/PlayerPrefs.h"
#include "support/FaultVfs.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;
using Failure = engine::PreferenceStore::Failure;
using Health = engine::PreferenceStore::Health;
using Values = std::map<std::string, PreferenceStore::Value>;
using testsupport::FaultVfs;

namespace {

const char* kRecord = "KEY_GUEST_INFO_classicpuzzle";

// A record of the game's shape, different for each `n`.
std::string Record(int n, size_t padding = 0) {
    std::string board;
    for (int r = 0; r < 10; ++r)
        board += std::string(r ? "," : "") + "[" + std::to_string((n + r) % 2) + ",0,1,0,0,1,0,0,0,1]";
    return "{\"key\":\"" + std::string(kRecord) + "\",\"userID\":" + std::to_string(1000 + n) +
           ",\"chessboard\":[" + board + "],\"score\":" + std::to_string(n * 7) +
           ",\"currentLevel\":" + std::to_string(1 + n / 10) + ",\"name\":\"" + std::string(padding, 'p') +
           "\"}";
}

// What the game holds before and after one save that writes many keys: the record, the owed
// rewards, a journal of moves that grows and an outbox whose sent entries go.
Values Before() {
    Values v{{kRecord, Record(1)}, {"Privacy_Key", 1}, {"SdkLogin_Token_Key", "token-1"}};
    v["OWED_REWARDS"] = std::string("[{\"kind\":\"item\",\"type\":0,\"count\":1}]");
    for (int i = 0; i < 40; ++i)
        v["MOVE_JOURNAL_" + std::to_string(1000 + i)] = std::string(150, static_cast<char>('a' + i % 26));
    for (int i = 0; i < 8; ++i)
        v["OUTBOX_" + std::to_string(100 + i)] =
            "{\"cmd\":\"level_set_level\",\"level\":" + std::to_string(i) + "}";
    return v;
}
void ApplyNextSave(PreferenceStore& store) {
    store.SetString(kRecord, Record(2, 3000));
    store.SetString("OWED_REWARDS", "[]");
    for (int i = 40; i < 160; ++i)
        store.SetString("MOVE_JOURNAL_" + std::to_string(1000 + i),
                        std::string(150, static_cast<char>('A' + i % 26)));
    for (int i = 0; i < 8; ++i)
        store.DeleteKey("OUTBOX_" + std::to_string(100 + i));
    for (int i = 8; i < 30; ++i)
        store.SetString("OUTBOX_" + std::to_string(100 + i),
                        "{\"cmd\":\"redenvelope_sync\",\"key\":" + std::to_string(i) + "}");
}
Values After() {
    PreferenceStore memory{fs::path()};
    for (const auto& [key, value] : Before()) {
        if (auto* s = std::get_if<std::string>(&value)) memory.SetString(key, *s);
        if (auto* i = std::get_if<int>(&value)) memory.SetInt(key, *i);
    }
    ApplyNextSave(memory);
    return memory.values();
}

// A short account of a state, for failure messages: its keys and the size of each value.
std::string Describe(const Values& values) {
    std::string text = std::to_string(values.size()) + " keys:";
    for (const auto& [key, value] : values) {
        const auto* s = std::get_if<std::string>(&value);
        text += " " + key + "=" + (s ? std::to_string(s->size()) + "B" : "int");
    }
    return text;
}
#define EXPECT_STATE(actual, expected) \
    EXPECT_TRUE((actual) == (expected)) << Describe(actual) << "\nwanted " << Describe(expected)

// What a fresh start reads from the folder.
Values OnDisk(const fs::path& file) {
    PreferenceStore store(file);
    store.Load();
    EXPECT_EQ(store.problem(), "");
    return store.values();
}

void Write(PreferenceStore& store, const Values& values) {
    for (const auto& [key, value] : values) {
        if (auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
        if (auto* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    }
}

class PrefsDiskTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    fs::path file = dir.path() / engine::kPrefsFileName;

    // A folder whose store holds `values`, closed as a quit leaves it.
    void Prepare(const fs::path& at, const Values& values) {
        PreferenceStore store(at);
        ASSERT_FALSE(store.Load().has_value());
        Write(store, values);
        ASSERT_TRUE(store.Save());
        ASSERT_TRUE(store.Close());
    }
};

}  // namespace

// [SECTION] Faults in the middle of a save

TEST_F(PrefsDiskTest, EveryWriteSyncOrTruncateOfASaveMayFailAndTheStoreHoldsTheOldOrTheNewState) {
    const fs::path original = dir.path() / "original" / engine::kPrefsFileName;
    fs::create_directories(original.parent_path());
    Prepare(original, Before());
    const Values before = Before(), after = After();
    FaultVfs vfs;
    for (FaultVfs::Error error : {FaultVfs::Error::NoSpace, FaultVfs::Error::Io}) {
        bool reachedTheEnd = false;
        for (int n = 1; !reachedTheEnd && n < 400; ++n) {
            SCOPED_TRACE(testing::Message() << (error == FaultVfs::Error::NoSpace ? "ENOSPC" : "EIO")
                                            << " from I/O operation " << n);
            const fs::path run = dir.path() / ("run-" + std::to_string(n));
            fs::create_directories(run);
            fs::copy_file(original, run / engine::kPrefsFileName);
            const fs::path at = run / engine::kPrefsFileName;
            auto store = std::make_unique<PreferenceStore>(at);
            store->SetWalLimit(16 * 1024);  // the save's commit folds the -wal too
            ASSERT_FALSE(store->Load().has_value());
            store->SetRetryInterval(3600);
            ASSERT_TRUE(store->values() == before);

            // The save, and the quit that folds its -wal into the file.
            vfs.FailFrom(n, error);
            ApplyNextSave(*store);
            store->Save();
            const bool saved = store->Flush();
            EXPECT_EQ(saved, store->health() == Health::Saving);
            store->Close();
            reachedTheEnd = !vfs.fired();
            vfs.Heal();
            const Values disk = OnDisk(at);
            EXPECT_TRUE(disk == before || disk == after) << Describe(disk);
            if (saved) EXPECT_STATE(disk, after);
            // Play goes on from memory, and the next save that reaches the disk holds everything.
            EXPECT_STATE(store->values(), after);
            store->SetInt("moves", n);
            store->Save();
            EXPECT_TRUE(store->Close());
            Values expected = after;
            expected["moves"] = n;
            EXPECT_STATE(OnDisk(at), expected);
            EXPECT_FALSE(fs::exists(at.string() + "-wal")) << "a quit leaves no -wal";
            store.reset();
            fs::remove_all(run);
        }
        EXPECT_TRUE(reachedTheEnd) << "the save needs fewer I/O operations than the loop tries";
    }
}

TEST_F(PrefsDiskTest, AFailingSaveSaysWhyAndRetriesUntilTheDiskTakesIt) {
    Prepare(file, Before());
    FaultVfs vfs;
    struct Case {
        FaultVfs::Error error;
        Failure failure;
    };
    for (const Case& c :
         {Case{FaultVfs::Error::NoSpace, Failure::DiskFull}, Case{FaultVfs::Error::Io, Failure::DiskError}}) {
        PreferenceStore store(file);
        ASSERT_FALSE(store.Load().has_value());
        store.SetRetryInterval(3600);
        vfs.FailFrom(1, c.error);
        store.SetString(kRecord, Record(3));
        EXPECT_FALSE(store.Flush() && store.Save() && store.Flush());
        EXPECT_EQ(store.health(), Health::Failing);
        EXPECT_EQ(store.failure(), c.failure);
        store.SetInt("moves", 1);
        EXPECT_FALSE(store.Save());
        vfs.Heal();
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(store.health(), Health::Saving);
        EXPECT_EQ(store.failure(), Failure::None);
        EXPECT_TRUE(store.Close());
        Values expected = Before();
        expected[kRecord] = Record(3);
        expected["moves"] = 1;
        EXPECT_STATE(OnDisk(file), expected);
        // Back as it was for the next case.
        PreferenceStore reset(file);
        reset.Load();
        reset.DeleteAll();
        Write(reset, Before());
        reset.Save();
        ASSERT_TRUE(reset.Close());
    }
}

// [SECTION] A small disk

TEST_F(PrefsDiskTest, ALongRunFitsOnASmallDiskAndGoesOnSavingWhenItFillsUp) {
    FaultVfs vfs;
    vfs.Quota(dir.path(), 2 * 1024 * 1024);  // a 2 MiB disk
    PreferenceStore store(file);
    ASSERT_FALSE(store.Load().has_value());
    Write(store, Before());
    ASSERT_TRUE(store.Save());
    std::uintmax_t largestWal = 0;
    // Each move saves the record: many times what the disk holds, in all.
    for (int move = 0; move < 400; ++move) {
        store.SetString(kRecord, Record(move, 12000));
        store.SetInt("moves", move);
        store.Save();
        ASSERT_TRUE(store.Flush()) << "move " << move;
        largestWal = std::max(largestWal, fs::file_size(file.string() + "-wal"));
    }
    EXPECT_LE(largestWal, engine::prefs::kDefaultWalLimitBytes);
    // The disk fills up (something else takes all but 32 KiB): saves go on over the blocks the
    // -wal already has, where one that started it afresh would need four times that.
    std::uintmax_t used = 0;
    for (const auto& item : fs::directory_iterator(dir.path()))
        used += item.is_regular_file() ? item.file_size() : 0;
    vfs.Quota(dir.path(), used + 32 * 1024);
    for (int move = 400; move < 500; ++move) {
        store.SetString(kRecord, Record(move % 400, 12000));
        store.SetInt("moves", move);
        store.Save();
        ASSERT_TRUE(store.Flush()) << "move " << move << " on the full disk";
    }
    vfs.Quota(dir.path(), 0);
    EXPECT_TRUE(store.Close());
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    const Values disk = OnDisk(file);
    EXPECT_TRUE(disk.at(kRecord) == PreferenceStore::Value(Record(99, 12000)));
    EXPECT_TRUE(disk.at("moves") == PreferenceStore::Value(499));
}

// [SECTION] A full or read-only disk at the start

TEST_F(PrefsDiskTest, AStartOnAFullDiskReadsEverythingAndSavesOnceSpaceReturns) {
    Prepare(file, Before());
    PreferenceStore store(file);
    {
        testsupport::FileSizeLimit full(0);
        EXPECT_FALSE(store.Load().has_value());
        EXPECT_STATE(store.values(), Before()) << "the consent, the record and the token are read";
        EXPECT_EQ(store.health(), Health::Failing);
        EXPECT_EQ(store.failure(), Failure::DiskFull);
        EXPECT_NE(store.problem().find(dir.path().string()), std::string::npos) << store.problem();
        store.SetString(kRecord, Record(5));
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Flush());
    }
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.health(), Health::Saving);
    EXPECT_TRUE(store.Close());
    Values expected = Before();
    expected[kRecord] = Record(5);
    EXPECT_STATE(OnDisk(file), expected);
}

TEST_F(PrefsDiskTest, AReadOnlyFolderIsReadPlayedFromAndExported) {
    const fs::path folder = dir.path() / "ro";
    fs::create_directories(folder);
    const fs::path at = folder / engine::kPrefsFileName;
    Prepare(at, Before());
    const fs::path exported = dir.path() / "out" / "backup.json";
    fs::create_directories(exported.parent_path());

    const bool root = ::geteuid() == 0;
    // Root is not stopped by permissions: the child runs as the user nobody, who must reach the
    // folder and may read, not write, it and its file.
    ::chmod(dir.path().c_str(), 0711);
    if (root) {
        ::chown(exported.parent_path().c_str(), 65534, 65534);
        ::chown(folder.c_str(), 65534, 65534);
        ::chown(at.c_str(), 65534, 65534);
    }
    ::chmod(at.c_str(), 0400);
    ::chmod(folder.c_str(), 0500);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        int failed = 0;
        {
            PreferenceStore store(at);
            store.SetRetryInterval(3600);
            if (store.Load()) failed |= 1;
            if (store.values() != Before()) failed |= 2;
            if (store.health() != Health::Failing || store.failure() != Failure::ReadOnly) failed |= 4;
            store.SetInt("moves", 1);
            if (store.Save() || store.Flush()) failed |= 8;
            if (store.GetInt("moves") != 1) failed |= 16;
        }
        try {
            engine::ExportPreferences(at, exported.string());
        } catch (...) {
            failed |= 32;
        }
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.c_str(), 0700);
    ::chmod(at.c_str(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): 1 load, 2 values, 4 health, 8 save, "
                                         "16 memory, 32 export, 100 setuid";
    std::ifstream in(exported);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_STATE(PreferenceStore::Parse(text.str()), Before());
    EXPECT_STATE(OnDisk(at), Before()) << "nothing written over the saved data";
}
