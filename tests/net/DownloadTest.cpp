/*
 * Exercises text downloads and raw HTTP requests against an in-process server on the loopback
 * interface. The fixture's constructor installs a route handler that picks its reply from the
 * request target. A test starts a request, pumps engine frames until a callback has been counted,
 * and then checks what that callback received. The handler runs on the server's thread, while the
 * result callbacks are awaited by running frames on the test's thread.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "net/LoopbackServer.h"
#include "net/NetFixture.h"
#include "net/Util_DownloadZip.h"
#include "platform/Http.h"
#include "support/TestEnvironment.h"

namespace nettest {
namespace {

class DownloadTest : public NetFixture {
  protected:
    DownloadTest() {
        // Installed before a client connects, because the server's thread calls it without a lock.
        // The big body is one byte over the limit, the smallest size that must be refused. In the
        // latin1 body, 0xE9 would open a three-byte UTF-8 sequence, but the string ends there, so
        // it is not valid UTF-8.
        server.http = [](const std::string& target) {
            HttpReply r;
            if (target == "/files/chest.json")
                r.body = R"({"version":"7"})";
            else if (target == "/files/empty")
                r.body = "";
            else if (target == "/files/big")
                r.body.assign(Util_DownloadZip::kMaxDownloadBytes + 1, 'x');
            else if (target == "/files/latin1")
                r.body = "caf\xe9";
            else if (target == "/files/stall")
                r.stall = true;
            else if (target == "/files/../../evil")
                r.body = "x";
            else
                r.status = 404;
            return r;
        };
    }
    // Counts instead of flags, so that a second callback shows up as 2.
    struct Outcome {
        int texts = 0, failures = 0;
        std::string text, error;
    };
    Outcome Download(const std::string& url, int timeoutSeconds = 30) {
        // Shared with both callbacks, so a late one still writes to live memory after this
        // function has returned.
        auto out = std::make_shared<Outcome>();
        Util_DownloadZip::DownConfigData(
            url,
            [out](const std::string& t) {
                ++out->texts;
                out->text = t;
            },
            timeoutSeconds,
            [out](const std::string& e) {
                ++out->failures;
                out->error = e;
            });
        // The result is not checked here: if the wait runs out, both counts are still 0 and the
        // caller's expectations fail.
        RunUntil([&] { return out->texts + out->failures > 0; });
        Frames(3);  // nothing more may come
        return *out;
    }
    LoopbackServer server;
};

TEST_F(DownloadTest, EachDownloadEndsOnceInTextOrInAReportedFailure) {
    const struct {
        std::string path;
        bool ok;
        std::string errorPart;
    } cases[] = {
        {"/files/chest.json", true, ""},   {"/files/missing", false, "HTTP 404"},
        {"/files/empty", false, "empty"},  {"/files/big", false, "larger than"},
        {"/files/latin1", false, "UTF-8"},
    };
    for (const auto& c : cases) {
        Outcome o = Download(server.HttpUrl(c.path));
        EXPECT_EQ(o.texts, c.ok ? 1 : 0) << c.path;
        EXPECT_EQ(o.failures, c.ok ? 0 : 1) << c.path;
        // Searching for an empty part finds it at position 0, so the successful row passes here
        // whatever its error text holds.
        EXPECT_NE(o.error.find(c.errorPart), std::string::npos) << c.path << ": " << o.error;
        if (c.ok) {
            EXPECT_EQ(o.text, R"({"version":"7"})");
        }
    }
}

TEST_F(DownloadTest, AStalledOrAbsentServerIsAFailureNotASilence) {
    // One second, because RunUntil gives up after ten real seconds and the default of 30 would
    // outlast it.
    Outcome stalled = Download(server.HttpUrl("/files/stall"), 1);
    EXPECT_EQ(stalled.failures, 1);
    EXPECT_NE(stalled.error.find("timed out"), std::string::npos) << stalled.error;

    // A port nobody listens on: the server of this test, gone.
    std::string url;
    {
        // The end of this block destroys the server and frees its port, while the URL keeps the
        // port number.
        LoopbackServer gone;
        url = gone.HttpUrl("/files/chest.json");
    }
    Outcome refused = Download(url);
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.texts, 0);
}

// Here one download runs both callbacks: the text arrives, its callback throws, and the
// exception's message becomes the failure text.
TEST_F(DownloadTest, ACallbackThatThrowsIsReportedAsAFailure) {
    int failures = 0;
    Util_DownloadZip::DownConfigData(
        server.HttpUrl("/files/chest.json"),
        [](const std::string&) { throw std::runtime_error("bad table"); }, 30,
        [&](const std::string& e) {
            ++failures;
            EXPECT_EQ(e, "bad table");
        });
    ASSERT_TRUE(RunUntil([&] { return failures > 0; }));
}

TEST_F(DownloadTest, NothingIsWrittenToDiskWhateverTheAddressSays) {
    testsupport::TempDir cwd;
    const auto before = std::filesystem::current_path();
    // A file written under a relative path would land in this empty directory. The old directory
    // comes back before the checks, and before the temporary one is destroyed.
    std::filesystem::current_path(cwd.path());
    Outcome o = Download(server.HttpUrl("/files/../../evil"));
    std::filesystem::current_path(before);
    // The handler answers this target only when it arrives with its dots intact. A shortened path
    // would get a 404 and leave the count at 0.
    EXPECT_EQ(o.texts, 1);
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

TEST_F(DownloadTest, HttpRequestsAnswerExactlyOnceAndRefuseWhatIsNotHttp) {
    struct Case {
        platform::HttpRequest req;
        bool ok;
    };
    auto req = [](std::string url, int ms = 10000, std::string method = "GET") {
        platform::HttpRequest r;
        r.url = std::move(url);
        r.timeout = std::chrono::milliseconds(ms);
        r.method = std::move(method);
        return r;
    };
    // POST succeeds because the handler looks at the target alone. The stalled request has 150 ms
    // to fail. Port 99999 is above the 65535 maximum, and the line breaks in a URL or method would
    // otherwise start a new header line.
    std::vector<Case> cases = {
        {req(server.HttpUrl("/files/chest.json")), true},
        {req(server.HttpUrl("/files/chest.json"), 10000, "POST"), true},
        {req(server.HttpUrl("/files/stall"), 150), false},
        {req("ftp://127.0.0.1/x"), false},
        {req("http://127.0.0.1:99999/x"), false},
        {req("http://127.0.0.1:1/x\r\nX-Evil: 1"), false},
        {req(server.HttpUrl("/files/chest.json"), 10000, "GET\r\nX"), false},
    };
    // Both vectors get their full size before the first request and never grow, so the callbacks
    // can write to their slots by index.
    std::vector<int> calls(cases.size(), 0);
    std::vector<platform::HttpResponse> got(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        platform::SendHttp(cases[i].req, [&, i](const platform::HttpResponse& r) {
            ++calls[i];
            got[i] = r;
        });
    // Waits until no slot is at 0; the extra frames afterwards give a repeated callback time to
    // raise a count to 2.
    ASSERT_TRUE(RunUntil([&] { return std::count(calls.begin(), calls.end(), 0) == 0; }));
    Frames(5);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_EQ(got[i].ok(), cases[i].ok) << i << " " << got[i].error;
        if (!cases[i].ok) {
            EXPECT_FALSE(got[i].error.empty()) << i;
        }
    }
}

TEST_F(DownloadTest, OfflineOpensNoSocketAndSendsNothing) {
    platform::Settings s;
    // The fixture's destructor puts the default settings back, so later tests are not offline.
    s.offline = true;
    platform::SetSettings(s);
    Outcome o = Download(server.HttpUrl("/files/chest.json"));
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.error, "offline");
    TCP::Connect(server.WsUrl());
    ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_error") > 0; }));
    EXPECT_EQ(rec.Count("tcp_opened"), 0);
    // The server counts a connection as soon as it accepts it, before reading a byte, so even a
    // silent connection would show here.
    EXPECT_EQ(server.Accepted(), 0);
}

}  // namespace
}  // namespace nettest
