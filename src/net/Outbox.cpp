/*
 * Keeps a queue in memory that mirrors one preference key per entry. Add appends, Tick sends the
 * front entry, and OnAnswer removes it or leaves it there to go again. At most one entry is in
 * flight, marked by its id in _inFlight, and everything that edits the queue has to respect that
 * mark. Binding and disconnection events switch sending on and off through _ready. Replies reach
 * the owning models through the handlers set with OnReply.
 */
#include "net/Outbox.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetIdentity.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "net/ProtocolConfig.h"
#include "net/TCP.h"
#include "util/NodelEx.h"
#include "util/UnreadableText.h"

using engine::PlayerPrefs;

namespace {

// The server says the socket's session is not bound: the entry waits for the next binding.
constexpr int kCodeNotBound = 401;
// The server's database is away: nothing was done, and the same request (same key) goes again.
constexpr int kCodeUnavailable = 503;

// 16 hex digits, drawn from the system's random source, so that two folders whose ids both start
// at 1 do not produce the same idempotency keys.
std::string NewSalt() {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string salt;
    for (int i = 0; i < 16; ++i)
        salt += kDigits[device() % 16];
    return salt;
}

}  // namespace

Outbox::Outbox() {
    Load();
    auto& bus = EventManager::Instance();
    bus.RegisterListener(QoConst::Event::NOTICE_ON_BINDUSER_FINISH, Action::Bind(this, &Outbox::OnBound),
                         this);
    // Several of these may arrive for one lost connection; OnDisconnected can run repeatedly
    // without further effect.
    for (const char* e : {Utils::TCPEventType::TCP_CLOSE, Utils::TCPEventType::TCP_ERROR,
                          QoConst::Event::NOTICE_CONNECTON_CLOSE})
        bus.RegisterListener(e, Action::Bind(this, &Outbox::OnDisconnected), this);
}

Outbox::~Outbox() {
    // At exit the bus may already be gone, and Instance() must not be called for it then. Removing
    // by target also drops the listeners that Listen added.
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

bool Outbox::IsCashCommand(const std::string& protoKey) {
    return protoKey == ProtocolCmd::redenvelope_open || protoKey == ProtocolCmd::redenvelope_sync ||
           protoKey == ProtocolCmd::redenvelope_withdraw || protoKey == ProtocolCmd::journal_upload;
}

// Id 42 gives "NET_OUTBOX_000000000042". The zero padding makes the text order of the keys equal
// to the order of the ids, which Load relies on to restore the queue in sequence.
std::string Outbox::EntryKey(std::uint64_t id) {
    std::string digits = std::to_string(id);
    return std::string(KEY) + "_" + std::string(kIdDigits - std::min(digits.size(), kIdDigits), '0') + digits;
}

// One key for the folder's salt and the next id, one per entry: a save writes only what changed.
void Outbox::Load() {
    const std::string text = PlayerPrefs::GetString(KEY);
    Json doc = text.empty() ? Json::object() : Json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        UnreadableText::KeepAside(KEY, text);
        engine::Debug::LogError("{} does not parse; it is kept aside", KEY);
        doc = Json::object();
    }
    _salt = NodelEx::GetString(doc, "salt");
    if (_salt.empty()) _salt = NewSalt();
    // Ids start at 1, because 0 in _inFlight means that nothing is out.
    _nextId = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(NodelEx::Getlong(doc, "next")));

    const std::string prefix = std::string(KEY) + "_";
    // Collected here and handled after the loop, since deleting a key would change the map being
    // walked.
    std::vector<std::pair<std::string, std::string>> unreadable;
    const auto& values = PlayerPrefs::Store().values();
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const std::string id = it->first.substr(prefix.size());
        // Skips keys that share the prefix but do not end in exactly 12 digits; they are not
        // entries.
        if (id.size() != kIdDigits ||
            !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            continue;
        const std::string entryText = PlayerPrefs::GetString(it->first);
        const Json e = Json::parse(entryText, nullptr, false);
        Entry entry;
        entry.id = std::stoull(id);
        entry.protoKey = NodelEx::GetString(e, "key");
        if (!e.is_object() || entry.protoKey.empty()) {
            unreadable.emplace_back(it->first, entryText);
            continue;
        }
        if (const Json* p = NodelEx::Get(e, "params"); p && p->is_object()) entry.params = *p;
        entry.user = NodelEx::GetInt(e, "user");
        if (const Json* m = NodelEx::Get(e, "meta"); m && m->is_object()) entry.meta = *m;
        // Guards against a folder record that lags behind the entries: with "next" at 5 and a
        // stored entry 7, the next id becomes 8, so no existing key is overwritten.
        _nextId = std::max(_nextId, entry.id + 1);
        _entries.push_back(std::move(entry));
    }
    for (const auto& [key, entryText] : unreadable) {
        UnreadableText::KeepAside(key, entryText);
        PlayerPrefs::DeleteKey(key);
        engine::Debug::LogError("the outbox entry {} does not parse; it is kept aside", key);
    }
}

