/*
 * Passes an address to the engine and returns its answer; on failure a HallTipWindow pops up with
 * the Tips_link_failed text formatted around that address.
 */
#include "app/LinkOpener.h"

#include "engine/Engine.h"
#include "ui/HallTipWindow.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"
#include "util/TextFormat.h"

namespace LinkOpener {

bool Open(const std::string& url) {
    if (engine::Application::OpenURL(url)) return true;
    ViewHelper::Instance().PopupWindow<HallTipWindow>(
        {Payload(TextFormat::Format(Word::GetWord("Tips_link_failed"), url))});
    return false;
}

}  // namespace LinkOpener
