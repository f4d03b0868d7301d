// A saver process killed at random moments must always leave a store that loads, holding one
// complete save: never a torn database, never a record from one save beside a counter or an owed
// item from another, never a save lost that Flush() had confirmed.
// Real time is used here only to spread the kills; the outcome does not depend on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "engine/PlayerPrefs.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 250;

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// A JSON text that grows with `seq` (to about the size of a player's record after a hundred saves),
// followed by "#" and the checksum of the text.
std::string MakeRecord(int seq) {
    std::string body = "{\"seq\":" + std::to_string(seq) + ",\"fill\":\"";
    body.append(std::min<size_t>(32 * static_cast<size_t>(seq), 64 * 1024),
                static_cast<char>('a' + seq % 26));
    body += "\"}";
    return body + "#" + std::to_string(Fnv1a(body));
}

// The sequence number of a record whose checksum holds, else -1.
int RecordSeq(const std::string& record) {
    auto hash = record.rfind('#');
    if (hash == std::string::npos) return -1;
    std::string body = record.substr(0, hash);
    if (record.substr(hash + 1) != std::to_string(Fnv1a(body))) return -1;
    int seq = -1;
    if (std::sscanf(body.c_str(), "{\"seq\":%d,", &seq) != 1) return -1;
    return MakeRecord(seq) == record ? seq : -1;
}

bool WriteInt(int fd, int value) {
    ssize_t n;
    do
        n = ::write(fd, &value, sizeof value);
    while (n < 0 && errno == EINTR);
    return n == sizeof value;
}

bool ReadInt(int fd, int& value) {
    ssize_t n;
    do
        n = ::read(fd, &value, sizeof value);
    while (n < 0 && errno == EINTR);
    return n == sizeof value;
}

// The child: continues from what is on disk and saves until killed. Saves queue up on the writer
// thread; every fourth one it waits for the disk and reports what is surely committed.
// It never returns into the test framework.
[[noreturn]] void RunSaver(const fs::path& file, int reportFd) {
    try {
        engine::PreferenceStore store(file);
        if (store.Load() || !store.problem().empty()) ::_exit(2);
        int seq = store.GetInt("seq");
        if (!WriteInt(reportFd, seq)) ::_exit(3);
        for (;;) {
            ++seq;
            store.SetString("record", MakeRecord(seq));
            store.SetInt("seq", seq);
            // A key that comes and goes with the record: an owed item, say.
            if (seq % 3 == 0)
                store.SetInt("owed", seq);
            else
                store.DeleteKey("owed");
            if (!store.Save()) ::_exit(4);
            if (seq % 4 == 0) {
                if (!store.Flush()) ::_exit(4);
                if (!WriteInt(reportFd, seq)) ::_exit(3);
            }
        }
    } catch (...) {
        ::_exit(5);
    }
}

}  // namespace

TEST(PrefsCrashTest, SaverKilledAtRandomMomentsLeavesTheLastCompleteSave) {
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite3";
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<double> logDelay(std::log(10e-6), std::log(3e-3));
    std::bernoulli_distribution waitForASave(0.5);
    int lastLoaded = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(report[0]);
            RunSaver(file, report[1]);
        }
        ::close(report[1]);

        // Once started, and in half the rounds after one more finished save, kill it after a random delay.
        int confirmed = -1;
        bool started = ReadInt(report[0], confirmed);
        if (started && waitForASave(rng)) ReadInt(report[0], confirmed);
        if (started) std::this_thread::sleep_for(std::chrono::duration<double>(std::exp(logDelay(rng))));
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(report[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver stopped by itself with exit code " << WEXITSTATUS(status);

        engine::PreferenceStore store(file);
        ASSERT_FALSE(store.Load().has_value());
        ASSERT_TRUE(store.problem().empty()) << store.problem();
        int seq = store.GetInt("seq");
        if (seq == 0) {
            EXPECT_FALSE(store.HasKey("record"));
        } else {
            ASSERT_EQ(RecordSeq(store.GetString("record")), seq);
            ASSERT_EQ(store.GetInt("owed", -1), seq % 3 == 0 ? seq : -1);
        }
        ASSERT_GE(seq, confirmed) << "a save that had finished was lost";
        ASSERT_GE(seq, lastLoaded);
        lastLoaded = seq;
    }
    EXPECT_GE(lastLoaded, kRounds / 4);
    // Nothing was moved aside or left behind but the database and its journal.
    for (const auto& item : fs::directory_iterator(dir.path())) {
        const std::string name = item.path().filename().string();
        EXPECT_TRUE(name == "prefs.sqlite3" || name == "prefs.sqlite3-wal" || name == "prefs.sqlite3-shm")
            << name;
    }
}
