/*
 * Plays a floating text: ShowAt places the label within the screen's width, fades and scales it
 * in, then lifts it while it fades out, and at the end hides or destroys the object. Awake binds
 * the nodes and leaves them invisible until the first call.
 */
#include "gameplay/FlyText.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

BP_REGISTER_COMPONENT(FlyText, ViewComponent) {}

void FlyText::Awake() {
    ViewComponent::Awake();
    body = BindObject("body")->transform();
    bodyGroup = Bind<engine::CanvasGroup>("body");
    text = Bind<engine::Text>("body/text");
    rectTransform_ = transform();
    body->SetLocalScale({0, 0, 1});
    bodyGroup->SetAlpha(0);
}

void FlyText::ShowAt(const std::string& str, engine::Vector3 pos, bool dontDestory) {
    gameObject()->SetActive(true);
    text->text = str;
    // Points of a move at the board's edge stay whole on the screen.
    const float half = rectTransform_->size().x / 2 + kScreenMargin;
    // With a text 200 wide, half is 108, so on a screen 1080 wide the centre stays between 108 and
    // 972.
    pos.x = std::clamp(pos.x, half, static_cast<float>(engine::Screen::width) - half);
    rectTransform_->SetPosition(pos);
    body->SetLocalScale({0, 0, 1});
    body->SetLocalPosition({0, 0, 0});
    bodyGroup->SetAlpha(0);
    // An earlier run must stop here, or its final callback would hide or destroy the object in the
    // middle of the new one.
    if (_seq) _seq->Kill(false);
    _seq = engine::DOSequence();
    // Join runs beside the step before it: 0.25 s of appearing, then 0.3 s of rising and fading,
    // 0.55 s in all.
    _seq->Append(engine::DOFade(bodyGroup, 1, 0.25f))
        .Join(engine::DOScale(body, 1.0f, 0.25f))
        .Append(engine::DOLocalMoveY(body, 50, 0.3f))
        .Join(engine::DOFade(bodyGroup, 0, 0.3f))
        .AppendCallback([this, dontDestory] {
            if (dontDestory) {
                gameObject()->SetActive(false);
            } else {
                engine::Destroy(gameObject());
            }
        });
}
