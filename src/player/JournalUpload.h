#pragma once
// Sends the move journal to the game server, which replays it and answers what it could verify.
//
// The entries after the last one the server acknowledged go out as "journal_upload" batches (at most
// kMaxEntries entries and kMaxBytes of lines each) through the outbox, ordered with the cash
// commands and resent until answered; each carries its own idempotency key, so a resend is counted
// once. Batches are queued while the socket is bound: at the binding, at each new game (so after a
// game over), when a move passes a level, and every kEntriesWhileBound entries (counted from the
// last batch that failed, after a failure). Each goes into the
// store in the caller's save (the binding saves its own).
//
// An accepted batch acknowledges its entries (the journal may then drop them) and posts the server's
// verified values ("NOTICE_JOURNAL_VERIFIED"); the cash model shows its balance from them. A refused
// one is noted under REFUSED_KEY and posted ("NOTICE_JOURNAL_REFUSED"); nothing is uploaded again
// until the next new game on a server seed, which uploads from its own 'N' entry (RESTART_KEY): the
// server starts afresh there, and the refused stretch is never verified.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "events/Payload.h"
#include "net/Outbox.h"
#include "player/MoveJournal.h"
#include "util/Singleton.h"

class JournalUpload : public Singleton<JournalUpload> {
  public:
    static constexpr std::size_t kMaxEntries = 500;
    // Under the server's 64 KiB: the envelope and the escaped line breaks travel with the lines.
    static constexpr std::size_t kMaxBytes = 60 * 1024;
    static constexpr std::uint64_t kEntriesWhileBound = 100;  // about 75 moves
    // JSON {"from":F,"first_differing":X,"acked":A,"code":C,"reason":"JOURNAL_..."}.
    static constexpr auto REFUSED_KEY = "JOURNAL_UPLOAD_REFUSED";
    // The 'N' entry uploads start from after a refusal, until the server acknowledged it.
    static constexpr auto RESTART_KEY = "JOURNAL_UPLOAD_RESTART";

    JournalUpload();
    ~JournalUpload();

    void AfterNewGame();               // the 'N' and 'K' entries are in the journal
    void AfterMove(bool levelPassed);  // the move's 'P' entry is in the journal
    // Queues every entry not yet queued (when bound and not refused). No save. Returns the batches.
    int Queue();

    // The last entry the server acknowledged or a queued batch carries.
    std::uint64_t QueuedTo() const;
    bool Refused() const;
    // Red packets the journal's moves earned that the server has not verified yet.
    static int UnverifiedPackets();
    // The entries as (first entry number, lines joined by "\n") batches, each within the limits
    // and of consecutive entries only.
    static std::vector<std::pair<std::uint64_t, std::string>> Batches(
        const std::vector<MoveJournal::Entry>& entries);

  private:
    static std::uint64_t RestartAt();
    void OnBound(const Payload&);
    void OnReply(const Outbox::Entry& entry, const Json& result);

    std::uint64_t failedTo_ = 0;  // the last entry of the latest batch that failed without a verdict
};
