/*
 * Asks for the privacy consent once and holds the caller back through a callback until the answer
 * is there. Awake binds the child objects, hides both entry roots and attaches the click handlers,
 * so it has to run before CheckPrivacy, which uses those pointers. CheckPrivacy keeps the callback
 * and either calls it at once, when the stored flag is set, or shows the panel. OnClickAccept then
 * stores the flag, hides the panel and runs the same callback. The two link clicks only open pages
 * and leave the question standing.
 */
#include "app/PrivacyPanel.h"

#include "app/LinkOpener.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "platform/Settings.h"
#include "ui/MyEventTrigger.h"

BP_REGISTER_COMPONENT(PrivacyPanel, engine::Component) {
    t.Method("OnClickAccept", &PrivacyPanel::OnClickAccept);
    t.Method("OnClickTerms", &PrivacyPanel::OnClickTerms);
    t.Method("OnClickPrivacy", &PrivacyPanel::OnClickPrivacy);
}

namespace {
// One click handler per object, however often the panel starts.
void OnClick(engine::GameObject* target, std::function<void()> fn) {
    auto* trigger = target->GetComponent<MyEventTrigger>();
    if (!trigger) trigger = target->AddComponent<MyEventTrigger>();
    trigger->AddListenerSingle(
        engine::EventTriggerType::PointerClick,
        engine::PointerAction::From([fn = std::move(fn)](engine::PointerEventData&) { fn(); }));
}
}  // namespace

void PrivacyPanel::Awake() {
    panel = BindObject("panel");
    _adEnterRoot = BindObject("panel/_adEnterRoot");
    _iosEnterRoot = BindObject("panel/_iosEnterRoot");
    _adenterObj = BindObject("panel/_adEnterRoot/_adenterObj");
    _adprivacyObj = BindObject("panel/_adEnterRoot/_adprivacyObj");
    _aduserObj = BindObject("panel/_adEnterRoot/_aduserObj");
    tip = Bind<engine::Text>("panel/_adEnterRoot/tip");
    lable1 = Bind<engine::Text>("panel/_adEnterRoot/lable1");
    lable2 = Bind<engine::Text>("panel/_adEnterRoot/lable2");
    lable3 = Bind<engine::Text>("panel/_adEnterRoot/lable3");
    btnName = Bind<engine::Text>("panel/_adEnterRoot/_adenterObj/btnName");
    if (_adEnterRoot->activeSelf()) _adEnterRoot->SetActive(false);
    if (_iosEnterRoot->activeSelf()) _iosEnterRoot->SetActive(false);
    transPos = tip->transform()->localPosition();
    // Attached as soon as the objects are bound, so that no click can come before its handler.
    OnClick(_adenterObj, [this] { OnClickAccept(); });
    OnClick(_adprivacyObj, [this] { OnClickTerms(); });
    OnClick(_aduserObj, [this] { OnClickPrivacy(); });
}

bool PrivacyPanel::HasConsent() {
    // A missing key reads as 0, so a fresh store counts as not accepted.
    return engine::PlayerPrefs::GetInt(_PlayerPrefs_Key, 0) != 0;
}

void PrivacyPanel::CheckPrivacy(std::function<void(bool)> cbFun) {
    _cbFun = std::move(cbFun);
    // The extra lines are for messages of other builds; this one shows none.
    tip->text.clear();
    lable1->text.clear();
    btnName->text.clear();
    lable2->gameObject()->SetActive(false);
    lable3->gameObject()->SetActive(false);
    if (HasConsent()) {
        panel->SetActive(false);
        // Here the callback runs before CheckPrivacy returns, so a caller must have its own state
        // ready before the call.
        if (_cbFun) _cbFun(true);
        return;
    }
    panel->SetActive(true);
    // Awake left this root inactive; showing the panel alone would leave the accept button hidden.
    _adEnterRoot->SetActive(true);
}

void PrivacyPanel::OnClickAccept() {
    // The root lies below the panel, so once an accept has hidden the panel a second call stops
    // here and the callback does not run twice. A call before CheckPrivacy has shown the root
    // stops here too.
    if (!_adEnterRoot->activeInHierarchy()) return;
    engine::PlayerPrefs::SetInt(_PlayerPrefs_Key, 1);
    engine::PlayerPrefs::Save();
    panel->SetActive(false);
    if (_cbFun) _cbFun(true);
}

void PrivacyPanel::OnClickTerms() {
    LinkOpener::Open(platform::GetSettings().termsOfServiceUrl);
}

void PrivacyPanel::OnClickPrivacy() {
    LinkOpener::Open(platform::GetSettings().privacyPolicyUrl);
}
