/*
 * Checks what a scene load reports and what is left standing after it fails. The tests write
 * scenes as JSON assets, load them at once and look at the result, which converts to bool and
 * carries an error text, and then at the roots that can be found. A scene that cannot be read or
 * built leaves the previous one active, while a scene with a root that fails to bind becomes
 * active without that root.
 */
#include "engine/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Needs a child named "part"; without it the object cannot be built.
class NeedsPart : public Component {
    BP_TYPE(NeedsPart)
  public:
    void Awake() override { Bind<RectTransform>("part"); }
};
BP_REGISTER_COMPONENT(NeedsPart, Component) {}

class SceneManagerTest : public testsupport::EngineTest {
  protected:
    SceneManagerTest() {
        // The tests provoke failures and read them from the load result, so exceptions must not be
        // passed on to them.
        eng->rethrowExceptions = false;
        WriteAsset("scenes/good", R"({"roots": [{"name": "old"}]})");
    }
};

TEST_F(SceneManagerTest, ASceneThatCannotBeReadSaysWhyAndKeepsTheOldOne) {
    WriteAsset("scenes/garbled", "{ not json");
    WriteAsset("scenes/noroots", R"({"objects": []})");
    WriteAsset("scenes/unknown", R"({"roots": [{"name": "x", "components": [{"type": "NoSuchType"}]}]})");
    struct Case {
        const char* scene;
        const char* reason;
    };
    for (const Case& c : {Case{"missing", "scenes/missing not found under"}, Case{"garbled", "parse"},
                          Case{"noroots", "expected {\"roots\""}, Case{"unknown", "NoSuchType"}}) {
        // Loading the good scene again gives each case the same start, whatever the case before it
        // did.
        ASSERT_TRUE(eng->scenes().LoadSceneNow("good"));
        SceneLoadResult loaded = eng->scenes().LoadSceneNow(c.scene);
        EXPECT_FALSE(loaded) << c.scene;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << c.scene << ": " << loaded.error;
        EXPECT_EQ(eng->scenes().activeSceneName(), "good") << c.scene;
        EXPECT_NE(eng->scenes().Find("old"), nullptr) << c.scene;
    }
}

TEST_F(SceneManagerTest, ARootThatCannotBindIsLeftOutAndNamed) {
    WriteAsset("scenes/half", R"({"roots": [{"name": "fine"},
        {"name": "broken", "components": [{"type": "NeedsPart"}]}, {"name": "after"}]})");
    SceneLoadResult loaded = eng->scenes().LoadSceneNow("half");
    // False does not mean that the old scene stayed: here the new one is active, only incomplete.
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.error.find("part"), std::string::npos) << loaded.error;
    EXPECT_EQ(eng->scenes().activeSceneName(), "half");
    EXPECT_NE(eng->scenes().Find("fine"), nullptr);
    // This root stands behind the broken one, so finding it shows that loading went on after the
    // failure.
    EXPECT_NE(eng->scenes().Find("after"), nullptr);
    EXPECT_EQ(eng->scenes().Find("broken"), nullptr);
    EXPECT_EQ(eng->scenes().Find("old"), nullptr);
}

TEST_F(SceneManagerTest, ASceneThatLoadsHasNoError) {
    SceneLoadResult loaded = eng->scenes().LoadSceneNow("good");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(loaded.error, "");
}

}  // namespace
