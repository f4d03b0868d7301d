/*
 * Tests a component that is found in the scene, or created on an object of its own that survives
 * scene loads when there is none. Once the application has quit, a lookup with no component left
 * gives null and creates nothing.
 */
#include "util/SceneSingleton.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "support/EngineFixture.h"

namespace {

class Connection : public SceneSingleton<Connection> {
    BP_TYPE(Connection)
};

class SceneSingletonTest : public testsupport::EngineTest {};

TEST_F(SceneSingletonTest, CreatesOneKeptObjectAndFindsExistingOnes) {
    Connection* c = Connection::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->name, "(singleton) Connection");
    EXPECT_TRUE(c->gameObject()->dontDestroyOnLoad());
    EXPECT_EQ(Connection::Instance(), c);
    // Removed at once, so the next lookup has to search again and can find the placed component.
    engine::DestroyImmediate(c->gameObject());
    // A scene that carries one already: that one is used.
    engine::GameObject* g = engine::GameObject::Create("net");
    auto* placed = g->AddComponent<Connection>();
    EXPECT_EQ(Connection::Instance(), placed);
}

TEST_F(SceneSingletonTest, NothingIsCreatedOnceTheApplicationQuits) {
    Connection* c = Connection::Instance();
    eng->NotifyApplicationQuit();
    engine::DestroyImmediate(c->gameObject());
    EXPECT_EQ(Connection::Instance(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Connection>(), nullptr);
}

}  // namespace
