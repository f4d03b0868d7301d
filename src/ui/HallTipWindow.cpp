/*
 * Shows a short message that pops up, rises, fades and then closes its own window. Awake() finds
 * the label and the object to animate, and OnShow() resets both and builds the sequence, whose
 * last step calls Close().
 */
#include "ui/HallTipWindow.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "ui/ViewFactory.h"

BP_REGISTER_COMPONENT(HallTipWindow, BaseWindow) {}
BP_REGISTER_WINDOW(HallTipWindow);

void HallTipWindow::Awake() {
    BaseWindow::Awake();
    // The tip moves, scales and fades as a whole; its label may sit on a backdrop of its own.
    engine::GameObject* root = BindObject("tip");
    tip = root->GetComponentInChildren<engine::Text>(true);
    // Fails while the window is being built, naming the object's path, as OnShow() uses the label
    // without a check.
    if (!tip) throw engine::BindError(root->Path() + ": no Text (needed by HallTipWindow)");
    tipRoot = root->transform();
}

void HallTipWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    // A sequence left from an earlier show would still reach its Close() and end the new tip
    // early.
    if (action) action->Kill(false);
    auto* rt = tipRoot;
    engine::Vector3 pos = param.size() > 1 && param[1].IsVector3() ? param[1].AsVector3() : engine::Vector3{};
    rt->SetLocalPosition(pos);
    tip->text =
        param.empty() ? std::string() : (param[0].IsString() ? param[0].AsString() : param[0].ToString());
    rt->gameObject()->SetActive(true);
    // The previous show faded to 0, so opacity has to be restored before reuse.
    tip->SetAlpha(1);
    // A tip on a backdrop fades as a whole through its group.
    auto* group = rt->GetComponent<engine::CanvasGroup>();
    if (group) group->SetAlpha(1);
    rt->SetLocalScale({0.5f, 0.5f, 1});
    // The steps add up to 0.2 + 2.0 + 0.5 + 0.5 = 3.2 seconds; a tip placed at y 100 ends at y
    // 160.
    action = engine::DOSequence();
    action->Append(engine::DOScale(rt, 1.0f, 0.2f))
        .Append(engine::DOLocalMoveY(rt, pos.y + 60, 2.0f)->SetEase(engine::Ease::OutSine))
        .AppendInterval(0.5f)
        .Append(group ? engine::DOFade(group, 0, 0.5f) : engine::DOFade(tip, 0, 0.5f))
        .AppendCallback([this] { Close(); });
}

void HallTipWindow::OnClose() {
    BaseWindow::OnClose();
    for (auto& s : seqs) {
        if (!s) continue;
        s->Pause();
        s->Kill(true);
    }
    seqs.clear();
}
