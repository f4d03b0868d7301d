#include "rewards/GameItemCollectWindow.h"

#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "gameplay/ItemInfo.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(GameItemCollectWindow, BaseWindow) {}
BP_REGISTER_WINDOW(GameItemCollectWindow);

void GameItemCollectWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    Close();
}
