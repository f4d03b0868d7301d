#pragma once
// The built-in player's frame timer, for its summary line: the slowest frame on the wall clock and
// the most processor time a frame took.
//
// Per frame it reads one cheap clock (the monotonic wall clock, no system call). The thread's
// processor clock (a system call) is read only once the frames since its last read have taken
// longer on the wall than the most processor time seen so far: before that no frame can have beaten
// the record. Every frame of such a span but the last was shorter than the record, so only the last
// can beat it; its processor time is taken as the span's less the wall time of the others, which is
// exact when those others did not wait and never more than the truth.
#include <cstdint>
#include <functional>

class FrameMeter {
  public:
    using Clock = std::function<double()>;  // milliseconds from any fixed point

    static double WallMs();       // steady clock
    static double ThreadCpuMs();  // this thread's processor time

    explicit FrameMeter(Clock wall = WallMs, Clock cpu = ThreadCpuMs);

    void Start();       // before the first frame
    void FrameEnded();  // after each frame

    double slowestMs() const { return slowest_; }
    double slowestCpuMs() const { return slowestCpu_; }
    int64_t frames() const { return frames_; }
    int64_t cpuReads() const { return cpuReads_; }

  private:
    Clock wall_, cpu_;
    double last_ = 0;                     // wall time at the end of the last frame
    double spanWall_ = 0, spanCpu0_ = 0;  // since the last processor clock read
    double slowest_ = 0, slowestCpu_ = 0;
    int64_t frames_ = 0, cpuReads_ = 0;
};
