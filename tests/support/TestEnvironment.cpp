#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "analytics/BIClientLog.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "events/NotificationCenter.h"
#include "events/QoConst.h"
#include "platform/Http.h"
#include "platform/NativeLayer.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "sdk/PlatformHelper.h"
#include "sdk/SDKNotificationCenter.h"
#include "util/Singleton.h"

namespace testsupport {

namespace {
class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        util::SingletonRegistry::DestroyAllForTesting();
        NotificationCenter::ResetAllForTesting();
        NotificationCenter::SetPostObserver(nullptr);
        QoConst::IsGaming = false;
        QoConst::UpdateHighScore = false;
        engine::WallClock::Reset();
        UseFrameWallClock();
        engine::PlayerPrefs::Use(nullptr);
        platform::SetNativeLayer(nullptr);
        platform::SetNativeMessageReceiver(nullptr);
        platform::SetReachabilitySource(nullptr);
        platform::SetHttpTransport(nullptr);
        platform::SetSettings({});
        Script::Sdk::SDKNotificationCenter::ResetForTesting();
        Script::Utils::PlatformHelper::isInit = false;
        Script::BI::BIClientLog::_BI_LOG_COUNTER = 0;
    }
};
}  // namespace

void UseFrameWallClock() {
    engine::WallClock::SetElapsedProvider(
        [] { return engine::Engine::Current() ? engine::Time::realtimeSinceStartup() : 0.0; });
}

void InstallResetListener() {
    UseFrameWallClock();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener());
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("bp_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
