#include "rewards/GameItemCollectWindow.h"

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
#include "player/PlayerDataModel.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"
#include "util/UnreadableText.h"

BP_REGISTER_COMPONENT(GameItemCollectWindow, BaseWindow) {}
BP_REGISTER_WINDOW(GameItemCollectWindow);

namespace {
constexpr const char* kPending = GameItemCollectWindow::kPendingKey;

bool IsItem(GameItemType t) {
    return !GameItemTypeName(t).empty();
}

// Nothing when the stored text is not a list (it is kept aside first); entries that are not an item
// with a positive count are dropped.
std::optional<std::vector<ItemInfo>> ReadPending() {
    const std::string text = engine::PlayerPrefs::GetString(kPending);
    if (text.empty()) return std::vector<ItemInfo>{};
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_array()) {
        UnreadableText::KeepAside(kPending, text);
        return std::nullopt;
    }
    std::vector<ItemInfo> owed;
    for (const Json& e : j) {
        if (e.is_array() && e.size() == 2 && e[0].is_number_integer() && e[1].is_number_integer()) {
            ItemInfo i{static_cast<GameItemType>(e[0].get<int>()), e[1].get<int>()};
            if (IsItem(i.type) && i.count > 0) {
                owed.push_back(i);
                continue;
            }
        }
        engine::Debug::LogWarning("{}: {} is no owed item; dropped", kPending, e.dump());
    }
    return owed;
}

// Into the store only: the caller's next save writes it together with the record.
void WritePending(const std::vector<ItemInfo>& owed) {
    if (owed.empty()) {
        engine::PlayerPrefs::DeleteKey(kPending);
        return;
    }
    Json j = Json::array();
    for (const ItemInfo& i : owed)
        j.push_back({static_cast<int>(i.type), i.count});
    engine::PlayerPrefs::SetString(kPending, j.dump());
}

// Takes up to `count` items of the type off the list; answers how many were there.
int TakeOwed(std::vector<ItemInfo>& owed, GameItemType type, int count) {
    int taken = 0;
    for (auto it = owed.begin(); it != owed.end() && taken < count;) {
        if (it->type != type) {
            ++it;
            continue;
        }
        const int n = std::min(it->count, count - taken);
        taken += n;
        it->count -= n;
        it = it->count <= 0 ? owed.erase(it) : it + 1;
    }
    return taken;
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
    seq->AppendInterval(static_cast<float>(delaySlot) * kItemInterval);
    seq->Append(engine::DOScale(rt, 1.0f, kAppearTime));
    if (target) {
        seq->Append(engine::DOMove(rt, target->position(), kFlyTime)->SetEase(engine::Ease::InBack));
        seq->Join(engine::DOScale(rt, 0.8f, kFlyTime)->SetEase(engine::Ease::InBack));
    }
    engine::Ref<engine::GameObject> icon(clone);
    seq->AppendCallback([icon, item] {
        if (icon) icon->SetActive(false);
        GrantOwed({item});
    });
    if (target) {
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
    std::vector<ItemInfo> pending = ReadPending().value_or(std::vector<ItemInfo>{});
    for (const ItemInfo& i : items)
        if (IsItem(i.type) && i.count > 0) pending.push_back(i);
    WritePending(pending);
}

void GameItemCollectWindow::Collect(const std::vector<ItemInfo>& owedItems) {
    if (ViewHelper::Instance().PopupWindow<GameItemCollectWindow>(
            {ItemInfo::ToPayload(owedItems), Payload(true)}))
        return;
    engine::Debug::LogWarning("GameItemCollectWindow cannot be made; the items go straight into the record");
    GrantOwed(owedItems);
}

void GameItemCollectWindow::GrantOwed(const std::vector<ItemInfo>& items) {
    // One kind per save, each with the list that is still owed after it: however the run ends,
    // nothing is granted twice and nothing is lost.
    for (const ItemInfo& want : items) {
        if (!IsItem(want.type) || want.count <= 0) continue;
        std::vector<ItemInfo> pending = ReadPending().value_or(std::vector<ItemInfo>{});
        const int granted = TakeOwed(pending, want.type, want.count);
        if (granted < want.count)
            engine::Debug::LogWarning("GameItemCollectWindow: {} of {} {} were no longer owed",
                                      want.count - granted, want.count, GameItemTypeName(want.type));
        if (granted == 0) continue;
        WritePending(pending);
        PlayerDataModel::Instance().AddItem(want.type, granted);
    }
}

void GameItemCollectWindow::GrantPending() {
    if (!engine::PlayerPrefs::HasKey(kPending)) return;
    std::optional<std::vector<ItemInfo>> owed = ReadPending();
    if (!owed || owed->empty()) {
        engine::PlayerPrefs::DeleteKey(kPending);
        engine::PlayerPrefs::Save();
        return;
    }
    engine::Debug::Log("granting {} kinds of items an earlier run still owed", owed->size());
    GrantOwed(*owed);
}
