// The platform socket itself: one ending per socket, silence after Detach, addresses it refuses.
#include "platform/WebSocket.h"

#include <gtest/gtest.h>

#include "net/LoopbackServer.h"
#include "net/NetFixture.h"
#include "platform/net/NetLoop.h"

namespace nettest {
namespace {

class WebSocketTest : public NetFixture {
  protected:
    struct Log {
        int opens = 0, closes = 0, errors = 0;
        std::vector<std::string> messages;
    };
    // The handlers keep a reference to log, so each test declares its Log before the socket and
    // the log outlives it.
    static platform::WebSocket::Handlers Record(Log& log) {
        return {[&] { ++log.opens; },
                [&](const std::string& m) { log.messages.push_back(m); },
                [&](int, const std::string&) { ++log.closes; },
                [&](const std::string&) { ++log.errors; },
                {}};
    }
    LoopbackServer server;
};

TEST_F(WebSocketTest, ALocalCloseEndsTheSocketOnceAndMessagesKeepTheirOrder) {
    // One frame sent yields three replies, a1, a2 and a3, which makes a swap in delivery visible.
    server.onFrame = [](const std::string& f) { return std::vector<std::string>{f + "1", f + "2", f + "3"}; };
    Log log;
    platform::WebSocket ws(server.WsUrl());
    ws.SetHandlers(Record(log));
    ws.Connect(std::chrono::seconds(5));
    ASSERT_TRUE(RunUntil([&] { return ws.IsOpen(); }));
    ASSERT_TRUE(ws.Send("a"));
    ASSERT_TRUE(RunUntil([&] { return log.messages.size() == 3; }));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"a1", "a2", "a3"}));
    // The state changes inside the call: the socket is no longer open and refuses to send. The
    // close handler runs on a later frame.
    ws.Close();
    EXPECT_FALSE(ws.IsOpen());
    EXPECT_FALSE(ws.Send("late"));
    ASSERT_TRUE(RunUntil([&] { return log.closes == 1; }));
    // Closing an ended socket again must not report a second ending, and the frames after it would
    // show one.
    ws.Close();
    Frames(10);
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.errors, 0);
}

TEST_F(WebSocketTest, ASocketClosedWhileConnectingEndsOnceAndNeverOpens) {
    // Closing at every point of the attempt: some before the connect, some during the upgrade.
    for (int frames = 0; frames < 20; ++frames) {
        Log log;
        platform::WebSocket ws(server.WsUrl());
        ws.SetHandlers(Record(log));
        ws.Connect(std::chrono::seconds(5));
        // Gives 0, 1, 2 or 3 frames before the close, five rounds of each, so the attempt is cut
        // off at different stages.
        Frames(frames % 4);
        // The handshake may already be done after a few frames, so the expected number of opens is
        // taken from the state just before closing.
        const bool openedFirst = ws.IsOpen();
        ws.Close();
        // Waits for either kind of ending, so a wrong one is reported by the counts below instead
        // of running into the time limit.
        ASSERT_TRUE(RunUntil([&] { return log.closes + log.errors > 0; })) << frames;
        Frames(3);
        EXPECT_EQ(log.closes, 1) << frames;
        EXPECT_EQ(log.errors, 0) << frames;
        EXPECT_EQ(log.opens, openedFirst ? 1 : 0) << frames;
    }
}

TEST_F(WebSocketTest, ADetachedSocketDeliversNothingMore) {
    Log log;
    platform::WebSocket ws(server.WsUrl());
    ws.SetHandlers(Record(log));
    ws.Connect(std::chrono::seconds(5));
    ASSERT_TRUE(RunUntil([&] { return ws.IsOpen(); }));
    ws.Detach();
    // A message and a dropped connection would each call a handler on an attached socket.
    server.SendToAll("x");
    server.KillAll();
    Frames(200);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(log.closes + log.errors, 0);
}

TEST_F(WebSocketTest, AddressesThatAreNotWebSocketsFailOnALaterFrame) {
    // In turn: a scheme that is not WebSocket, no host, port 0, a space in the host, and a bracket
    // left open.
    for (const char* url :
         {"http://127.0.0.1:1/ws", "ws://", "ws://127.0.0.1:0/", "ws://a b/", "wss://[::1/"}) {
        Log log;
        platform::WebSocket ws(url);
        ws.SetHandlers(Record(log));
        ws.Connect(std::chrono::seconds(5));
        EXPECT_EQ(log.errors, 0) << url;  // never inside the call
        ASSERT_TRUE(RunUntil([&] { return log.errors == 1; })) << url;
    }
}

TEST(NetUrlTest, AddressesSplitIntoHostPortAndTarget) {
    using platform::net::ParseUrl;
    // The flag chooses the accepted schemes: ws and wss when true, http and https when false. The
    // fragment is dropped, the query stays in the target, and wss without a port means 443.
    auto u = ParseUrl("wss://example.com/ws?x=1#frag", true);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->tls);
    EXPECT_EQ(u->host, "example.com");
    EXPECT_EQ(u->port, "443");
    EXPECT_EQ(u->target, "/ws?x=1");
    // The default port is left out of the header, while 8765 below is kept and the IPv6 host gets
    // its brackets back.
    EXPECT_EQ(u->HostHeader(), "example.com");
    u = ParseUrl("http://[::1]:8765", false);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->host, "::1");
    EXPECT_EQ(u->target, "/");
    EXPECT_EQ(u->HostHeader(), "[::1]:8765");
    // In turn: a scheme the flag excludes, user information, a port above 65535, an empty port, no
    // host, and a line break.
    for (const char* bad :
         {"ws://h/", "http://user@h/", "http://h:70000/", "http://h:/", "https://", "http://h/\n"})
        EXPECT_FALSE(ParseUrl(bad, false)) << bad;
}

}  // namespace
}  // namespace nettest
