// Saving the player's record is on the path of every drop. The frame only hands the change to the
// writer thread; the writer's commit is one append to the journal and one fsync. These compare the
// commit with a bare write and fsync of the same number of bytes, on the repository's disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/prefs/Database.h"

namespace {

// Next to the build, on the repository's disk: /tmp may be tmpfs, where fsync costs nothing.
std::filesystem::path BenchFolder() {
    auto dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_prefs";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// About 750 bytes of JSON, shaped like the saved record: a board, the slots, counters.
std::string PlayerRecord(int seq) {
    std::string board = "[";
    for (int row = 0; row < 10; ++row) {
        board += row ? ",[" : "[";
        for (int col = 0; col < 10; ++col)
            board += std::string(col ? "," : "") + ((row + col + seq) % 3 ? "0" : "1");
        board += "]";
    }
    board += "]";
    std::string record =
        "{\"score\":" + std::to_string(seq) +
        ",\"highScore\":5120,\"totalScore\":88210,\"level\":17,\"chessboard\":" + board +
        ",\"slots\":[262144,8,1024],\"items\":[{\"type\":0,\"count\":3},{\"type\":1,\"count\":2}]";
    for (int i = 0; record.size() < 700; ++i)
        record += ",\"daily_" + std::to_string(i) + "\":" + std::to_string(i);
    return record + "}";
}

// A store as the game has it: the large configuration documents, the record and small counters.
std::unique_ptr<engine::PreferenceStore> GameStore(const std::filesystem::path& dir) {
    auto store = std::make_unique<engine::PreferenceStore>(dir / engine::kPrefsFileName);
    store->Load();
    store->SetString("CHEST_CONFIG", std::string(358000, 'c'));
    store->SetString("LEVEL_SCORE", std::string(6500, 'l'));
    store->SetString("GAME_CONFIG_KEY", std::string(2300, 'g'));
    store->SetString("KEY_GUEST_INFO_classicpuzzle", PlayerRecord(0));
    for (const char* key : {"Privacy_Key", "Revive_Times", "Get_Refresh", "Get_Delete", "AddGiftBox"})
        store->SetInt(key, 3);
    store->Save();
    store->Flush();
    return store;
}

void Move(engine::PreferenceStore& store, int seq) {
    store.SetString("KEY_GUEST_INFO_classicpuzzle", PlayerRecord(seq));
    store.Save();
}

// Bytes one move's commit adds to the journal.
int64_t JournalBytesPerMove() {
    static const int64_t bytes = [] {
        const auto dir = BenchFolder();
        auto store = GameStore(dir);
        const auto wal = dir / (std::string(engine::kPrefsFileName) + "-wal");
        const auto before = std::filesystem::file_size(wal);
        constexpr int kMoves = 50;
        for (int i = 1; i <= kMoves; ++i) {
            Move(*store, i);
            store->Flush();
        }
        const auto grown = static_cast<int64_t>(std::filesystem::file_size(wal) - before);
        store.reset();
        std::filesystem::remove_all(dir);
        return grown / kMoves;
    }();
    return bytes;
}

}  // namespace

// What the frame pays for a move's save: the change handed over, no disk.
static void BM_PrefsSaveOnTheFrame(benchmark::State& state) {
    const auto dir = BenchFolder();
    auto store = GameStore(dir);
    int seq = 0;
    for (auto _ : state) {
        Move(*store, ++seq);
        state.PauseTiming();
        store->Flush();
        state.ResumeTiming();
    }
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsSaveOnTheFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The writer's commit of a move: one transaction of the changed record, on its connection.
static void BM_PrefsWriterCommitOfAMove(benchmark::State& state) {
    const auto dir = BenchFolder();
    GameStore(dir).reset();
    engine::prefs::Database db;
    std::string error;
    if (db.Open(dir / engine::kPrefsFileName, false, nullptr, &error) !=
        engine::prefs::Database::OpenResult::Ok)
        state.SkipWithError(error.c_str());
    int seq = 0;
    for (auto _ : state) {
        engine::prefs::Changes changes;
        changes.emplace("KEY_GUEST_INFO_classicpuzzle", PlayerRecord(++seq));
        if (!db.Commit(changes, &error)) state.SkipWithError(error.c_str());
    }
    db.Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsWriterCommitOfAMove)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same seen from the game: Save(), the writer thread waking, its commit, Flush() returning.
static void BM_PrefsCommitOfAMove(benchmark::State& state) {
    const auto dir = BenchFolder();
    auto store = GameStore(dir);
    int seq = 0;
    for (auto _ : state) {
        Move(*store, ++seq);
        if (!store->Flush()) state.SkipWithError("the commit failed");
    }
    state.counters["journal_bytes"] = static_cast<double>(JournalBytesPerMove());
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsCommitOfAMove)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor: writing the same number of bytes at the end of a file and an fsync.
static void BM_BareWriteAndFsync(benchmark::State& state) {
    const auto dir = BenchFolder();
    const std::string bytes(static_cast<size_t>(JournalBytesPerMove()), 'x');
    int fd = ::open((dir / "bare").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    off_t offset = 0;
    for (auto _ : state) {
        if (::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        // Like the journal, which starts over after a checkpoint.
        offset = offset > (4 << 20) ? 0 : offset + static_cast<off_t>(bytes.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    ::close(fd);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BareWriteAndFsync)->UseRealTime()->Unit(benchmark::kMicrosecond);
