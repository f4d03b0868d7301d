// The journal's way to the server: each bound game deals from the server's seed, the entries go out in
// batches through the outbox and are acknowledged by the reply, a kill at any step loses nothing and
// counts nothing twice, a refused batch is not sent again in a loop, and packets the server has not
// verified show as pending. The server is a loopback stand-in that answers as the reference one does.
#include "player/JournalUpload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "app/AutoPlayer.h"
#include "engine/ui/Text.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "net/BoundAccount.h"
#include "net/LoopbackServer.h"
#include "net/NetIdentity.h"
#include "net/Outbox.h"
#include "net/ProtocolCmd.h"
#include "net/TCP.h"
#include "platform/Reachability.h"
#include "player/GameSeeds.h"
#include "player/MatrixGenerator.h"
#include "player/MoveJournal.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwText.h"
#include "rewards/RedPaperHwTipWindow.h"
#include "support/GameSceneFixture.h"
#include "support/RunUntil.h"
#include "ui/Word.h"
#include "util/TextFormat.h"

namespace {

using Entry = MoveJournal::Entry;

constexpr int kUser = 77;

// What the stand-in does with an upload: verify it and answer, verify it and keep the answer (a
// reply lost, or a game killed before it saved it), keep it unanswered, or refuse it.
enum class Answer { Accept, AcceptSilently, Hold, Refuse, Unavailable };

// The server's side, on its own thread: the account's game numbers and the last verified entry.
struct FakeServer {
    std::mutex mutex;
    Answer answer = Answer::Accept;
    std::string seedHex = "0123456789abcdef";
    int games = 0;
    std::uint64_t acked = 0;
    std::vector<Json> uploads;           // the params of every upload received, in order
    std::map<std::string, int> applied;  // by idempotency key: the times its batch moved `acked`
    Json verified{{"level", 4},        {"total", 900},        {"score", 120},   {"best", 300},
                  {"packets_owed", 1}, {"packets_opened", 3}, {"balance", 1234}};

    std::vector<std::string> OnFrame(const std::string& frame) {
        const Json request = Json::parse(frame, nullptr, false);
        const std::string cmd = request.is_object() ? request.value("cmd", std::string()) : std::string();
        if (cmd.empty() || cmd == "heart_beat") return {};
        std::lock_guard lock(mutex);
        Json result{{"code", 0}};
        if (cmd == ProtocolCmd::game_seed) {
            result["game"] = ++games;
            result["seed"] = seedHex;
        } else if (cmd == ProtocolCmd::journal_upload) {
            const Json& p = request["params"];
            uploads.push_back(p);
            const std::uint64_t from = p.value("from", std::uint64_t{0});
            const std::string lines = p.value("lines", std::string());
            const std::uint64_t to =
                from + static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), '\n'));
            if (answer == Answer::Hold) return {};
            if (answer == Answer::Unavailable)
                return {
                    Json{{"cmd", cmd}, {"result", {{"code", 503}, {"info", "DATABASE_UNAVAILABLE"}}}}.dump()};
            if (answer == Answer::Refuse) {
                result = {{"code", 40907},
                          {"info", "JOURNAL_OUTCOME_DIFFERS"},
                          {"first_differing", from + 2},
                          {"acked", acked}};
            } else {
                // Past a gap, as the reference server: only a new game on one of its seeds.
                const std::size_t a = lines.find('\n');
                const std::size_t b = a == std::string::npos ? a : lines.find('\n', a + 1);
                const auto first = MoveJournal::Decode(lines.substr(0, a));
                const auto second = a == std::string::npos
                                        ? std::nullopt
                                        : MoveJournal::Decode(lines.substr(a + 1, b - a - 1));
                const bool freshStart = first && first->kind == 'N' && second && second->kind == 'K' &&
                                        !second->f.empty() && second->f[0] == 1;
                if (from > acked + 1 && !freshStart) {
                    result = {{"code", 40903},
                              {"info", "JOURNAL_GAP"},
                              {"first_differing", from},
                              {"acked", acked}};
                } else {
                    if (to > acked) ++applied[p.value("idempotency_key", std::string())];
                    acked = std::max(acked, to);  // an entry it has already is skipped
                    result["acked"] = acked;
                    result["verified"] = verified;
                }
                if (answer == Answer::AcceptSilently) return {};
            }
        }
        return {Json{{"cmd", cmd}, {"result", result}}.dump()};
    }
};

