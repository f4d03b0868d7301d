/*
 * Checks how the player is told that saving has stopped or works again. The fixture puts a
 * preference store in a temporary folder, and Start() loads it, hands it to PlayerPrefs and adds
 * the SaveStatusTip component. A test then makes the disk refuse writes, calls Flush() to get the
 * result, steps the driver so the component can react, and reads the screen through ShownTip().
 * The step has to come after the flush, because the tip is looked for on a later frame.
 */
#include "app/SaveStatusTip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/FileSizeLimit.h"
#include "ui/HallTipWindow.h"
#include "ui/ViewHelper.h"

namespace fs = std::filesystem;

namespace {

using testsupport::FileSizeLimit;

class SaveStatusTipTest : public testsupport::EngineTest {
  protected:
    testsupport::TempDir data;
    fs::path file = data.path() / engine::kPrefsFileName;
    std::shared_ptr<engine::PreferenceStore> store = std::make_shared<engine::PreferenceStore>(file);

    void SetUp() override {
        WriteAsset("prefabs/hall/hall_tips_window",
                   R"({"name": "tips", "components": [{"type": "HallTipWindow",
            "windowType": "Modal", "touchMode": "None", "windowAnimation": "None"}],
            "children": [{"name": "tip", "components": [{"type": "Text"}]}]})");
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        ViewHelper::Instance().UICanvas = canvas;
    }
    void Start() {
        store->Load();
        engine::PlayerPrefs::Use(store);
        engine::GameObject::Create("SaveStatusTip")->AddComponent<SaveStatusTip>();
    }
    // The text of the tip on screen, "" when none is.
    std::string ShownTip() {
        // A window that exists but is not shown counts as no tip, so one that has already gone
        // reads as "".
        auto* tip = engine::FindObjectOfType<HallTipWindow>(false);
        return tip && tip->isShown ? tip->tip->text : std::string();
    }
};

TEST_F(SaveStatusTipTest, TellsOnceWhenSavingStopsAndOnceWhenItWorksAgain) {
    Start();
    engine::PlayerPrefs::SetInt("LEVEL", 1);
    engine::PlayerPrefs::Save();
    ASSERT_TRUE(engine::PlayerPrefs::Flush());
    driver->step(5);
    EXPECT_EQ(ShownTip(), "") << "saving works: nothing to tell";
    {
        // The limit is the present size of the "-wal" file, so the 50000 characters written next
        // have no room to grow into.
        FileSizeLimit full(fs::file_size(file.string() + "-wal"));
        engine::PlayerPrefs::SetString("record", std::string(50000, 'r'));
        engine::PlayerPrefs::Save();
        EXPECT_FALSE(engine::PlayerPrefs::Flush());
        driver->step();
        EXPECT_EQ(ShownTip(), SaveStatusTip::kFullText) << "it says why";
        driver->stepSeconds(4);  // the tip has risen and gone
        // LEVEL takes a new value each round (2, 3, 4), so each flush has something to write and
        // fails afresh.
        for (int move = 0; move < 3; ++move) {
            engine::PlayerPrefs::SetInt("LEVEL", 2 + move);
            engine::PlayerPrefs::Save();
            EXPECT_FALSE(engine::PlayerPrefs::Flush());
            driver->step();
            EXPECT_EQ(ShownTip(), "") << "told once for the whole outage";
        }
    }
    // The limit ended with its block; this first successful flush is what brings the recovery tip.
    ASSERT_TRUE(engine::PlayerPrefs::Flush());
    driver->step();
    EXPECT_EQ(ShownTip(), SaveStatusTip::kRecoveredText);
}

TEST_F(SaveStatusTipTest, AStoreThatCannotBeWrittenAtStartIsToldOnTheFirstFrame) {
    fs::create_directory(file);  // a folder where the store's file should be
    Start();
    driver->step();
    EXPECT_EQ(ShownTip(), SaveStatusTip::kFailingText);
}

TEST_F(SaveStatusTipTest, AStartOnAFullDiskPlaysFromTheSaveAndSaysTheDiskIsFull) {
    {
        // A separate store on the same file leaves a saved value behind and is closed before the
        // fixture's own store loads.
        engine::PreferenceStore earlier(file);
        earlier.Load();
        earlier.SetInt("Privacy_Key", 1);
        earlier.Save();
        ASSERT_TRUE(earlier.Close());
    }
    {
        FileSizeLimit full(0);
        Start();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Privacy_Key"), 1) << "the consent is read";
        driver->step();
        EXPECT_EQ(ShownTip(), SaveStatusTip::kFullText);
        // Lets the first tip go, so that the next one read is the recovery tip.
        driver->stepSeconds(4);
    }
    engine::PlayerPrefs::SetInt("LEVEL", 2);
    engine::PlayerPrefs::Save();
    ASSERT_TRUE(engine::PlayerPrefs::Flush());
    driver->step();
    EXPECT_EQ(ShownTip(), SaveStatusTip::kRecoveredText);
}

}  // namespace
