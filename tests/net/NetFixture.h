#pragma once
// A headless engine with the packaged assets, a reachable network, and helpers that wait on frames:
// never on the wall clock alone, always with a bound on frames and on real time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "net/NetIdentity.h"
#include "net/TCP.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "support/EventWatcher.h"
#include "support/RunUntil.h"

namespace nettest {

class NetFixture : public ::testing::Test {
  protected:
    NetFixture() {
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        eng.rethrowExceptions = true;
        platform::SetReachabilitySource([this] { return reachable; });
        TCP::SetRealtimeSource([this] { return now; });
        NetIdentity::SetSource([] {
            NetIdentity id;
            id.userId = 123;
            id.clientId = "desk";
            return id;
        });
    }
    ~NetFixture() override {
        platform::SetReachabilitySource(nullptr);
        TCP::SetRealtimeSource(nullptr);
        platform::SetSettings({});
        NetIdentity::SetSource(nullptr);
    }

    // Frames until `done` holds; false when the bounds ran out first.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000000,
                  std::chrono::milliseconds maxReal = testsupport::kRealTimeCap) {
        return testsupport::RunUntil(
            done, [this] { eng.Frame(1.0f / 60); }, maxFrames, maxReal);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            eng.Frame(1.0f / 60);
    }
    bool Opened(const std::string& url) {
        TCP::Connect(url);
        return RunUntil([&] { return rec.Count("tcp_opened") > 0 || rec.Count("tcp_error") > 0; }) &&
               TCP::IsConnected();
    }

    engine::Engine eng;
    bool reachable = true;
    double now = 0;
    testsupport::EventRecorder rec;
};

}  // namespace nettest
