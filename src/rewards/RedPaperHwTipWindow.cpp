/*
 * Shows one text and closes itself by a timer, which OnShow starts and OnClose cancels.
 */
#include "rewards/RedPaperHwTipWindow.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "ui/ViewFactory.h"

BP_REGISTER_COMPONENT(RedPaperHwTipWindow, BaseWindow) {}
BP_REGISTER_WINDOW(RedPaperHwTipWindow);

void RedPaperHwTipWindow::Awake() {
    BaseWindow::Awake();
    tip = Bind<engine::Text>("content/tip");
}

void RedPaperHwTipWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    const std::string text = !param.empty() && param[0].IsString() ? param[0].AsString() : "";
    tip->text = text;
    engine::Debug::Log("show redpaper tip : {}", text);
    // A repeated show drops the running timer, so the new text gets its full time.
    Timer::Cancel(_timer);
    engine::Ref<RedPaperHwTipWindow> self(this);
    _timer = Timer::RegisterOnComplete(
        kSeconds,
        [self] {
            // The window may be destroyed or already hidden when the timer fires.
            if (self && self->isShown) self->Close();
        },
        this);
}

void RedPaperHwTipWindow::OnClose() {
    BaseWindow::OnClose();
    Timer::Cancel(_timer);
    _timer.reset();
}
