#pragma once
// The requests that change money or progress on the game server (a level, the record, a packet
// opened, the cash sync, a withdrawal, a batch of the move journal), kept in the preference store
// until the server answers them.
//
// Add() writes the entry into the store's memory; the caller's own PlayerPrefs::Save() commits it in
// the same transaction as the change it reports, so a run killed after that save still sends it.
// The entries go out one at a time, in order, on the main thread: only on a socket whose account is
// bound, starting on the frame after "NOTICE_ON_BINDUSER_FINISH" (so after the requests the binding
// starts itself), and again from the first unanswered one after every reconnection. An entry is
// removed, and the removal saved, once its reply came. The cash commands carry an idempotency key,
// made when the entry is added, so that a resend after a lost reply is applied once by the server.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/Json.h"
#include "events/Payload.h"
#include "util/Singleton.h"

class Outbox : public Singleton<Outbox> {
  public:
    // The folder's salt and the next id; each entry under KEY "_" and its id in 12 digits.
    static constexpr auto KEY = "NET_OUTBOX";
    static constexpr std::size_t kIdDigits = 12;
    // Without a reply by then (wall-clock seconds) the entry is sent again.
    static constexpr double kReplySeconds = 30;
    // A server whose database is away (code 503) did nothing: the entry stays first and goes
    // again this many wall-clock seconds after it was sent.
    static constexpr double kUnavailableSeconds = 10;
    // Beyond this many entries the oldest record syncs go first; levels and cash are always kept.
    static constexpr std::size_t kMaxEntries = 256;

    struct Entry {
        std::uint64_t id = 0;
        std::string protoKey;
        Json params = Json::object();  // as sent, the idempotency key included
        int user = 0;                  // the account it belongs to; 0: whichever binds first
        Json meta = Json::object();    // what it carries that the game shows as pending; never sent
    };
    // Called with the entry answered (already removed) and the reply's "result".
    using ReplyHandler = std::function<void(const Entry& entry, const Json& result)>;

    Outbox();
    ~Outbox();

    // Queues a request of `protoKey`. Cash commands get an "idempotency_key"; a record sync replaces
    // one queued right before it that has not gone out yet. Not saved here: the caller saves.
    const Entry& Add(const std::string& protoKey, Json params, int user, Json meta = Json::object());
    // Drops the queued entries of `protoKey` that have not gone out. Not saved here: the caller saves.
    std::size_t RemoveQueued(const std::string& protoKey);
    // The models that own what a reply says register here, once, by protocol key.
    void OnReply(const std::string& protoKey, ReplyHandler handler);
    // Every frame (the connection's tick): sends the next entry when it may, resends an overdue one.
    void Tick(double now);

    const std::deque<Entry>& entries() const { return _entries; }
    // The sum of a number in the entries' `meta` (what is on its way), by key.
    std::int64_t Pending(const char* metaKey) const;
    bool HasPending(const std::string& protoKey) const;
    // Sending is allowed: the current socket's account is bound.
    bool Ready() const { return _ready; }
    bool Sending() const { return _inFlight != 0; }  // an entry went out and has no answer yet

    static bool IsCashCommand(const std::string& protoKey);
    static std::string EntryKey(std::uint64_t id);

  private:
    void Load();
    void StoreEntry(const Entry& e);
    void Remove(std::deque<Entry>::iterator it);
    void OnBound(const Payload&);
    void OnDisconnected(const Payload&);
    void OnAnswer(const std::string& protoKey, const Payload& result);
    void Listen(const std::string& protoKey);

    std::deque<Entry> _entries;
    std::uint64_t _nextId = 1;
    std::string _salt;  // makes this folder's keys unlike any other's
    std::map<std::string, ReplyHandler> _handlers;
    std::map<std::string, bool> _listening;
    bool _ready = false;
    bool _started = false;  // set on the frame after the binding
    int _boundUser = 0;
    std::uint64_t _inFlight = 0;  // the id of the entry sent and not yet answered; 0: none
    double _sentAt = 0;
    double _retryAt = 0;  // nothing goes out before this (after a 503)
};
