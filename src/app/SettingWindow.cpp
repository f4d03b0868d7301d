#include "app/SettingWindow.h"

#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "gameplay/ItemInfo.h"
#include "rewards/GameItemCollectWindow.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(SettingWindow, BaseWindow) {}
BP_REGISTER_WINDOW(SettingWindow);

void SettingWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    Close();
}
