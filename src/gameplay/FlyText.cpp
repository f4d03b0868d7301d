#include "gameplay/FlyText.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Text.h"

BP_REGISTER_COMPONENT(FlyText, ViewComponent) {}

void FlyText::Awake() {
    ViewComponent::Awake();
    text = Bind<engine::Text>("text");
    rectTransform_ = transform();
    text->transform()->SetLocalScale({0, 0, 1});
    text->SetAlpha(0);
}

void FlyText::ShowAt(const std::string& str, engine::Vector3 pos, bool dontDestory) {
    gameObject()->SetActive(true);
    text->text = str;
    rectTransform_->SetPosition(pos);
    auto* rt = text->transform();
    rt->SetLocalScale({0, 0, 1});
    rt->SetLocalPosition({0, 0, 0});
    text->SetAlpha(0);
    if (_seq) _seq->Kill(false);
    _seq = engine::DOSequence();
    _seq->Append(engine::DOFade(text, 1, 0.25f))
        .Join(engine::DOScale(rt, 1.0f, 0.25f))
        .Append(engine::DOLocalMoveY(rt, 50, 0.3f))
        .Join(engine::DOFade(text, 0, 0.3f))
        .AppendCallback([this, dontDestory] {
            if (dontDestory) {
                gameObject()->SetActive(false);
            } else {
                engine::Destroy(gameObject());
            }
        });
}
