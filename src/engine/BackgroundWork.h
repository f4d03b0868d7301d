#pragma once
// Work that would hold up a frame (parsing and checking a large document) runs on one thread of its
// own, jobs in the order given. A job returns the step that installs its result; that step runs on
// the main thread in the queued-callback phase of a later frame of the engine that gave the job, so
// the frame thread only swaps in what is ready. Results of an engine that has gone are dropped.
//
// With a window a result lands in the first frame after it is ready. On fixed steps (headless) it
// lands in the frame after the one that gave the job, waiting for it there if need be, so a run is
// the same frame for frame whatever the machine's speed.
#include <cstddef>
#include <functional>

namespace engine {

class BackgroundWork {
  public:
    using Install = std::function<void()>;  // may be empty: nothing to install
    using Job = std::function<Install()>;

    // Main thread. Without a running engine the job and its install run at once.
    static void Run(Job job);
    // Blocks until every job given so far has run; their installs still wait for their frame.
    static void WaitIdle();
    // Jobs given whose install has not run yet.
    static size_t Pending();
};

}  // namespace engine
