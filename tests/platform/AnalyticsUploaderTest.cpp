// The analytics upload against the reference server's collector, both in this process on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/GameStart.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "platform/Codec.h"
#include "platform/DesktopLayer.h"
#include "platform/Http.h"
#include "platform/NativeLayer.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "sdk/SDKInterface.h"
#include "support/HttpRecorder.h"
#include "support/RunUntil.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class AnalyticsUploaderTest : public ::testing::Test {
  protected:
    AnalyticsUploaderTest() {
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(data.path() / "prefs.sqlite3"));
        server.Start();
        platform::Settings s;
        s.serverUrl = server.Url();
        platform::SetSettings(s);
        platform::SetReachabilitySource([this] { return reachable; });
        CountRequests();
        eng = std::make_unique<engine::Engine>();
        eng->rethrowExceptions = true;
        // The layer's answers, by name: the collector takes only a logged-in account's lines.
        platform::SetNativeMessageReceiver(
            [this](const std::string&, const std::string&, const std::string& m) {
                const auto text = platform::UrlDecode(platform::Base64Decode(m).value_or(""));
                const Json j = Json::parse(text.value_or(""), nullptr, false);
                if (j.is_object()) answers.push_back(j.value("responseCmd", ""));
            });
    }
    ~AnalyticsUploaderTest() override {
        platform::SetHttpTransport(nullptr);
        platform::SetNativeMessageReceiver(nullptr);
        platform::SetNativeLayer(nullptr);
        eng.reset();
        platform::SetReachabilitySource(nullptr);
        platform::SetSettings({});
        engine::PlayerPrefs::Use(nullptr);
    }

    // A start of the game's native layer on the same data folder, logged in as a guest as the game
    // does once the consent is given: the collector takes only an account's token.
    void StartLayer(platform::DesktopOptions o = {}, bool logIn = true) {
        o.dataDir = data.path();
        o.upload = true;
        o.uploadIntervalSeconds = 1;
        o.uploadBatchLines = 5;
        o.seed = 3;
        platform::SetNativeLayer(platform::MakeDesktopLayer(o));
        if (logIn) LogIn();
    }
    // Waits for the answer (offline, a failure): a test that stops the server next must not take the
    // login down with it.
    void LogIn() {
        const size_t before = answers.size();
        platform::GetNativeLayer().Call("callSDKFunction", {std::string(R"({"cmd":"login"})")});
        ASSERT_TRUE(RunUntil([&] {
            return std::any_of(answers.begin() + static_cast<std::ptrdiff_t>(before), answers.end(),
                               [](const std::string& a) { return a.starts_with("login_"); });
        }));
    }
    // The process ends: what is queued is written, the layer goes.
    void StopLayer() {
        platform::GetNativeLayer().Flush();
        platform::SetNativeLayer(nullptr);
    }

    void Lines(int n) {
        for (int i = 0; i < n; ++i)
            Script::Sdk::SDKInterface::sendBiLog(1000 + sent++, R"({"k":"v"})");
        platform::GetNativeLayer().Flush();
    }
    // The server's count, read while it is stopped: its store belongs to its thread.
    int64_t Stored() {
        server.Stop();
        const int64_t n = server.store.AnalyticsCount();
        server.Start();
        return n;
    }
    // The upload position is at the end of the file the writer appends to.
    bool AllSent() {
        const fs::path folder = data.path() / "analytics";
        std::ifstream in(folder / "upload-position.json");
        Json j = Json::parse(in, nullptr, false);
        struct stat st {};
        if (::stat((folder / "bi.jsonl").c_str(), &st) != 0 || !j.is_object() || !j.contains("bi.jsonl"))
            return false;
        return j["bi.jsonl"].value("inode", uint64_t{0}) == static_cast<uint64_t>(st.st_ino) &&
               j["bi.jsonl"].value("offset", uint64_t{0}) == static_cast<uint64_t>(st.st_size);
    }
    // Requests go over loopback as they would without the test, counted on their way: their answers
    // take real time, however many frames pass meanwhile.
    void CountRequests() {
        platform::SetHttpTransport([this](platform::HttpRequest r, platform::HttpCallback cb) {
            Forward(std::move(r), std::move(cb));
        });
    }
    // Runs inside the installed transport, which it replaces: nothing of that transport is read after.
    void Forward(platform::HttpRequest r, platform::HttpCallback cb) {
        ++inFlight;
        platform::SetHttpTransport(nullptr);  // the real client for this one request
        platform::SendHttp(std::move(r), [this, cb = std::move(cb)](const platform::HttpResponse& answer) {
            --inFlight;
            cb(answer);
        });
        CountRequests();
    }
    // The uploader's interval and back-off run on the frames; its file reads (on the writer's thread)
    // and its requests (on the network's) take real time. So each frame waits for the file work it
    // handed over, and a step of the bound is a frame, or as many as pass until an answer on its way
    // is in.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        return testsupport::RunUntil(
            done, [this] { Step(); }, maxFrames, std::chrono::seconds(20));
    }
    void Step() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do
            Frame();
        while (inFlight > 0 && std::chrono::steady_clock::now() < end);
    }
    void Frame() {
        eng->Frame(1.0f / 60);
        platform::GetNativeLayer().Flush();
    }
    void Seconds(double s) {
        for (int i = 0; i < s * 60; ++i)
            Frame();
    }

    e2e::ReferenceServer server;
    testsupport::TempDir data;
    std::unique_ptr<engine::Engine> eng;
    bool reachable = true;
    int sent = 0;
    std::vector<std::string> answers;
    int inFlight = 0;
};