class JournalUploadTest : public testsupport::GameSceneTest {
  protected:
    JournalUploadTest() {
        platform::SetReachabilitySource([] { return true; });
        TCP::SetRealtimeSource([this] { return now; });
        NetIdentity::SetSource([] {
            NetIdentity id;
            id.userId = kUser;
            id.clientId = "desk";
            return id;
        });
        BoundAccount::SetSourceForTesting([this] { return bound; });
        loopback.onFrame = [this](const std::string& f) { return server.OnFrame(f); };
    }
    ~JournalUploadTest() override {
        if (TCP::IsConnected()) TCP::Close();
        BoundAccount::SetSourceForTesting(nullptr);
        platform::SetReachabilitySource(nullptr);
        TCP::SetRealtimeSource(nullptr);
        NetIdentity::SetSource(nullptr);
    }

    bool RunUntil(const std::function<bool()>& done) {
        return testsupport::RunUntil(
            done, [this] { driver->step(); }, 20000000, testsupport::kRealTimeCap);
    }
    // The socket opens and the account is bound, as the login flow ends. No frame runs after it.
    void Bind() {
        GameSeeds::Instance();
        JournalUpload::Instance();
        RedPaperConfigModel::Instance();
        Player().data().userID = kUser;
        bool opened = false;
        EventManager::Instance().RegisterListener(Utils::TCPEventType::TCP_OPENED,
                                                  Action::From([&](const Payload&) { opened = true; }), this);
        TCP::Connect(loopback.WsUrl());
        ASSERT_TRUE(RunUntil([&] { return opened; }));
        EventManager::Instance().RemoveListener(this);
        bound = true;
        EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_ON_BINDUSER_FINISH);
    }
    void Unbind() {
        bound = false;
        TCP::Close();
        driver->step(3);
    }
    // A kill, then a start from the disk, unbound.
    void Restart() {
        if (TCP::IsConnected()) TCP::Close();
        bound = false;
        KillAndRestart();
    }
    static bool UploadsQueued() { return Outbox::Instance().HasPending(ProtocolCmd::journal_upload); }
    bool AllUploaded() {
        return RunUntil([] { return !UploadsQueued(); });
    }
    std::vector<Json> Uploads() {
        std::lock_guard lock(server.mutex);
        return server.uploads;
    }
    std::uint64_t ServerAcked() {
        std::lock_guard lock(server.mutex);
        return server.acked;
    }
    void Answering(Answer a) {
        std::lock_guard lock(server.mutex);
        server.answer = a;
    }
    void NewGame() {
        EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_GAME_RESTART);
        driver->step();
    }
    // The server answers every command with this failure, and counts the uploads.
    void FailEveryCommand(int code, std::string info, std::atomic<int>& uploads) {
        loopback.onFrame = [code, info, &uploads](const std::string& f) -> std::vector<std::string> {
            const Json r = Json::parse(f, nullptr, false);
            const std::string cmd = r.is_object() ? r.value("cmd", std::string()) : "";
            if (cmd.empty() || cmd == "heart_beat") return {};
            if (cmd == ProtocolCmd::journal_upload) ++uploads;
            return {Json{{"cmd", cmd}, {"result", {{"code", code}, {"info", info}}}}.dump()};
        };
    }
    static std::string Key(const Json& params) { return params.value("idempotency_key", std::string()); }
    static std::string Joined(const std::vector<Entry>& entries) {
        std::string s;
        for (const Entry& e : entries)
            s += (s.empty() ? "" : "\n") + MoveJournal::Encode(e);
        return s;
    }
    static const Entry* Last(const std::vector<Entry>& all, char kind) {
        for (auto e = all.rbegin(); e != all.rend(); ++e)
            if (e->kind == kind) return &*e;
        return nullptr;
    }

    FakeServer server;
    nettest::LoopbackServer loopback;
    bool bound = false;
    double now = 0;
};

