#pragma once
// The heads-up display around the board: the three piece slots, score and high score with floating
// points, the two item buttons, the gift-progress bar with its boxes, the game-over hand-off and the
// revive refill. It alone decides when a game is over.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/tween/Sequence.h"
#include "events/Payload.h"
#include "player/ItemInfo.h"
#include "player/MatrixType.h"
#include "rules/Game.h"
#include "ui/ViewComponent.h"

class CombinedSquares;
class FlyText;
class GiftBox;
class MatrixData;

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class BoardUI : public ViewComponent {
    BP_TYPE(BoardUI)
  public:
    // Templates and stored values.
    std::string combinedSquaresPrefab = "prefabs/game/combined_squares";
    std::string flytextPrefab = "prefabs/game/fly_text";
    std::string boxPrefab = "prefabs/game/gift_box";
    // How many draws of three a refill tries before it takes the pieces that fit the holes.
    int refillAttempts = 200;

    // Views, bound by name when the HUD is created.
    std::array<engine::RectTransform*, 3> slots{};
    engine::RectTransform* slotnode = nullptr;
    engine::RectTransform* uinode = nullptr;
    engine::RectTransform* overlay = nullptr;
    engine::RectTransform* trashMask = nullptr;
    engine::RectTransform* gameovernode = nullptr;
    engine::Text* score = nullptr;
    engine::Text* highscore = nullptr;
    engine::Text* changeBtnCount = nullptr;
    engine::Text* trashBinBtnCount = nullptr;
    engine::GameObject* changeBtnAdIcon = nullptr;
    engine::GameObject* trashBinBtnAdIcon = nullptr;
    engine::GameObject* changeBtnGray = nullptr;
    engine::GameObject* trashBinBtnGray = nullptr;
    engine::RectTransform* changeBtnTrans = nullptr;
    engine::RectTransform* trashBinBtnTrans = nullptr;
    std::array<engine::Ref<CombinedSquares>, 3> _slotBricks;
    std::array<engine::GameObject*, 3> _slotHighlight{};
    int brickNum = 0;
    bool _progressIsRunning = false;
    bool seqStop = false;

    // Gift bar.
    engine::Image* giftProgress = nullptr;
    FlyText* progressFlyText = nullptr;
    engine::GameObject* cashIcon = nullptr;
    engine::RectTransform* collectCash = nullptr;
    engine::RectTransform* collectGift = nullptr;
    std::vector<GiftBox*> _giftPool;
    std::vector<GiftBox*> giftBoxs;
    std::vector<float> curLevelConfig{0.25f, 0.5f, 0.75f};
    engine::SequencePtr seq;
    float progressWith = -1;
    int _lastProgressStartLevel = -1;

    // Slots and pieces.
    void GenerateNewBricks();
    void SetBricks(const std::vector<int>& slotbricks);
    std::vector<int> GetSlotBricks() const;
    // Empties the slot; the last one emptied is dealt again when `refill` is set.
    void RemoveSlot(int slot, bool refill = true);
    // The pieces the rules dealt, journalled as a deal.
    void ShowDeal(const rules::Pieces& pieces);
    // Greys the pieces that do not fit; the game-over animation starts when `over` (none of them
    // fits) and no bar animation holds it back.
    void ShowSlots(bool over);
    void UpdateSlot();
    void StartNewGame();
    // The same for a new game the rules dealt.
    void StartNewGame(const rules::Outcome& outcome);
    // After a move that emptied `slot` (a drop, a deleted piece): the rules' refill when it dealt one,
    // then the slots' state and the game over from the outcome.
    void ShowSlotEmptied(int slot, const rules::State& after, const rules::Outcome& outcome);
    void OnRespawn();
    engine::RectTransform* GetOverLay() const { return overlay; }
    CombinedSquares* SlotBrick(int slot) const;

    // Labels.
    void UpdateScore();

    // Items.
    void SetBtnShow(const Payload& payload = {});
    void OnBtnGetChangeClick();
    void OnBtnGetTrashBinClick();
    void UseChangeItem();
    void UseTrashBin();
    void OnSlotMaskClick();
    void OnSlotSelectClick(int slot);
    void OnClickSettingBtn();

    // Gift bar.
    int getCurrentSlider() const { return _lastProgressStartLevel; }
    void InitGiftProgress();
    void UpdateGiftProgress(float progress);
    void UpdateGiftProgressWithAni(float progress, int start, int end);
    void SetSequenceTimeScale(const Payload& stop);
    void onOpenRedbag();
    // The items a box of the bar on screen holds; none for another level's bar or box.
    std::optional<std::vector<ItemInfo>> ShownBoxItems(int level, int box) const;
    bool RedPaperCanShow(int level) const;
    GiftBox* GetGiftObjFromPool();
    void RecycleGiftObjToPool(GiftBox* box);
    // The player's progress through the current level, 0 to 1.
    static float LevelProgress();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void OnEliminate(const Payload& payload);
    void OnScoreChange(const Payload& payload);
    void OnHighScoreChange(const Payload& payload);
    void OnGameOver(const Payload& payload);
    void OnBrickPickup(const Payload& payload);
    void PutBrick(int slot, const MatrixData* shape);
    void ClearSlots();
    void ShowNewGame();  // the HUD of a new game with empty slots
    static bool DealsFromQueue();
    void CountFirstUse();
    void LevelComplete(int level);
    void OpenPendingRedPaper();
    void PayOwedAtStart();
    void SetItemButton(GameItemType type);
    void OnItemButton(GameItemType type);
    void SetHighScoreWordForm();
    void SetHighScoreText(int value);
    bool _canBoxFlyToOrigin = true;
};
