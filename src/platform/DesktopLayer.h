#pragma once
// The desktop native layer: login SDK against the account service, test ads, analytics and
// attribution sinks (JSON lines under analytics/), the crash reporter (reports under crashes/),
// vibration and device ids. See NativeLayer.h for threads and answers.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/NativeLayer.h"

namespace platform {

struct AdOptions {
    double fill = 1.0;        // chance that a load fills (0..1)
    int loadMs = 300;         // latency of a load and of the ad SDK's start
    double watchSeconds = 5;  // how long a rewarded or interstitial ad runs before it may be skipped
    double errorRate = 0.0;   // chance that a play fails with a playback error (0..1)
};

// "fill=0.8,load-ms=300,watch-s=5,error=0.1", any subset in any order; nullopt with the reason.
std::optional<AdOptions> ParseAdOptions(const std::string& spec, std::string* error);

struct DesktopOptions {
    AdOptions ads{};
    std::filesystem::path dataDir{};    // empty: records stay in memory (tests), no crash reports
    bool window = false;                // a window shows the game: vibration shakes its view
    std::optional<uint64_t> seed{};     // of the fill and error draws; random when unset
    uintmax_t maxFileBytes = 1u << 20;  // one analytics file, before it rotates
    int keptFiles = 3;                  // rotated files kept beside the current one
    size_t maxRecordedCalls = 10000;    // the record of calls keeps the latest ones
    // The analytics lines go to the settings' collector in batches while the network is reachable
    // (needs dataDir); each file's upload position is kept beside them. Off unless asked for.
    bool upload = false;
    double uploadIntervalSeconds = 10;  // between batches while nothing is waiting
    size_t uploadBatchLines = 500;
};

// A new layer. It answers through SendNativeMessage and ticks on the running engine's frames.
std::shared_ptr<NativeLayer> MakeDesktopLayer(DesktopOptions options);
// Makes it the installed layer and installs the default reachability source: reachable unless
// the settings say offline.
void InstallDesktopLayer(DesktopOptions options);

// Crash reports written by earlier runs under `dataDir`/crashes, oldest first.
std::vector<std::filesystem::path> PendingCrashReports(const std::filesystem::path& dataDir);

}  // namespace platform
