#include "rewards/RedPaperHwOpenWindow.h"

#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "gameplay/ItemInfo.h"
#include "rewards/GameItemCollectWindow.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(RedPaperHwOpenWindow, BaseWindow) {}
BP_REGISTER_WINDOW(RedPaperHwOpenWindow);

void RedPaperHwOpenWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    SendNotification(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, false);
}
