// The load tool's command line and its summary, run briefly against a real server on loopback.
#include <cstdio>

#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun LoadTool(const std::string& args) {
    ToolRun r;
    const std::string command = std::string(BP_LOADGEN) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        r.out.append(buf, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(LoadTool, RefusesCommandLinesItCannotHonour) {
    for (const char* args : {
             "--threads 0",
             "--threads 65",
             "--sessions 0",
             "--saturate --rate 100",  // a closed loop has no rate
             "--inflight 2",           // only with --saturate
             "--saturate --inflight 0",
             "--rate 0",
             "--max-outstanding 0",
             "--host 192.0.2.1",  // loopback only
             "--host not-an-address",
         }) {
        EXPECT_EQ(LoadTool(std::string(args) + " --port 1").status, 2) << args;  // 1 is a failed run
    }
    EXPECT_EQ(LoadTool("--help").status, 0);
}

struct LoadToolRun : ::testing::Test {
    Parts parts;
    LoopbackServer server{parts.backend};
    Json Summary(const std::string& args) {
        const ToolRun r = LoadTool("--port " + std::to_string(server.Port()) + " --json " + args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
        const Json j = Json::parse(r.out, nullptr, false);
        EXPECT_TRUE(j.is_object()) << r.out;
        return j;
    }
};

TEST_F(LoadToolRun, SaturatesWithSeveralRequestsInFlightOverSeveralThreads) {
    const Json s = Summary("--sessions 6 --threads 3 --saturate --inflight 3 --requests 300 --duration 30");
    EXPECT_EQ(s["mode"], "saturate");
    EXPECT_EQ(s["threads"], 3);
    EXPECT_EQ(s["bound"], 6);
    EXPECT_GE(s["replies"].get<long>(), 300);
    EXPECT_EQ(s["error_replies"], 0);
    EXPECT_EQ(s["connection_errors"], 0);
    const Json& ms = s["latency_ms"];
    EXPECT_LE(ms["p50"].get<double>(), ms["p99"].get<double>());
    EXPECT_LE(ms["p99"].get<double>(), ms["max"].get<double>());
    EXPECT_GT(ms["max"].get<double>(), 0.0);
    // Every session sent: the requests reached the store through all of them. The tool stops with
    // requests still in flight; the server is stopped first so that none shares the store with this.
    server.Stop();
    EXPECT_GE(parts.store.AdCount(1, UtcDay(kStart), "reward"), 1);
    EXPECT_GE(parts.store.AdCount(6, UtcDay(kStart), "reward"), 1);
}

TEST_F(LoadToolRun, OpenLoopSendsOnItsScheduleAndStopsByItself) {
    // More threads than sessions: the tool uses one loop per session at most.
    const Json s = Summary("--sessions 2 --threads 8 --rate 400 --requests 40 --duration 30");
    EXPECT_EQ(s["mode"], "rate");
    EXPECT_EQ(s["threads"], 2);
    EXPECT_EQ(s["bound"], 2);
    EXPECT_GE(s["replies"].get<long>(), 40);
    EXPECT_EQ(s["error_replies"], 0);
}

TEST_F(LoadToolRun, ARefusedLoginFailsTheRun) {
    // The guest burst is 20 a minute per address: the 21st login is refused, and the tool says so.
    EXPECT_EQ(LoadTool("--port " + std::to_string(server.Port()) + " --sessions 25 --requests 10").status, 1);
}

}  // namespace
}  // namespace bpserver::testing
