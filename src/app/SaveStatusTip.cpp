/*
 * Compares the store's health with the last state seen and opens a tip only when it flips, so a
 * long failure shows one tip, not one a frame.
 */
#include "app/SaveStatusTip.h"

#include "app/HallTipWindow.h"
#include "app/Word.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(SaveStatusTip, engine::Component) {}

namespace {
std::string TipText(const char* key, const char* fallback) {
    std::string text = Word::GetWord(key);
    return text.empty() ? std::string(fallback) : text;
}
}  // namespace

void SaveStatusTip::Update() {
    const bool failing = engine::PlayerPrefs::Store().health() == engine::PreferenceStore::Health::Failing;
    if (failing == failing_) return;
    // `failing_` starts false: a healthy start shows nothing, and a store already failing is
    // reported on the first update.
    failing_ = failing;
    ViewHelper::Instance().PopupWindow<HallTipWindow>(
        {Payload(failing ? TipText(kFailingKey, kFailingText) : TipText(kRecoveredKey, kRecoveredText))});
}
