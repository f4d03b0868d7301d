#include "gameplay/GameItemCollectWindow.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "player/AccessSettings.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(GameItemCollectWindow, BaseWindow) {}
BP_REGISTER_WINDOW(GameItemCollectWindow);

namespace {
bool IsItem(GameItemType t) {
    return !GameItemTypeName(t).empty();
}
}  // namespace

void GameItemCollectWindow::Awake() {
    BaseWindow::Awake();
    changeNode = BindObject("changeNode");
    trashbinNode = BindObject("trashbinNode");
}

void GameItemCollectWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    _rewardList = param.empty() ? std::vector<ItemInfo>{} : ItemInfo::FromPayload(param[0]);
    changeNode->SetActive(false);
    trashbinNode->SetActive(false);

    // One icon per item, up to kMaxIcons an entry; the last icon of a larger entry carries the rest.
    std::vector<ItemInfo> batch;
    std::vector<ItemInfo> owed;
    for (const ItemInfo& i : _rewardList) {
        if (i.type != GameItemType::ChangeItem && i.type != GameItemType::TrashBin) continue;
        const int icons = std::min(i.count, kMaxIcons);
        for (int n = 0; n < icons; ++n)
            batch.push_back({i.type, n + 1 < icons ? 1 : i.count - (icons - 1)});
        if (i.count > 0) owed.push_back(i);
    }
    if (batch.empty()) {
        if (_flying > 0) return;
        // Nothing to fly, so nothing would ever close the window: it goes on the next frame, once the
        // show has finished.
        engine::Debug::Log("GameItemCollectWindow: the list holds no items; closing");
        engine::Ref<GameItemCollectWindow> self(this);
        engine::Engine::Get().Post([self] {
            if (self) self->Close();
        });
        return;
    }

    // Owed from now on: the list reaches the disk before any item flies, in the same save as the
    // change that granted them.
    const bool owedAlready = param.size() > 1 && param[1].IsBool() && param[1].AsBool();
    if (!owedAlready) {
        Owe(owed);
        PlayerDataModel::Instance().Save();
    }

    for (size_t i = 0; i < batch.size(); ++i) {
        _list.push_back(batch[i].type);
        ++_flying;
        Fly(static_cast<int>(i), batch[i]);
    }
}

engine::RectTransform* GameItemCollectWindow::TargetOf(GameItemType type) const {
    ClassicGameController* game = GlobalHelper::Instance().classicGameController.get();
    BoardUI* hud = game ? game->boardui : nullptr;
    if (!hud) return nullptr;
    return type == GameItemType::ChangeItem ? hud->changeBtnTrans : hud->trashBinBtnTrans;
}

void GameItemCollectWindow::Fly(int delaySlot, ItemInfo item) {
    const GameItemType type = item.type;
    engine::GameObject* original = type == GameItemType::ChangeItem ? changeNode : trashbinNode;
    engine::GameObject* clone = engine::Instantiate(original, gameObject());
    clone->SetActive(true);
    engine::RectTransform* rt = clone->transform();
    rt->SetLocalPosition({0, 0, 0});
    rt->SetLocalScale({0, 0, 0});
    engine::RectTransform* target = TargetOf(type);

    // Bound to the window: if it goes mid-flight, nothing more arrives and the rest stays owed.
    auto seq = engine::DOSequence();
    seq->SetTarget(this);
    const auto& access = AccessSettings::Instance();
    seq->AppendInterval(static_cast<float>(delaySlot) * access.MotionTime(kItemInterval));
    seq->Append(engine::DOScale(rt, 1.0f, access.MotionTime(kAppearTime)));
    if (target) {
        const float fly = access.MotionTime(kFlyTime);
        seq->Append(engine::DOMove(rt, target->position(), fly)->SetEase(engine::Ease::InBack));
        seq->Join(engine::DOScale(rt, 0.8f, fly)->SetEase(engine::Ease::InBack));
    }
    engine::Ref<engine::GameObject> icon(clone);
    seq->AppendCallback([icon, item] {
        if (icon) icon->SetActive(false);
        GrantOwed({item});
    });
    if (target && !access.reducedMotion()) {  // the button's bounce is left out under reduced motion
        seq->Append(engine::DOScale(target, 0.9f, kPulseStepTime))
            .Append(engine::DOScale(target, 1.1f, kPulseStepTime))
            .Append(engine::DOScale(target, 1.0f, kPulseStepTime));
    }
    seq->AppendCallback([this] { Landed(); });
}

void GameItemCollectWindow::Landed() {
    if (--_flying == 0) Close();
}

void GameItemCollectWindow::Owe(const std::vector<ItemInfo>& items) {
    OwedRewards::OweItems(items);
}

void GameItemCollectWindow::Collect(const std::vector<ItemInfo>& owedItems) {
    if (ViewHelper::Instance().PopupWindow<GameItemCollectWindow>(
            {ItemInfo::ToPayload(owedItems), Payload(true)}))
        return;
    engine::Debug::LogWarning("GameItemCollectWindow cannot be made; the items go straight into the record");
    GrantOwed(owedItems);
}

void GameItemCollectWindow::GrantOwed(const std::vector<ItemInfo>& items) {
    // One kind per save, each with what is still owed after it: however the run ends, nothing is
    // granted twice and nothing is lost.
    for (const ItemInfo& want : items) {
        if (!IsItem(want.type) || want.count <= 0) continue;
        const int granted = OwedRewards::TakeItems(want.type, want.count);
        if (granted < want.count)
            engine::Debug::LogWarning("GameItemCollectWindow: {} of {} {} were no longer owed",
                                      want.count - granted, want.count, GameItemTypeName(want.type));
        if (granted == 0) continue;
        PlayerDataModel::Instance().AddItem(want.type, granted);
    }
}

void GameItemCollectWindow::GrantPending() {
    const std::vector<OwedRewards::Gift> owed = OwedRewards::Gifts();
    if (owed.empty()) {
        // Unreadable text was kept aside by the read; what remains is nothing owed.
        if (engine::PlayerPrefs::HasKey(OwedRewards::ITEMS_KEY)) {
            engine::PlayerPrefs::DeleteKey(OwedRewards::ITEMS_KEY);
            engine::PlayerPrefs::Save();
        }
        return;
    }
    engine::Debug::Log("granting {} kinds of items an earlier run still owed", owed.size());
    std::vector<ItemInfo> items;
    for (const auto& g : owed)
        items.push_back(g.item);
    GrantOwed(items);
}
