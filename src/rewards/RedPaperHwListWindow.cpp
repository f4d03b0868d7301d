#include "rewards/RedPaperHwListWindow.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/QoConst.h"
#include "player/RedPaperConfigModel.h"
#include "ui/ViewFactory.h"
#include "ui/Word.h"
#include "util/NodelEx.h"
#include "util/TextFormat.h"

BP_REGISTER_COMPONENT(RedPaperHwListWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &RedPaperHwListWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(RedPaperHwListWindow);

namespace {
int RecordCount() {
    const Json* list = RedPaperConfigModel::Instance().WithdrawRecordList();
    return list ? static_cast<int>(list->size()) : 0;
}
}  // namespace

void RedPaperHwListWindow::Awake() {
    BaseWindow::Awake();
    verticalScrollRect = Bind<engine::LoopVerticalScrollRect>("content/list");
    emptyText = BindObject("content/emptyText");
}

void RedPaperHwListWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    Refill();
    // The records asked for after a withdrawal may land while the list is up; the model stores them
    // in its own handler of the same reply, so the rows follow once every handler has run.
    engine::Ref<RedPaperHwListWindow> self(this);
    RegisterListener("Notice_redenvelope_withdraw_log", Action::From([self](const Payload&) {
                         engine::Engine::Get().Post([self] {
                             if (self && self->isShown) self->Refill();
                         });
                     }));
}

void RedPaperHwListWindow::Refill(const Payload&) {
    verticalScrollRect->totalCount = RecordCount();
    verticalScrollRect->RefillCells();
    emptyText->SetActive(verticalScrollRect->totalCount == 0);
}

void RedPaperHwListWindow::OnClose() {
    BaseWindow::OnClose();
    RemoveAllListener();
}
