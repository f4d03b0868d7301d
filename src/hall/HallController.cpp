/*
 * Prepares the hall scene and detects a new local day. Awake sets the window canvas and clears the
 * gaming flag; Start then sets up sound, runs the day check and only afterwards announces the
 * return to the hall.
 */
#include "hall/HallController.h"

#include "analytics/BIClientLog.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "player/PlayerDataModel.h"
#include "ui/GameSetting.h"
#include "ui/ViewHelper.h"
#include "util/GlobalFunc.h"

BP_REGISTER_COMPONENT(HallController, engine::Component) {}

void HallController::Awake() {
    // Windows of the hall open on this canvas; the controller sits on the scene's "Canvas".
    ViewHelper::Instance().UICanvas = gameObject();
    QoConst::IsGaming = false;
}

void HallController::Start() {
    auto& setting = GameSetting::Instance();
    setting.init();
    setting.replaceClip(QoConst::BACKGROUND_MUSIC);
    DailyTick();
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_BACK_TO_HALL);
    Script::BI::BIClientLog::GAME_ENTER_HALL();
}

bool HallController::DailyTick() {
    auto& player = PlayerDataModel::Instance();
    const int today = GlobalFunc::CurrentLocalDays();
    // A clock set back changes nothing: with 100 stored, 99 and 100 return false, and 101 goes on.
    if (player.data().todayTime >= today) return false;
    // Sent while todayTime still holds the old day; storing the new one makes a second call today
    // return false.
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_TODAY_TIME_CHANGE);
    engine::Debug::Log("hall: a new day, {} after {}", today, player.data().todayTime);
    player.data().todayTime = today;
    player.Save();
    return true;
}

void HallController::OnApplicationQuit() {
    Script::BI::BIClientLog::GAME_APPLICATION_QUIT();
}
