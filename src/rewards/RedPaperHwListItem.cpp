/*
 * Fills one row of the withdrawal records from the JSON list the model holds. ScrollCell gets an
 * index into that list, and the same row object can serve one record after another, so the texts
 * are written anew.
 */
#include "rewards/RedPaperHwListItem.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "player/RedPaperConfigModel.h"
#include "ui/Word.h"
#include "util/NodelEx.h"
#include "util/TextFormat.h"

BP_REGISTER_COMPONENT(RedPaperHwListItem, engine::Component) {}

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
    // A missing list or an index outside it blanks the texts. The negative test must come before
    // the cast, which would turn -1 into a huge size.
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
        // For "amazon" pp is false: the word is RBC_opt2 and amLogo is the logo left on.
        emailText->text = TextFormat::Format(Word::GetWord(pp ? "RBC_opt1" : "RBC_opt2"), email);
        ppLogo->SetActive(pp);
        amLogo->SetActive(!pp);
    }
    desText->text =
        NodelEx::GetBool(record, "status") ? NodelEx::GetString(record, "qqq") : Word::GetWord("RBC_ing");
}
