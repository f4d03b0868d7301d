/*
 * Prints the refused journal batches as text, one line each with the time in UTC, reading at most
 * 100000 rows from the store.
 */
#include "Report.h"

#include <ctime>

namespace bpserver {

void WriteSuspiciousReport(Store& store, std::ostream& out) {
    constexpr int kMaxRows = 100000;
    const std::vector<SuspiciousBatch> rows = store.Suspicious(kMaxRows);
    // Walks backwards, so the last row the store returned is printed first.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto t = static_cast<std::time_t>(it->receivedAt);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        out << when << " user " << it->userId << " " << it->reason << " first_differing "
            << it->firstDiffering << " from " << it->from << "\n";
    }
    out.flush();
}

}  // namespace bpserver
