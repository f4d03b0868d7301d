#pragma once
// Reports for operators, printed by --report.
#include <ostream>

#include "Store.h"

namespace bpserver {

// One line per refused journal batch, oldest first:
// "<UTC time> user <id> <reason> first_differing <entry or -1> from <entry>".
void WriteSuspiciousReport(Store& store, std::ostream& out);

}  // namespace bpserver
