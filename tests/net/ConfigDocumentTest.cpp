// The rules every configuration document follows, checked once over every model that keeps one.
#include "net/ConfigDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/BackgroundWork.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "player/ChestConfigModel.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "support/FakeHttp.h"
#include "support/ModelFixture.h"

namespace {

using engine::PlayerPrefs;

// One row per model. The three probe numbers of a row differ from one another in the versioned
// rows, so a single integer tells which text the model is reading: for the chests 1 is the
// packaged table, 2 the stored one and 3 the download.
struct ModelCase {
    const char* name;
    const char* key;
    const char* versionKey;  // "" for a document the server sends whole
    const char* asset;
    std::string packaged;        // the asset's text
    std::string stored;          // a stored text other than the asset
    // Goes through Instance() at each call rather than holding a model, so the same function
    // serves before and after a Restart().
    std::function<int()> probe;  // what the model now reads, in one number
    int packagedProbe, storedProbe;
    // Null in the game config row, which has no version key, so a test that calls it must not be
    // instantiated with that row.
    std::function<void(const Json&)> update;  // the model's server entry
    std::string download;                     // a usable download
    int downloadProbe;
    std::vector<std::string> refused;  // downloads the model must not take
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModelCase.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

// The order of the rows matters: the versioned suite takes the first two by position, so a new
// versioned model belongs before the game config and the count at the end of the file has to grow
// with it.
const std::vector<ModelCase>& Cases() {
    // The level score probe asks for level 3, so the packaged array gives its third entry, 300,
    // and the stored object gives 30. The download has two entries, so level 3 lies past its end
    // and the expected 110 also covers how the model goes on beyond the table.
    static const std::vector<ModelCase> cases = {
        {"chests",
         ChestConfigModel::KEY,
         ChestConfigModel::VERSION_KEY,
         ChestConfigModel::ASSET,
         R"({"1": [{"rate": 0.5, "reward": []}]})",
         R"({"1": [{"rate": 0.5, "reward": []}, {"rate": 1, "reward": []}]})",
         [] { return ChestConfigModel::Instance().GetChestCount(1); },
         1,
         2,
         [](const Json& j) { ChestConfigModel::Instance().UpdateConfigFromServer(j); },
         R"({"1": [{"rate": 0.2, "reward": []}, {"rate": 0.4, "reward": []}, {"rate": 1, "reward": []}]})",
         3,
         {"not json", "[1, 2]", "\"text\""}},
        {"level scores",
         LevelScoreModel::KEY,
         LevelScoreModel::VERSION_KEY,
         LevelScoreModel::CONFIG_ASSET,
         "[100, 200, 300]",
         R"({"score": [10, 20, 30], "end_score": 40000})",
         [] { return LevelScoreModel::Instance().GetCurrentStartLevelScore(3); },
         300,
         30,
         [](const Json& j) { LevelScoreModel::Instance().UpdateConfigFromServer(j); },
         "[50, 60]",
         110,
         {"not json", R"({"score": [1]})", "[]", R"([0, -1, "x"])"}},
        {"game config",
         PlayerDataModel::CONFIG_KEY,
         "",
         PlayerDataModel::CONFIG_ASSET,
         R"({"weightMap": [{"id": 1, "weight": [[1, 100]]}], "scoreArr": []})",
         R"({"weightMap": [{"id": 1, "weight": [[1, 100]]}, {"id": 2, "weight": [[1, 100]]}], "scoreArr": []})",
         [] { return static_cast<int>(PlayerDataModel::Instance().config().weightMap.size()); },
         1,
         2,
         nullptr,
         "",
         0,
         {}},
    };
    return cases;
}

// Runs each rule once per row. It starts from packaged assets only, and a test that needs a stored
// text writes it before its first probe.
class ConfigDocumentTest : public testsupport::ModelTest, public ::testing::WithParamInterface<ModelCase> {
  protected:
    void SetUp() override {
        // Every model's asset, so that the models each one reaches can start too.
        for (const ModelCase& c : Cases())
            WriteAsset(c.asset, c.packaged);
    }
    const ModelCase& C() const { return GetParam(); }
    // Looks for a copy of the text under a key that begins with the document's key and
    // "_UNREADABLE". The match is on the prefix, so whatever follows it in the key does not
    // matter, and several copies may exist side by side.
    static bool KeptAside(const std::string& key, const std::string& text) {
        for (const auto& [k, v] : PlayerPrefs::Store().values())
            if (k.rfind(key + "_UNREADABLE", 0) == 0 && PlayerPrefs::GetString(k) == text) return true;
        return false;
    }
};

// Adds the server's side: a report names a version and an address, and the fake HTTP layer holds
// the request until the test calls Answer(). That gap lets a test look at the state while a
// download is still on its way.
class VersionedDocumentTest : public ConfigDocumentTest {
  protected:
    static constexpr auto kUrl = "http://127.0.0.1:9/files/table.json";
    void Report(const std::string& version, const std::string& url = kUrl) {
        C().update(Json{{"version", version}, {"url", url}});
    }
    // The fallback "default" stands for no version stored, which keeps that case apart from a
    // stored empty string.
    std::string StoredVersion() const { return PlayerPrefs::GetString(C().versionKey, "default"); }
    testsupport::FakeHttp http;
};

TEST_P(ConfigDocumentTest, AFirstStartCopiesThePackagedDocumentIntoTheStore) {
    // The probe has to come first, since it is the first use of the model; the disk is looked at
    // afterwards.
    EXPECT_EQ(C().probe(), C().packagedProbe);
    EXPECT_FALSE(StoreOnDisk().GetString(C().key).empty());
    // With the asset gone, the second probe can get the packaged number from the store alone.
    RemoveAsset(C().asset);
    Restart();
    EXPECT_EQ(C().probe(), C().packagedProbe) << "read back from the store";
}

TEST_P(ConfigDocumentTest, TheStoredDocumentWinsOverThePackagedOne) {
    // Written before the model is first used. The asset is there too, so the stored number shows
    // which of the two took precedence.
    PlayerPrefs::SetString(C().key, C().stored);
    EXPECT_EQ(C().probe(), C().storedProbe);
}

TEST_P(ConfigDocumentTest, AnUnreadableStoredDocumentIsKeptAsideAndThePackagedOneCounts) {
    // The second text is valid JSON but has the wrong shape for a stored document. That holds for
    // the level scores as well, although their asset is a bare array, so a stored text is judged
    // by other rules than the asset.
    for (const char* broken : {"{broken", "[1, 2]"}) {
        PlayerPrefs::SetString(C().key, broken);
        // In the second round the model already holds the packaged table; the restart makes it
        // load again and meet the new broken text.
        Restart();
        EXPECT_EQ(C().probe(), C().packagedProbe) << broken;
        EXPECT_TRUE(KeptAside(C().key, broken)) << broken;
    }
}

TEST_P(VersionedDocumentTest, ANewVersionIsDownloadedOnceAndKept) {
    Report("v2");
    Report("v2");  // the hall asks for every group twice: the second report finds it on its way
    EXPECT_EQ(http.Count(kUrl), 1);
    http.Serve(kUrl, C().download);
    http.Answer();
    EXPECT_EQ(C().probe(), C().downloadProbe);
    EXPECT_EQ(StoredVersion(), "v2");
    // The version is now the stored one, so this report ends at the comparison and the count of
    // requests stays at 1.
    Report("v2");
    EXPECT_EQ(http.Count(kUrl), 1) << "a version already applied is not fetched again";
    Restart();
    EXPECT_EQ(C().probe(), C().downloadProbe);
    Report("v2");
    EXPECT_EQ(http.Count(kUrl), 1) << "not after a restart either";
}

TEST_P(VersionedDocumentTest, ANewerVersionReportedMeanwhileSupersedesTheOneOnItsWay) {
    const std::string older = "http://127.0.0.1:9/files/older.json";
    // Both reports are made before any answer, so two downloads are under way at once, and the
    // list of addresses below shows that the first was requested and not replaced in a queue.
    Report("v2", older);
    Report("v3");
    http.Serve(older, C().packaged);  // usable, and another table
    http.Serve(kUrl, C().download);
    http.Answer(true);  // the older one ends last and must not undo the newer one
    EXPECT_EQ(http.urls, (std::vector<std::string>{older, kUrl}));
    EXPECT_EQ(StoredVersion(), "v3");
    // For the chests this must be 3; had the older answer been installed last, the probe would
    // read 1 and the stored version would be v2.
    EXPECT_EQ(C().probe(), C().downloadProbe);
}

TEST_P(VersionedDocumentTest, NoVersionTheStoredVersionOrNoAddressFetchNothing) {
    // Stored before the model is first used, so that the report of "v1" below meets an equal
    // version.
    PlayerPrefs::SetString(C().versionKey, "v1");
    // The five calls cover an object without a version, a message that is not an object, the
    // version already stored, an empty version and an empty address. None may reach the network,
    // so one check of the request list covers them all.
    C().update(Json{{"url", kUrl}});
    C().update(Json::array({"v2"}));
    Report("v1");
    Report("");
    Report("v2", "");
    EXPECT_TRUE(http.urls.empty());
    EXPECT_EQ(C().probe(), C().packagedProbe);
}

TEST_P(VersionedDocumentTest, AFailedOrRefusedDownloadKeepsTheOldTableAndIsTriedAgain) {
    struct Outcome {
        std::string what;
        std::function<void()> serve;
    };
    // The first outcome sets up no reply at all for the address. The refused texts of the row
    // follow, so the chests go through five rounds and the level scores through six.
    std::vector<Outcome> outcomes = {
        {"404", [] {}},
        {"unreachable", [this] { http.Unreachable(kUrl); }},
    };
    for (const std::string& text : C().refused)
        outcomes.push_back({"refused " + text, [this, text] { http.Serve(kUrl, text); }});
    // Runs on across the rounds, because Forget() drops the prepared replies but not the requests
    // already counted: for the chests the count ends at 5.
    int expected = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(outcomes[i].what);
        http.Forget();  // one way of failing at a time
        outcomes[i].serve();
        Report("v2");
        EXPECT_EQ(http.Count(kUrl), ++expected) << "each new report of the version tries again";
        http.Answer();
        EXPECT_EQ(C().probe(), C().packagedProbe);
        // The version must not be stored on a failure, as a stored v2 would make the next round's
        // report look already applied and no retry would follow.
        EXPECT_EQ(StoredVersion(), "default");
    }
}

// While frames run: the frame that receives a table only hands it to the background thread, and
// the next one installs what was read there.
TEST_P(VersionedDocumentTest, ADownloadIsReadOffTheFrameThreadAndInstalledAtTheNextFrame) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    // Lets an exception thrown inside a frame reach the test instead of being swallowed there.
    eng.rethrowExceptions = true;
    Report("v2");
    http.Serve(kUrl, C().download);
    eng.Frame(1.0f / 60);
    // Posting the answer makes it arrive inside the next Frame() call. That frame queues the
    // parse, and the one after it installs the result, which is why the checks sit between two
    // separate frames.
    eng.Post([this] { http.Answer(); });  // delivered in the queued phase, as the network does
    eng.Frame(1.0f / 60);
    EXPECT_EQ(engine::BackgroundWork::Pending(), 1u) << "the text went to the background thread";
    EXPECT_EQ(C().probe(), C().packagedProbe) << "nothing was read on the frame thread";
    EXPECT_EQ(StoredVersion(), "default");
    eng.Frame(1.0f / 60);
    EXPECT_EQ(engine::BackgroundWork::Pending(), 0u);
    EXPECT_EQ(C().probe(), C().downloadProbe);
    EXPECT_EQ(StoredVersion(), "v2");
    Restart();
    EXPECT_EQ(C().probe(), C().downloadProbe) << "and it was stored as it came";
}

