/*
 * Crashes child processes on purpose and then reads, in the parent, the report files they leave in
 * a shared data folder. The fixture names that folder after the running test, so the re-executed
 * child writes where the parent looks, and clears old reports in the parent before a test begins.
 * The crash helpers install a desktop layer on the folder, start the reporter with exception
 * capture and then set off the crash. The remaining tests run without a child: they check that
 * nothing happens while no reporter is started, that a restart takes the reporter away, and that a
 * waiting report is announced in the log.
 */
#include "platform/CrashReporter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/Log.h"
#include "platform/DesktopLayer.h"
#include "platform/desktop/CrashHandler.h"
#include "sdk/SDKInterface.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

namespace {

// A file that can't be opened gives an empty string, so the searches in the tests then fail
// instead of this helper.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The crash happens in a child process; the report it leaves is read here.
void CrashWith(const std::filesystem::path& dataDir, const char* hook) {
    // The channel, version, user id and app id set below are the values the signal test looks for
    // in the report, so they are given before the crash is set off.
    platform::DesktopOptions o;
    o.dataDir = dataDir;
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    platform::CrashReporter::Configure("and_gg", "1.0.216", "0");
    platform::CrashReporter::SetUserId("4242");
    platform::CrashReporter::Start("a91c4d27be");
    platform::CrashReporter::EnableExceptionCapture();
    // The hook picks the way to die: testNativeCrash ends the process by SIGSEGV, testJavaCrash by
    // an unhandled exception.
    Script::Sdk::SDKInterface::TryCrashReporterFunction(hook);
}

// Ends the process on an exception of this file, as an unhandled one does: std::terminate with the
// exception current. This file's build settings ask for debug information and no optimisation
// (tests/CMakeLists.txt), so its frame can be named by file in any build type.
[[noreturn]] void TerminateOnAnExceptionOfTheTest() {
    try {
        throw std::runtime_error("thrown by the test");
    } catch (...) {
        std::terminate();
    }
}

// Unlike CrashWith, the throw comes from a function of this source file, so the backtrace has a
// frame whose file name the test can look for.
void CrashByAnExceptionOfTheTest(const std::filesystem::path& dataDir) {
    platform::DesktopOptions o;
    o.dataDir = dataDir;
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    platform::CrashReporter::Start("a91c4d27be");
    platform::CrashReporter::EnableExceptionCapture();
    TerminateOnAnExceptionOfTheTest();
}

// A death test runs the test again in a fresh process: the folder must have the same name there.
class CrashFolder {
  public:
    CrashFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is the same in parent and child, where a random name or a process id
        // would differ and hide the child's report from the parent.
        path_ = std::filesystem::temp_directory_path() / (std::string("bp_crash_") + info->name());
        std::filesystem::create_directories(path_);
    }
    ~CrashFolder() {
        // With an error code remove_all does not throw on a file system error, which in a
        // destructor would end the process. The crashing child dies before it gets here, so its
        // report outlives it.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class CrashReporterTest : public ::testing::Test {
  protected:
    // The threadsafe style runs the test program again for the child instead of going on from the
    // fork, so the child passes through the constructor and SetUp before it reaches the crashing
    // statement.
    CrashReporterTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void SetUp() override {
        // The child runs this too and must leave the folder to the parent, which has already
        // cleared what an earlier run left.
        if (!::testing::internal::InDeathTestChild()) std::filesystem::remove_all(data.path() / "crashes");
    }
    CrashFolder data;
};

TEST_F(CrashReporterTest, AFatalSignalLeavesAnOwnerOnlyReportWithABacktrace) {
    EXPECT_TRUE(platform::PendingCrashReports(data.path()).empty());
    // KilledBySignal wants the process to die of SIGSEGV itself: a handler that wrote the report
    // and then exited normally would fail here.
    EXPECT_EXIT(CrashWith(data.path(), "testNativeCrash"), ::testing::KilledBySignal(SIGSEGV), "");
    auto reports = platform::PendingCrashReports(data.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = Read(reports[0]);
    EXPECT_NE(text.find("SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("channel: and_gg"), std::string::npos);
    EXPECT_NE(text.find("version: 1.0.216"), std::string::npos);
    EXPECT_NE(text.find("userId: 4242"), std::string::npos);
    EXPECT_NE(text.find("appId: a91c4d27be"), std::string::npos);
    const auto backtrace = text.find("backtrace:\n");
    ASSERT_NE(backtrace, std::string::npos);
    // The heading with its line break is 11 characters long, so a text reaching more than 20 past
    // its start has at least 10 characters of frames.
    EXPECT_GT(text.size(), backtrace + 20) << "frames follow";
    struct stat st {};
    ASSERT_EQ(::stat(reports[0].c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(reports[0].parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CrashReporterTest, AnUnhandledExceptionIsReportedWithItsMessage) {
    // EXPECT_DEATH takes any abnormal end, so it is the report's text below that shows the
    // exception path was the one taken.
    EXPECT_DEATH(CrashWith(data.path(), "testJavaCrash"), "");
    auto reports = platform::PendingCrashReports(data.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = Read(reports[0]);
    EXPECT_NE(text.find("unhandled exception"), std::string::npos);
    EXPECT_NE(text.find("detail: testJavaCrash: an unhandled exception"), std::string::npos) << text;
}

TEST_F(CrashReporterTest, AnUnhandledExceptionsFramesAreNamedByFileWhereThereIsDebugInformation) {
    EXPECT_DEATH(CrashByAnExceptionOfTheTest(data.path()), "");
    auto reports = platform::PendingCrashReports(data.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = Read(reports[0]);
    EXPECT_NE(text.find("detail: thrown by the test"), std::string::npos) << text;
    EXPECT_NE(text.find("CrashReporterTest.cpp"), std::string::npos) << "frames are named by file\n" << text;
}

TEST_F(CrashReporterTest, TheHooksDoNothingBeforeTheReporterStarts) {
    platform::DesktopOptions o;
    o.dataDir = data.path();
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    // No child process here: if a hook did crash without a started reporter, the whole test
    // program would end.
    Script::Sdk::SDKInterface::TryCrashReporterFunction("testNativeCrash");
    Script::Sdk::SDKInterface::TryCrashReporterFunction("testJavaCrash");
    EXPECT_TRUE(platform::PendingCrashReports(data.path()).empty());
}

// The reporter is the process's: a new start (or the next test in the same process) finds none,
// and the signal handlers that were there before it are back.
TEST_F(CrashReporterTest, ANewStartOfTheProcessFindsNoReporter) {
    struct sigaction before {};
    // With a null new action sigaction only reads the present handler and changes nothing.
    ASSERT_EQ(::sigaction(SIGSEGV, nullptr, &before), 0);
    platform::DesktopOptions o;
    o.dataDir = data.path();
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    platform::CrashReporter::Start("a91c4d27be");
    ASSERT_TRUE(platform::desktop::CrashHandler::started());
    // Stands in for a new start within the same process, so it has to give back the signal handler
    // that Start replaced.
    testsupport::RestartProcess();
    EXPECT_FALSE(platform::desktop::CrashHandler::started());
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGSEGV, nullptr, &after), 0);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    // The layer comes back but CrashReporter::Start is not called again, so the hook must find no
    // reporter left over from before.
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    Script::Sdk::SDKInterface::TryCrashReporterFunction("testNativeCrash");  // would end this process
    EXPECT_TRUE(platform::PendingCrashReports(data.path()).empty());
}

TEST_F(CrashReporterTest, TheNextStartTellsThatAReportIsWaiting) {
    std::filesystem::create_directories(data.path() / "crashes");
    // The stream is a temporary that closes at the end of the statement, so the planted report is
    // on disk before the layer looks for it.
    std::ofstream(data.path() / "crashes" / "crash-1-2.txt") << "x";
    // The capture has to exist before the layer is installed, because the warning is logged during
    // the installation.
    testsupport::LogCapture log;
    platform::InstallDesktopLayer({.dataDir = data.path()});
    ASSERT_EQ(platform::PendingCrashReports(data.path()).size(), 1u);
    bool told = false;
    for (const auto& line : log.lines())
        told = told ||
               (line.level == engine::LogLevel::Warning &&
                line.text.find((data.path() / "crashes" / "crash-1-2.txt").string()) != std::string::npos);
    EXPECT_TRUE(told);
}

}  // namespace
