#pragma once
// The server's side of play a test fakes (a level set or points added, no moves played, no journal
// uploaded): the account's verified level recorded on the server's store, as if its journal had
// replayed that far. The server pays packets only for verified levels, so a test of the game's ledger
// records one where the faked play would have earned its level.
#include <algorithm>
#include <cstdint>

#include "ServerConfig.h"
#include "Store.h"
#include "Verifier.h"

namespace testsupport {

// Only while the store's server is stopped (or before it first serves): the server's thread owns
// its store's connection while it runs, and holds the database file exclusively. The verified level
// only goes up; a packet is owed for every red-packet level below it.
inline void RecordVerifiedLevel(bpserver::Store& store, const bpserver::CashRules& cash, std::int64_t userId,
                                std::int64_t level, std::int64_t now) {
    auto tx = store.Begin();
    bpserver::VerifiedRow row = store.LoadVerified(userId).value_or(bpserver::VerifiedRow{});
    if (row.replay.empty()) row.replay = bpserver::VerifiedAccount{}.ReplayText();
    row.level = std::max(row.level, level);
    row.packetsOwed = std::max(row.packetsOwed, cash.PacketsAllowed(row.level));
    store.SaveVerified(userId, row, now);
    tx.Commit();
}

}  // namespace testsupport
