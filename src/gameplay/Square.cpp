#include "gameplay/Square.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Image.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "gameplay/BoardPayloads.h"
#include "gameplay/TilePattern.h"

BP_REGISTER_COMPONENT(Square, engine::Component) {}

void Square::Awake() {
    engine::Vector2 size = transform()->size();
    width = size.x;
    height = size.y;
    image = Bind<engine::Image>("image");
    imgGray = Bind<engine::Image>("gray");
    imgLight = Bind<engine::Image>("light");
    imgLight->transform()->SetLocalScale({0.9f, 0.9f, 1});
    imgLight->gameObject()->SetActive(false);
    // A piece that cannot fit is hatched as well as grey, in every palette.
    imgGray->material = TilePattern::For(TilePattern::kHatch);
}

void Square::OnEnable() {
    EventManager::Instance().RegisterListener(GameEvent::CLASSIC_BOARDCELL_ETEST,
                                              Action::Bind(this, &Square::OnEliminateTest), this);
    EventManager::Instance().RegisterListener(QoConst::Event::NOTICE_ACCESS_CHANGE,
                                              Action::Bind(this, &Square::ApplyLook), this);
    // Notices are missed while disabled, so the look is applied again here in case the palette
    // changed meanwhile.
    ApplyLook();
}

void Square::OnDisable() {
    // Removing by owner drops both registrations made in OnEnable.
    EventManager::Instance().RemoveListener(this);
}

void Square::SetColor(engine::Color c) {
    _colour.Set(c);
    ApplyLook();
}

void Square::ApplyLook(const Payload&) {
    _colour.ApplyTo(*image);
}

void Square::SetState(SquareState s) {
    switch (s) {
        case SquareState::Normal:
            image->gameObject()->SetActive(true);
            imgGray->gameObject()->SetActive(false);
            imgLight->gameObject()->SetActive(false);
            engine::DOScale(image->transform(), 1.0f, 0.05f);
            break;
        case SquareState::PickUp:
            image->gameObject()->SetActive(true);
            imgGray->gameObject()->SetActive(false);
            imgLight->gameObject()->SetActive(false);
            engine::DOScale(image->transform(), 0.9f, 0.05f);
            break;
        // No scale tween here: the hidden tile keeps its size until Normal or PickUp sets a new
        // one.
        case SquareState::NoPlace:
            image->gameObject()->SetActive(false);
            imgGray->gameObject()->SetActive(true);
            imgLight->gameObject()->SetActive(false);
            break;
    }
}

void Square::OnEliminateTest(const Payload& payload) {
    // An empty payload ends the test and clears the highlight.
    if (payload.IsNone()) {
        imgLight->gameObject()->SetActive(false);
        return;
    }
    imgLight->gameObject()->SetActive(BoardPayloads::InCompletedLine(payload, boardRow, boardCol));
}
