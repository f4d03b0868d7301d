#include "engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    std::atomic<bool> enabled{false};
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::map<int, Debug::Listener> listeners;
    int nextId = 1;
    bool toSink = false;
};
LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may run during exit
    return *state;
}
}  // namespace

void Debug::SetEnabled(bool enabled, const std::string& file) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.enabled = enabled;
    s.toSink = enabled;
    if (!enabled) return;
    try {
        if (file.empty()) {
            s.logger =
                std::make_shared<spdlog::logger>("game", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        } else {
            s.logger = std::make_shared<spdlog::logger>(
                "game", std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, false));
        }
        s.logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        s.logger->flush_on(spdlog::level::warn);
    } catch (const spdlog::spdlog_ex&) {
        s.logger =
            std::make_shared<spdlog::logger>("game", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    }
}

bool Debug::IsEnabled() {
    return State().enabled.load(std::memory_order_relaxed);
}

void Debug::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    if (!s.enabled.load(std::memory_order_relaxed)) return;
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.toSink && s.logger) {
            auto lvl = level == LogLevel::Error     ? spdlog::level::err
                       : level == LogLevel::Warning ? spdlog::level::warn
                                                    : spdlog::level::info;
            s.logger->log(lvl, "{}", message);
        }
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
    return id;
}

void Debug::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

LogCapture::LogCapture() {
    auto& s = State();
    wasEnabled_ = s.enabled;
    s.enabled = true;
    id_ = Debug::AddListener([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Debug::RemoveListener(id_);
    State().enabled = wasEnabled_;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
