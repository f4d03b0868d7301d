/*
 * Registers the help window and makes its close handler callable by name.
 */
#include "hall/HelpWindow.h"

#include "engine/TypeRegistry.h"
#include "ui/ViewFactory.h"

BP_REGISTER_COMPONENT(HelpWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &HelpWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(HelpWindow);
