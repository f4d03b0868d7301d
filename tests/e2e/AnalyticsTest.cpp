// The analytics of two starts against the real reference server: what the login chain records keeps
// its secrets out, and the collector ends up with every line of the sinks, once.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/SdkLogin.h"
#include "e2e/GameStart.h"
#include "engine/PlayerPrefs.h"
#include "support/NativeRecord.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Both starts of the test use this one data folder and server, so the second finds the first one's
// token and analytics files.
struct E2EAnalytics : GameStart {
    // The server must listen before Boot, which copies its address into the settings; the port is
    // known only after that.
    E2EAnalytics() { server.Start(); }

    // The game's start, with the upload on (every second, small batches).
    void BootUploading() {
        // Boot has already installed a layer without upload. The hook replaces it before the login
        // begins, so the login's own lines pass through the uploading one.
        Boot([this] {
            platform::SetNativeLayer(platform::MakeDesktopLayer({.dataDir = data.path(),
                                                                 .seed = 7,
                                                                 .upload = true,
                                                                 .uploadIntervalSeconds = 1,
                                                                 .uploadBatchLines = 8}));
        });
    }

    const std::vector<std::string> uploaded = {"bi.jsonl", "operating.jsonl", "firebase.jsonl"};

    // Every uploaded file's position is at its end.
    bool AllSent() {
        // Lines still in memory would be missing from the file sizes compared below.
        platform::GetNativeLayer().Flush();
        const fs::path folder = data.path() / "analytics";
        std::ifstream in(folder / "upload-position.json");
        // A missing or half-written position file gives a discarded value, which counts as not
        // sent for any sink file that exists.
        const Json position = Json::parse(in, nullptr, false);
        for (const auto& name : uploaded) {
            struct stat st {};
            // A sink that has written nothing has no file, and so nothing to wait for.
            if (::stat((folder / name).c_str(), &st) != 0) continue;
            if (!position.is_object() || !position.contains(name)) return false;
            // The inode ties the offset to this very file; an offset equal to the size means its
            // last byte was sent.
            if (position[name].value("inode", uint64_t{0}) != static_cast<uint64_t>(st.st_ino) ||
                position[name].value("offset", uint64_t{0}) != static_cast<uint64_t>(st.st_size))
                return false;
        }
        return true;
    }
    int64_t LinesOnDisk() {
        int64_t n = 0;
        for (const auto& entry : fs::directory_iterator(data.path() / "analytics")) {
            const std::string f = entry.path().filename().string();
            // What is counted here has to match the uploaded list, or the final comparison with
            // the collector fails.
            if (f.starts_with("attribution") || !f.ends_with(".jsonl")) continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                ++n;
        }
        return n;
    }
};

TEST_F(E2EAnalytics, TheLoginsSecretsStayOutOfTheLinesAndEveryLineReachesTheCollectorOnce) {
    std::vector<std::string> secrets;
    auto remember = [&](const testsupport::SdkEventRecorder& logins) {
        ASSERT_EQ(logins.events.size(), 1u);
        const Json& payload = logins.events[0].second;
        const Json& result = payload.contains("result") ? payload["result"] : payload;
        secrets.push_back(result.value("token", ""));
        secrets.push_back(result.value("authorCode", ""));
    };
    {
        testsupport::SdkEventRecorder logins({"LOGIN_SUCCESS"});
        BootUploading();
        ASSERT_TRUE(RunUntil([&] { return Bound(); }));
        // The upload's interval runs on the injected wall clock: a frame's worth of it per frame.
        ASSERT_TRUE(RunUntil([&] {
            now += 1.0 / 60;
            return AllSent();
        }));
        remember(logins);
        Quit();
    }
    {
        // The second start logs in with the stored token.
        BootUploading();
        testsupport::SdkEventRecorder logins({"LOGIN_SUCCESS"});
        ASSERT_TRUE(RunUntil([&] { return Bound(); }));
        // The upload's interval runs on the injected wall clock: a frame's worth of it per frame.
        ASSERT_TRUE(RunUntil([&] {
            now += 1.0 / 60;
            return AllSent();
        }));
        remember(logins);
        Quit();
    }
    const std::string text = AnalyticsText();
    EXPECT_NE(text.find(R"("cmd":"loginByToken")"), std::string::npos) << "the token login was recorded";
    for (const auto& secret : secrets) {
        ASSERT_GE(secret.size(), 16u);
        EXPECT_EQ(text.find(secret), std::string::npos) << "a secret in an analytics line";
    }

    const int64_t lines = LinesOnDisk();
    EXPECT_GT(lines, 10);
    server.Stop();
    EXPECT_EQ(server.store.AnalyticsCount(), lines);
}

}  // namespace
}  // namespace e2e