void Outbox::StoreEntry(const Entry& e) {
    const Json j{{"key", e.protoKey}, {"params", e.params}, {"user", e.user}, {"meta", e.meta}};
    // The replace handler swaps invalid UTF-8 for a replacement character; by default dump would
    // throw on it.
    PlayerPrefs::SetString(EntryKey(e.id), j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Outbox::Remove(std::deque<Entry>::iterator it) {
    PlayerPrefs::DeleteKey(EntryKey(it->id));
    _entries.erase(it);
}

const Outbox::Entry& Outbox::Add(const std::string& protoKey, Json params, int user, Json meta) {
    if (!params.is_object()) params = Json::object();
    // An entry in flight must not be rewritten: the reply to the old params would remove the new
    // ones unsent.
    const bool tailUnsent = !_entries.empty() && _entries.back().id != _inFlight;
    if (protoKey == ProtocolCmd::profile_sync && tailUnsent && _entries.back().protoKey == protoKey &&
        _entries.back().user == user) {
        // Only the newest record matters; one in front of it keeps its place in the order.
        _entries.back().params = std::move(params);
        StoreEntry(_entries.back());
        return _entries.back();
    }
    Entry entry;
    entry.id = _nextId++;
    entry.protoKey = protoKey;
    // Added before the entry is stored, so every resend, even after a restart, carries the same
    // key: the salt, a dash and the id, such as "-42" at the end.
    if (IsCashCommand(protoKey)) params["idempotency_key"] = _salt + "-" + std::to_string(entry.id);
    entry.params = std::move(params);
    entry.user = user;
    entry.meta = meta.is_object() ? std::move(meta) : Json::object();
    _entries.push_back(std::move(entry));
    StoreEntry(_entries.back());
    PlayerPrefs::SetString(KEY, Json{{"salt", _salt}, {"next", _nextId}}.dump());
    // Entry 257 triggers the removal of one record sync, the oldest not in flight. With none to
    // remove, the queue grows past the limit.
    if (_entries.size() > kMaxEntries) {
        auto old = std::find_if(_entries.begin(), _entries.end(), [this](const Entry& e) {
            return e.protoKey == ProtocolCmd::profile_sync && e.id != _inFlight;
        });
        if (old != _entries.end()) Remove(old);
    }
    return _entries.back();
}

std::size_t Outbox::RemoveQueued(const std::string& protoKey) {
    std::size_t removed = 0;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // The entry in flight stays, because OnAnswer must still find it at the front when its
        // reply comes.
        if (it->protoKey == protoKey && it->id != _inFlight) {
            PlayerPrefs::DeleteKey(EntryKey(it->id));
            it = _entries.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void Outbox::OnReply(const std::string& protoKey, ReplyHandler handler) {
    _handlers[protoKey] = std::move(handler);
}

// Counts the entry in flight too: two entries carrying 50 and 30 under the key give 80 until one
// is answered.
std::int64_t Outbox::Pending(const char* metaKey) const {
    std::int64_t sum = 0;
    for (const Entry& e : _entries)
        sum += NodelEx::Getlong(e.meta, metaKey);
    return sum;
}

bool Outbox::HasPending(const std::string& protoKey) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.protoKey == protoKey; });
}

void Outbox::OnBound(const Payload&) {
    _ready = true;
    _started = false;  // the first entry goes on the next frame, after what the binding sent
    // An entry sent on the previous socket counts as unsent again, so the front of the queue goes
    // out anew on this one.
    _inFlight = 0;
    _boundUser = NetIdentity::Current().userId;
    TCP::Instance();  // its tick drives this one
}

void Outbox::OnDisconnected(const Payload&) {
    _ready = false;
    _inFlight = 0;  // unanswered: it goes again after the next binding
}

// Registers one listener per protocol, at its first sending. The flag is set only once the
// protocol is found; a second listener would handle each reply twice.
void Outbox::Listen(const std::string& protoKey) {
    if (_listening[protoKey]) return;
    const Json* entry = ProtocolConfig::Instance().Find(protoKey);
    if (!entry) return;
    _listening[protoKey] = true;
    EventManager::Instance().RegisterListener(
        (*entry)["notice"].get<std::string>(),
        Action::From([this, protoKey](const Payload& p) { OnAnswer(protoKey, p); }), this);
}

void Outbox::Tick(double now) {
    if (!_ready || _entries.empty() || !TCP::IsConnected()) return;
    // Uses up the first eligible tick after a binding without sending.
    if (!_started) {
        _started = true;
        return;
    }
    // Sent at 100, an entry is waited for up to and including 130; the first later tick falls
    // through and sends the same front entry again.
    if (_inFlight != 0 && now - _sentAt <= kReplySeconds) return;
    if (_inFlight == 0 && now < _retryAt) return;
    // Entries of another account than the bound one are not sent to it; that account's record is
    // kept aside, and what it still owed goes with it.
    while (!_entries.empty() && _entries.front().user != 0 && _boundUser != 0 &&
           _entries.front().user != _boundUser) {
        engine::Debug::LogWarning("outbox: {} of user {} dropped, user {} is bound",
                                  _entries.front().protoKey, _entries.front().user, _boundUser);
        Remove(_entries.begin());
        PlayerPrefs::Save();
    }
    if (_entries.empty()) return;
    const Entry& head = _entries.front();
    // An entry with an unknown key could never be answered and would block all those behind it.
    if (!ProtocolConfig::Instance().Find(head.protoKey)) {
        engine::Debug::LogError("outbox: {} is no protocol; dropped", head.protoKey);
        Remove(_entries.begin());
        PlayerPrefs::Save();
        return;
    }
    // The listener and _inFlight are set before the request goes out, since OnAnswer ignores a
    // reply while _inFlight is 0.
    Listen(head.protoKey);
    _inFlight = head.id;
    _sentAt = now;
    NetworkManager::Instance().Request(head.protoKey, head.params);
}

void Outbox::OnAnswer(const std::string& protoKey, const Payload& payload) {
    if (_inFlight == 0 || _entries.empty() || _entries.front().id != _inFlight ||
        _entries.front().protoKey != protoKey)
        return;  // a reply to a request sent by someone else
    const Json result = payload.IsJson() ? payload.AsJson() : Json::object();
    // Cleared for every outcome. After the two codes below, the entry stays at the front and is
    // sent again with its stored params.
    _inFlight = 0;
    if (NodelEx::GetInt(result, "code") == kCodeNotBound) {
        _ready = false;  // sent again after the next binding
        return;
    }
    if (NodelEx::GetInt(result, "code") == kCodeUnavailable) {
        // Counted from the sending, not the reply: sent at 100 and answered at 104, it goes again
        // at 110.
        _retryAt = _sentAt + kUnavailableSeconds;
        engine::Debug::LogWarning("outbox: {}: the server's database is away; it goes again", protoKey);
        return;
    }
    // Copied because Remove destroys the original. Removing before the handler runs means that
    // Pending no longer counts this entry there, and the handler may add new ones.
    Entry answered = _entries.front();
    Remove(_entries.begin());
    // Other codes are final: the entry is not resent, but its handler still runs and has to check
    // the code itself.
    if (NodelEx::GetInt(result, "code") != 0)
        engine::Debug::LogWarning("outbox: {} refused with code {}; dropped", protoKey,
                                  NodelEx::GetInt(result, "code"));
    if (auto h = _handlers.find(protoKey); h != _handlers.end() && h->second) h->second(answered, result);
    // Saves the removal together with whatever the handler changed in the store, so a restart does
    // not see one without the other.
    PlayerPrefs::Save();
}
