#pragma once
// The desktop crash reporter. A fatal signal or an unhandled exception writes one report (what
// happened, channel, version, user id, application id, backtrace) into crashes/ of the data folder.
// The signal path only uses async-signal-safe calls on memory prepared beforehand.
#include <filesystem>
#include <string>

namespace platform::desktop {

class CrashHandler {
  public:
    static void Configure(const std::string& channel, const std::string& version, const std::string& userId);
    static void SetUserId(const std::string& userId);
    // Installs the fatal-signal handlers; reports go under `dataDir`/crashes.
    static void Start(const std::filesystem::path& dataDir, const std::string& appId);
    // Unhandled exceptions (std::terminate) are reported too.
    static void EnableExceptionCapture();
    static bool started();
};

}  // namespace platform::desktop
