#include "support/TestEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/ProcessState.h"
#include "engine/WallClock.h"

namespace testsupport {

namespace {

// What the running test declared it needs and found missing; read when the test ends.
std::string& DeclaredNeed() {
    static std::string need;
    return need;
}

class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::ProcessState::Reset();
        UseFrameWallClock();  // the tests' default, put back after the reset
    }
};

// Every skipped test is written to $BP_SKIP_LOG, one line each: "name<TAB>need" when the test said
// what this machine lacks, "name<TAB>" when it did not. The test command fails on the second kind.
class SkipListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { DeclaredNeed().clear(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const char* file = std::getenv("BP_SKIP_LOG");
        if (!file || !*file || !info.result()->Skipped()) return;
        const std::string line =
            std::string(info.test_suite_name()) + "." + info.name() + "\t" + DeclaredNeed() + "\n";
        const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        // One write with O_APPEND: parallel test processes never interleave their lines.
        [[maybe_unused]] const auto n = ::write(fd, line.data(), line.size());
        ::close(fd);
    }
};

}  // namespace

void UseFrameWallClock() {
    engine::WallClock::SetElapsedProvider(
        [] { return engine::Engine::Current() ? engine::Time::realtimeSinceStartup() : 0.0; });
}

void InstallResetListener() {
    UseFrameWallClock();
    // Every test runs on SDL's dummy drivers, also when the binary is started by hand.
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new SkipListener());
    listeners.Append(new ResetListener());
}

bool MachineHas(bool present, const std::string& need) {
    if (!present) DeclaredNeed() = need;
    return present;
}

void RestartProcess() {
    engine::ProcessState::Restart();
}

TempDir::TempDir() {
    // The process id separates test processes running side by side, the counter separates folders
    // within one: process 4120 gets bp_test_4120_0, then bp_test_4120_1.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("bp_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // Process ids are reused, so a run that died early may have left a folder of this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the process.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
