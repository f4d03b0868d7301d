/*
 * Follows a text from its key to the screen: lookup in a JSON table, filling of numbered
 * placeholders, and display in a tip window that rises, fades and closes itself. The lookup tests
 * read either a small table they write themselves or the shipped assets. The tip tests need a
 * prefab and a canvas in place before the first popup; after that they step time through the
 * fixture's driver and read the window's state between steps.
 */
#include "ui/Word.h"

#include <gtest/gtest.h>

#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "ui/HallTipWindow.h"
#include "ui/ViewHelper.h"
#include "util/TextFormat.h"

namespace {

class WordTest : public testsupport::EngineTest {};

TEST_F(WordTest, ReadsTheTableAndMissingKeysAreEmpty) {
    WriteAsset("Configs/Word", R"({"Block_tip1": "No video", "n": 3})");
    EXPECT_EQ(Word::GetWord("Block_tip1"), "No video");
    EXPECT_EQ(Word::GetWord("absent"), "");
    EXPECT_EQ(Word::GetWord("n"), "") << "only texts are words";
}

TEST_F(WordTest, AMissingTableGivesEmptyWords) {
    EXPECT_EQ(Word::GetWord("Block_tip1"), "");
}

TEST_F(WordTest, TheShippedTableHasEveryKeyTheGameUses) {
    // The root is switched before the first lookup, so the keys are sought in the real assets and
    // not in a table written by a test.
    engine::Resources::SetRoot(BP_SOURCE_ASSETS);
    for (const char* key : {"Block_tip1",       "Tips_ads_failed", "Block_highest_score",
                            "Block_new_score",  "Block_good_job",  "Ads_DClaimR",
                            "RBag_claim_cont",  "RBC_ing",         "RBC_amount1",
                            "RBC_email",        "RBC_opt1",        "RBC_opt2",
                            "RBC_opt_title2",   "RBC_tips_email1", "RBC_tips_email2",
                            "RBC_tips_fail",    "RBC_tips_fail1",  "RBC_tips_succ",
                            "RBC_tips_unquali", "RBcontent_2",     "RBopen1_stn1",
                            "RBopen1_stn2",     "RBopen1_stn3",    "RBopen2_stn2"})
        EXPECT_FALSE(Word::GetWord(key).empty()) << key;
}

TEST(TextFormatTest, FillsPlaceholdersAndLeavesTheRest) {
    EXPECT_EQ(TextFormat::Format("Claim x{0}", "2"), "Claim x2");
    // Placeholders go by index, not by order, and may repeat: {1} gives b twice and {0} gives a
    // once.
    EXPECT_EQ(TextFormat::Format("{1}-{0}-{1}", std::vector<std::string>{"a", "b"}), "b-a-b");
    // With one argument only index 0 can be filled. {2} is out of range, {x} is no number and the
    // last brace is never closed, so all three come out unchanged.
    EXPECT_EQ(TextFormat::Format("{2} {x} {", std::vector<std::string>{"a"}), "{2} {x} {");
}

class TipTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        WriteAsset("prefabs/hall/hall_tips_window",
                   R"({"name": "tips", "components": [{"type": "HallTipWindow",
            "windowType": "Modal", "touchMode": "None", "windowAnimation": "None"}],
            "children": [{"name": "tip", "components": [{"type": "Text"}]}]})");
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        ViewHelper::Instance().UICanvas = canvas;
    }
};

TEST_F(TipTest, RisesFadesAndClosesItselfAfterAboutThreeSeconds) {
    auto* tip = ViewHelper::Instance().PopupWindow<HallTipWindow>({Payload("No video")});
    ASSERT_NE(tip, nullptr);
    // The window is released when it closes, and the raw pointer must not be used after that. The
    // Ref turns false instead, which is what the last check reads.
    engine::Ref<HallTipWindow> ref(tip);
    EXPECT_EQ(tip->tip->text, "No video");
    EXPECT_EQ(tip->tip->transform()->localPosition(), engine::Vector3(0, 0, 0));
    // At 2.3 seconds the rise of 60 units is over but the window is still open. One more second
    // makes 3.3, just past the close.
    driver->stepSeconds(2.3);
    EXPECT_NEAR(tip->tip->transform()->localPosition().y, 60, 0.5);
    EXPECT_TRUE(tip->isShown);
    driver->stepSeconds(1.0);
    EXPECT_FALSE(ref) << "closed and released at about 3.2 seconds";
}

TEST_F(TipTest, ASecondTipRestartsFromTheNewTextAndPosition) {
    auto* tip = ViewHelper::Instance().PopupWindow<HallTipWindow>({Payload("one")});
    driver->stepSeconds(2.0);
    // The first tip is still open after 2 seconds, so this popup reuses the same window. The
    // optional second payload sets the position the rise starts from.
    auto* again = ViewHelper::Instance().PopupWindow<HallTipWindow>(
        {Payload("two"), Payload(engine::Vector3(0, 400, 0))});
    EXPECT_EQ(again, tip);
    EXPECT_EQ(tip->tip->text, "two");
    EXPECT_EQ(tip->tip->transform()->localPosition().y, 400);
    // This is 4.5 seconds after the first popup, past the close it had planned, but only 2.5 after
    // the second. The rise now runs from 400 to 460.
    driver->stepSeconds(2.5);
    EXPECT_TRUE(tip->isShown) << "the first tip's close no longer runs";
    EXPECT_NEAR(tip->tip->transform()->localPosition().y, 460, 0.5);
}

}  // namespace
