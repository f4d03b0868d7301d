/*
 * Routes debug lines to one spdlog logger and to registered listeners, all held in a single
 * process-wide state. Two atomics let a line nobody wants be dropped without taking the mutex; the
 * mutex guards the logger, the listener map and the id counter. Write logs under that lock but
 * calls the listeners from a copy after releasing it.
 */
#include "engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

namespace {
// The log holds device and advertising ids: a file it makes is its owner's only, and a regular file
// it appends to is made so too. Other files (a terminal, a pipe) are left as they are.
bool MakeOwnerOnly(const std::string& file, std::string* error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The mode given to open only counts for a file it creates, so an existing one is narrowed
    // here: 0644 & 077 is 044, not zero, and becomes 0600.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

struct LogState {
    std::atomic<bool> enabled{false};  // written to the sink
    std::atomic<int> listenerCount{0};
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::map<int, Debug::Listener> listeners;
    int nextId = 1;
};
LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may run during exit
    return *state;
}
}  // namespace

bool Debug::SetEnabled(bool enabled, const std::string& file, std::string* error) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!enabled) {
        s.enabled = false;
        return true;
    }
    try {
        std::shared_ptr<spdlog::sinks::sink> sink;
        if (file.empty())
            sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        else if (!MakeOwnerOnly(file, error))
            return false;
        else
            sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, false);
        s.logger = std::make_shared<spdlog::logger>("game", std::move(sink));
    } catch (const spdlog::spdlog_ex& e) {
        // spdlog's text names the file again before the system's reason.
        const std::string what = e.what();
        // Keeps what follows the last ": ", so "a: b: c" gives "c".
        const auto colon = what.rfind(": ");
        if (error) *error = colon == std::string::npos ? what : what.substr(colon + 2);
        return false;
    }
    s.logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    // Info lines may wait in the stream's buffer; a warning or error pushes them out with itself.
    s.logger->flush_on(spdlog::level::warn);
    s.enabled = true;
    return true;
}

bool Debug::IsEnabled() {
    auto& s = State();
    // Relaxed order is enough for a hint: Write looks at enabled again under the mutex before it
    // uses the logger.
    return s.enabled.load(std::memory_order_relaxed) || s.listenerCount.load(std::memory_order_relaxed) > 0;
}

void Debug::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    if (!IsEnabled()) return;
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.enabled && s.logger) {
            auto lvl = level == LogLevel::Error     ? spdlog::level::err
                       : level == LogLevel::Warning ? spdlog::level::warn
                                                    : spdlog::level::info;
            // The message goes in as an argument, so braces in it are not read as a format.
            s.logger->log(lvl, "{}", message);
        }
        // Copied so that a listener can log or remove itself: calling it under this non-recursive
        // mutex would deadlock.
        for (auto& [id, l] : s.listeners)
            listeners.push_back(l);
    }
    for (auto& l : listeners)
        l(level, message);
}

int Debug::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    s.listenerCount = static_cast<int>(s.listeners.size());
    return id;
}

void Debug::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
    s.listenerCount = static_cast<int>(s.listeners.size());
}

}  // namespace engine
