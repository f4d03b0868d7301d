/*
 * Fills the help page's key line each time the window is shown, joining the entries of
 * KeyBindings::Actions() in table order behind a translated heading.
 */
#include "hall/HelpWindow.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "gameplay/KeyBindings.h"
#include "ui/ViewFactory.h"
#include "ui/Word.h"

BP_REGISTER_COMPONENT(HelpWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &HelpWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(HelpWindow);

std::string HelpWindow::DefaultKeysText() {
    std::string out;
    for (const PlayActionInfo& a : KeyBindings::Actions()) {
        if (!out.empty()) out += " \u00b7 ";
        out += std::string(a.label) + ": ";
        const std::string keys = KeyBindings::DefaultKeysText(a.action);
        const char* pad = KeyBindings::PadName(a.pad);
        // Keys "Enter / Space" with pad "A" give "Enter / Space (A)"; keys "-" leave the pad name
        // alone, and an empty pad name leaves the keys alone.
        out += keys == "-" ? std::string(pad) : *pad ? keys + " (" + pad + ")" : keys;
    }
    return out;
}

void HelpWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    Bind<engine::Text>("content/keys")->text = Word::GetWord("UI_help_keys") + " " + DefaultKeysText();
}
