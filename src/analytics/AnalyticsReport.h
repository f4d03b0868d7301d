#pragma once
// `blockpuzzle --analytics-report`: what the analytics sinks of a data folder hold, one row per
// event (how often, first and last time, the parameter keys seen), so a designer can see what a
// session recorded without reading JSON lines. Reads the rotated files too; changes nothing.
#include <filesystem>
#include <iosfwd>

namespace Script::BI {

// 0 when the report was printed (also for a folder without analytics), 1 when the folder cannot
// be read.
int PrintAnalyticsReport(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace Script::BI