// Bound: the upload carries exactly the journal's entries from the first, the reply acknowledges them
// in the store, the server's balance and count become the record's, and every new game after that
// deals from a seed the server gave, journalled right after its 'N'.
TEST_F(JournalUploadTest, ABoundGameDealsFromTheServersSeedAndItsJournalIsAcknowledged) {
    StartGame();
    std::vector<Entry> journal = MoveJournal::All();
    ASSERT_GE(journal.size(), 3u);
    ASSERT_EQ(journal[1].kind, 'K') << "the seed follows the new game";
    EXPECT_EQ(journal[1].f[0], GameSeeds::kSourceLocal) << "offline: a local seed";
    EXPECT_EQ(journal[1].f[2], 0);

    Bind();
    ASSERT_TRUE(AllUploaded());
    const std::vector<Json> sent = Uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["from"], 1);
    EXPECT_EQ(sent[0]["lines"], Joined(journal)) << "the entries as the journal encodes them";
    EXPECT_FALSE(sent[0].value("idempotency_key", std::string()).empty());
    EXPECT_EQ(MoveJournal::Acknowledged(), journal.back().seq);
    EXPECT_EQ(Player().data().amountTotal, 12.34f) << "the server's balance";
    EXPECT_EQ(Player().data().LocalMoneyTimes, 3) << "and its count of packets opened";
    EXPECT_EQ(Player().Verified()["level"], 4);
    ASSERT_TRUE(RunUntil([] { return GameSeeds::Instance().Ahead().has_value(); }));

    NewGame();
    journal = MoveJournal::All();
    const Entry* seed = Last(journal, 'K');
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(Last(journal, 'N')->seq + 1, seed->seq);
    EXPECT_EQ(seed->f, (std::vector<std::int64_t>{GameSeeds::kSourceServer, 0x0123456789abcdef, 1}));
    const Entry firstDeal = *Last(journal, 'D');
    EXPECT_GT(firstDeal.seq, seed->seq);
    ASSERT_TRUE(RunUntil([] { return GameSeeds::Instance().Ahead().has_value(); }))
        << "the next seed is fetched ahead";
    EXPECT_EQ(GameSeeds::Instance().Ahead()->game, 2);

    // The stand-in gives the same digits again: the same seed deals the same first pieces.
    NewGame();
    const Entry again = *Last(MoveJournal::All(), 'D');
    EXPECT_EQ(again.f, firstDeal.f);
    ASSERT_TRUE(AllUploaded());
    EXPECT_EQ(MoveJournal::Acknowledged(), MoveJournal::LastEntry());
    EXPECT_EQ(ServerAcked(), MoveJournal::LastEntry());
}

// A seed held ahead is kept on disk for the next game, offline too; once used it is gone.
TEST_F(JournalUploadTest, ASeedHeldAheadServesTheNextGameAfterARestartEvenOffline) {
    StartGame();
    Bind();
    ASSERT_TRUE(RunUntil([] { return GameSeeds::Instance().Ahead().has_value(); }));
    ASSERT_TRUE(AllUploaded());
    Restart();
    NewGame();
    const std::vector<Entry> journal = MoveJournal::All();
    const Entry* seed = Last(journal, 'K');
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->f[0], GameSeeds::kSourceServer);
    EXPECT_EQ(seed->f[2], 1);
    NewGame();
    EXPECT_EQ(Last(MoveJournal::All(), 'K')->f[0], GameSeeds::kSourceLocal) << "used once only";
}

