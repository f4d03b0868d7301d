/*
 * Exercises templates from JSON text to live objects and back. The fixture writes a widget asset,
 * and the tests instantiate it under a canvas, then read the component fields, bound children and
 * layout that come out. Further cases nest templates with overrides, feed in broken ones, call
 * component methods by name and load whole scenes. The scene cases depend on the frame driver,
 * because a load finishes in a later step and not inside the call.
 */
#include "engine/Template.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

enum class Mood { Calm = 0, Angry = 1 };
}  // namespace
namespace engine {
// These names are what a template writes for the enum: "mood": "Angry" in the widget asset becomes
// Mood::Angry.
BP_ENUM_NAMES(Mood, {"Calm", Mood::Calm}, {"Angry", Mood::Angry})
}
namespace {

// A component with stored fields that binds a child by name when it wakes.
class Widget : public Component {
    BP_TYPE(Widget)
  public:
    int count = 10;
    float speed = 1;
    std::string label;
    Mood mood = Mood::Calm;
    std::vector<float> rates;
    Text* title = nullptr;
    int clicks = 0;
    // The lookup needs the children to exist by the time the component wakes. A widget without a
    // "title" child fails the whole template, which the "missing_child" case relies on.
    void Awake() override { title = Bind<Text>("title"); }
    void Hit() { ++clicks; }
    void HitBy(int n) { clicks += n; }
};

// Only what is listed here can be reached by name. `title` and `clicks` are not registered as
// fields: the first is found again in Awake and the second is a plain counter for the tests.
BP_REGISTER_COMPONENT(Widget, Component) {
    t.Field("count", &Widget::count);
    t.Field("speed", &Widget::speed);
    t.Field("label", &Widget::label);
    t.Field("mood", &Widget::mood);
    t.Field("rates", &Widget::rates);
    t.Method("Hit", &Widget::Hit);
    t.Method("HitBy", &Widget::HitBy);
}

// Each value differs from the default in Widget, so a field that was silently skipped would show
// up in the first test.
const char* kWidget = R"({
  "name": "widget",
  "rect": {"size": [200, 100], "pos": [5, 6]},
  "components": [{"type": "Widget", "count": 3, "speed": 2.5, "label": "hi", "mood": "Angry", "rates": [0.25, 0.5]}],
  "children": [
    {"name": "title", "rect": {"stretch": [10, 10, 10, 10]},
     "components": [{"type": "Text", "text": "Hello", "fontSize": 30, "color": "#ff0000"}]},
    {"name": "icon", "active": false, "components": [{"type": "Image", "cornerRadius": 8}]}
  ]
})";

class TemplateTest : public testsupport::EngineTest {
  protected:
    // The asset is written before each test, so a test may instantiate "prefabs/widget" without
    // preparing anything.
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        WriteAsset("prefabs/widget", kWidget);
    }
    GameObject* canvas = nullptr;
};

TEST_F(TemplateTest, InstantiatesTreeWithFieldsAndBoundChildren) {
    GameObject* g = Template::Instantiate("prefabs/widget", canvas);
    ASSERT_NE(g, nullptr);
    auto* w = g->GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count, 3);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->label, "hi");
    EXPECT_EQ(w->mood, Mood::Angry);
    EXPECT_EQ(w->rates, (std::vector<float>{0.25f, 0.5f}));
    ASSERT_NE(w->title, nullptr);
    EXPECT_EQ(w->title->text, "Hello");
    EXPECT_EQ(w->title->color(), Color(1, 0, 0, 1));
    // The title stretches over its parent with 10 units off each side: 200 - 10 - 10 = 180 wide
    // and 100 - 10 - 10 = 80 high.
    EXPECT_EQ(w->title->transform()->size(), Vector2(180, 80));
    // Find reaches inactive children too, so the icon is in the tree and merely switched off.
    EXPECT_FALSE(g->Find("icon")->activeSelf());
    EXPECT_EQ(g->transform()->anchoredPosition(), Vector2(5, 6));
}

TEST_F(TemplateTest, SerializeThenBuildGivesAnEqualTree) {
    GameObject* g = Template::Instantiate("prefabs/widget", canvas);
    // The count and rotation are changed on the live object, so the copy must be made from its
    // present state and not from the asset, where the count is 3.
    g->GetComponent<Widget>()->count = 77;
    g->transform()->SetLocalRotation(30);
    Json first = Template::Serialize(g);
    GameObject* copy = Instantiate(g, canvas);
    EXPECT_EQ(Template::Serialize(copy).dump(), first.dump());
    EXPECT_EQ(copy->GetComponent<Widget>()->count, 77);
}

TEST_F(TemplateTest, NestedTemplateWithOverrides) {
    // An override key is a child path, if there is one, then the component type and the field.
    // "Widget.count" applies to the nested template's root, "title/Text.text" to its child. The
    // rect override gives only a position, so the size must still come from the widget.
    WriteAsset("prefabs/panel", R"({"name": "panel", "children": [
        {"template": "prefabs/widget", "name": "first", "rect": {"pos": [0, 50]},
         "set": {"Widget.count": 42, "title/Text.text": "First"}},
        {"template": "prefabs/widget", "name": "second", "active": false}]})");
    GameObject* g = Template::Instantiate("prefabs/panel", canvas);
    ASSERT_NE(g, nullptr);
    GameObject* first = g->Find("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetComponent<Widget>()->count, 42);
    EXPECT_EQ(first->Find("title")->GetComponent<Text>()->text, "First");
    EXPECT_EQ(first->transform()->anchoredPosition(), Vector2(0, 50));
    EXPECT_EQ(first->transform()->sizeDelta(), Vector2(200, 100)) << "what is not overridden stays";
    EXPECT_FALSE(g->Find("second")->activeSelf());
}

