/*
 * Checks loading and releasing of packaged text assets. The fixture points the global resource
 * root at a temporary folder holding one JSON file and puts the old root back afterwards. Loads
 * name the asset by its path without the extension, and the log is captured to tell the loads that
 * report a missing asset from the one that stays silent.
 */
#include "util/ResourceManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

namespace {

class ResourceManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "Configs");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before a test reads it.
        std::ofstream(dir.path() / "Configs" / "Word.json") << R"({"k": "v"})";
        engine::Resources::SetRoot(dir.path());
    }
    void TearDown() override { engine::Resources::SetRoot(oldRoot); }

    testsupport::TempDir dir;
    // Initialised when the fixture is constructed, before SetUp changes the root, so it holds the
    // value to restore.
    std::filesystem::path oldRoot = engine::Resources::Root();
};

TEST_F(ResourceManagerTest, LoadFindsPackagedText) {
    testsupport::LogCapture log;
    auto asset = ResourceManager::Load("Configs/Word");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->text, R"({"k": "v"})");
    EXPECT_EQ(ResourceManager::LoadText("Configs/Word"), R"({"k": "v"})");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResourceManagerTest, OnlyTheUntypedLoadLogsAMissingAsset) {
    testsupport::LogCapture log;
    EXPECT_EQ(ResourceManager::Load("Configs/Missing"), nullptr);
    EXPECT_EQ(ResourceManager::LoadText("Configs/Missing"), std::nullopt);
    EXPECT_EQ(ResourceManager::Load<engine::TextAsset>("Configs/Missing"), nullptr);

    // Three lookups fail but there are two lines: the typed Load returns null without logging.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "Resources Load Error::Configs/Missing");
}

TEST_F(ResourceManagerTest, UnloadReleasesAssetsNobodyHolds) {
    auto held = ResourceManager::Load("Configs/Word");
    ASSERT_NE(held, nullptr);
    ResourceManager::UnLoadUnusedAssets();
    // The pointer in `held` keeps the asset in the cache through the first unload. After the reset
    // nothing holds it, and the second unload empties the cache.
    EXPECT_EQ(engine::Resources::CachedCount(), 1u);
    held.reset();
    ResourceManager::UnLoadUnusedAssets();
    EXPECT_EQ(engine::Resources::CachedCount(), 0u);
}

}  // namespace
