/*
 * Times frames between one Start and a FrameEnded after each frame, sparing the processor clock
 * until a new record is possible.
 */
#include "app/FrameMeter.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

double FrameMeter::WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double FrameMeter::ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

FrameMeter::FrameMeter(Clock wall, Clock cpu) : wall_(std::move(wall)), cpu_(std::move(cpu)) {}

void FrameMeter::Start() {
    last_ = wall_();
    spanWall_ = 0;
    spanCpu0_ = cpu_();
    ++cpuReads_;
}

void FrameMeter::FrameEnded() {
    const double now = wall_();
    const double ms = now - last_;
    last_ = now;
    ++frames_;
    slowest_ = std::max(slowest_, ms);
    spanWall_ += ms;
    if (spanWall_ <= slowestCpu_) return;
    const double cpu = cpu_();
    ++cpuReads_;
    const double spanCpu = cpu - spanCpu0_;
    // With a record of 5 ms, a 3 ms frame and then a 4 ms one make a span of 7; 6 ms of processor
    // time gives 6 - 3 = 3, so 5 stands.
    slowestCpu_ = std::max(slowestCpu_, std::clamp(spanCpu - (spanWall_ - ms), 0.0, ms));
    spanWall_ = 0;
    spanCpu0_ = cpu;
}
