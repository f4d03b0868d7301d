#include "rewards/RedPaperHwListWindow.h"

#include "app/Word.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/QoConst.h"
#include "rewards/RedPaperConfigModel.h"
#include "ui/ViewFactory.h"
#include "util/NodelEx.h"
#include "util/TextFormat.h"

BP_REGISTER_COMPONENT(RedPaperHwListWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &RedPaperHwListWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(RedPaperHwListWindow);
BP_REGISTER_COMPONENT(RedPaperHwListItem, engine::Component) {}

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

void RedPaperHwListItem::Awake() {
    dateText = Bind<engine::Text>("dateText");
    emailText = Bind<engine::Text>("emailText");
    desText = Bind<engine::Text>("desText");
    ppLogo = BindObject("ppLogo");
    amLogo = BindObject("amLogo");
    claimWord = Word::GetWord("RBag_claim_cont");
}

void RedPaperHwListItem::ScrollCell(int index) {
    const Json* list = RedPaperConfigModel::Instance().WithdrawRecordList();
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) {
        dateText->text.clear();
        emailText->text.clear();
        desText->text.clear();
        return;
    }
    const Json& record = (*list)[static_cast<size_t>(index)];
    dateText->text = NodelEx::GetString(record, "date") + " " + NodelEx::GetString(record, "time");
    const std::string type = NodelEx::GetString(record, "account_type");
    const std::string email = NodelEx::GetString(record, "email");
    if (type == "paypal" || type == "amazon") {
        const bool pp = type == "paypal";
        emailText->text = TextFormat::Format(Word::GetWord(pp ? "RBC_opt1" : "RBC_opt2"), email);
        ppLogo->SetActive(pp);
        amLogo->SetActive(!pp);
    }
    desText->text =
        NodelEx::GetBool(record, "status") ? NodelEx::GetString(record, "qqq") : Word::GetWord("RBC_ing");
}
