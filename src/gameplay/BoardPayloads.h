#pragma once
// Reading the board's preview payloads without copying them: every cell and square reads each one.
#include "events/Payload.h"

namespace BoardPayloads {

// Whether `row` is among the full rows or `col` among the full columns of a
// "CLASSIC_BOARDCELL_ETEST" payload {rows, cols}.
inline bool InCompletedLine(const Payload& lines, int row, int col) {
    const auto& parts = lines.AsArray();
    if (parts.size() < 2) return false;
    for (const Payload& r : parts[0].AsArray())
        if (r.AsInt() == row) return true;
    for (const Payload& c : parts[1].AsArray())
        if (c.AsInt() == col) return true;
    return false;
}

}  // namespace BoardPayloads
