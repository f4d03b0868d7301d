/*
 * Takes file work off the caller's thread: Append and the public Run put items in one queue, and a
 * single worker handles them in order. For a line it builds the text, rotates the file if the line
 * would not fit, then appends. The mutex guards the queue and its flags, while Write and Rotate
 * run on the worker alone and take no lock.
 */
#include "platform/desktop/JsonLinesWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"

namespace platform::desktop {

namespace fs = std::filesystem;

JsonLinesWriter::JsonLinesWriter(fs::path folder, uintmax_t maxBytes, int kept, size_t maxQueued)
    : folder_(std::move(folder)), maxBytes_(maxBytes), kept_(kept), maxQueued_(maxQueued) {
    thread_ = std::thread([this] { Run(); });
}

JsonLinesWriter::~JsonLinesWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void JsonLinesWriter::Append(std::string file, LineBuilder line) {
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= maxQueued_) {
            ++dropped_;
            return;
        }
        queue_.push_back({std::move(file), std::move(line), {}});
    }
    wake_.notify_one();
}

void JsonLinesWriter::Run(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({{}, {}, std::move(task)});
    }
    wake_.notify_one();
}

// An item being handled has already left the queue, hence the busy_ test. Must not be called from
// a task or line builder: busy_ stays true until that returns, so the wait would never end.
void JsonLinesWriter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

uint64_t JsonLinesWriter::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void JsonLinesWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Stopping also needs an empty queue, so the destructor's join waits for the whole
        // backlog.
        if (queue_.empty() && stop_) break;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        if (item.task)
            item.task();
        else
            Write(item);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

void JsonLinesWriter::Write(const Item& item) {
    std::string line = item.line();
    line += '\n';
    std::error_code ec;
    if (!folderReady_) {
        fs::create_directories(folder_, ec);
        ::chmod(folder_.c_str(), 0700);
        folderReady_ = true;
    }
    const fs::path path = folder_ / item.file;
    auto size = fs::file_size(path, ec);
    // With maxBytes_ 1000, a file of 950 bytes still takes a 50-byte line, newline included, but
    // rotates for 51. The size > 0 test lets a line longer than the limit go into an empty file.
    if (!ec && size > 0 && size + line.size() > maxBytes_) Rotate(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

// With kept_ 3, .3 is removed, .2 becomes .3, .1 becomes .2 and the file becomes .1. Going from
// the highest number down keeps a rename from replacing a file not yet moved. With kept_ 0 the
// file is simply deleted.
void JsonLinesWriter::Rotate(const fs::path& path) {
    std::error_code ec;
    const std::string stem = path.stem().string(), ext = path.extension().string();
    auto numbered = [&](int i) { return path.parent_path() / (stem + "." + std::to_string(i) + ext); };
    fs::remove(numbered(kept_), ec);
    for (int i = kept_ - 1; i >= 1; --i)
        fs::rename(numbered(i), numbered(i + 1), ec);
    if (kept_ >= 1)
        fs::rename(path, numbered(1), ec);
    else
        fs::remove(path, ec);
}

}  // namespace platform::desktop
