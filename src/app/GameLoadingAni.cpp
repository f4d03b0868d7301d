/*
 * Turns animation events and a one-second timer into calls on the loading screen. Awake looks up
 * the two optional children, and the later steps test them, so a template may lack either one.
 */
#include "app/GameLoadingAni.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/GameLoadingScene.h"

BP_REGISTER_COMPONENT(GameLoadingAni, engine::Component) {
    t.Method("LoadingEnter", &GameLoadingAni::LoadingEnter);
    t.Method("LoadingExit", &GameLoadingAni::LoadingExit);
    t.Method("TextShow", &GameLoadingAni::TextShow);
}

void GameLoadingAni::Awake() {
    if (engine::GameObject* t = gameObject()->Find("text")) text = t->GetComponent<engine::Text>();
    if (engine::GameObject* i = gameObject()->Find("ImageBack")) ImageBack = i->GetComponent<engine::Image>();
}

void GameLoadingAni::OnEnable() {
    // The alpha goes back to 0 at each enabling, so that TextShow has a full fade to play when the
    // object is used again.
    if (text) text->SetAlpha(0);
}

void GameLoadingAni::Start() {
    if (!ImageBack) return;
    // Not cancellable by a scene change: it belongs to this object alone.
    Timer::Register(
        1.0f, [] { GameLoadingScene::Instance().DoLoading(); }, nullptr, false, false, gameObject(), false);
}

void GameLoadingAni::TextShow() {
    if (text) engine::DOFade(text.get(), 1, 0.75f);
}

void GameLoadingAni::LoadingEnter() {
    GameLoadingScene::Instance().DoLoading();
}

void GameLoadingAni::LoadingExit() {
    GameLoadingScene::Instance().CloseAniEvent();
}
