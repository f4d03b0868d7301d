#pragma once
// Every test case starts from a fresh process state: the listener installed here takes the whole
// process back to its start after each case (engine::ProcessState::Reset).
#include <filesystem>
#include <string>

namespace testsupport {

void InstallResetListener();
// The clock of network and platform timers, injected for every test: it follows the running
// engine's frames (real seconds as the frames count them), so a test steps it frame by frame. A test
// that needs another one injects it with engine::WallClock::SetElapsedProvider.
void UseFrameWallClock();

// A test that cannot run on a machine without something (a font, a device) skips through this:
//   if (!testsupport::MachineHas(HaveDejaVu(), "the DejaVu Sans font")) GTEST_SKIP();
// The test command accepts such a skip and names what was missing; any other skip fails the run.
bool MachineHas(bool present, const std::string& need);

// Ends the process where it stands and starts it again on the same machine: every singleton and
// static goes, what the test injected (clock, network, native layer, preference store) stays.
void RestartProcess();

// A fresh, empty folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
