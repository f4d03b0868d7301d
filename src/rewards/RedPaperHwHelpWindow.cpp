/*
 * Shows the help page of the cash feature. Awake binds the four texts once, and each OnShow writes
 * the current withdrawal threshold into the second and sets which of them are visible.
 */
#include "rewards/RedPaperHwHelpWindow.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwText.h"
#include "ui/ViewFactory.h"

BP_REGISTER_COMPONENT(RedPaperHwHelpWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &RedPaperHwHelpWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(RedPaperHwHelpWindow);

void RedPaperHwHelpWindow::Awake() {
    BaseWindow::Awake();
    word1 = Bind<engine::Text>("content/word1");
    word2 = Bind<engine::Text>("content/word2");
    word3 = Bind<engine::Text>("content/word3");
    word4 = Bind<engine::Text>("content/word4");
}

void RedPaperHwHelpWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    // Read from the model at each showing, not kept, so the text follows the threshold in force.
    word2->text = RedPaperHwText::Amount("RBcontent_2", RedPaperConfigModel::Instance().ThresholdCents());
    for (engine::Text* w : {word1, word2, word3})
        w->gameObject()->SetActive(true);
    word4->gameObject()->SetActive(false);
}
