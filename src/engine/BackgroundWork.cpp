#include "engine/BackgroundWork.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProcessState.h"

namespace engine {

namespace {

struct Entry {
    uint64_t engine = 0;      // serial of the engine that gave the job
    int64_t frame = 0;        // the frame it was given in
    BackgroundWork::Job job;  // cleared once run
    BackgroundWork::Install install;
    bool done = false;
};

// Entries stay in one queue from Run to their install, so installs keep the order of the jobs.
class Worker {
  public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Give(Entry e) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(e));
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_all();
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return next_ == queue_.size(); });
    }

    size_t Pending() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    // Once nothing runs, drops every entry: results of engines that are gone would otherwise wait
    // for a later engine to pop them.
    void Forget() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return next_ == queue_.size(); });
        queue_.clear();
        next_ = 0;
    }

    // Main thread: installs the ready results of `engine` given before `frame`; on fixed steps it
    // first waits for those jobs to finish.
    void Install(Engine& engine) {
        const uint64_t serial = engine.serial();
        const int64_t frame = engine.clock().frameCount;
        const bool fixed = engine.backend().fixedSteps();
        std::deque<Entry> ready;
        {
            std::unique_lock lock(mutex_);
            if (fixed) {
                done_.wait(lock, [&] {
                    return next_ == queue_.size() || queue_[next_].engine != serial ||
                           queue_[next_].frame >= frame;
                });
            }
            while (next_ > 0 && (queue_.front().engine != serial || queue_.front().frame < frame)) {
                if (queue_.front().engine == serial) ready.push_back(std::move(queue_.front()));
                queue_.pop_front();
                --next_;
            }
        }
        for (Entry& e : ready) {
            if (!e.install) continue;
            try {
                e.install();
            } catch (const std::exception& ex) {
                engine.HandleException("background result", ex);
            }
        }
    }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || next_ < queue_.size(); });
            if (stop_) return;
            BackgroundWork::Job job = std::move(queue_[next_].job);
            lock.unlock();
            BackgroundWork::Install install;
            try {
                install = job();
            } catch (const std::exception& ex) {
                Debug::LogError("background work: {}", ex.what());
            }
            job = nullptr;
            lock.lock();
            // The queue only grows at the back and only the main thread pops what is done.
            queue_[next_].install = std::move(install);
            queue_[next_].done = true;
            ++next_;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Entry> queue_;
    size_t next_ = 0;  // entries before it have run
    bool stop_ = false;
    std::thread thread_;
};

// One poller per engine, registered when that engine first gives a job.
uint64_t gPollingEngine = 0;

Worker& TheWorker() {
    static Worker worker;
    static const ProcessState::Id joined = ProcessState::Join([] {
        worker.Forget();
        gPollingEngine = 0;
    });
    (void)joined;
    return worker;
}

}  // namespace

void BackgroundWork::Run(Job job) {
    Engine* engine = Engine::Current();
    if (!engine) {
        if (Install install = job()) install();
        return;
    }
    if (gPollingEngine != engine->serial()) {
        gPollingEngine = engine->serial();
        engine->AddPoller([engine] { TheWorker().Install(*engine); });
    }
    TheWorker().Give({engine->serial(), engine->clock().frameCount, std::move(job), {}, false});
}

void BackgroundWork::WaitIdle() {
    TheWorker().WaitIdle();
}

size_t BackgroundWork::Pending() {
    return TheWorker().Pending();
}

}  // namespace engine
