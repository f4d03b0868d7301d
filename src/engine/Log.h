#pragma once
// The engine's log switch: the game's debug lines go through here, silent unless switched on.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Debug {
  public:
    static void Log(std::string_view message) { Write(LogLevel::Info, message); }
    static void LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void LogError(std::string_view message) { Write(LogLevel::Error, message); }

    template <class... Args>
    static void Log(fmt::format_string<Args...> f, Args&&... args) {
        if (IsEnabled()) Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
        if (IsEnabled()) Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void LogError(fmt::format_string<Args...> f, Args&&... args) {
        if (IsEnabled()) Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }

    // Off by default, as in a shipped build. `file` empty means standard error.
    static void SetEnabled(bool enabled, const std::string& file = "");
    static bool IsEnabled();
    static void Write(LogLevel level, std::string_view message);

    using Listener = std::function<void(LogLevel, std::string_view)>;
    // Listeners see every line while logging is enabled (tests use them to read the log).
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

// Test helper: switches logging on and records every line until destroyed.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
    int id_ = 0;
    bool wasEnabled_ = false;
};

}  // namespace engine
