/*
 * Asks the ad controller whether a position may show a native-feed ad, then loads the ad into the
 * area that three marker objects span. Bind must run before Show, because the delayed Load
 * dereferences the marker pointers. The outcome comes back as window events, which write the
 * analytics log and, on success, count a use of the position.
 */
#include "rewards/InfoAdSlot.h"

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "events/QoConst.h"
#include "ui/BaseWindow.h"
#include "util/Timer.h"

using Script::BI::BIClientLog;

namespace {
constexpr float kLayoutDelay = 0.1f;
}

void InfoAdSlot::Bind(const BaseWindow& window) {
    adCenterPos = window.BindObject("adCenterPos")->transform();
    right = window.BindObject("right")->transform();
    left = window.BindObject("left")->transform();
}

bool InfoAdSlot::Show(BaseWindow* window) {
    if (!MopexController::Instance().CanPlayInfoAd(position)) return false;
    engine::Ref<BaseWindow> owner(window);
    Timer::RegisterOnComplete(
        kLayoutDelay,
        [this, owner] {
            if (owner && owner->isShown) Load(owner.get());
        },
        window);
    return true;
}

void InfoAdSlot::Load(BaseWindow* window) {
    // Both outcomes are subscribed before the request below, so one that is reported at once is
    // not missed.
    window->RegisterListener(QoConst::Event::NOTICE_MOPEX_INFOAD_SUCCESS,
                             Action::From([this](const Payload&) { OnInfoSuccess(); }));
    window->RegisterListener(QoConst::Event::NOTICE_MOPEX_INFOAD_FAIL,
                             Action::From([this](const Payload&) { OnInfoFail(); }));
    constexpr float w = engine::Screen::width;
    constexpr float h = engine::Screen::height;
    const engine::Vector3 c = adCenterPos->position();
    const engine::Vector3 r = right->position();
    const engine::Vector3 l = left->position();
    // Centre and size go out as fractions of the screen: a centre at half the width gives 0.5.
    MopexController::Instance().LoadNativeFeedAd(c.x / w, c.y / h, (r.x - l.x) / w, (r.y - l.y) / h);
}

void InfoAdSlot::OnInfoSuccess() {
    AdsConfigModel::Instance().AddInfoUseTime(position);
    BIClientLog::PLAY_InfoAD_SUCCESS(name);
}

void InfoAdSlot::OnInfoFail() {
    engine::Debug::Log("play info ad fail");
    BIClientLog::PLAY_InfoAD_Fail(name);
}

void InfoAdSlot::Hide() {
    MopexController::Instance().hideNativeFeedAd();
}
