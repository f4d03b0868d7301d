#pragma once
// The engine's log switch: the game's debug lines go through here, silent unless switched on.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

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

    // Off by default, as in a shipped build. `file` empty means standard error. A file that cannot
    // be opened leaves the log off and returns false with the reason in `error`.
    static bool SetEnabled(bool enabled, const std::string& file = "", std::string* error = nullptr);
    // Whether lines are written or listened to: formatting is skipped otherwise.
    static bool IsEnabled();
    static void Write(LogLevel level, std::string_view message);

    using Listener = std::function<void(LogLevel, std::string_view)>;
    // Listeners see every line, whether or not the log is written anywhere (tests read it so).
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace engine
