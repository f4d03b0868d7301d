#pragma once
// Appends JSON lines to files of one folder on a thread of its own, so the frame never waits on the
// disk. Each file is bounded: past maxBytes it becomes name.1.jsonl (older ones shift up, the oldest
// beyond `kept` goes). Files and the folder are owner-only. A full queue drops the newest line.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform::desktop {

class JsonLinesWriter {
  public:
    // Builds the line on the writer thread: the frame only moves the parts into the queue.
    using LineBuilder = std::function<std::string()>;

    JsonLinesWriter(std::filesystem::path folder, uintmax_t maxBytes, int kept, size_t maxQueued = 20000);
    ~JsonLinesWriter();  // writes what is queued, then stops
    JsonLinesWriter(const JsonLinesWriter&) = delete;
    JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

    void Append(std::string file, LineBuilder line);
    // Runs `task` on the writer thread after what was appended before it, so a reader of the files
    // never races a write or a rotation. Never dropped.
    void Run(std::function<void()> task);
    void Flush();  // returns once everything appended so far is on disk
    uint64_t dropped() const;

  private:
    struct Item {
        std::string file;
        LineBuilder line;
        std::function<void()> task;  // instead of a line
    };
    void Run();
    void Write(const Item& item);
    void Rotate(const std::filesystem::path& path);

    std::filesystem::path folder_;
    uintmax_t maxBytes_;
    int kept_;
    size_t maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Item> queue_;
    bool busy_ = false, stop_ = false;
    uint64_t dropped_ = 0;
    bool folderReady_ = false;
    std::thread thread_;
};

}  // namespace platform::desktop
