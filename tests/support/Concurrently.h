#pragma once
// Starts `threads` threads at once on body(index) and waits for all of them: first-use races
// happen for real instead of one thread finishing before the next starts.
#include <latch>
#include <thread>
#include <vector>

namespace testsupport {

template <class Body>
void RunConcurrently(int threads, Body body) {
    std::latch start(threads);
    std::vector<std::thread> running;
    running.reserve(threads);
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&start, &body, i] {
            start.arrive_and_wait();
            body(i);
        });
    }
    for (auto& t : running)
        t.join();
}

}  // namespace testsupport
