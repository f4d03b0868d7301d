#include "player/JournalUpload.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/ProtocolCmd.h"
#include "player/PlayerDataModel.h"
#include "util/NodelEx.h"

using engine::PlayerPrefs;

namespace {
// The server's reason codes of a refused batch all start so; any other failure (a server that does
// not know the command, a database away) is no verdict on the journal, and the batch goes again.
constexpr std::string_view kReasonPrefix = "JOURNAL_";
}  // namespace

JournalUpload::JournalUpload() {
    auto& outbox = Outbox::Instance();  // first, so that it is ready when the binding reaches this
    outbox.OnReply(ProtocolCmd::journal_upload,
                   [](const Outbox::Entry& e, const Json& r) { JournalUpload::Instance().OnReply(e, r); });
    EventManager::Instance().RegisterListener(QoConst::Event::NOTICE_ON_BINDUSER_FINISH,
                                              Action::Bind(this, &JournalUpload::OnBound), this);
}

JournalUpload::~JournalUpload() {
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

std::uint64_t JournalUpload::QueuedTo() const {
    std::uint64_t to = MoveJournal::Acknowledged();
    for (const Outbox::Entry& e : Outbox::Instance().entries())
        if (e.protoKey == ProtocolCmd::journal_upload)
            to = std::max(to, static_cast<std::uint64_t>(NodelEx::Getlong(e.meta, "to")));
    return to;
}

bool JournalUpload::Refused() const {
    return PlayerPrefs::HasKey(REFUSED_KEY);
}

std::vector<std::pair<std::uint64_t, std::string>> JournalUpload::Batches(
    const std::vector<MoveJournal::Entry>& entries) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    std::size_t count = 0;
    std::uint64_t expected = 0;
    for (const MoveJournal::Entry& e : entries) {
        const std::string line = MoveJournal::Encode(e);
        // A batch holds consecutive entries only: a hole (a part kept aside) starts a new one.
        const bool full =
            !out.empty() && (count >= kMaxEntries || out.back().second.size() + 1 + line.size() > kMaxBytes ||
                             e.seq != expected);
        if (out.empty() || full) {
            out.emplace_back(e.seq, line);
            count = 1;
        } else {
            out.back().second += "\n" + line;
            ++count;
        }
        expected = e.seq + 1;
    }
    return out;
}

std::uint64_t JournalUpload::RestartAt() {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, PlayerPrefs::GetInt(RESTART_KEY, 0)));
}

int JournalUpload::Queue() {
    auto& outbox = Outbox::Instance();
    if (!outbox.Ready() || Refused()) return 0;
    const std::uint64_t from = std::max(QueuedTo() + 1, RestartAt());
    if (from > MoveJournal::LastEntry()) return 0;
    const int user = PlayerDataModel::Instance().data().userID;
    int queued = 0;
    for (auto& [first, lines] : Batches(MoveJournal::From(from))) {
        const std::uint64_t to =
            first + static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), '\n'));
        outbox.Add(ProtocolCmd::journal_upload, Json{{"from", first}, {"lines", std::move(lines)}}, user,
                   Json{{"to", to}});
        ++queued;
    }
    return queued;
}

void JournalUpload::AfterNewGame() {
    // After a refusal the server takes a fresh start only from a new game on one of its seeds: the
    // refused stretch is left behind, and a locally seeded game waits for the next one.
    if (Refused()) {
        const std::vector<MoveJournal::Entry> game = MoveJournal::CurrentGame();
        if (game.size() < 2 || game[0].kind != 'N' || game[1].kind != 'K' || game[1].f.empty() ||
            game[1].f[0] != 1)
            return;
        PlayerPrefs::SetInt(RESTART_KEY, static_cast<int>(game[0].seq));
        PlayerPrefs::DeleteKey(REFUSED_KEY);
    }
    Queue();
}

void JournalUpload::AfterMove(bool levelPassed) {
    // After a failure the count starts from the failed batch: a server that keeps failing is not
    // sent the whole backlog again on every move.
    const std::uint64_t sent = std::max(QueuedTo(), failedTo_);
    if (levelPassed || MoveJournal::LastEntry() >= sent + kEntriesWhileBound) Queue();
}

void JournalUpload::OnBound(const Payload&) {
    if (Queue() > 0) PlayerPrefs::Save();
}

int JournalUpload::UnverifiedPackets() {
    int packets = 0;
    for (const MoveJournal::Entry& e : MoveJournal::From(MoveJournal::Acknowledged() + 1))
        if (e.kind == 'P' && e.f.size() >= 9) packets += static_cast<int>(std::max<std::int64_t>(e.f[8], 0));
    return packets;
}

void JournalUpload::OnReply(const Outbox::Entry& entry, const Json& result) {
    const int code = NodelEx::GetInt(result, "code");
    const std::int64_t acked = NodelEx::Getlong(result, "acked");
    if (code == 0) {
        if (acked > 0) MoveJournal::Acknowledge(static_cast<std::uint64_t>(acked));
        if (PlayerPrefs::HasKey(RESTART_KEY) && static_cast<std::uint64_t>(acked) >= RestartAt())
            PlayerPrefs::DeleteKey(RESTART_KEY);
        Json verified = Json::object();
        if (const Json* v = NodelEx::Get(result, "verified"); v && v->is_object()) verified = *v;
        PlayerDataModel::Instance().SetVerified(verified);
        EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_JOURNAL_VERIFIED, Payload(verified));
        return;  // the outbox saves: the acknowledgement and the verified values go in one save
    }
    const std::string reason = NodelEx::GetString(result, "info");
    if (reason.rfind(kReasonPrefix, 0) != 0) {
        engine::Debug::LogWarning("journal_upload from {} failed with code {} ({}); it goes again",
                                  NodelEx::Getlong(entry.params, "from"), code, reason);
        failedTo_ = std::max(failedTo_, static_cast<std::uint64_t>(NodelEx::Getlong(entry.meta, "to")));
        return;  // not queued any more: the next trigger queues it again
    }
    const std::int64_t differing =
        NodelEx::Get(result, "first_differing") ? NodelEx::Getlong(result, "first_differing") : -1;
    engine::Debug::LogWarning("journal_upload from {} refused: {} (code {}), first differing entry {}",
                              NodelEx::Getlong(entry.params, "from"), reason, code, differing);
    if (acked > 0) MoveJournal::Acknowledge(static_cast<std::uint64_t>(acked));
    // The batches queued behind it would only be refused for the gap it leaves.
    Outbox::Instance().RemoveQueued(ProtocolCmd::journal_upload);
    const Json refusal{{"from", NodelEx::Getlong(entry.params, "from")},
                       {"first_differing", differing},
                       {"acked", acked},
                       {"code", code},
                       {"reason", reason}};
    PlayerPrefs::SetString(REFUSED_KEY, refusal.dump());
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_JOURNAL_REFUSED, Payload(refusal));
}
