#include "ui/ImageFlowLight.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

BP_REGISTER_COMPONENT(ImageFlowLight, engine::Component) {
    t.Field("shader", &ImageFlowLight::shader);
    t.Field("color", &ImageFlowLight::color);
    t.Field("power", &ImageFlowLight::power);
    t.Field("speed", &ImageFlowLight::speed);
    t.Field("largeWidth", &ImageFlowLight::largeWidth);
    t.Field("littleWidth", &ImageFlowLight::littleWidth);
    t.Field("length", &ImageFlowLight::length);
    t.Field("skewRadio", &ImageFlowLight::skewRadio);
}

namespace {

// [SECTION] The flow-light shader program.
//
// The sweep coordinate of a point is s = u + skew * (1 - v), with (u, v) its place in the sprite
// (0 ... 1 each, v up): the band leans forwards, like a glint. The band's centre runs from -length to 1 +
// skew + length, rests off the image, and starts again. Across the band the light is a wide soft glow
// (largeWidth) round a narrow bright core (littleWidth), both scaled by power, whitening towards the core; it
// ends at +-length.
constexpr float kTravelPerSpeed = 0.1f;  // sprite widths a second for each unit of speed
constexpr float kRest = 0.6f;            // sprite widths of travel spent off the image
constexpr int kSteps = 24;               // gradient stops across the band

void FlowLight(const engine::Material& m, const engine::DrawCommand& base, float alpha,
               engine::DrawList& out) {
    const engine::Rect& r = base.rect;
    const float large = std::max(m.GetFloat("_LargeWidth"), 1e-6f);
    const float little = std::max(m.GetFloat("_LittleWidth"), 1e-6f);
    const float length = m.GetFloat("_Lengthlitandlar");
    const float skew = m.GetFloat("_SkewRadio");
    const float power = m.GetFloat("_Power");
    const float widthRate = m.GetFloat("_WidthRate"), heightRate = m.GetFloat("_HeightRate");
    if (!(r.width > 0) || !(r.height > 0) || length <= 0 || widthRate <= 0 || heightRate <= 0) return;
    const engine::Color light = m.GetColor("_FlowlightColor");

    const float cycle = 1 + skew + 2 * length + kRest;
    const float travelled = m.GetFloat("_MoveTime") * m.GetFloat("_MoveSpeed") * kTravelPerSpeed;
    const float centre = std::fmod(std::max(travelled, 0.0f), cycle) - length;
    if (centre - length > 1 + skew) return;  // resting

    engine::DrawCommand cmd;
    cmd.kind = engine::DrawCommand::Kind::Shape;
    cmd.transform = base.transform;
    cmd.rect = r;
    cmd.cornerRadius = base.cornerRadius;
    cmd.fillMethod = base.fillMethod;
    cmd.fillAmount = base.fillAmount;
    cmd.fillOrigin = base.fillOrigin;
    cmd.fillClockwise = base.fillClockwise;
    // A texture-space program maps (offset + rate * place) back to the place; drawing over the
    // image's own rectangle starts from the place, so the rates and offsets cancel out.
    const float du = 1 / r.width, dv = -skew / r.height;
    cmd.gradientAxis = {du, dv};
    cmd.gradientOffset = -(r.x * du + r.y * dv) + skew;
    for (int k = 0; k <= kSteps; ++k) {
        const float d = -length + 2 * length * static_cast<float>(k) / kSteps;
        const float glow = std::exp(-d * d / large), core = std::exp(-d * d / little);
        float a = std::clamp(power * (glow + core) / 2, 0.0f, 1.0f);
        if (k == 0 || k == kSteps) a = 0;  // the band fades out at its ends
        const float white = 0.6f * core;
        engine::Color c{light.r + (1 - light.r) * white, light.g + (1 - light.g) * white,
                        light.b + (1 - light.b) * white, light.a * a * alpha};
        cmd.gradient.push_back({centre + d, c});
    }
    out.commands.push_back(std::move(cmd));
}

[[maybe_unused]] const bool kRegistered = [] {
    engine::Shader::Register(ImageFlowLight::kShader, FlowLight);
    return true;
}();

}  // namespace

void ImageFlowLight::Awake() {
    image = GetComponent<engine::Image>();
    if (!image) return;
    if (!engine::Shader::Find(shader)) {
        engine::Debug::LogError("ImageFlowLight: no shader \"{}\" on {}", shader, gameObject()->name);
        return;
    }
    imageMat = std::make_shared<engine::Material>(shader);
    // Pictures are whole files here, never packed into a shared texture: the sprite is its texture.
    widthRate = heightRate = 1;
    xOffsetRate = yOffsetRate = 0;
    image->material.reset();
    OnWaitAnim(kForever);
}

void ImageFlowLight::Start() {
    SetShaderProperties();
}

void ImageFlowLight::OnWaitAnim(float t) {
    StopSweep();
    endMoveTime = t;
    // The routine's first step runs at once: the material goes on and the clock starts.
    if (!imageMat || !isActiveAndEnabled()) return;
    image->material = imageMat;
    moveTime = 0;
    SetShaderProperties();
    _sweeping = true;
}

void ImageFlowLight::Update() {
    if (!_sweeping) return;
    if (moveTime >= endMoveTime) {
        StopSweep();
        return;
    }
    moveTime += engine::Time::deltaTime();
    SetShaderProperties();
}

void ImageFlowLight::StartAll(engine::GameObject* root) {
    for (ImageFlowLight* light : root->GetComponentsInChildren<ImageFlowLight>())
        if (!light->sweeping()) light->OnWaitAnim(kForever);
}

void ImageFlowLight::OnDisable() {
    StopSweep();
}

void ImageFlowLight::StopSweep() {
    if (image && image->material == imageMat) image->material.reset();
    _sweeping = false;
}

void ImageFlowLight::SetShaderProperties() {
    skewRadio = std::clamp(skewRadio, 0.0f, 1.0f);
    length = std::clamp(length, 0.0f, 0.5f);
    if (!imageMat) return;
    imageMat->SetColor("_FlowlightColor", color);
    imageMat->SetFloat("_Power", power);
    imageMat->SetFloat("_MoveSpeed", speed);
    imageMat->SetFloat("_LargeWidth", largeWidth);
    imageMat->SetFloat("_LittleWidth", littleWidth);
    imageMat->SetFloat("_Lengthlitandlar", length);
    imageMat->SetFloat("_SkewRadio", skewRadio);
    imageMat->SetFloat("_MoveTime", moveTime);
    imageMat->SetFloat("_WidthRate", widthRate);
    imageMat->SetFloat("_HeightRate", heightRate);
    imageMat->SetFloat("_XOffset", xOffsetRate);
    imageMat->SetFloat("_YOffset", yOffsetRate);
}
