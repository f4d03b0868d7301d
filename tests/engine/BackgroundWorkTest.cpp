// Background work: jobs run off the main thread in order, their installs on it at a frame boundary.
#include "engine/BackgroundWork.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Backend.h"
#include "engine/Engine.h"

namespace {

using engine::BackgroundWork;

// A window's pacing: results land when ready, frames never wait for them.
class WindowLikeBackend : public engine::Backend {
  public:
    // Engines built on this class run frames that go past an unfinished job, whereas on
    // HeadlessBackend a single Frame call waits for the queued jobs and installs their results.
    float NextFrameDelta(int) override { return 1.0f / 60; }
};

// Holds a job until the test opens it.
class Gate {
  public:
    void Open() {
        {
            // The lock ends with this block, before the notify, so a woken thread does not run
            // straight into a mutex that is still held.
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(m_);
        // The predicate covers both orders: if Open came first, the wait returns at once, and a
        // spurious wake-up with open_ still false goes back to sleep.
        cv_.wait(lock, [this] { return open_; });
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Has no lock. jobThreads is written on the thread that runs the jobs, the other vectors where the
// installs run, so a test reads them only after Frame or WaitIdle, or while its job is held at the
// gate.
struct Record {
    std::vector<std::string> installed;
    std::vector<std::thread::id> jobThreads, installThreads;
    std::vector<int64_t> installFrames;
};

// What a job left behind (a test that failed) finishes before the record it writes to goes.
class BackgroundWorkTest : public ::testing::Test {
  protected:
    ~BackgroundWorkTest() override { BackgroundWork::WaitIdle(); }
    Record r;
};

// Builds two nested closures: the outer one is the job, the inner one the install it returns. The
// record is captured by reference and must outlive both; the name is copied, because the argument
// is gone by the time they run.
BackgroundWork::Job Recording(Record& r, std::string name) {
    return [&r, name]() -> BackgroundWork::Install {
        r.jobThreads.push_back(std::this_thread::get_id());  // jobs run one at a time
        return [&r, name] {
            r.installed.push_back(name);
            r.installThreads.push_back(std::this_thread::get_id());
            // Without a current engine there is no frame to note, so installFrames can be shorter
            // than installed.
            if (auto* e = engine::Engine::Current()) r.installFrames.push_back(e->clock().frameCount);
        };
    };
}

TEST_F(BackgroundWorkTest, OnFixedStepsJobsRunOffTheFrameThreadAndInstallInOrderInTheNextFrame) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    eng.rethrowExceptions = true;
    eng.Frame(1.0f / 60);
    // Taken before the jobs are queued, so that the installs can be pinned to the very next frame,
    // given + 1.
    const int64_t given = eng.clock().frameCount;
    for (const char* name : {"a", "b", "c"})
        BackgroundWork::Run(Recording(r, name));
    EXPECT_TRUE(r.installed.empty()) << "nothing is installed outside a frame";
    eng.Frame(1.0f / 60);
    EXPECT_EQ(r.installed, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(r.installFrames, (std::vector<int64_t>(3, given + 1)));
    for (auto id : r.jobThreads)
        EXPECT_NE(id, std::this_thread::get_id());
    for (auto id : r.installThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(BackgroundWork::Pending(), 0u);
}

TEST_F(BackgroundWorkTest, WithAWindowFramesGoOnWhileAJobRunsAndItsResultLandsOnceReady) {
    engine::Engine eng(std::make_unique<WindowLikeBackend>());
    eng.rethrowExceptions = true;
    auto gate = std::make_shared<Gate>();
    // The job holds its own share of the gate, so the gate lives as long as the job may wait on
    // it.
    BackgroundWork::Run([this, gate]() -> BackgroundWork::Install {
        gate->Pass();
        // The second pair of parentheses runs the outer closure here, on the job's thread, and
        // hands its install on as this job's result.
        return Recording(r, "late")();
    });
    for (int i = 0; i < 30; ++i)
        eng.Frame(1.0f / 60);  // would hang here if a frame waited for the job
    EXPECT_TRUE(r.installed.empty());
    // A job counts as pending until its result is installed, which is why the count reaches 0 only
    // after the later frame.
    EXPECT_EQ(BackgroundWork::Pending(), 1u);
    gate->Open();
    BackgroundWork::WaitIdle();
    EXPECT_TRUE(r.installed.empty()) << "ready, but installed only at a frame boundary";
    eng.Frame(1.0f / 60);
    EXPECT_EQ(r.installed, (std::vector<std::string>{"late"}));
    EXPECT_EQ(BackgroundWork::Pending(), 0u);
}

TEST_F(BackgroundWorkTest, AFailingJobInstallsNothingAndTheNextOnesStillRun) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    eng.rethrowExceptions = true;
    BackgroundWork::Run(Recording(r, "before"));
    // The exception must stay inside the job: with rethrowExceptions set, one that reached the
    // frame would leave Frame below and fail the test.
    BackgroundWork::Run([]() -> BackgroundWork::Install { throw std::runtime_error("unreadable"); });
    BackgroundWork::Run([]() -> BackgroundWork::Install { return nullptr; });  // nothing to install
    BackgroundWork::Run(Recording(r, "after"));
    eng.Frame(1.0f / 60);
    EXPECT_EQ(r.installed, (std::vector<std::string>{"before", "after"}));
}

TEST_F(BackgroundWorkTest, TheResultsOfAnEngineThatHasGoneAreDropped) {
    {
        engine::Engine gone(std::make_unique<engine::HeadlessBackend>());
        BackgroundWork::Run(Recording(r, "orphan"));
        // Lets the job finish while its engine still lives, so that a ready but uninstalled result
        // is what the engine leaves behind.
        BackgroundWork::WaitIdle();
    }
    engine::Engine next(std::make_unique<engine::HeadlessBackend>());
    BackgroundWork::Run(Recording(r, "mine"));
    next.Frame(1.0f / 60);
    EXPECT_EQ(r.installed, (std::vector<std::string>{"mine"}));
    EXPECT_EQ(BackgroundWork::Pending(), 0u);
}

TEST_F(BackgroundWorkTest, WithoutAnEngineAJobAndItsInstallRunAtOnce) {
    // A precondition: with a current engine the job would be queued for a frame, and the check
    // below would find nothing.
    ASSERT_EQ(engine::Engine::Current(), nullptr);
    BackgroundWork::Run(Recording(r, "now"));
    EXPECT_EQ(r.installed, (std::vector<std::string>{"now"}));
}

}  // namespace
