#include "rewards/GameItemWindow.h"

#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "gameplay/ItemInfo.h"
#include "rewards/GameItemCollectWindow.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(GameItemWindow, BaseWindow) {}
BP_REGISTER_WINDOW(GameItemWindow);

void GameItemWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
}
