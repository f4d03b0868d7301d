/*
 * Keeps log lines in memory so that a test can search them by fragment. The constructor registers
 * a listener that appends to a vector, the queries scan that vector, and the destructor
 * unregisters the listener by its id.
 */
#pragma once
// Records every debug log line until destroyed, whether or not the log is switched on.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

class LogCapture {
  public:
    LogCapture() {
        // The listener holds this object's address, so the object must stay where it is until the
        // id is removed.
        id_ = engine::Debug::AddListener([this](engine::LogLevel level, std::string_view text) {
            lines_.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { engine::Debug::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
    // Counts lines, not occurrences: a line holding the fragment twice adds one, and an empty
    // fragment matches every line.
    int Count(std::string_view fragment) const {
        int n = 0;
        for (const auto& l : lines_)
            if (l.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
    void Clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
    int id_ = 0;
};

}  // namespace testsupport
