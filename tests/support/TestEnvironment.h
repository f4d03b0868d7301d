#pragma once
// Every test case starts from a fresh process state: the listener installed here destroys the
// process-wide singletons, restores the wall clock and forgets the preference store after each case.
#include <filesystem>
#include <string>

namespace testsupport {

void InstallResetListener();
// The clock of network and platform timers, injected for every test: it follows the running
// engine's frames (real seconds as the frames count them), so a test steps it frame by frame. A test
// that needs another one injects it with engine::WallClock::SetElapsedProvider.
void UseFrameWallClock();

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
