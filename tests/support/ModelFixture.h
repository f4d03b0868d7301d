#pragma once
// For the process-wide models: a fresh preference store in a temporary folder, packaged assets read
// from another temporary folder the test writes into, and a fixed wall clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/WallClock.h"
#include "support/TestEnvironment.h"
#include "util/Singleton.h"

namespace testsupport {

class ModelTest : public ::testing::Test {
  protected:
    // 2021-06-01 12:00 in UTC+8.
    static constexpr double kNow = 1622520000.0;
    static constexpr int kUtc8 = 8 * 3600;

    ModelTest() {
        engine::Resources::SetRoot(assets_.path());
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(data_.path() / "prefs.sqlite3"));
        engine::WallClock::Fix(kNow, kUtc8);
    }
    ~ModelTest() override { engine::Resources::SetRoot(oldRoot_); }

    // Writes assets/<path>.json.
    void WriteAsset(const std::string& path, const std::string& text) {
        auto file = assets_.path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void RemoveAsset(const std::string& path) { std::filesystem::remove(assets_.path() / (path + ".json")); }
    // One packaged asset of the source tree, beside the test's own.
    void UsePackagedAsset(const std::string& path) {
        auto file = assets_.path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(std::filesystem::path(BP_SOURCE_ASSETS) / (path + ".json"), file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Reads the packaged assets of the source tree instead.
    void UsePackagedAssets() { engine::Resources::SetRoot(BP_SOURCE_ASSETS); }

    // The next start of the game: every model is created again from what the store holds.
    static void Restart() { testsupport::RestartProcess(); }
    // The store as it is on disk.
    engine::PreferenceStore StoreOnDisk() const {
        engine::PlayerPrefs::Flush();  // what was saved has reached the disk
        engine::PreferenceStore disk(data_.path() / "prefs.sqlite3");
        disk.Load();
        return disk;
    }

  private:
    TempDir assets_;
    TempDir data_;
    std::filesystem::path oldRoot_ = engine::Resources::Root();
};

}  // namespace testsupport
