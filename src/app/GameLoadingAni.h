#pragma once
// Hooks of the loading templates' animations: a label that fades in, the moment the screen is
// covered and the end of the opening animation. A loading picture (ImageBack) starts the change one
// second after it appears, in case the animation that should has no event.
#include "engine/Component.h"
#include "engine/Object.h"
#include "util/Timer.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class GameLoadingAni : public engine::Component {
    BP_TYPE(GameLoadingAni)
  public:
    engine::Ref<engine::Text> text;        // optional, child "text"
    engine::Ref<engine::Image> ImageBack;  // optional, child "ImageBack"

    void LoadingEnter();
    void LoadingExit();
    void TextShow();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
};
