#include "rewards/GameRewardWindow.h"

#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "gameplay/ItemInfo.h"
#include "rewards/GameItemCollectWindow.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(GameRewardWindow, BaseWindow) {}
BP_REGISTER_WINDOW(GameRewardWindow);

void GameRewardWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    auto list = param.empty() ? std::vector<ItemInfo>{} : ItemInfo::FromPayload(param[0]);
    // A gift box has entered its items as owed before this window opened.
    GameItemCollectWindow::Collect(list);
    SendNotification(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, false);
}
