/*
 * Checks the band of light that sweeps over an image, from its template values through material
 * properties to drawn pixels. Light builds an image with the component from JSON, attaches it to
 * the canvas and runs one frame, after which the sweep's material is on the image. The tests then
 * step frames and read the material, the gradient commands in the draw list, or the pixels of a
 * software render. When a sweep's time is up or the object is disabled, the material comes off the
 * image, and StartAll can begin another sweep.
 */
#include "ui/ImageFlowLight.h"

#include <gtest/gtest.h>

#include "engine/Template.h"
#include "engine/render/Material.h"
#include "engine/sdl/ScreenshotBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"

namespace {

using engine::DrawCommand;

class ImageFlowLightTest : public testsupport::EngineFixture {
  protected:
    // A button-sized image with a light, as a template places it.
    ImageFlowLight* Light(const char* fields = "") {
        // The fields land directly after the type string, so the argument must start with a comma
        // or be empty.
        const std::string text = std::string(R"({"name": "shiny", "rect": {"size": [300, 100]},
            "components": [{"type": "Image", "color": "#208040", "cornerRadius": 20},
                           {"type": "ImageFlowLight")") +
                                 fields + "}]}";
        std::unique_ptr<engine::GameObject> tree = engine::Template::Build(Json::parse(text), "test");
        // The raw pointer is taken before the move empties tree and passes the ownership on.
        engine::GameObject* g = tree.get();
        g->AttachDetached(std::move(tree), canvas);
        Frames(1);
        return g->GetComponent<ImageFlowLight>();
    }
    // The pointers refer into list.commands, so the list must outlive the result. A band is
    // recognised by its gradient, which the plain image does not have.
    static std::vector<const DrawCommand*> Lights(const engine::DrawList& list) {
        std::vector<const DrawCommand*> out;
        for (const DrawCommand& c : list.commands)
            if (!c.gradient.empty()) out.push_back(&c);
        return out;
    }
};

TEST_F(ImageFlowLightTest, TheTemplatesValuesAreClampedWhenPushedAndAllTwelvePropertiesSet) {
    // 0.8 and -1 lie outside their ranges and come back as 0.5 and 0, in the component's fields as
    // well as in the material; 0.9 is kept.
    ImageFlowLight* light = Light(R"(, "length": 0.8, "skewRadio": -1, "power": 0.9)");
    ASSERT_NE(light->imageMat, nullptr);
    EXPECT_FLOAT_EQ(light->length, 0.5f);
    EXPECT_FLOAT_EQ(light->skewRadio, 0);
    const engine::Material& m = *light->imageMat;
    EXPECT_EQ(m.shader(), "UI/Flowlight");
    EXPECT_FLOAT_EQ(m.GetFloat("_Lengthlitandlar"), 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_SkewRadio"), 0);
    EXPECT_FLOAT_EQ(m.GetFloat("_Power"), 0.9f);
    // The template gives none of the values from here on, so these are the defaults.
    EXPECT_FLOAT_EQ(m.GetFloat("_MoveSpeed"), 5);
    EXPECT_FLOAT_EQ(m.GetFloat("_LargeWidth"), 0.003f);
    EXPECT_FLOAT_EQ(m.GetFloat("_LittleWidth"), 0.0003f);
    EXPECT_EQ(m.GetColor("_FlowlightColor"), engine::Color(1, 0.9215686f, 0.0156863f, 1));
    for (const char* p : {"_WidthRate", "_HeightRate"})
        EXPECT_FLOAT_EQ(m.GetFloat(p), 1) << p;
    for (const char* p : {"_XOffset", "_YOffset", "_MoveTime"})
        EXPECT_TRUE(m.HasProperty(p)) << p;
}

TEST_F(ImageFlowLightTest, ASweepRunsItsTimeFrameByFrameThenTakesItsMaterialOff) {
    ImageFlowLight* light = Light();
    auto* image = light->GetComponent<engine::Image>();
    EXPECT_EQ(image->material, light->imageMat) << "created: the sweep runs for as long as it lives";
    EXPECT_FLOAT_EQ(light->endMoveTime, ImageFlowLight::kForever);

    light->OnWaitAnim(0.25f);
    EXPECT_FLOAT_EQ(light->moveTime, 0);
    // 6 frames of 1/60 second make 0.1 seconds; the 12 after them bring the total to 0.3, past the
    // 0.25 asked for, so the sweep ends.
    Frames(6);
    EXPECT_NEAR(light->moveTime, 0.1f, 1e-4);
    EXPECT_NEAR(light->imageMat->GetFloat("_MoveTime"), 0.1f, 1e-4);
    Frames(12);
    EXPECT_FALSE(light->sweeping());
    EXPECT_EQ(image->material, nullptr);
}

TEST_F(ImageFlowLightTest, ADisableEndsTheSweepForGood) {
    ImageFlowLight* light = Light();
    auto* image = light->GetComponent<engine::Image>();
    light->gameObject()->SetActive(false);
    EXPECT_EQ(image->material, nullptr);
    // Enabling the object does not resume the sweep by itself; it takes a call such as StartAll.
    light->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_FALSE(light->sweeping());
    EXPECT_EQ(image->material, nullptr);
    ImageFlowLight::StartAll(canvas);  // what a window does when it shows
    EXPECT_TRUE(light->sweeping());
    EXPECT_EQ(image->material, light->imageMat);
}

TEST_F(ImageFlowLightTest, TheBandIsDrawnOverTheImageMovesAcrossItAndRests) {
    Light();
    // The band's centre in the sweep coordinate (0 at the left edge, 1 + skew at the far corner), by
    // frame; absent while it rests.
    std::vector<float> centres;
    // 60 samples, 6 frames apart, cover 360 frames or 6 seconds, long enough to see the band both
    // cross and rest.
    for (int i = 0; i < 60 * 6; i += 6) {
        engine::DrawList list;
        eng.BuildDrawList(list);
        const auto lights = Lights(list);
        ASSERT_LE(lights.size(), 1u);
        if (!lights.empty()) {
            const auto& stops = lights[0]->gradient;
            EXPECT_EQ(lights[0]->cornerRadius, 20) << "it keeps to the image's shape";
            EXPECT_EQ(stops.front().color.a, 0);
            centres.push_back((stops.front().at + stops.back().at) / 2);
        }
        Frames(6);
    }
    ASSERT_GE(centres.size(), 10u);
    EXPECT_LT(centres.size(), 60u) << "it rests between sweeps";
    EXPECT_LT(centres.front(), 0.1f);
    EXPECT_GT(*std::max_element(centres.begin(), centres.end()), 1.0f) << "it crosses the whole image";
}

TEST_F(ImageFlowLightTest, AnUnknownShaderDrawsNothingExtra) {
    // With no such shader there is no material either, so the draw list holds no gradient command.
    ImageFlowLight* light = Light(R"(, "shader": "UI/NoSuchShader")");
    EXPECT_EQ(light->imageMat, nullptr);
    engine::DrawList list;
    eng.BuildDrawList(list);
    EXPECT_TRUE(Lights(list).empty());
}

// The band as the painter draws it: pixels of a software render change as it passes.
TEST(ImageFlowLightPaintTest, PixelsOfAHeadlessRenderChangeOverFrames) {
    auto backend = std::make_unique<engine::ScreenshotBackend>(0);
    // The pointer is kept because the engine takes ownership of the backend on the next line.
    engine::ScreenshotBackend* camera = backend.get();
    engine::Engine eng(std::move(backend));
    engine::GameObject* root = engine::GameObject::Create("Canvas");
    root->AddComponent<engine::Canvas>();
    std::unique_ptr<engine::GameObject> tree = engine::Template::Build(Json::parse(R"({"name": "shiny",
        "rect": {"size": [400, 120]}, "components": [{"type": "Image", "color": "#208040"},
        {"type": "ImageFlowLight", "power": 1}]})"),
                                                                       "test");
    engine::GameObject* shiny = tree.get();
    shiny->AttachDetached(std::move(tree), root);
    const engine::Vector2 centre = testsupport::Driver::centerOf(shiny);
    std::vector<int> reds;
    for (int shot = 0; shot < 10; ++shot) {
        // The capture has to be requested before the frame it records. Each round runs 19 frames,
        // so the ten shots spread over about 3.2 seconds.
        camera->CaptureNextFrame();
        eng.Frame(1.0f / 60);
        int max = 0;
        // Takes the brightest red along the middle line, from -180 to 180 within the 400-wide
        // image, so the band counts wherever it is.
        for (int x = -180; x <= 180; x += 20)
            max = std::max<int>(
                max, camera->canvas().DesignPixelAt(centre + engine::Vector2{static_cast<float>(x), 0}).r);
        reds.push_back(max);
        for (int i = 0; i < 18; ++i)
            eng.Frame(1.0f / 60);
    }
    const auto [lo, hi] = std::minmax_element(reds.begin(), reds.end());
    // The image's own red is 0x20, or 32: the darkest shot may reach 40, and the brightest must
    // reach 132.
    EXPECT_LE(*lo, 0x20 + 8) << "the plain image between sweeps";
    EXPECT_GE(*hi, 0x20 + 100) << "the light over it";
}

}  // namespace
