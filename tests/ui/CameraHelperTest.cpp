/*
 * Sets output sizes and checks what follows from them: the camera's size, the shape flags and the
 * scales of the rectangles that adapt. Most tests choose a size with Shape, step one frame so the
 * layout reacts, and then read the camera, the view or a transform. Tests about the flags alone
 * call Classify directly and need neither camera nor frame. CameraHelper keeps its results in
 * static members shared by all of this, so the fixture resets them around each test.
 */
#include "ui/CameraHelper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTree.h"
#include "support/EngineFixture.h"
#include "ui/BgSizer.h"
#include "ui/CameraSizer.h"
#include "ui/IphoneXBottom.h"
#include "ui/SetAdaptation.h"
#include "ui/UIScaleWithScreen.h"
#include "ui/ViewComponent.h"

namespace {

// Output sizes in pixels of the shapes the layouts are made for.
struct Size {
    int width, height;
};
constexpr Size kTall{900, 1950};     // 9:19.5
constexpr Size kPhone{720, 1280};    // 9:16
constexpr Size kTablet{1536, 2048};  // 3:4
constexpr Size kWide{1920, 1080};    // 16:9 landscape
constexpr Size kFourThree{1600, 1200};

class CameraHelperTest : public testsupport::EngineFixture {
  protected:
    // Static state outlives a test, so flags left by an earlier one could decide this one.
    // BgSizer's marker is cleared too, because its test ends by expecting the marker to be set
    // during its own run.
    CameraHelperTest() {
        CameraHelper::Reset();
        BgSizer::_isPrepare = false;
    }
    ~CameraHelperTest() override { CameraHelper::Reset(); }
    // This only records the pixel size. An existing sizer takes it up in the next Frames(1), while
    // a sizer activated afterwards uses it at once.
    static void Shape(Size size) { engine::Screen::SetPixelSize(size.width, size.height); }
    // A camera with a sizer of the given play area.
    CameraSizer* Sizer(float desiredWidth = 9.625f, float top = 1.5f, float bottom = 1.5f) {
        auto* holder = engine::GameObject::Create("Main Camera");
        holder->AddComponent<engine::Camera>();
        // The holder stays inactive until the play area is filled in. Activation does the first
        // sizing, so callers can read the camera without stepping a frame.
        holder->SetActive(false);
        auto* s = holder->AddComponent<CameraSizer>();
        s->DesiredWidth = desiredWidth;
        s->HeightOfTopPanel = top;
        s->HeightOfBottomPanel = bottom;
        holder->SetActive(true);
        return s;
    }
    engine::GameObject* Box(const char* name, engine::Vector2 size, engine::GameObject* parent = nullptr) {
        auto* g = Child(name, parent);
        g->transform()->SetSizeDelta(size);
        return g;
    }
};

TEST_F(CameraHelperTest, ShapesAreClassifiedByTheirAspect) {
    // The flags build on each other as the shape gets squarer: shorter than 16x9 first, then
    // iphone4, then ipad. The rows sit close to both sides of each switch, for example 0.5635 and
    // 0.5636, or 0.6676667 and 0.6677. Around 9:16 (0.5625) there is a tolerance in which neither
    // shorter nor longer is set.
    struct Case {
        double aspect;
        bool ipad, iphone4, shorter, longer;
    } cases[] = {
        {9 / 19.5, false, false, false, true},  {0.5622, false, false, false, false},
        {9.0 / 16, false, false, false, false}, {0.5635, false, false, false, false},
        {0.5636, false, false, true, false},    {0.665, false, false, true, false},
        {0.666, false, true, true, false},      {0.6676666666666666, false, true, true, false},
        {0.6677, true, true, true, false},      {3.0 / 4, true, true, true, false},
        {16.0 / 9, true, true, true, false},
    };
    for (const Case& c : cases) {
        // Without the reset a row would be judged together with what the row before it left
        // behind.
        CameraHelper::Reset();
        CameraHelper::Classify(c.aspect);
        // This holds for the 16:9 landscape row as well: Classify leaves IsPortrait set whatever
        // the aspect.
        EXPECT_TRUE(CameraHelper::IsPortrait);
        EXPECT_FLOAT_EQ(CameraHelper::Aspect, static_cast<float>(c.aspect));
        EXPECT_EQ(CameraHelper::IsIpad, c.ipad) << c.aspect;
        EXPECT_EQ(CameraHelper::IsIphone4, c.iphone4) << c.aspect;
        EXPECT_EQ(CameraHelper::IsShorterThan16x9, c.shorter) << c.aspect;
        EXPECT_EQ(CameraHelper::IsLongerThan16x9, c.longer) << c.aspect;
        EXPECT_FALSE(CameraHelper::IsIphoneX);
    }
}

// Repeating an aspect must keep its flags, and a different aspect must clear those that no longer
// fit. No Reset stands between the calls, so Classify has to do the clearing itself.
TEST_F(CameraHelperTest, FlagsStaySetForOneShapeAndFollowANewShape) {
    CameraHelper::Classify(0.75);
    CameraHelper::Classify(0.75);
    EXPECT_TRUE(CameraHelper::IsIpad && CameraHelper::IsIphone4 && CameraHelper::IsShorterThan16x9);
    // A resize of the desktop window to a tall phone: the tablet layout no longer applies.
    CameraHelper::Classify(9 / 19.5);
    EXPECT_FALSE(CameraHelper::IsIpad || CameraHelper::IsIphone4 || CameraHelper::IsShorterThan16x9);
    EXPECT_TRUE(CameraHelper::IsLongerThan16x9);
}

TEST_F(CameraHelperTest, TheCameraFitsThePlayAreaOnEveryShape) {
    Shape(kPhone);
    CameraSizer* sizer = Sizer();
    auto* cam = sizer->GetComponent<engine::Camera>();
    // 9:16: 6.3125 would show 7.1 units across, less than 9.625; the width decides.
    EXPECT_NEAR(cam->orthographicSize(), 9.625 / (2 * 0.5625), 1e-4);
    // The height asks for (9.625 + 1.5 + 1.5) / 2 = 6.3125. The width asks for 9.625 / 1.125 =
    // 8.5556, and the larger of the two is used.
    EXPECT_NEAR(CameraHelper::OrtographicSize, 8.5556, 1e-3);
    EXPECT_NEAR(CameraHelper::Height, 2 * 8.5556, 2e-3);
    EXPECT_NEAR(CameraHelper::Width, 9.625, 1e-3);
    // The scale compares the width that the height-based size would show with the desired width:
    // 7.1016 / 9.625 = 0.7378. It is below 1 whenever the width decides.
    EXPECT_NEAR(sizer->CurrentScale, 2 * 6.3125 * 0.5625 / 9.625, 1e-5);
    EXPECT_EQ(CameraHelper::CurrentCamera.get(), cam);
    const engine::Vector2 c = cam->center();
    EXPECT_NEAR(CameraHelper::Center.x, c.x, 1e-5);
    EXPECT_NEAR(CameraHelper::Right.x - CameraHelper::Left.x, CameraHelper::Width, 1e-3);
    EXPECT_NEAR(CameraHelper::Top.y - CameraHelper::Bottom.y, CameraHelper::Height, 1e-3);
    // This point lies one whole view height under the bottom edge, so it is out of sight.
    EXPECT_NEAR(CameraHelper::DialogDownY, CameraHelper::Bottom.y - CameraHelper::Height, 1e-4);
    // The 3 is the top and bottom panels together, 1.5 + 1.5, shrunk by the scale: 17.111 - 3 *
    // 0.7378 = 14.898.
    EXPECT_NEAR(CameraHelper::HeightOfCenterPanel, CameraHelper::Height - 3 * sizer->CurrentScale, 1e-4);

    // A 3:4 tablet: 4.5 more units of height, and then the view is wide enough as it is.
    Shape(kTablet);
    Frames(1);
    // 17.125 / 2 = 8.5625, which at 3:4 shows 12.84 units across. That is more than 9.625, so the
    // scale rises above 1.
    EXPECT_NEAR(cam->orthographicSize(), (9.625 + 3 + 4.5) / 2, 1e-4);
    EXPECT_GT(sizer->CurrentScale, 1);

    // A tall phone: the width decides again.
    Shape(kTall);
    Frames(1);
    EXPECT_NEAR(cam->orthographicSize(), 9.625 / (2 * (9 / 19.5)), 1e-3);
}

// The scene's values: the design screen is the play area, so it shows whole on every shape.
TEST_F(CameraHelperTest, TheDesignScreenIsInsideTheViewOnEveryShapeAndTheViewHasTheOutputsShape) {
    // The three values add up to 12.8 units, a half height of 6.4. At 100 design units to one
    // camera unit this is the 1280 high design screen, and 7.2 is its width of 720.
    Sizer(7.2f, 2.7f, 2.9f);
    // The list also has a shape between phone and tablet, 700 x 1140, and a square. The square
    // counts as portrait because only a width greater than the height selects the landscape
    // branch.
    for (auto size : {kTall, kPhone, kTablet, kWide, kFourThree, Size{700, 1140}, Size{1000, 1000}}) {
        engine::Screen::SetPixelSize(size.width, size.height);
        Frames(1);
        const engine::Rect v = engine::Screen::view();
        if (size.width > size.height) {
            // Wider than tall the HUD moves beside the board: the view is sized for that layout,
            // around the design screen's centre.
            EXPECT_TRUE(CameraHelper::IsLandscape);
            EXPECT_GE(v.height, 799.99f) << size.width << "x" << size.height;
            EXPECT_GE(v.width, 1339.99f);
            const float aspect = static_cast<float>(size.width) / size.height;
            // Both minimums must fit, 8 units of height and 13.4 of width. At 16:9 the width needs
            // only 13.4 / 1.7778 = 7.54, so the height stays 800. At 4:3 it needs 10.05, so the
            // view grows to 1005 by 1340.
            EXPECT_NEAR(v.height, 100 * std::max(8.0f, 13.4f / aspect), 0.1f);
            EXPECT_NEAR(v.center().x, 360, 0.01f);
            EXPECT_NEAR(v.center().y, 640, 0.01f);
        } else {
            EXPECT_FALSE(CameraHelper::IsLandscape);
            EXPECT_LE(v.x, 0.01f) << size.width << "x" << size.height;
            EXPECT_LE(v.y, 0.01f);
            EXPECT_GE(v.x + v.width, 719.99f);
            EXPECT_GE(v.y + v.height, 1279.99f);
        }
        EXPECT_NEAR(v.width / v.height, static_cast<double>(size.width) / size.height, 1e-4)
            << "never stretched";
        // The root canvas covers the view.
        const engine::Rect c = engine::UiTree::WorldBounds(canvas);
        EXPECT_NEAR(c.x, v.x, 0.01f);
        EXPECT_NEAR(c.y, v.y, 0.01f);
        EXPECT_NEAR(c.width, v.width, 0.01f);
        EXPECT_NEAR(c.height, v.height, 0.01f);
    }
    Shape(kPhone);
    Frames(1);
    const engine::Rect v = engine::Screen::view();
    EXPECT_NEAR(v.width, 720, 0.01);
    EXPECT_NEAR(v.height, 1280, 0.01);
    // A minimised window reports no size: the layout keeps its shape.
    engine::Screen::SetPixelSize(0, 0);
    Frames(1);
    // The empty size must leave the previous 720 x 1280 in place, since no aspect can be derived
    // from zero by zero.
    EXPECT_EQ(engine::Screen::pixelWidth(), 720);
    EXPECT_FALSE(CameraHelper::IsIpad);
}

TEST_F(CameraHelperTest, ABackgroundSpriteIsScaledToTheVisibleHeightOrWidth) {
    Shape(kTall);
    auto* holder = engine::GameObject::Create("Main Camera");
    holder->AddComponent<engine::Camera>();
    holder->SetActive(false);
    // The background is created before the sizer is activated, because the sizer finds it by name
    // and scales it during that first sizing.
    auto* bg = Box("background", {720, 1280}, holder);
    auto* s = holder->AddComponent<CameraSizer>();
    s->CurrentBackgroundSpriteRenderer = "background";
    s->BackgroundScaleToFitWidth = true;
    holder->SetActive(true);
    const float h = CameraHelper::OrtographicSize, aspect = static_cast<float>(9 / 19.5);
    // The visible width in design units is 2 * h * 100 * aspect, and dividing it by the sprite's
    // 720 gives the scale that fills it.
    EXPECT_NEAR(bg->transform()->localScale().x, 2 * h * 100 * aspect / 720, 1e-4);
    EXPECT_NEAR(bg->transform()->localPosition().y, -20, 1e-4) << "-0.2 units on screens taller than 9:16";
    s->BackgroundScaleToFitWidth = false;
    // Calling Size directly applies the changed switch at once, without waiting for a frame or a
    // new shape.
    s->Size();
    EXPECT_NEAR(bg->transform()->localScale().y, 2 * h * 100 / 720, 1e-4);
}

TEST_F(CameraHelperTest, BgSizerCoversTheScreenKeepingItsShape) {
    Sizer(7.2f, 2.7f, 2.9f);
    auto* bg = Box("bg", {720, 1280});
    bg->AddComponent<BgSizer>();
    for (auto size : {kPhone, kTall, kTablet, kWide}) {
        engine::Screen::SetPixelSize(size.width, size.height);
        Frames(1);
        const engine::Vector2 got = bg->transform()->size();
        const engine::Rect v = engine::Screen::view();
        EXPECT_NEAR(got.x / got.y, 720.0 / 1280, 1e-4) << "aspect kept";
        EXPECT_GE(got.x, v.width - 0.01f) << size.width << "x" << size.height;
        EXPECT_GE(got.y, v.height - 0.01f);
        // The side that is short of the screen decides the factor. On the tall phone the view is
        // 720 x 1560, so 1560 / 1280 = 1.21875 and the width becomes 877.5. On the tablet the view
        // is 1297.5 x 1730, so 1297.5 / 720 = 1.802 and the height becomes about 2307.
        const float f = CameraHelper::IsLongerThan16x9 ? v.height / 1280 : v.width / 720;
        EXPECT_NEAR(got.x, 720 * f, 1e-2);
    }
    EXPECT_TRUE(BgSizer::_isPrepare);
}

TEST_F(CameraHelperTest, UIScaleWithScreenMakesARectangleAsWideAsTheCanvas) {
    Sizer(7.2f, 2.7f, 2.9f);
    auto* banner = Box("banner", {360, 100});
    banner->AddComponent<UIScaleWithScreen>();
    Frames(1);
    // The canvas is 720 wide here, so 720 / 360 = 2. The same factor goes to the height, which
    // keeps the banner's proportions.
    EXPECT_NEAR(banner->transform()->localScale().x, 2, 1e-5);
    EXPECT_NEAR(banner->transform()->localScale().y, 2, 1e-5);
    Shape(kWide);
    Frames(1);
    // At 16:9 the view is 1422.2 wide, which gives a scale of about 3.95.
    EXPECT_NEAR(banner->transform()->localScale().x, engine::Screen::view().width / 360, 1e-4);
}

TEST_F(CameraHelperTest, SetAdaptationChangesNothingOnPhonesAndAdaptsByTypeOnTablets) {
    using T = SetAdaptation::ChangeType;
    // These are the results expected on a tablet, starting from scale 1 and position (10, 20). On
    // a phone the start values must come back untouched for all types.
    struct Case {
        T type;
        engine::Vector3 scale;
        engine::Vector2 pos;
    } cases[] = {
        {T::Window, {0.8f, 0.8f, 1}, {10, 20}},
        {T::blueBg, {0.8f, 1, 1}, {10, 20}},
        {T::guide, {1, 1, 1}, {60, -60}},
        {T::HomeLive, {0.8f, 0.8f, 1}, {60, -60}},
        {T::loading, {0.8f, 0.8f, 1}, {10, 20}},
        {T::scrollview, {0.8f, 0.8f, 1}, {10, 0}},
        {T::scrollviewChat, {0.8f, 0.8f, 1}, {10, 0}},
    };
    for (bool tablet : {false, true}) {
        CameraHelper::Reset();
        // Apply reads the flags that Classify sets, so the shape has to be chosen before the
        // panels are adapted.
        CameraHelper::Classify(tablet ? 0.75 : 0.5625);
        for (const Case& c : cases) {
            auto* g = Box("panel", {400, 300});
            g->transform()->SetAnchoredPosition({10, 20});
            g->transform()->SetLocalScale({1, 1, 1});
            auto* a = g->AddComponent<SetAdaptation>();
            a->type = c.type;
            a->Apply();
            const engine::Vector3 s = g->transform()->localScale();
            const engine::Vector2 p = g->transform()->anchoredPosition();
            const engine::Vector3 want = tablet ? c.scale : engine::Vector3{1, 1, 1};
            const engine::Vector2 wantPos = tablet ? c.pos : engine::Vector2{10, 20};
            EXPECT_NEAR(s.x, want.x, 1e-6) << static_cast<int>(c.type) << " tablet " << tablet;
            EXPECT_NEAR(s.y, want.y, 1e-6) << static_cast<int>(c.type) << " tablet " << tablet;
            EXPECT_EQ(s.z, 1);
            EXPECT_NEAR(p.x, wantPos.x, 1e-4) << static_cast<int>(c.type) << " tablet " << tablet;
            EXPECT_NEAR(p.y, wantPos.y, 1e-4) << static_cast<int>(c.type) << " tablet " << tablet;
            // The two scroll types get new vertical limits, -60 and 60. That makes the height 120
            // and centres it at 0, which is why the table has y going from 20 to 0.
            if (tablet && (c.type == T::scrollview || c.type == T::scrollviewChat)) {
                EXPECT_NEAR(g->transform()->sizeDelta().y, 120, 1e-4) << "from -60 to 60";
                EXPECT_NEAR(g->transform()->sizeDelta().x, 400, 1e-4) << "the x parts stay";
            }
            engine::DestroyImmediate(g);
        }
    }
}

// Apply has no memory of earlier calls. Two calls give 0.8 * 0.8 = 0.64 for the object and 0.5 *
// 0.5 = 0.25 for the bar, which uses its own rate. Applying once per shape is left to the caller.
TEST_F(CameraHelperTest, EachApplicationMultipliesAgainAndLoadingAdaptsItsSecondRectangle) {
    CameraHelper::Classify(0.75);
    auto* g = Box("loading", {400, 300});
    Box("bar", {200, 20}, g);
    auto* a = g->AddComponent<SetAdaptation>();
    a->type = SetAdaptation::ChangeType::loading;
    a->loadingWindow = "bar";
    a->rectWindowRateOut = 0.5f;
    a->Apply();
    a->Apply();
    EXPECT_NEAR(g->transform()->localScale().x, 0.64f, 1e-6);
    EXPECT_NEAR(g->Find("bar")->transform()->localScale().x, 0.25f, 1e-6);
}

TEST_F(CameraHelperTest, AViewAppliesItsAdaptationsInInitAndTheyFollowAResize) {
    Sizer(7.2f, 2.7f, 2.9f);
    Shape(kTablet);
    Frames(1);
    auto* view = Box("window", {720, 1280});
    auto* content = Box("content", {600, 700}, view);
    content->AddComponent<SetAdaptation>();
    auto* v = view->AddComponent<ViewComponent>();
    // The view finds the objects to adapt by their names below itself, and Init applies them for
    // the shape that is current at that moment.
    v->_setAdaptations = {"content"};
    v->Init({});
    EXPECT_NEAR(content->transform()->localScale().x, 0.8f, 1e-6);
    // The desktop window turns into a phone and back: the adaptation goes and comes with the shape.
    Shape(kTall);
    Frames(1);
    EXPECT_NEAR(content->transform()->localScale().x, 1, 1e-6);
    Shape(kTablet);
    Frames(1);
    EXPECT_NEAR(content->transform()->localScale().x, 0.8f, 1e-6);
    // The pixel size changes but the shape is still 3:4. A second multiplication would show up
    // here as 0.64.
    Shape(Size{768, 1024});
    Frames(1);
    EXPECT_NEAR(content->transform()->localScale().x, 0.8f, 1e-6) << "adapted once, not again";
    // Wider than tall, a popup is scaled with the view's height, again on every landscape resize.
    Shape(kWide);
    Frames(1);
    EXPECT_NEAR(content->transform()->localScale().x, 0.8f, 1e-6) << "800 units tall";
    Shape(kFourThree);
    Frames(1);
    // The landscape scale is the view's height over 1000, limited to 1: 800 gives 0.8, while 1005
    // would give 1.005 and is cut to 1.
    EXPECT_NEAR(content->transform()->localScale().x, 1, 1e-6) << "1005 units tall";
    // The width needs only 13.4 / 2.37 = 5.65 units here, so the height is 800 again. The scale is
    // worked out from that height and not from the scale before it.
    Shape(Size{2560, 1080});
    Frames(1);
    EXPECT_NEAR(content->transform()->localScale().x, 0.8f, 1e-6) << "not multiplied again";
    Shape(kPhone);
    Frames(1);
    EXPECT_NEAR(content->transform()->localScale().x, 1, 1e-6);
}

TEST_F(CameraHelperTest, NotchComponentsChangeNothing) {
    auto* g = Box("bottomBar", {720, 100});
    g->transform()->SetAnchoredPosition({0, -500});
    auto* n = g->AddComponent<IphoneXBottom>();
    // The component fills in its fields as soon as it is added, and after a frame the bar has
    // still not moved by the offset.
    EXPECT_EQ(n->offset, 36);
    EXPECT_EQ(n->rectTransform_, g->transform());
    EXPECT_EQ(n->anchoredPosition_, (engine::Vector2{0, -500}));
    Frames(1);
    EXPECT_EQ(g->transform()->anchoredPosition(), (engine::Vector2{0, -500}));
}

}  // namespace
