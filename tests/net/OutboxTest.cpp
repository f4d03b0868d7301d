// The outbox on its own: what it stores, the keys it gives, and what it never sends.
#include "net/Outbox.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/ProtocolCmd.h"
#include "support/ModelFixture.h"

namespace {

class OutboxTest : public testsupport::ModelTest {
  protected:
    OutboxTest() { UsePackagedAssets(); }
    static Outbox& Box() { return Outbox::Instance(); }
    // The run ends: the next start has only what reached the disk.
    void Kill() {
        Restart();
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(StoreOnDisk()));
    }
    static std::vector<std::string> Keys() {
        std::vector<std::string> out;
        for (const auto& e : Box().entries())
            out.push_back(e.protoKey);
        return out;
    }
};

// Only the save of the caller writes an entry; one saved is there at the next start, in order, with
// the parameters as given; the cash commands carry a key of their own that the server accepts.
TEST_F(OutboxTest, SavedEntriesSurviveARestartInOrderAndCashCommandsCarryAKey) {
    Box().Add(ProtocolCmd::level_set_level, Json{{"level", 4}}, 7);
    Box().Add(ProtocolCmd::redenvelope_sync, Json{{"qqq", 6.01}, {"total", 1}}, 7, Json{{"cents", 601}});
    Box().Add(ProtocolCmd::redenvelope_open, Json{{"type", 2}}, 7, Json{{"opens", 1}});
    Box().Add(ProtocolCmd::redenvelope_withdraw, Json{{"qqq", 50.0}}, 7);
    Kill();
    EXPECT_TRUE(Box().entries().empty()) << "nothing was saved";

    Box().Add(ProtocolCmd::level_set_level, Json{{"level", 4}}, 7);
    Box().Add(ProtocolCmd::redenvelope_sync, Json{{"qqq", 6.01}, {"total", 1}}, 7, Json{{"cents", 601}});
    Box().Add(ProtocolCmd::redenvelope_open, Json{{"type", 2}}, 7, Json{{"opens", 1}});
    Box().Add(ProtocolCmd::redenvelope_withdraw, Json{{"qqq", 50.0}}, 7);
    engine::PlayerPrefs::Save();
    Kill();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"level_set_level", "redenvelope_sync", "redenvelope_open",
                                                "redenvelope_withdraw"}));
    const auto& e = Box().entries();
    EXPECT_EQ(e[0].params, (Json{{"level", 4}})) << "the level keeps exactly its parameters";
    EXPECT_EQ(e[0].user, 7);
    EXPECT_EQ(Box().Pending("cents"), 601);
    EXPECT_EQ(Box().Pending("opens"), 1);
    const std::regex shape("[A-Za-z0-9_-]{1,64}");
    std::set<std::string> keys;
    for (size_t i = 1; i < e.size(); ++i) {
        const std::string key = e[i].params.value("idempotency_key", "");
        EXPECT_TRUE(std::regex_match(key, shape)) << key;
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 3u) << "one key per request";

    // New entries after a restart never reuse a key.
    Box().Add(ProtocolCmd::redenvelope_open, Json{{"type", 2}}, 7);
    EXPECT_EQ(keys.count(Box().entries().back().params.value("idempotency_key", "")), 0u);
}

// Record syncs in a row keep only the newest; one in front of another request keeps its place.
TEST_F(OutboxTest, ARecordSyncReplacesOnlyTheOneRightBeforeIt) {
    Box().Add(ProtocolCmd::profile_sync, Json{{"server", {{"currentLevel", 2}}}}, 7);
    Box().Add(ProtocolCmd::profile_sync, Json{{"server", {{"currentLevel", 3}}}}, 7);
    Box().Add(ProtocolCmd::level_set_level, Json{{"level", 3}}, 7);
    Box().Add(ProtocolCmd::profile_sync, Json{{"server", {{"currentLevel", 4}}}}, 7);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"profile_sync", "level_set_level", "profile_sync"}));
    EXPECT_EQ(Box().entries()[0].params["server"]["currentLevel"], 3);
    EXPECT_EQ(Box().entries()[2].params["server"]["currentLevel"], 4);
}

// Nothing goes out before a binding, nor on a socket that closed.
TEST_F(OutboxTest, NothingIsSentBeforeTheBindingOrAfterTheSocketClosed) {
    Box().Add(ProtocolCmd::level_set_level, Json{{"level", 4}}, 0);
    for (int i = 0; i < 3; ++i)
        Box().Tick(i * 40.0);
    EXPECT_FALSE(Box().Ready());
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_ON_BINDUSER_FINISH);
    EXPECT_TRUE(Box().Ready());
    EventManager::Instance().DispatchNotice("tcp_close");
    EXPECT_FALSE(Box().Ready());
    EXPECT_EQ(Box().entries().size(), 1u);
}

// What cannot be read is kept aside, never deleted, and the game goes on with what can.
TEST_F(OutboxTest, AnUnreadableStoredOutboxOrEntryIsKeptAside) {
    engine::PlayerPrefs::SetString(Outbox::KEY, "{not json");
    engine::PlayerPrefs::SetString(Outbox::EntryKey(5), "[1, 2");
    engine::PlayerPrefs::SetString(Outbox::EntryKey(6),
                                   R"({"key": "level_set_level", "params": {"level": 2}})");
    EXPECT_EQ(Keys(), (std::vector<std::string>{"level_set_level"}));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(Outbox::EntryKey(5)));
    int keptAside = 0;
    for (const auto& [key, value] : engine::PlayerPrefs::Store().values())
        keptAside += key.find("_UNREADABLE_") != std::string::npos;
    EXPECT_EQ(keptAside, 2);
    EXPECT_GT(Box().Add(ProtocolCmd::level_set_level, Json::object(), 0).id, 6u) << "ids go on";
}

}  // namespace