// Resuming a game reseeds nothing: it deals on from the state of its last deal.
TEST_F(JournalUploadTest, AResumedGameDealsOnFromItsJournal) {
    StartGame();
    auto* player = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    player->glideFrames = 1;
    player->pauseFrames = 0;
    ASSERT_TRUE(RunUntil([&] { return player->movesMade() >= 4; }));
    const Entry deal = *Last(MoveJournal::All(), 'D');
    Restart();
    ASSERT_FALSE(board()->IsEmptyBoard()) << "a game to resume, with no deal at the start";
    EXPECT_EQ(Last(MoveJournal::All(), 'D')->seq, deal.seq);
    const auto& state = MatrixGenerator::Instance().GetRandomState();
    for (size_t i = 0; i < state.size(); ++i)
        EXPECT_EQ(static_cast<std::int64_t>(state[i]), deal.f[3 + i]);
}

// While bound, moves go up when one passes a level, else after every kEntriesWhileBound entries.
TEST_F(JournalUploadTest, MovesGoUpAtALevelOrEveryHundredEntries) {
    StartGame();
    Bind();
    ASSERT_TRUE(AllUploaded());
    auto move = [](bool levelPassed) {
        MoveJournal::Place(0, 9, 0, {.cells = 1, .points = 1, .levelAfter = 1});
        JournalUpload::Instance().AfterMove(levelPassed);
    };
    move(false);
    EXPECT_FALSE(UploadsQueued());
    move(true);
    EXPECT_TRUE(UploadsQueued());
    ASSERT_TRUE(AllUploaded());
    const std::uint64_t sentTo = MoveJournal::LastEntry();
    for (std::uint64_t i = 1; i < JournalUpload::kEntriesWhileBound; ++i) {
        move(false);
        ASSERT_FALSE(UploadsQueued()) << i;
    }
    move(false);
    ASSERT_TRUE(UploadsQueued());
    EXPECT_EQ(Outbox::Instance().entries().back().params["from"], sentTo + 1);
    ASSERT_TRUE(AllUploaded());

    // Offline the journal only grows; the next binding sends it.
    Unbind();
    move(true);
    EXPECT_FALSE(UploadsQueued());
}

// Only what the server's form allows becomes a seed: anything else seeds the game locally.
TEST(GameSeedsParse, OnlySixteenLowercaseHexDigitsAreASeed) {
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
        {"0123456789abcdef", 0x0123456789abcdefULL},
        {"ffffffffffffffff", ~std::uint64_t{0}},
        {"0000000000000000", 0},
        {"0123456789ABCDEF", std::nullopt},
        {"0123456789abcde", std::nullopt},
        {"0123456789abcdef0", std::nullopt},
        {"0x23456789abcdef", std::nullopt},
        {" 123456789abcdef", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(GameSeeds::ParseSeed(text), want) << "'" << text << "'";
}

// A reply without a usable seed is not kept; the next game seeds locally.
TEST_F(JournalUploadTest, AMalformedSeedIsNotKept) {
    server.seedHex = "0123456789ABCDEF";
    StartGame();
    bool answered = false;
    EventManager::Instance().RegisterListener(
        ProtocolCmd::Notice::game_seed, Action::From([&](const Payload&) { answered = true; }), &answered);
    Bind();
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EventManager::Instance().RemoveListener(&answered);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameSeeds::KEY));
    NewGame();
    const std::vector<Entry> journal = MoveJournal::All();
    EXPECT_EQ(Last(journal, 'K')->f[0], GameSeeds::kSourceLocal);
}