TEST_F(AnalyticsUploaderTest, LinesReachTheCollectorOnceEach) {
    StartLayer();
    Lines(12);
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    // Three more upload intervals, in which a repeated batch would reach the server and raise the
    // count above 12.
    Seconds(3);
    EXPECT_EQ(Stored(), 12);
    Lines(1);
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    Seconds(3);
    EXPECT_EQ(Stored(), 13) << "nothing is sent twice";
    EXPECT_TRUE(fs::exists(data.path() / "analytics" / "bi.jsonl")) << "the lines stay in their file";
}

TEST_F(AnalyticsUploaderTest, NothingIsSentBeforeTheAccountLogsIn) {
    StartLayer({}, false);
    Lines(3);
    Seconds(20);
    EXPECT_EQ(Stored(), 0);
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    Seconds(3);
    EXPECT_EQ(Stored(), 3);
}

TEST_F(AnalyticsUploaderTest, UnsentLinesWaitForTheNetworkAndTheServer) {
    StartLayer();
    reachable = false;
    Lines(4);
    Seconds(20);
    EXPECT_FALSE(AllSent());
    EXPECT_EQ(Stored(), 0) << "nothing is tried while the network is unreachable";
    reachable = true;
    server.Stop();
    Seconds(5);  // tries that fail: connection refused
    Lines(3);
    EXPECT_FALSE(AllSent());
    server.Start();
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    // The 4 lines written offline and the 3 written while the server was down arrive together:
    // failed tries neither dropped nor doubled them.
    EXPECT_EQ(Stored(), 7);
}

TEST_F(AnalyticsUploaderTest, TheNextStartGoesOnWhereTheLastOneStopped) {
    StartLayer();
    Lines(7);
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    StopLayer();
    // The new layer knows what was sent only from the position file in the shared folder. Starting
    // from the top would store 7 lines again and give 17 instead of 10.
    StartLayer();
    Lines(3);
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    Seconds(3);
    EXPECT_EQ(Stored(), 10) << "the lines of the last run were not sent again";
}

TEST_F(AnalyticsUploaderTest, RotationMovesNoLineTwiceAndLosesNone) {
    // About two lines to a file: the file being read is renamed under the upload.
    StartLayer({.maxFileBytes = 150, .keptFiles = 12});
    Lines(6);
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    reachable = false;
    // At about two lines a file, these spread over some seven files while nothing can be sent.
    // Keeping 12 rotated files means none is deleted before its lines go out, so 6 + 14 lines must
    // arrive.
    Lines(14);
    StopLayer();
    EXPECT_TRUE(fs::exists(data.path() / "analytics" / "bi.4.jsonl")) << "the files rotated";
    reachable = true;
    StartLayer({.maxFileBytes = 150, .keptFiles = 12});
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    Seconds(3);
    EXPECT_EQ(Stored(), 20);
}

TEST_F(AnalyticsUploaderTest, OfflineSendsNothing) {
    // Starting from the current settings keeps the server address, so the offline flag alone is
    // what stops the upload.
    platform::Settings s = platform::GetSettings();
    s.offline = true;
    platform::SetSettings(s);
    StartLayer();
    Lines(3);
    Seconds(20);
    EXPECT_EQ(Stored(), 0);
}

// What one request holds, and what a refused one leaves, seen from a collector that records bodies.
TEST_F(AnalyticsUploaderTest, BatchesAreBoundedInOrderAndARefusedOneIsSentAgain) {
    std::vector<std::vector<int>> bodies;
    bool refuse = true;
    std::vector<std::string> authorizations;
    testsupport::RecordingTransport collector([&](const platform::HttpRequest& r, platform::HttpCallback cb) {
        if (r.url.ends_with("/account/guest")) {
            platform::HttpResponse login;
            login.status = 200;
            login.body = R"({"code":0,"userId":5,"token":"the-token","authorCode":"c"})";
            eng->Post([cb = std::move(cb), login] { cb(login); });
            return;
        }
        authorizations.push_back(r.authorization);
        std::vector<int> ids;
        std::stringstream lines(r.body);
        for (std::string line; std::getline(lines, line);)
            ids.push_back(Json::parse(line)["evtId"].get<int>());
        bodies.push_back(ids);
        platform::HttpResponse response;
        response.status = refuse ? 500 : 200;
        response.body =
            refuse ? R"({"code":500})" : R"({"code":0,"stored":)" + std::to_string(ids.size()) + "}";
        refuse = false;
        eng->Post([cb = std::move(cb), response] { cb(response); });
    });
    StartLayer();
    Lines(12);
    ASSERT_TRUE(RunUntil([&] { return AllSent(); }));
    EXPECT_EQ(collector.urls.back(), server.Url() + "/collect");
    const std::vector<std::vector<int>> expected = {
        {1000, 1001, 1002, 1003, 1004},  // refused
        {1000, 1001, 1002, 1003, 1004},
        {1005, 1006, 1007, 1008, 1009},
        {1010, 1011},
    };
    EXPECT_EQ(bodies, expected);
    EXPECT_EQ(authorizations, std::vector<std::string>(expected.size(), "Bearer the-token"));
}

}  // namespace