TEST_F(TemplateTest, BadTemplatesFailWithPathAndProblemAndLeaveNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* expect;
    };
    // Each case pairs a faulty template with a fragment its message must contain. "self_include"
    // names itself as its template, so it would recurse without end if nesting had no limit.
    const Case cases[] = {
        {"broken", R"({"name": "x", )", "broken JSON"},
        {"unknown_type", R"({"components": [{"type": "NoSuchThing"}]})",
         "unknown component type \"NoSuchThing\""},
        {"unknown_field", R"({"components": [{"type": "Image", "colour": "#fff"}]})",
         "Image has no field \"colour\""},
        {"wrong_type", R"({"components": [{"type": "Text", "fontSize": "big"}]})",
         "Text.fontSize: expected a number"},
        {"bad_enum", R"({"components": [{"type": "Text", "alignment": "Sideways"}]})",
         "unknown value \"Sideways\""},
        {"missing_child", R"({"name": "w", "components": [{"type": "Widget"}]})", "missing child \"title\""},
        {"bad_rect", R"({"rect": {"size": [1]}})", "rect"},
        {"unknown_key", R"({"nmae": "typo"})", "unknown key \"nmae\""},
        {"self_include", R"({"template": "prefabs/self_include"})", "nested too deep"},
        {"not_object", R"([1, 2])", "must be a JSON object"},
    };
    for (const auto& c : cases) {
        WriteAsset(std::string("prefabs/") + c.name, c.text);
        // Taken before the attempt, so that a half-built tree left under the canvas by a failure
        // would change the count.
        size_t before = canvas->childCount();
        std::string error;
        GameObject* g = Template::Instantiate(std::string("prefabs/") + c.name, canvas, &error);
        EXPECT_EQ(g, nullptr) << c.name;
        // The message must name the asset as well as the problem, since a nested template can fail
        // far from the call that asked for it.
        EXPECT_NE(error.find(std::string("prefabs/") + c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(static_cast<size_t>(canvas->childCount()), before) << c.name;
    }
    std::string error;
    EXPECT_EQ(Template::Instantiate("prefabs/absent", canvas, &error), nullptr);
    EXPECT_NE(error.find("not found"), std::string::npos);
}

TEST_F(TemplateTest, TemplateMethodsAreCalledByName) {
    GameObject* g = Template::Instantiate("prefabs/widget", canvas);
    GameObject* child = g->Find("title");
    // The call starts at the title, which has no Widget of its own; the one that answers sits on
    // its parent. Hit adds 1 and HitBy adds 5, which gives the 6 clicks below.
    EXPECT_TRUE(TypeRegistry::Invoke(child, "Widget.Hit"));
    EXPECT_TRUE(TypeRegistry::Invoke(child, "Widget.HitBy", 5));
    EXPECT_EQ(g->GetComponent<Widget>()->clicks, 6);
    EXPECT_FALSE(TypeRegistry::Invoke(child, "Widget.Nope"));
    EXPECT_FALSE(TypeRegistry::Invoke(child, "Other.Hit"));
}

TEST_F(TemplateTest, ResourcePathsCannotLeaveTheAssetsFolder) {
    // The file really exists one level above the assets folder, so the null result cannot be put
    // down to a missing file.
    std::ofstream(assetsDir().parent_path() / "outside.json") << R"({"name": "outside"})";
    std::string error;
    EXPECT_EQ(Template::Instantiate("../outside", canvas, &error), nullptr);
    EXPECT_EQ(Template::Instantiate("/etc/hostname", canvas, &error), nullptr);
    std::filesystem::remove(assetsDir().parent_path() / "outside.json");
}

TEST_F(TemplateTest, ScenesLoadOnALaterFrameAndReplaceTheOldScene) {
    WriteAsset("scenes/one", R"({"roots": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"template": "prefabs/widget"}]}]})");
    WriteAsset("scenes/bad", R"({"roots": [{"components": [{"type": "Nope"}]}]})");
    GameObject* keep = GameObject::Create("keep");
    // The canvas made in SetUp has no such mark and goes with the old scene. That leaves two roots
    // after the load: the new Canvas and "keep".
    DontDestroyOnLoad(keep);
    int calls = 0;
    bool ok = false;
    // The callback writes to locals by reference, so the step that runs it has to come before the
    // test returns.
    eng->scenes().LoadSceneAsync("one", [&](bool result) {
        ++calls;
        ok = result;
    });
    EXPECT_EQ(calls, 0);
    EXPECT_NE(eng->scenes().Find("Canvas"), nullptr) << "the old scene is still there";
    driver->step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(eng->scenes().activeSceneName(), "one");
    EXPECT_NE(eng->scenes().Find("Canvas/widget/title"), nullptr);
    EXPECT_NE(eng->scenes().Find("keep"), nullptr);
    EXPECT_EQ(eng->scenes().roots().size(), 2u) << "the old canvas went";

    // `ok` is still true from the first load, so finding it false shows that this callback ran and
    // reported the failure.
    eng->scenes().LoadSceneAsync("bad", [&](bool result) { ok = result; });
    driver->step();
    EXPECT_FALSE(ok);
    EXPECT_EQ(eng->scenes().activeSceneName(), "one") << "a broken scene leaves the current one";
}

}  // namespace