TEST(JournalUploadBatches, BatchesKeepToTheirLimitsAndToConsecutiveEntries) {
    std::vector<Entry> entries;
    for (std::uint64_t seq = 1; seq <= 1200; ++seq)
        entries.push_back({seq, 'P', {0, 3, 4, 4, 0, 4, 1, 0, 0}});
    auto batches = JournalUpload::Batches(entries);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].first, 1u);
    EXPECT_EQ(batches[1].first, 501u);
    EXPECT_EQ(batches[2].first, 1001u);
    EXPECT_EQ(std::count(batches[2].second.begin(), batches[2].second.end(), '\n'), 199);
    EXPECT_EQ(batches[0].second.substr(0, batches[0].second.find('\n')), "1 P 0 3 4 4 0 4 1 0 0");

    // Long lines: the byte limit cuts first.
    entries.clear();
    const std::vector<std::int64_t> wide(40, -9'000'000'000'000'000'000);
    for (std::uint64_t seq = 1; seq <= 200; ++seq)
        entries.push_back({seq, 'S', wide});
    batches = JournalUpload::Batches(entries);
    ASSERT_GT(batches.size(), 1u);
    std::uint64_t next = 1;
    for (const auto& [from, lines] : batches) {
        EXPECT_LE(lines.size(), JournalUpload::kMaxBytes);
        EXPECT_EQ(from, next);
        next = from + static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), '\n')) + 1;
    }
    EXPECT_EQ(next, 201u);

    // A hole starts a batch of its own.
    batches = JournalUpload::Batches({{1, 'G', {0}}, {2, 'G', {0}}, {5, 'G', {0}}});
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], (std::pair<std::uint64_t, std::string>{5, "5 G 0"}));
}

// A kill at each step of an upload: the batch waits in the store, goes again with its own key, and
// the server counts it once.
struct KillCase {
    const char* name;
    Answer answer;   // what the server does with the first send
    bool sendFirst;  // the batch reached the server before the kill
};
class JournalUploadKillTest : public JournalUploadTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(JournalUploadKillTest, NothingIsLostAndNothingCountsTwice) {
    StartGame();
    const std::uint64_t last = MoveJournal::LastEntry();
    Answering(GetParam().answer);
    Bind();  // queued and saved at once
    if (GetParam().sendFirst) ASSERT_TRUE(RunUntil([&] { return Uploads().size() == 1; }));
    Restart();
    ASSERT_TRUE(UploadsQueued()) << "the batch survived the kill";
    EXPECT_EQ(MoveJournal::Acknowledged(), 0u);

    Answering(Answer::Accept);
    Bind();
    ASSERT_TRUE(AllUploaded());
    // The start dealt again on its empty board: that deal follows in a batch of its own.
    const std::vector<Json> sent = Uploads();
    ASSERT_FALSE(sent.empty());
    const std::string key = Key(sent.front());
    ASSERT_FALSE(key.empty());
    const auto sameKey =
        std::count_if(sent.begin(), sent.end(), [&](const Json& p) { return Key(p) == key; });
    EXPECT_EQ(sameKey, GetParam().sendFirst ? 2 : 1);
    EXPECT_EQ(sent[GetParam().sendFirst ? 1 : 0], sent.front()) << "the same batch with the same key";
    EXPECT_EQ(sent.front()["from"], 1);
    for (const Json& p : sent)
        if (Key(p) != key) EXPECT_GT(p["from"], last) << "nothing is sent under two keys";
    EXPECT_EQ(MoveJournal::Acknowledged(), MoveJournal::LastEntry());
    EXPECT_EQ(ServerAcked(), MoveJournal::LastEntry());
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(server.applied[key], 1) << "verified once";
    EXPECT_EQ(Player().data().LocalMoneyTimes, 3);
}

