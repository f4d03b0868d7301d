// The rules the game plays by, read by its own models from its packaged documents, are the rules the
// reference server replays the account's journal with (it reads the documents it serves): an honest
// game played offline before any download verifies.
#include <gtest/gtest.h>

#include "RulesConfig.h"
#include "gameplay/GameRules.h"
#include "support/ModelFixture.h"

namespace {

struct ServedRules : testsupport::ModelTest {};

TEST_F(ServedRules, ThePackagedDocumentsGiveTheRulesTheServerReplaysWith) {
    UsePackagedAssets();
    Restart();
    rules::Config game = GameRules::Config();
    const rules::Config served = bpserver::RulesConfigFrom(
        bpserver::DocumentsFor(bpserver::ServerConfig::Load(BP_SERVER_DATA "/server.json"), 1, 1));
    ASSERT_FALSE(served.weights.empty());
    ASSERT_GT(served.cash.levelCount, 100);
    // The packaged settings pay packets in the local mode, the server's on the server; which
    // packets a move earns (what the journal records) does not depend on it.
    EXPECT_TRUE(game.cash.localMode);
    EXPECT_FALSE(served.cash.localMode);
    game.cash.localMode = served.cash.localMode;
    EXPECT_EQ(game.weights, served.weights);
    EXPECT_EQ(game.lineBonus, served.lineBonus);
    EXPECT_EQ(game.levels, served.levels);
    EXPECT_EQ(game.gifts, served.gifts);
    EXPECT_EQ(game.cash, served.cash);
    EXPECT_EQ(game.refill, served.refill);
    EXPECT_EQ(game, served);
}

}  // namespace
