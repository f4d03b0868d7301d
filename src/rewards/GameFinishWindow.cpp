#include "rewards/GameFinishWindow.h"

#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "gameplay/ItemInfo.h"
#include "rewards/GameItemCollectWindow.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(GameFinishWindow, BaseWindow) {}
BP_REGISTER_WINDOW(GameFinishWindow);

void GameFinishWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    Close();
}