INSTANTIATE_TEST_SUITE_P(Steps, JournalUploadKillTest,
                         ::testing::Values(KillCase{"BeforeSend", Answer::Hold, false},
                                           KillCase{"AfterSendBeforeReply", Answer::Hold, true},
                                           KillCase{"AfterReplyBeforeSave", Answer::AcceptSilently, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused batch: a tip, nothing lost or acknowledged, no resend until the next game, which goes
// once from the server's last entry.
TEST_F(JournalUploadTest, ARefusedBatchTellsThePlayerAndWaitsForTheNextGame) {
    StartGame();
    const std::vector<Entry> before = MoveJournal::All();
    Answering(Answer::Refuse);
    Bind();
    ASSERT_TRUE(AllUploaded());
    driver->step();
    auto* tip = Shown<RedPaperHwTipWindow>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->tip->text, Word::GetWord("Tips_journal_refused"));
    EXPECT_TRUE(JournalUpload::Instance().Refused());
    EXPECT_EQ(MoveJournal::Acknowledged(), 0u);
    EXPECT_EQ(MoveJournal::All(), before) << "nothing is lost";

    // Moves, a level, a new binding: nothing goes while refused.
    for (int i = 0; i < 3; ++i)
        JournalUpload::Instance().AfterMove(true);
    EXPECT_FALSE(UploadsQueued());
    Unbind();
    Bind();
    EXPECT_FALSE(UploadsQueued());
    driver->step(10);
    EXPECT_EQ(Uploads().size(), 1u);
    Restart();
    Bind();
    EXPECT_FALSE(UploadsQueued()) << "the refusal is remembered across a restart";
    driver->step(10);
    EXPECT_EQ(Uploads().size(), 1u);

    // A game on a local seed cannot start afresh: still nothing goes.
    Unbind();
    engine::PlayerPrefs::DeleteKey(GameSeeds::KEY);
    NewGame();
    EXPECT_EQ(Last(MoveJournal::All(), 'K')->f[0], GameSeeds::kSourceLocal);
    EXPECT_TRUE(JournalUpload::Instance().Refused());
    Bind();
    ASSERT_TRUE(RunUntil([] { return GameSeeds::Instance().Ahead().has_value(); }));
    EXPECT_FALSE(UploadsQueued());

    Answering(Answer::Accept);
    NewGame();
    ASSERT_TRUE(AllUploaded());
    const std::vector<Json> sent = Uploads();
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<Entry> game = MoveJournal::CurrentGame();
    ASSERT_GE(game.size(), 2u);
    ASSERT_EQ(game[0].kind, 'N');
    EXPECT_EQ(sent[1]["from"], game[0].seq) << "from the new game, past the refused stretch";
    EXPECT_GT(game[0].seq, 1u);
    EXPECT_NE(Key(sent[1]), Key(sent[0]));
    EXPECT_FALSE(Key(sent[1]).empty());
    EXPECT_FALSE(JournalUpload::Instance().Refused());
    EXPECT_EQ(MoveJournal::Acknowledged(), MoveJournal::LastEntry());
}

// A gap (the server lacks entries this folder thinks it has, as after another account bound it) is
// refused like any batch, but it is not the player's doing: no tip.
TEST_F(JournalUploadTest, AGapIsRefusedWithoutATip) {
    StartGame();
    const std::vector<Entry> before = MoveJournal::All();
    ASSERT_GE(before.size(), 3u);
    ASSERT_NE(before[2].kind, 'N');
    MoveJournal::Acknowledge(before[1].seq);  // what another account's server acknowledged
    Bind();
    ASSERT_TRUE(AllUploaded());
    driver->step();
    ASSERT_TRUE(JournalUpload::Instance().Refused());
    EXPECT_EQ(Json::parse(engine::PlayerPrefs::GetString(JournalUpload::REFUSED_KEY))["reason"],
              "JOURNAL_GAP");
    EXPECT_EQ(Shown<RedPaperHwTipWindow>(), nullptr);
    EXPECT_EQ(MoveJournal::All(), before) << "nothing is lost";
}

// A failure that is no verdict (a server without the command) leaves the entries to go again.
TEST_F(JournalUploadTest, AnUnknownCommandIsNoRefusal) {
    StartGame();
    std::atomic<int> uploads = 0;
    FailEveryCommand(404, "UNKNOWN_COMMAND", uploads);
    Bind();
    ASSERT_TRUE(AllUploaded());
    driver->step();
    EXPECT_FALSE(JournalUpload::Instance().Refused());
    EXPECT_EQ(Shown<RedPaperHwTipWindow>(), nullptr);
    EXPECT_FALSE(GameSeeds::Instance().Ahead());
    ASSERT_EQ(uploads, 1);
    NewGame();
    EXPECT_TRUE(RunUntil([&] { return uploads == 2; })) << "the next game sends it again";
}

// A server whose database is away did nothing: the batch keeps its place and goes again with its
// key once the wait is over, instead of being dropped as answered.
TEST_F(JournalUploadTest, ABatchTheServerCouldNotStoreGoesAgainWithItsKey) {
    StartGame();
    Answering(Answer::Unavailable);
    Bind();
    ASSERT_TRUE(RunUntil([&] { return Uploads().size() == 1 && !Outbox::Instance().Sending(); }));
    driver->step(3);
    EXPECT_TRUE(UploadsQueued()) << "kept in the outbox";
    EXPECT_EQ(Uploads().size(), 1u) << "not again before the wait";
    Answering(Answer::Accept);
    now += Outbox::kUnavailableSeconds;
    ASSERT_TRUE(AllUploaded());
    ASSERT_EQ(Uploads().size(), 2u);
    EXPECT_EQ(Key(Uploads()[1]), Key(Uploads()[0]));
    EXPECT_EQ(ServerAcked(), MoveJournal::LastEntry());
}

// A server that fails the command (no verdict) is not sent the same backlog again on every move:
// the next try waits for a level, a new game, a binding, or a hundred entries past the failed batch.
TEST_F(JournalUploadTest, AFailedUploadWaitsForTheNextOccasion) {
    StartGame();
    std::atomic<int> uploads = 0;
    FailEveryCommand(500, "INTERNAL_ERROR", uploads);
    Bind();
    ASSERT_TRUE(AllUploaded());
    ASSERT_EQ(uploads, 1);
    const std::uint64_t failedTo = MoveJournal::LastEntry();
    while (MoveJournal::LastEntry() < failedTo + 2 * JournalUpload::kEntriesWhileBound - 1) {
        MoveJournal::Place(0, 9, 0, {.cells = 1, .points = 1, .levelAfter = 1});
        JournalUpload::Instance().AfterMove(false);
        ASSERT_TRUE(AllUploaded());
    }
    EXPECT_EQ(uploads, 2) << "once a hundred entries after the failed batch, not on every move";
    MoveJournal::Place(0, 9, 0, {.cells = 1, .points = 1, .levelAfter = 1});
    JournalUpload::Instance().AfterMove(true);
    ASSERT_TRUE(AllUploaded());
    EXPECT_EQ(uploads, 3) << "a level still sends it at once";
}

// Packets earned offline are pending beside the balance until the server verifies the moves; then
// the balance and count are the server's.
TEST_F(JournalUploadTest, PacketsEarnedOfflineArePendingUntilVerified) {
    StartGame();
    RedPaperConfigModel::Instance();
    MoveJournal::Place(0, 9, 0, {.cells = 1, .points = 1, .levelAfter = 3, .packets = 1});
    MoveJournal::Place(1, 9, 1, {.cells = 1, .points = 1, .levelAfter = 4, .packets = 1});
    engine::PlayerPrefs::Save();
    Restart();
    RedPaperConfigModel::Instance();
    EXPECT_EQ(JournalUpload::UnverifiedPackets(), 2);
    const std::string pending = TextFormat::Format(Word::GetWord("RBC_pending_verify"), "2");
    EXPECT_NE(RedPaperHwText::Balance("RBopen1_stn1", 0).find(pending), std::string::npos);

    Bind();
    ASSERT_TRUE(AllUploaded());
    EXPECT_EQ(JournalUpload::UnverifiedPackets(), 0);
    EXPECT_EQ(RedPaperHwText::Balance("RBopen1_stn1", RedPaperConfigModel::Instance().AmountTotalCents()),
              RedPaperHwText::Amount("RBopen1_stn1", 1234));
    EXPECT_EQ(RedPaperConfigModel::Instance().LocalMoneyTime(), 3);
}

}  // namespace
