// Whatever the server does, the game plays on offline, tells the login flow, and keeps its record.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "events/QoConst.h"
#include "net/LoopbackServer.h"
#include "net/NetworkManager.h"
#include "net/TCP.h"
#include "platform/Reachability.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/RunUntil.h"

namespace nettest {
namespace {

// ClosesAtOnce and Stalls are set on the server before the client connects and keep the connection
// from opening. The other four act on a connection that is already open.
enum class Fault { KilledMidSession, ClosesItsSocket, ClosesAtOnce, Stalls, GarbageFrames, OversizedFrame };

struct FaultCase {
    const char* name;
    Fault fault;
    const char* ending;  // the event that ends the connection, or "" when it stays open
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// Plays a real game scene against the loopback server. The reachability source is shared by the
// whole process, so the destructor puts it back for the tests that follow.
class NetFaultTest : public testsupport::GameSceneTest, public ::testing::WithParamInterface<FaultCase> {
  protected:
    NetFaultTest() {
        // Fixed to reachable, so that the state of the machine's own network cannot decide whether
        // TCP counts as connected.
        platform::SetReachabilitySource([] { return true; });
    }
    ~NetFaultTest() override { platform::SetReachabilitySource(nullptr); }

    // Each turn of the wait runs an engine frame, because the events waited for are delivered
    // while frames run.
    bool RunUntil(const std::function<bool()>& done) {
        return testsupport::RunUntil(done, [this] { eng->Frame(1.0f / 60); });
    }
    LoopbackServer server;
};

TEST_P(NetFaultTest, TheGamePlaysOnAndKeepsItsRecord) {
    const FaultCase& c = GetParam();
    StartGame();
    testsupport::EventRecorder rec;
    // The mode has to be set before Connect(), since it decides how the server treats the new
    // connection.
    if (c.fault == Fault::ClosesAtOnce) server.mode = LoopbackServer::Mode::CloseAtOnce;
    if (c.fault == Fault::Stalls) {
        server.mode = LoopbackServer::Mode::Stall;
        // Shortened so that the stalled case ends after 200 milliseconds instead of the full
        // default timeout.
        TCP::connectTimeout = std::chrono::milliseconds(200);
    }
    TCP::Connect(server.WsUrl());
    const bool opens = c.fault != Fault::ClosesAtOnce && c.fault != Fault::Stalls;
    // Waits for either outcome, so a wrong one fails at the next line rather than by running out
    // of time.
    ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_opened") + rec.Count("tcp_error") > 0; }));
    ASSERT_EQ(TCP::IsConnected(), opens);

    switch (c.fault) {
        case Fault::KilledMidSession:
            server.KillAll();
            break;
        case Fault::ClosesItsSocket:
            server.CloseAll();
            break;
        // The frames are broken JSON, JSON of the wrong type, objects without a command and a
        // binary frame. The valid reply goes last as a marker: once its notice is posted, the
        // frames before it have been dealt with.
        case Fault::GarbageFrames:
            for (const char* g :
                 {"not json", "[1,2]", "{\"result\":", "{\"result\":{\"code\":0}}", "{}", "\"x\""})
                server.SendToAll(g);
            server.SendToAll("\x01\x02", true);
            server.SendToAll(R"({"cmd":"profile_setup","result":{"code":0}})");
            break;
        case Fault::OversizedFrame:
            // One byte over the limit, the smallest message that must be turned down.
            server.SendToAll(std::string(platform::WebSocket::kMaxMessageBytes + 1, 'x'));
            break;
        default:
            break;
    }
    // A move in the middle of it all.
    Drop(0, 0, 0);
    Settle();
    // Must be above zero, or the comparison after the restart would hold even if nothing had been
    // saved.
    const int score = Player().data().score;
    ASSERT_GT(score, 0);

    if (*c.ending) {
        ASSERT_TRUE(RunUntil([&] { return rec.Count(c.ending) > 0; })) << c.name;
        EXPECT_FALSE(TCP::IsConnected());
        EXPECT_EQ(rec.Count(c.ending), 1) << c.name;
        EXPECT_GE(rec.Count(QoConst::Event::NOTICE_CONNECTON_CLOSE), 1) << c.name;
        // A connection ends with one kind of event, not both: for "killed" that is tcp_error, so
        // tcp_close must stay at 0. The std::string makes this a comparison of text rather than of
        // pointers.
        EXPECT_EQ(rec.Count(c.ending == std::string("tcp_error") ? "tcp_close" : "tcp_error"), 0) << c.name;
        // What the game sends now waits, and the login flow is asked to reconnect.
        const int loads = rec.Count("tcp_load");
        NetworkManager::Instance().Request("profile_get_game_info");
        EXPECT_TRUE(TCP::WaitCmd());
        EXPECT_EQ(rec.Count("tcp_load"), loads + 1);
    } else {
        ASSERT_TRUE(RunUntil([&] { return rec.Count("Notice_profile_setup") > 0; }));
        EXPECT_TRUE(TCP::IsConnected());
        int routed = 0;
        for (auto& [name, p] : rec.posts)
            if (name != "tcp_opened" && name.rfind("CLASSIC_", 0) != 0 && name.rfind("NOTICE_", 0) != 0)
                ++routed;
        EXPECT_EQ(routed, 2);  // the one good reply and its notice; the garbage posted nothing
    }

    // No further move is made after the fault, so the score read back has to come from what was
    // saved while the connection was failing or gone.
    KillAndRestart();
    EXPECT_EQ(Player().data().score, score);
}

INSTANTIATE_TEST_SUITE_P(Faults, NetFaultTest,
                         ::testing::Values(FaultCase{"killed", Fault::KilledMidSession, "tcp_error"},
                                           FaultCase{"closes", Fault::ClosesItsSocket, "tcp_close"},
                                           FaultCase{"at once", Fault::ClosesAtOnce, "tcp_error"},
                                           FaultCase{"stalls", Fault::Stalls, "tcp_error"},
                                           FaultCase{"garbage", Fault::GarbageFrames, ""},
                                           FaultCase{"oversized", Fault::OversizedFrame, "tcp_error"}),
                         [](const auto& p) {
                             // Spaces are not allowed in a GoogleTest parameter name, so "at once"
                             // becomes "atonce".
                             std::string n = p.param.name;
                             std::erase(n, ' ');
                             return n;
                         });

}  // namespace
}  // namespace nettest
