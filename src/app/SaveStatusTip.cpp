/*
 * Compares the preference store's state with the one last announced and pops up a tip when they
 * differ.
 */
#include "app/SaveStatusTip.h"

#include "engine/TypeRegistry.h"
#include "ui/HallTipWindow.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"

BP_REGISTER_COMPONENT(SaveStatusTip, engine::Component) {}

namespace {
using Failure = engine::PreferenceStore::Failure;

std::string TipText(const char* key, const char* fallback) {
    std::string text = Word::GetWord(key);
    return text.empty() ? std::string(fallback) : text;
}

// None stands for recovery here: the caller asks after a change, so a failure was announced
// before.
std::string TipFor(Failure failure) {
    switch (failure) {
        case Failure::None:
            return TipText(SaveStatusTip::kRecoveredKey, SaveStatusTip::kRecoveredText);
        case Failure::DiskFull:
            return TipText(SaveStatusTip::kFullKey, SaveStatusTip::kFullText);
        case Failure::ReadOnly:
            return TipText(SaveStatusTip::kReadOnlyKey, SaveStatusTip::kReadOnlyText);
        case Failure::DiskError:
            break;
    }
    return TipText(SaveStatusTip::kFailingKey, SaveStatusTip::kFailingText);
}
}  // namespace

void SaveStatusTip::Update() {
    auto& store = engine::PlayerPrefs::Store();
    Failure failure = Failure::None;
    if (store.health() == engine::PreferenceStore::Health::Failing)
        failure = store.failure() == Failure::None ? Failure::DiskError : store.failure();
    if (failure == shown_) return;
    // Remembered before the popup, so an unchanged state shows no second tip next frame.
    shown_ = failure;
    ViewHelper::Instance().PopupWindow<HallTipWindow>({Payload(TipFor(failure))});
}
