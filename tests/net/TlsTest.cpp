/*
 * Checks which server certificates the HTTP client and the WebSocket client accept. The fixture
 * makes a certificate, serves it from a loopback server and names the trusted authority through
 * the platform settings' caFile. Each test first settles what is trusted, then makes its requests
 * and runs frames until an answer, an open or an error arrives. Both clients read the same
 * setting, so most refusals are tried through both.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "net/LoopbackServer.h"
#include "net/NetFixture.h"
#include "platform/Http.h"
#include "support/TestEnvironment.h"

namespace nettest {
namespace {

// The server presents `served`; the client trusts only `trusted`.
class TlsTest : public NetFixture {
  protected:
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // the settings name it. The settings are built from scratch, which puts their other fields
    // back to defaults.
    void Trust(const TestCertificate& trusted) {
        auto file = dir.path() / "ca.pem";
        std::ofstream(file) << trusted.certPem;
        platform::Settings s;
        s.caFile = file.string();
        platform::SetSettings(s);
    }
    platform::HttpResponse Get(const std::string& url) {
        platform::HttpResponse got;
        // Counting calls tells that an answer came even when it is a failure, whose status is 0.
        int calls = 0;
        platform::HttpRequest req;
        req.url = url;
        platform::SendHttp(req, [&](const platform::HttpResponse& r) {
            got = r;
            ++calls;
        });
        EXPECT_TRUE(RunUntil([&] { return calls > 0; }));
        return got;
    }

    testsupport::TempDir dir;
    TestCertificate cert = TestCertificate::Make();
    // server is given the address of tls, and tls copies from cert, so these three must stay
    // declared in this order.
    LoopbackServer::Tls tls{cert.certPem, cert.keyPem};
    LoopbackServer server{&tls};
};

TEST_F(TlsTest, WssAndHttpsOpenWithTheTrustedCertificate) {
    server.http = [](const std::string&) { return HttpReply{200, "{}", false}; };
    Trust(cert);
    auto r = Get(server.HttpUrl("/game_info"));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "{}");

    server.onFrame = [](const std::string&) {
        return std::vector<std::string>{R"({"cmd":"profile_setup","result":{}})"};
    };
    ASSERT_TRUE(Opened(server.WsUrl()));
    TCP::SendMsg({{"cmd", "profile_setup"}});
    EXPECT_TRUE(RunUntil([&] { return rec.Count("profile_setup") == 1; }));
}

TEST_F(TlsTest, AnAuthorityTheClientDoesNotTrustIsRefused) {
    // A newly made certificate, unrelated to the one served, so the chain leads to nothing the
    // client knows.
    Trust(TestCertificate::Make());
    auto r = Get(server.HttpUrl("/game_info"));
    EXPECT_FALSE(r.ok());
    // The handshake fails before any HTTP is spoken, hence no status at all.
    EXPECT_EQ(r.status, 0);
    TCP::Connect(server.WsUrl());
    ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_error") > 0; }));
    EXPECT_EQ(rec.Count("tcp_opened"), 0);
    EXPECT_FALSE(TCP::IsConnected());
}

TEST_F(TlsTest, ACertificateForOtherNamesIsRefused) {
    TestCertificate other = TestCertificate::Make("DNS:example.com");
    LoopbackServer::Tls otherTls{other.certPem, other.keyPem};
    LoopbackServer elsewhere(&otherTls);
    elsewhere.http = [](const std::string&) { return HttpReply{200, "{}", false}; };
    // The certificate itself is trusted here, so only its name, example.com, can be the reason for
    // the refusal.
    Trust(other);
    auto r = Get(elsewhere.HttpUrl("/x"));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("TLS"), std::string::npos) << r.error;
    TCP::Connect(elsewhere.WsUrl());
    ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_error") > 0; }));
    EXPECT_EQ(rec.Count("tcp_opened"), 0);
}

TEST_F(TlsTest, AnUnreadableCaFileFailsEveryRequest) {
    platform::Settings s;
    s.caFile = (dir.path() / "missing.pem").string();
    platform::SetSettings(s);
    auto r = Get(server.HttpUrl("/x"));
    EXPECT_FALSE(r.ok());
    // The request fails with the name of the file in its error instead of going on with other
    // authorities.
    EXPECT_NE(r.error.find("missing.pem"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace nettest
