/*
 * Chooses how much of the world the camera shows and publishes the result in CameraHelper. Awake
 * finds the camera and the optional background and sizes once; Update repeats Size when the
 * output's pixel size differs from the one last used. Size classifies the screen first, derives
 * the half height h from the shape, applies it to the camera, then reads the view's edges back and
 * scales the background from the same h.
 */
#include "ui/CameraSizer.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "ui/CameraHelper.h"

BP_REGISTER_COMPONENT(CameraSizer, engine::Component) {
    t.Field("DesiredWidth", &CameraSizer::DesiredWidth);
    t.Field("HeightOfBottomPanel", &CameraSizer::HeightOfBottomPanel);
    t.Field("HeightOfTopPanel", &CameraSizer::HeightOfTopPanel);
    t.Field("LandscapeWidth", &CameraSizer::LandscapeWidth);
    t.Field("LandscapeHeight", &CameraSizer::LandscapeHeight);
    t.Field("CurrentMainCamera", &CameraSizer::CurrentMainCamera);
    t.Field("CurrentBackgroundSpriteRenderer", &CameraSizer::CurrentBackgroundSpriteRenderer);
    t.Field("BackgroundScaleToFitWidth", &CameraSizer::BackgroundScaleToFitWidth);
    t.Field("ShouldUseTopOffsetForIphoneX", &CameraSizer::ShouldUseTopOffsetForIphoneX);
    t.Field("ShouldUseBottomOffsetForIphoneX", &CameraSizer::ShouldUseBottomOffsetForIphoneX);
    t.Field("ChangeBackgroundPosition", &CameraSizer::ChangeBackgroundPosition);
}

void CameraSizer::Awake() {
    camera_ =
        CurrentMainCamera.empty() ? GetComponent<engine::Camera>() : Bind<engine::Camera>(CurrentMainCamera);
    if (!camera_) throw engine::BindError(gameObject()->name + ": CameraSizer has no camera to size");
    if (!CurrentBackgroundSpriteRenderer.empty()) background_ = BindObject(CurrentBackgroundSpriteRenderer);
    Size();
}

// A resize shows as a new output size; the sizing follows in the same frame, before it is drawn.
void CameraSizer::Update() {
    if (engine::Screen::pixelWidth() != sizedWidth_ || engine::Screen::pixelHeight() != sizedHeight_) Size();
}

void CameraSizer::Size() {
    engine::Camera* cam = camera_.get();
    if (!cam) return;
    sizedWidth_ = engine::Screen::pixelWidth();
    sizedHeight_ = engine::Screen::pixelHeight();
    CameraHelper::ClassifyScreen();
    const float aspect = cam->aspect();

    // h is half the visible height in world units. With the default fields it is (9.625 + 1.5 +
    // 1.5) / 2 = 6.3125, or 8.5625 on a tablet shape.
    float h = (DesiredWidth + HeightOfTopPanel + HeightOfBottomPanel +
               (CameraHelper::IsIpad ? kIpadExtraHeight : 0.0f)) *
              0.5f;
    // The share of DesiredWidth that this height would show. At 9:16 it is 12.625 * 0.5625 /
    // 9.625, about 0.74; being below 1, it makes h 9.625 / 1.125, about 8.56, which shows exactly
    // the play width.
    CurrentScale = 2 * h * aspect / DesiredWidth;
    // Narrower than the play area: the width decides.
    if (CurrentScale < 1) h = DesiredWidth / (2 * aspect);
    if (CameraHelper::IsLandscape) {
        // Replaces the portrait result. At 16:9 the width asks for a height of 13.4 / 1.78, about
        // 7.5, so the 8 decides; at an aspect of 1.2 it asks for about 11.2 and the width decides.
        h = std::max(LandscapeHeight, LandscapeWidth / aspect) * 0.5f;
        CurrentScale = 2 * h * aspect / DesiredWidth;
    }
    // Must come before the ViewportToWorldPoint calls below, whose results depend on this size.
    cam->SetOrthographicSize(h);

    CameraHelper::CurrentCamera = cam;
    CameraHelper::OrtographicSize = h;
    CameraHelper::Height = 2 * h;
    CameraHelper::Width = aspect * CameraHelper::Height;
    CameraHelper::Right = cam->ViewportToWorldPoint({1, 0.5f, 0});
    CameraHelper::Left = cam->ViewportToWorldPoint({0, 0.5f, 0});
    CameraHelper::Top = cam->ViewportToWorldPoint({0.5f, 1, 0});
    CameraHelper::Bottom = cam->ViewportToWorldPoint({0.5f, 0, 0});
    CameraHelper::Center = cam->ViewportToWorldPoint({0.5f, 0.5f, 0});
    CameraHelper::DialogDownY = CameraHelper::Bottom.y - CameraHelper::Height;
    CameraHelper::HeightOfCenterPanel =
        CameraHelper::Height - (HeightOfBottomPanel + HeightOfTopPanel) * CurrentScale;

    if (engine::GameObject* bg = background_.get()) {
        // The visible height in pixels at 100 pixels per unit.
        const float s = 2 * h * 100;
        auto* rt = bg->transform();
        if (BackgroundScaleToFitWidth) {
            // Maps BaseWidth to the view's width; the other branch maps it to the view's height,
            // the larger of the two in portrait.
            const float k = s * aspect / CameraHelper::BaseWidth;
            rt->SetLocalScale({k, k, k});
            if (CameraHelper::IsLongerThan16x9) {
                const engine::Vector3 p = rt->localPosition();
                // -0.2 world units, in the design units the background lives in.
                rt->SetLocalPosition({p.x, -0.2f * engine::Camera::kDesignUnitsPerWorldUnit, p.z});
            }
        } else {
            const float k = s / CameraHelper::BaseWidth;
            rt->SetLocalScale({k, k, k});
        }
    }
}
