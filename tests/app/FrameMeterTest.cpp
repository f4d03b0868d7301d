// The built-in player's frame timer, on scripted clocks: what it reports and how seldom it asks the
// processor clock.
#include "app/FrameMeter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Frame {
    double wall, cpu;  // milliseconds the frame took on each clock
};

struct Clocks {
    double wall = 0, cpu = 0;
    int64_t cpuReads = 0;
};

struct FrameCase {
    const char* what;
    std::vector<Frame> frames;
    double slowest, slowestCpu;
};

std::vector<Frame> Repeat(int n, Frame f) {
    return std::vector<Frame>(static_cast<size_t>(n), f);
}
std::vector<Frame> operator+(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FrameMeterTest : public ::testing::Test {
  protected:
    // Plays the frames on the scripted clocks and counts the reads of the processor clock.
    FrameMeter Play(const std::vector<Frame>& frames) {
        FrameMeter meter([this] { return run.wall; }, [this] { return run.cpu; });
        meter.Start();
        for (const Frame& f : frames) {
            run.wall += f.wall;
            run.cpu += f.cpu;
            meter.FrameEnded();
        }
        return meter;
    }
    Clocks run;
};

TEST_F(FrameMeterTest, ReportsTheSlowestFrameAndTheMostProcessorTimeAFrameTook) {
    const std::vector<FrameCase> cases = {
        {"steady", Repeat(1000, {0.05, 0.05}), 0.05, 0.05},
        {"one busy frame", Repeat(500, {0.05, 0.05}) + Repeat(1, {12, 12}) + Repeat(500, {0.05, 0.05}), 12,
         12},
        // The slowest frame waited for the disk: its processor time is its own work only.
        {"a frame waits", Repeat(500, {0.05, 0.05}) + Repeat(1, {20, 0.5}) + Repeat(500, {0.05, 0.05}), 20,
         0.5},
        // The frames before it in the span had worked all the time: the wait is not counted as work.
        {"a wait after work",
         Repeat(1, {1, 1}) + Repeat(3, {0.3, 0.3}) + Repeat(1, {20, 0.5}) + Repeat(10, {0.05, 0.05}), 20, 1},
        {"a wait, then busier work",
         Repeat(100, {0.05, 0.05}) + Repeat(1, {30, 1}) + Repeat(100, {0.05, 0.05}) + Repeat(1, {4, 4}) +
             Repeat(100, {0.05, 0.05}),
         30, 4},
        {"busy frames in a row", Repeat(100, {0.05, 0.05}) + Repeat(5, {3, 3}) + Repeat(100, {0.05, 0.05}), 3,
         3},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        run = {};
        const FrameMeter meter = Play(c.frames);
        EXPECT_EQ(meter.frames(), static_cast<int64_t>(c.frames.size()));
        EXPECT_NEAR(meter.slowestMs(), c.slowest, 1e-9);
        EXPECT_NEAR(meter.slowestCpuMs(), c.slowestCpu, 1e-9);
    }
}

TEST_F(FrameMeterTest, ThePerFrameCostIsTheWallClockAloneTheProcessorClockIsReadSeldom) {
    // After one slow frame set the record, only spans longer than it ask the processor clock.
    const FrameMeter meter = Play(Repeat(1, {2, 2}) + Repeat(10000, {0.05, 0.05}));
    EXPECT_LE(meter.cpuReads(), 10000 * 0.05 / 2 + 3);
    EXPECT_NEAR(meter.slowestCpuMs(), 2, 1e-9);
}

}  // namespace