// The packaged chest table (a 358 KB document) as a download: installed whole, stored as it came.
using LargeDocumentTest = testsupport::ModelTest;

TEST_F(LargeDocumentTest, TheLargeChestTableIsInstalledFromTheBackgroundThreadAndStoredAsItCame) {
    std::ifstream in(std::string(BP_SOURCE_ASSETS) + "/Configs/ChestConfig.json");
    std::stringstream body;
    body << in.rdbuf();
    // Also catches a file that could not be opened, since the body would then be empty and the
    // rest would prove nothing about size.
    ASSERT_GT(body.str().size(), 300000u);
    // A one-group table takes the place of the real asset, so group 1200 has no chests until the
    // download is installed and the change from 0 to 4 can come from nothing else.
    WriteAsset(ChestConfigModel::ASSET, R"({"1": [{"rate": 1, "reward": []}]})");
    testsupport::FakeHttp http;
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    eng.rethrowExceptions = true;
    auto& chests = ChestConfigModel::Instance();
    ASSERT_EQ(chests.GetChestCount(1200), 0);
    const std::string url = "http://127.0.0.1:9/files/ChestConfig.json";
    http.Serve(url, body.str());
    chests.UpdateConfigFromServer(Json{{"version", "big"}, {"url", url}});
    eng.Post([&] { http.Answer(); });
    eng.Frame(1.0f / 60);
    EXPECT_EQ(engine::BackgroundWork::Pending(), 1u);
    EXPECT_EQ(chests.GetChestCount(1200), 0);
    eng.Frame(1.0f / 60);
    EXPECT_EQ(chests.GetChestCount(1200), 4);
    EXPECT_EQ(PlayerPrefs::GetString(ChestConfigModel::KEY), body.str());
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "level scores"
// becomes "level_scores".
std::string Name(const ::testing::TestParamInfo<ModelCase>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ConfigDocumentTest, ::testing::ValuesIn(Cases()), Name);
// Leaves out the third row, whose update function is null and would throw when called.
INSTANTIATE_TEST_SUITE_P(VersionedModels, VersionedDocumentTest,
                         ::testing::ValuesIn(std::vector<ModelCase>(Cases().begin(), Cases().begin() + 2)),
                         Name);

}  // namespace
