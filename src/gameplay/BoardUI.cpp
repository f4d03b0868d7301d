/*
 * Runs the screen around the board: three piece slots, score labels, two item buttons and the gift
 * bar. Pieces come from the rules core, which works on a copy of the game state, or from the
 * generator's own draw when there is no rules game or a test queue holds shapes; PutBrick shows
 * them either way. ShowSlots then greys out what does not fit and starts the game-over animation,
 * but holds it back while the bar is running or paused. The end of the bar's sequence and the
 * release of a pause both call UpdateSlot, which asks the question again. The bar may lag behind
 * the player's level and catches up one level at a time.
 */
#include "gameplay/BoardUI.h"

#include <algorithm>
#include <cmath>

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/FlyText.h"
#include "gameplay/GameRules.h"
#include "gameplay/GiftBox.h"
#include "gameplay/GlobalHelper.h"
#include "net/TCP.h"
#include "player/AccessSettings.h"
#include "player/LevelScoreModel.h"
#include "player/MatrixGenerator.h"
#include "player/MatrixHelper.h"
#include "player/MoveJournal.h"
#include "player/MoveRewards.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "rules/GiftRules.h"
#include "ui/HallTipWindow.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"
#include "util/Timer.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(BoardUI, ViewComponent) {
    t.Field("combinedSquaresPrefab", &BoardUI::combinedSquaresPrefab);
    t.Field("flytextPrefab", &BoardUI::flytextPrefab);
    t.Field("boxPrefab", &BoardUI::boxPrefab);
    t.Field("refillAttempts", &BoardUI::refillAttempts);
    t.Method("OnBtnGetChangeClick", &BoardUI::OnBtnGetChangeClick);
    t.Method("OnBtnGetTrashBinClick", &BoardUI::OnBtnGetTrashBinClick);
    t.Method("OnSlotMaskClick", &BoardUI::OnSlotMaskClick);
    t.Method("OnSlotSelectClick", &BoardUI::OnSlotSelectClick);
    t.Method("OnClickSettingBtn", &BoardUI::OnClickSettingBtn);
}

namespace {
constexpr const char* kChangeAdPos = "ItemChangeReward";
constexpr const char* kTrashAdPos = "ItemTrashBinReward";
constexpr float kPendingRedPaperDelay = 0.5f;  // after a start, before a red packet left unopened

// Null when there is no controller yet or it has no board, so callers test the result before using
// it.
ChessBoard* Board() {
    ClassicGameController* c = GlobalHelper::Instance().classicGameController.get();
    return c ? c->chessBoard : nullptr;
}
PlayerDataModel& Player() {
    return PlayerDataModel::Instance();
}
// The game when the rules core can play its board (up to 32 x 32); none for the board alone.
ClassicGameController* RulesGame() {
    ClassicGameController* c = GlobalHelper::Instance().classicGameController.get();
    ChessBoard* board = c ? c->chessBoard : nullptr;
    return board && rules::Board::ValidSize(board->boardRow, board->boardCol) ? c : nullptr;
}
bool CanShowRewardAd(const char* pos) {
    return MopexController::Instance().CheckCanShowAD(pos, MopexController::AdType::Incentive);
}
}  // namespace

// [SECTION] Creation and events

void BoardUI::Awake() {
    ViewComponent::Awake();
    // A move owes the items of the boxes on screen, the ones the player may already have seen.
    engine::Ref<BoardUI> self(this);
    // The callback outlives no view: the reference is tested on each call and OnDestroy clears the
    // slot. An empty answer means the bar does not show that box.
    Player().shownBox = [self](int level, int box) -> std::optional<std::vector<ItemInfo>> {
        return self ? self->ShownBoxItems(level, box) : std::nullopt;
    };
    uinode = BindObject("uinode")->transform();
    slotnode = BindObject("uinode/slotnode")->transform();
    for (int i = 0; i < 3; ++i) {
        slots[static_cast<size_t>(i)] = BindObject("uinode/slotnode/slot" + std::to_string(i))->transform();
        engine::GameObject* slot = slots[static_cast<size_t>(i)]->gameObject();
        // The selection frame is read as child 1 below, so a slot built with fewer children stops
        // here with its path in the message.
        if (slot->childCount() < 2)
            throw engine::BindError(slot->Path() + ": a slot's second child is its selection frame");
        _slotHighlight[static_cast<size_t>(i)] = slot->GetChild(1);
        _slotHighlight[static_cast<size_t>(i)]->SetActive(false);
    }
    overlay = BindObject("overlay")->transform();
    trashMask = BindObject("trashMask")->transform();
    gameovernode = BindObject("uinode/gameovernode")->transform();
    score = Bind<engine::Text>("uinode/top/score");
    highscore = Bind<engine::Text>("uinode/top/highscore");
    changeBtnTrans = BindObject("uinode/items/changeBtn")->transform();
    trashBinBtnTrans = BindObject("uinode/items/trashBinBtn")->transform();
    changeBtnCount = Bind<engine::Text>("uinode/items/changeBtn/count");
    trashBinBtnCount = Bind<engine::Text>("uinode/items/trashBinBtn/count");
    changeBtnAdIcon = BindObject("uinode/items/changeBtn/adIcon");
    trashBinBtnAdIcon = BindObject("uinode/items/trashBinBtn/adIcon");
    changeBtnGray = BindObject("uinode/items/changeBtn/gray");
    trashBinBtnGray = BindObject("uinode/items/trashBinBtn/gray");
    giftProgress = Bind<engine::Image>("uinode/gift/giftProgress");
    progressFlyText = Bind<FlyText>("uinode/gift/progressFlyText");
    cashIcon = BindObject("uinode/gift/cashIcon");
    collectGift = BindObject("collectGift")->transform();
    collectCash = BindObject("collectCash")->transform();
    collectGift->gameObject()->SetActive(false);
    collectCash->gameObject()->SetActive(false);
    trashMask->gameObject()->SetActive(false);
    progressFlyText->gameObject()->SetActive(false);

    score->text = std::to_string(Player().data().score);
    SetHighScoreWordForm();
    // The boxes have to exist before their state can be set, so this comes before
    // UpdateGiftProgress. It also needs giftProgress, cashIcon and collectGift, bound above.
    InitGiftProgress();
    UpdateGiftProgress(LevelProgress());
    _progressIsRunning = false;
    SetBtnShow();
    // Comes after the bar is built because it may set the pause flag, which a sequence created
    // later still obeys.
    PayOwedAtStart();
    // A debug button and panel may sit in the scene; players never see them.
    for (const char* debug : {"debugBtn", "debugView"}) {
        if (engine::GameObject* g = gameObject()->Find(debug)) {
            g->SetActive(false);
            engine::Destroy(g);
        }
    }
}

// Listeners last from enable to disable, so a handler can rely on the nodes bound in Awake.
void BoardUI::OnEnable() {
    RegisterListener(GameEvent::CLASSIC_ELIMINATE, Action::Bind(this, &BoardUI::OnEliminate));
    RegisterListener(GameEvent::CLASSIC_SCORE_CHANGE, Action::Bind(this, &BoardUI::OnScoreChange));
    RegisterListener(GameEvent::CLASSIC_HIGHSCORE_CHANGE, Action::Bind(this, &BoardUI::OnHighScoreChange));
    RegisterListener(GameEvent::CLASSIC_ITEM_COUNT_CHANGE, Action::Bind(this, &BoardUI::SetBtnShow));
    RegisterListener(GameEvent::CLASSIC_GAME_OVER, Action::Bind(this, &BoardUI::OnGameOver));
    RegisterListener(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE,
                     Action::Bind(this, &BoardUI::SetSequenceTimeScale));
    RegisterListener(GameEvent::CLASSIC_BRICK_PICKUP, Action::Bind(this, &BoardUI::OnBrickPickup));
}

void BoardUI::OnDisable() {
    RemoveAllListener();
}

void BoardUI::OnDestroy() {
    // The sequence's callbacks hold a plain pointer to this view, so it has to stop before the
    // view goes.
    if (seq) seq->Kill(false);
    Player().shownBox = nullptr;
    ViewComponent::OnDestroy();
}

// [SECTION] Slots and pieces

CombinedSquares* BoardUI::SlotBrick(int slot) const {
    // An index outside 0 to 2 and an empty slot both give null, so a caller needs one check for
    // both.
    return slot >= 0 && slot < 3 ? _slotBricks[static_cast<size_t>(slot)].get() : nullptr;
}

// Replaces what the slot holds; a null shape just empties it. The slot must be 0 to 2, which is
// not checked here, and brickNum is left to the caller, since a deal sets it for all three slots
// at once.
void BoardUI::PutBrick(int slot, const MatrixData* shape) {
    auto i = static_cast<size_t>(slot);
    if (CombinedSquares* old = _slotBricks[i].get()) engine::Destroy(old->gameObject());
    _slotBricks[i].reset();
    if (!shape) return;
    engine::GameObject* g =
        engine::Template::InstantiateOrThrow(combinedSquaresPrefab, slots[i]->gameObject());
    g->transform()->SetLocalPosition({0, 0, 0});
    auto* cs = g->GetComponent<CombinedSquares>();
    if (!cs) throw engine::BindError(combinedSquaresPrefab + ": no CombinedSquares");
    cs->init(shape);
    cs->slot = slot;
    _slotBricks[i] = cs;
    cs->PlayEnter();
}

// Deals a full set of pieces and journals it. With a rules game and no test queue, a Deal move
// runs on a local copy of the state and its pieces are shown; otherwise the generator draws until
// something fits.
void BoardUI::GenerateNewBricks() {
    ChessBoard* board = Board();
    auto& generator = MatrixGenerator::Instance();
    std::array<const MatrixData*, 3> drawn{};
    // The rules' deal: the draw repeats until a piece fits; a board no configured shape fits gets the
    // pieces that fit its holes, so the refill always ends and always leaves a move if one exists.
    ClassicGameController* game = RulesGame();
    if (board && game && !DealsFromQueue()) {
        rules::State state = game->RulesState();
        const rules::Outcome o = rules::Apply(state, game->RulesConfig(), rules::Move::Deal());
        // The draw advanced the local copy alone, so its random state is handed to the generator
        // for later draws to carry on from.
        generator.SetRandomState(state.pieces);
        ShowDeal(o.pieces);
        return;
    }
    // Shapes queued for testing are tried first, drawn the same way.
    bool fits = false;
    // At least one draw is made even if refillAttempts is 0 or negative, so the slots are never
    // filled from the empty initial array.
    for (int attempt = 0; attempt < std::max(1, refillAttempts) && !fits; ++attempt) {
        drawn = generator.GetMatrixs(Player().data().score);
        // Without a board there is nothing to test against and the first draw is taken. This is
        // also why the board can be used without a check in the fallback below: reaching it means
        // a board was there and refused every draw.
        fits = !board;
        for (const MatrixData* m : drawn)
            fits = fits || (m && board->CanPlace(*m));
    }
    if (!fits) {
        engine::Debug::LogWarning(
            "GenerateNewBricks: no drawn piece fits after {} draws; taking pieces that fit the holes",
            refillAttempts);
        drawn = generator.GetFitMatrixs(board->boardMatrix);
    }
    for (int i = 0; i < 3; ++i)
        PutBrick(i, drawn[static_cast<size_t>(i)]);
    brickNum = 3;
    // The journal entry is read back from the slots, so the pieces must be in place first.
    MoveJournal::Deal(GetSlotBricks());
}

// Restores the slots from piece ids in the form GetSlotBricks gives, where 0 is an empty slot. A
// list with two known ids and a 0 leaves brickNum at 2. Restoring writes no journal entry of its
// own; the fallback deal does.
void BoardUI::SetBricks(const std::vector<int>& slotbricks) {
    brickNum = 0;
    for (size_t i = 0; i < slotbricks.size() && i < 3; ++i) {
        const MatrixData* shape =
            slotbricks[i] == 0 ? nullptr : MatrixHelper::Instance().FindMatrix(slotbricks[i]);
        if (slotbricks[i] != 0 && !shape)
            engine::Debug::LogError("SetBricks: slot {} holds {}, which is no piece; the slot stays empty", i,
                                    slotbricks[i]);
        PutBrick(static_cast<int>(i), shape);
        if (shape) ++brickNum;
    }
    // A damaged save with no piece left at all must still leave the player something to place.
    if (brickNum == 0) GenerateNewBricks();
}

// The result has three entries whatever the slots hold, with 0 for an empty one, so an entry's
// index is its slot number.
std::vector<int> BoardUI::GetSlotBricks() const {
    std::vector<int> out(3, 0);
    for (size_t i = 0; i < 3; ++i)
        if (CombinedSquares* cs = _slotBricks[i].get(); cs && cs->matrix)
            out[i] = static_cast<int>(cs->matrix->id);
    return out;
}

// Only forgets the piece and does not destroy its object, unlike PutBrick, so a piece on its way
// to the trash bin can finish its movement. Passing false for refill leaves the next deal to the
// caller even when the last piece has gone.
void BoardUI::RemoveSlot(int slot, bool refill) {
    if (slot < 0 || slot > 2) return;
    _slotBricks[static_cast<size_t>(slot)].reset();
    brickNum -= 1;
    if (brickNum <= 0 && refill) {
        GenerateNewBricks();
        UpdateSlot();
    }
}

// Shows pieces the rules have already chosen and journals them, without drawing or testing
// anything. None empties its slot and is not counted in brickNum.
void BoardUI::ShowDeal(const rules::Pieces& pieces) {
    brickNum = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool shape = pieces[i] != rules::ShapeId::None;
        // The shape number is cast straight to MatrixType, so both enums must keep the same
        // numbering.
        PutBrick(static_cast<int>(i),
                 shape ? &MatrixHelper::Instance().GetMatrix(static_cast<MatrixType>(pieces[i])) : nullptr);
        brickNum += shape ? 1 : 0;
    }
    MoveJournal::Deal(GetSlotBricks());
}

// Takes the verdict from the caller and refreshes which pieces can be picked. A game over that
// arrives while the bar is running or paused is not stored: UpdateSlot works it out afresh when
// the bar ends or is released.
void BoardUI::ShowSlots(bool over) {
    ChessBoard* board = Board();
    if (!board) return;
    for (auto& ref : _slotBricks)
        if (CombinedSquares* cs = ref.get(); cs && cs->matrix) cs->SetEnable(board->CanPlace(*cs->matrix));
    if (over && !_progressIsRunning && !seqStop) board->GameOverAnimation();
}

// Works out the verdict from the board itself, for callers with no rules outcome at hand. Three
// empty slots count as nothing fitting, so new pieces have to be dealt before this is called.
void BoardUI::UpdateSlot() {
    ChessBoard* board = Board();
    if (!board) return;
    bool anyFits = false;
    for (auto& ref : _slotBricks)
        if (CombinedSquares* cs = ref.get(); cs && cs->matrix)
            anyFits = anyFits || board->CanPlace(*cs->matrix);
    ShowSlots(!anyFits);
}

void BoardUI::ClearSlots() {
    for (int i = 0; i < 3; ++i)
        PutBrick(i, nullptr);
    brickNum = 0;
}

// Resets labels, bar and slots but leaves the slots empty; both StartNewGame overloads deal
// straight afterwards. The running flag is cleared so that it cannot hold back a game over in the
// new game.
void BoardUI::ShowNewGame() {
    InitGiftProgress();
    score->text = std::to_string(Player().data().score);
    SetHighScoreWordForm();
    gameovernode->gameObject()->SetActive(false);
    _progressIsRunning = false;
    ClearSlots();
}

void BoardUI::StartNewGame() {
    ShowNewGame();
    GenerateNewBricks();
    UpdateSlot();
}

// Here the rules have already dealt and judged the new game, so the outcome is shown as it is,
// with no second draw.
void BoardUI::StartNewGame(const rules::Outcome& o) {
    ShowNewGame();
    ShowDeal(o.pieces);
    ShowSlots(o.gameOver);
}

bool BoardUI::DealsFromQueue() {
    const auto& queue = MatrixGenerator::Instance().generateSequence;
    return queue && !queue->empty();
}

// Follows a piece leaving its slot, using the state and outcome of the move that removed it.
void BoardUI::ShowSlotEmptied(int slot, const rules::State& after, const rules::Outcome& o) {
    // Shapes queued by a test deal instead of the rules.
    const bool queued = DealsFromQueue();
    // The queue was checked before this call because a refill may draw its last shapes, after
    // which the test would give the other answer.
    RemoveSlot(slot, queued);
    if (queued) {
        // RemoveSlot refreshes the slots only when it refills them; with pieces left over, this
        // call does it.
        UpdateSlot();
        return;
    }
    // With no new deal the remaining pieces stay as they are, and the generator's random state is
    // left alone.
    if (o.dealt) {
        MatrixGenerator::Instance().SetRandomState(after.pieces);
        ShowDeal(o.pieces);
    }
    ShowSlots(o.gameOver);
}

// Fills the slots for a revive. Without a rules game the generator picks shapes that fit the
// board's holes; with one, a Revive move on a copy of the state supplies them.
void BoardUI::OnRespawn() {
    ChessBoard* board = Board();
    if (!board) return;
    ClassicGameController* game = RulesGame();
    if (!game) {
        auto shapes = MatrixGenerator::Instance().GetFitMatrixs(board->boardMatrix);
        for (int i = 0; i < 3; ++i)
            PutBrick(i, shapes[static_cast<size_t>(i)]);
        brickNum = 3;
        MoveJournal::Deal(GetSlotBricks());
        return;
    }
    rules::State state = game->RulesState();
    // A paid revive deals its pieces whether or not one in the slots still fits.
    state.over = true;
    ShowDeal(rules::Apply(state, game->RulesConfig(), rules::Move::Revive()).pieces);
}

// [SECTION] Labels

// One form in every case: a label that changed its words after a load read as a different score.
void BoardUI::SetHighScoreText(int value) {
    highscore->text = Word::GetWord("Block_highest_score") + ":" + std::to_string(value);
}

void BoardUI::SetHighScoreWordForm() {
    SetHighScoreText(Player().data().highscore);
}

void BoardUI::UpdateScore() {
    score->text = std::to_string(Player().data().score);
    SetHighScoreWordForm();
}

void BoardUI::OnHighScoreChange(const Payload& payload) {
    SetHighScoreText(payload.AsInt());
}

// The payload is {position, points}. A shorter one throws at at(), while a template that cannot be
// made just shows no text.
void BoardUI::OnEliminate(const Payload& payload) {
    const auto& parts = payload.AsArray();
    engine::Vector3 pos = parts.at(0).AsVector3();
    int points = parts.at(1).AsInt();
    engine::GameObject* g = engine::Template::Instantiate(flytextPrefab, uinode->gameObject());
    if (auto* fly = g ? g->GetComponent<FlyText>() : nullptr)
        fly->ShowAt("+" + std::to_string(points), pos, false);
}

void BoardUI::OnGameOver(const Payload&) {
    engine::Debug::Log("游戏结束");
    ViewHelper::Instance().PopupWindow("GameReviveWindow", {Payload(Player().data().score)});
}

// True means a piece was picked up, false that it was let go. The controller's currentBrick has to
// be set before the event is sent, or no preview appears.
void BoardUI::OnBrickPickup(const Payload& payload) {
    ChessBoard* board = Board();
    if (!board) return;
    if (payload.AsBool()) {
        ClassicGameController* c = GlobalHelper::Instance().classicGameController.get();
        CombinedSquares* held = c ? c->currentBrick.get() : nullptr;
        if (held && held->matrix) board->ShowCanPlaceOne(held->matrix->matrix);
    } else {
        board->ClearCanPlaceOne();
    }
}

// [SECTION] Items

void BoardUI::SetItemButton(GameItemType type) {
    const bool change = type == GameItemType::ChangeItem;
    const int n = Player().GetItemCount(type);
    engine::Text* count = change ? changeBtnCount : trashBinBtnCount;
    // With 2 items the label reads "x2" and both the ad icon and the grey cover are off. With 0
    // the label is hidden and the ad icon is on, and the cover is added only if no rewarded ad can
    // be shown.
    count->gameObject()->SetActive(n > 0);
    count->text = "x" + std::to_string(n);
    (change ? changeBtnAdIcon : trashBinBtnAdIcon)->SetActive(n <= 0);
    (change ? changeBtnGray : trashBinBtnGray)
        ->SetActive(n <= 0 && !CanShowRewardAd(change ? kChangeAdPos : kTrashAdPos));
}

void BoardUI::SetBtnShow(const Payload&) {
    SetItemButton(GameItemType::ChangeItem);
    SetItemButton(GameItemType::TrashBin);
}

// Logs the first ten uses, with one counter shared by both items: a stored 0 logs Use_Tools1, a
// stored 9 logs Use_Tools10, and from 10 on nothing is written. For the trash bin it counts the
// opening of the choice, before a slot is tapped.
void BoardUI::CountFirstUse() {
    int uses = engine::PlayerPrefs::GetInt("Use_Tools", 0);
    if (uses > 9) return;
    engine::PlayerPrefs::SetInt("Use_Tools", uses + 1);
    engine::PlayerPrefs::Save();
    BIClientLog::SendOperatingLog("Use_Tools" + std::to_string(uses + 1));
}

// An owned item is used at once. With none, the ad window opens if there is a connection and an ad
// to show; otherwise a tip explains which of the two is lacking.
void BoardUI::OnItemButton(GameItemType type) {
    const bool change = type == GameItemType::ChangeItem;
    engine::Debug::Log(change ? "弹交换道具弹窗" : "弹垃圾桶道具弹窗");
    if (Player().GetItemCount(type) > 0) {
        BIClientLog::BI_COMMON(BiEventLevel::BI_GAME_ITEM_BTN_CLICK,
                               {change ? "prop_refresh" : "prop_delete"});
        if (change) {
            UseChangeItem();
        } else {
            UseTrashBin();
        }
    } else if (TCP::IsConnected() && CanShowRewardAd(change ? kChangeAdPos : kTrashAdPos)) {
        ViewHelper::Instance().PopupWindow("GameItemWindow", {Payload(type)});
        BIClientLog::BI_COMMON(BiEventLevel::BI_REWARD_AD_ICON_CLICK,
                               {change ? "inside_refresh" : "inside_delete"});
    } else {
        ViewHelper::Instance().PopupWindow<HallTipWindow>(
            {Payload(Word::GetWord(TCP::IsConnected() ? "Block_tip1" : "Tips_ads_failed"))});
    }
}

void BoardUI::OnBtnGetChangeClick() {
    OnItemButton(GameItemType::ChangeItem);
}
void BoardUI::OnBtnGetTrashBinClick() {
    OnItemButton(GameItemType::TrashBin);
}

// Swaps all three pieces and makes sure a single square is among them. The item is spent and the
// board saved only after the new pieces are in the slots.
void BoardUI::UseChangeItem() {
    CountFirstUse();
    // Journaled before the deal so the item's entry precedes the pieces it brought; -1 stands for
    // no particular slot.
    MoveJournal::UseItem(static_cast<int>(GameItemType::ChangeItem), -1);
    ClassicGameController* game = RulesGame();
    std::optional<bool> over;
    if (game && !DealsFromQueue()) {
        rules::State state = game->RulesState();
        // An item a rewarded ad granted a moment ago may not be in the record yet.
        state.items[0] = std::max(state.items[0], 1);
        const rules::Config config = game->RulesConfig();
        // The journal holds the fresh draw, then the single square put in when none came.
        const rules::Pieces drawn = rules::Step(state, config, rules::Move::Deal()).first.slots;
        // Applied from the same starting state as the Deal step above, so its pieces can be
        // compared with the plain draw.
        const rules::Outcome o = rules::Apply(state, config, rules::Move::ChangePieces());
        MatrixGenerator::Instance().SetRandomState(state.pieces);
        ShowDeal(drawn);
        // Each ShowDeal writes a journal entry, so a second one appears only when the single
        // square had to be put in.
        if (o.pieces != drawn) ShowDeal(o.pieces);
        over = o.gameOver;
    } else {
        ClearSlots();
        GenerateNewBricks();
        bool hasSingle = false;
        for (auto& ref : _slotBricks)
            if (CombinedSquares* cs = ref.get(); cs && cs->matrix && cs->matrix->id == MatrixType::R1)
                hasSingle = true;
        if (!hasSingle) {
            // The square takes the place of whatever slot 0 drew: a draw of A, B, C becomes R1, B,
            // C. The count stays at three, so brickNum needs no change.
            PutBrick(0, &MatrixHelper::Instance().GetMatrix(MatrixType::R1));
            MoveJournal::Deal(GetSlotBricks());  // the refresh always holds a single square
        }
    }
    Player().UseItem(GameItemType::ChangeItem, 1);
    if (ClassicGameController* c = GlobalHelper::Instance().classicGameController.get()) c->SaveBoard();
    BIClientLog::BI_COMMON(BiEventLevel::BI_USE_ITEM_SUCCESS, {"prop_refresh"});
    // The rules' verdict is used when there is one; the generator's path has none and must test
    // the board.
    if (over) {
        ShowSlots(*over);
    } else {
        UpdateSlot();
    }
}

// Only opens the choice; the item is spent in OnSlotSelectClick. The slots move under the mask's
// node so they stay in reach while the mask covers the rest.
void BoardUI::UseTrashBin() {
    CountFirstUse();
    trashMask->gameObject()->SetActive(true);
    slotnode->gameObject()->SetParent(trashMask->gameObject(), true);
    for (int i = 0; i < 3; ++i) {
        // An empty slot gets no frame, since tapping it chooses nothing.
        if (!_slotBricks[static_cast<size_t>(i)]) continue;
        engine::GameObject* frame = _slotHighlight[static_cast<size_t>(i)];
        frame->SetActive(true);
        // The piece was added to the slot after the frame, so the frame has to be moved last again
        // to be drawn over it.
        frame->SetAsLastSibling();
    }
}

// Undoes UseTrashBin without spending anything, and serves both a tap beside the slots and the
// start of a selection. The slots go back as first child so that the rest of uinode is drawn over
// them, as before.
void BoardUI::OnSlotMaskClick() {
    slotnode->gameObject()->SetParent(uinode->gameObject(), true);
    slotnode->gameObject()->SetAsFirstSibling();
    trashMask->gameObject()->SetActive(false);
    for (engine::GameObject* frame : _slotHighlight)
        frame->SetActive(false);
}

// Closes the choice in every case, then deletes the tapped piece by the rules if they accept the
// move, or directly if there is no rules game or they refuse.
void BoardUI::OnSlotSelectClick(int slot) {
    OnSlotMaskClick();
    CombinedSquares* cs = SlotBrick(slot);
    // A tap on an empty slot chooses nothing: the item is kept.
    if (!cs) return;
    ClassicGameController* game = RulesGame();
    std::optional<rules::Outcome> o;
    rules::State state;
    if (game) {
        state = game->RulesState();
        state.items[1] = std::max(state.items[1], 1);  // as for the change item
        // Applied while the slot still holds its piece. The result goes to the local copy, which
        // ShowSlotEmptied needs for the random state of a new deal.
        o = rules::Apply(state, game->RulesConfig(), rules::Move::DeletePiece(slot));
    }
    cs->GotoTrashBin();
    // Written before the slot is emptied, because emptying the last one can deal and journal new
    // pieces.
    MoveJournal::UseItem(static_cast<int>(GameItemType::TrashBin), slot);
    const bool byRules = o && o->ok();
    if (byRules) {
        ShowSlotEmptied(slot, state, *o);
    } else {
        RemoveSlot(slot);
    }
    Player().UseItem(GameItemType::TrashBin, 1);
    if (ClassicGameController* c = GlobalHelper::Instance().classicGameController.get()) c->SaveBoard();
    BIClientLog::BI_COMMON(BiEventLevel::BI_USE_ITEM_SUCCESS, {"prop_delete"});
    // ShowSlotEmptied has already refreshed the slots on the rules' path.
    if (!byRules) UpdateSlot();
}

void BoardUI::OnClickSettingBtn() {
    ViewHelper::Instance().PopupWindow("SettingWindow", {Payload(true)});
}

// [SECTION] Gift bar

float BoardUI::LevelProgress() {
    const auto& data = Player().data();
    return LevelScoreModel::Instance().Table().Progress(data.currentLevel, data.totalscore);
}

bool BoardUI::RedPaperCanShow(int level) const {
    return RedPaperConfigModel::Instance().CheckLevelHallCanShowRedPaper(level);
}

// Reuses a parked box before making a new one. A reused box still carries its old level, reward
// and state, so the caller has to set all of them again.
GiftBox* BoardUI::GetGiftObjFromPool() {
    if (!_giftPool.empty()) {
        GiftBox* box = _giftPool.back();
        _giftPool.pop_back();
        box->gameObject()->SetActive(true);
        return box;
    }
    engine::GameObject* g = engine::Template::InstantiateOrThrow(boxPrefab, giftProgress->gameObject());
    auto* box = g->GetComponent<GiftBox>();
    if (!box) throw engine::BindError(boxPrefab + ": no GiftBox");
    return box;
}

void BoardUI::RecycleGiftObjToPool(GiftBox* box) {
    _giftPool.push_back(box);
    box->gameObject()->SetActive(false);
}

// Rebuilds the boxes for the level the bar shows, which is not always the player's. After a move
// from level 3 to 4, the bar keeps the boxes of 3 until LevelComplete advances it.
void BoardUI::InitGiftProgress() {
    for (GiftBox* box : giftBoxs)
        RecycleGiftObjToPool(box);
    giftBoxs.clear();
    auto& data = Player().data();
    // A negative value means the bar has not been shown yet, so it starts at the player's level.
    if (_lastProgressStartLevel < 0) _lastProgressStartLevel = data.currentLevel;
    const int level = _lastProgressStartLevel;
    cashIcon->SetActive(RedPaperCanShow(level));
    curLevelConfig = MoveRewards::BarRates(level);
    if (curLevelConfig.empty()) return;
    // The record's states are those of the player's level; a bar still showing a level the last
    // move completed has had all its boxes passed.
    const bool current = level == data.currentLevel;
    // Missing or too short states are replaced by zeros, one per box, before the record is passed
    // to ChestsAhead.
    if (current && (!data.giftStates || data.giftStates->size() < curLevelConfig.size()))
        data.giftStates = std::vector<int>(curLevelConfig.size(), 0);
    // The items the rules will draw for the boxes still shut; a bar behind the player's level has
    // had every box passed.
    const std::vector<std::vector<ItemInfo>> ahead =
        current ? GameRules::ChestsAhead(data) : std::vector<std::vector<ItemInfo>>{};
    const float width = giftProgress->transform()->size().x;
    for (size_t i = 0; i < curLevelConfig.size(); ++i) {
        GiftBox* box = GetGiftObjFromPool();
        box->gameObject()->SetParent(giftProgress->gameObject(), false);
        auto* rt = box->transform();
        const float r = curLevelConfig[i];
        // Positions count from the bar's centre. On a bar 400 wide a rate of 0.25 gives 400 * 0.25
        // - 200 = -100, and the last box, at a rate of about 1, sits at 200 + 20 = 220, just past
        // the end and larger. The 0.999 limit allows for float rounding.
        if (r > 0.999f) {
            rt->SetLocalPosition({width / 2 + 20, 0, 0});
            rt->SetLocalScale({1.2f, 1.2f, 1});
        } else {
            rt->SetLocalPosition({width * r - width / 2, 0, 0});
            rt->SetLocalScale(engine::Vector3::one());
        }
        const int index = static_cast<int>(i);
        // A box the move has already paid for shows what it owes.
        auto reward = OwedRewards::BoxItems(level, index);
        // Owed items come first, then those drawn ahead for a shut box; with neither, the box gets
        // an empty list.
        if (!reward && i < ahead.size()) reward = ahead[i];
        box->level = level;
        box->SetReward(index, reward ? *reward : std::vector<ItemInfo>{}, collectGift);
        box->ResetState();
        giftBoxs.push_back(box);
    }
}

// Answers only for the level now on the bar; another level or an index without a box gives
// nothing. The negative test comes before the cast, which would turn -1 into a huge index.
std::optional<std::vector<ItemInfo>> BoardUI::ShownBoxItems(int level, int box) const {
    if (level != _lastProgressStartLevel || box < 0 || static_cast<size_t>(box) >= giftBoxs.size())
        return std::nullopt;
    return giftBoxs[static_cast<size_t>(box)]->rewardList;
}

// Called at each step of the bar's tween, so a box opens as soon as the fill reaches its rate.
// Without boxes only the fill changes.
void BoardUI::UpdateGiftProgress(float progress) {
    giftProgress->SetFillAmount(progress);
    if (curLevelConfig.empty() || giftBoxs.empty()) return;
    for (size_t i = 0; i < giftBoxs.size() && i < curLevelConfig.size(); ++i) {
        giftBoxs[i]->SetState(rules::GiftRules::OpenAt(curLevelConfig[i], progress));
    }
}

void BoardUI::OnScoreChange(const Payload& payload) {
    const int points = payload.AsInt();
    score->text = std::to_string(Player().data().score);
    if (points > 0) {
        // Negative means not measured yet; the width is read once and kept.
        if (progressWith < 0) progressWith = giftProgress->transform()->size().x;
        // Turns the fill into a place on the bar, counted from its centre: at 0.75 of a width of
        // 400, 300 - 200 = 100. It is taken now, before the tween moves the fill, though the text
        // appears half a second later.
        const float x = giftProgress->fillAmount() * progressWith - progressWith / 2;
        engine::Vector3 at = giftProgress->transform()->TransformPoint({x, 0});
        engine::Ref<FlyText> fly(progressFlyText);
        Timer::RegisterOnComplete(
            0.5f,
            [fly, at, points] {
                if (fly) fly->ShowAt("+" + std::to_string(points), at, true);
            },
            this);
    }
    const float progress = LevelProgress();
    const int level = Player().data().currentLevel;
    int start = level, end = level;
    // The bar has to run through each level it is behind: showing 3 while the player is at 5 gives
    // start 3 and end 5, which is two full sweeps before the last part.
    if (level != _lastProgressStartLevel) {
        BIClientLog::BI_COMMON(BiEventLevel::BI_LEVEL_PASS_LEVEL, {std::to_string(level)});
        start = _lastProgressStartLevel;
        end = level;
    }
    UpdateGiftProgressWithAni(progress, start, end);
}

// Animates the bar at two seconds per full width after a half-second wait. From a fill of 0.6 at
// level 3 to 0.3 at level 4, it takes (1 - 0.6) * 2 = 0.8 s to the end, runs LevelComplete(3),
// then takes 0.6 s from empty to 0.3.
void BoardUI::UpdateGiftProgressWithAni(float progress, int start, int end) {
    // Dropping a running sequence loses no level: _lastProgressStartLevel moves only in
    // LevelComplete, so levels not yet completed on the bar are still between start and end.
    if (seq) seq->Kill(false);
    _progressIsRunning = true;
    seq = engine::DOSequence();
    seq->AppendInterval(0.5f);
    float from = giftProgress->fillAmount();
    for (int i = 0; i < end - start; ++i) {
        const float s = i == 0 ? from : 0.0f;
        seq->Append(engine::DOVirtualFloat(s, 1, (1 - s) * 2, [this](float v) {
                        UpdateGiftProgress(v);
                    })->SetEase(engine::Ease::Linear));
        const int level = start + i;
        seq->AppendCallback([this, level] { LevelComplete(level); });
    }
    const float s = end > start ? 0.0f : from;
    // A target below the current fill would give a negative time; it is cut to 0 and the bar jumps
    // there.
    seq->Append(engine::DOVirtualFloat(s, progress, std::max(0.0f, progress - s) * 2, [this](float v) {
                    UpdateGiftProgress(v);
                })->SetEase(engine::Ease::Linear));
    seq->AppendCallback([this] {
        // Cleared before UpdateSlot, since ShowSlots would otherwise hold back the game over that
        // this call is meant to find.
        _progressIsRunning = false;
        UpdateSlot();
    });
    // A pause set earlier reached only the sequence of that time, so a new one has to be stopped
    // here.
    if (seqStop) seq->SetTimeScale(0);
}

// Runs when the bar reaches the end of a level: settles what that level owed, brings the red
// packet if there is one, then moves the bar on to the next level.
void BoardUI::LevelComplete(int level) {
    SendNotification(GameEvent::CLASSIC_OPEN_REDBAG);
    if (OwedRewards::TakeLevel(level)) Player().Save();
    // The move that completed the level owes its packet; the bar only brings its window.
    if (OwedRewards::PacketOwed(level) && !RedPaperConfigModel::Instance().openWindowIsShow) {
        // Stops the bar at the level's end until an event with false releases it, so the next
        // level does not fill behind the packet's window.
        SetSequenceTimeScale(true);
        collectCash->gameObject()->SetActive(true);
        collectCash->SetPosition(cashIcon->transform()->position());
        collectCash->SetLocalScale(engine::Vector3::one());
        const float fly = AccessSettings::Instance().MotionTime(GiftBox::kCollectFlySeconds);
        engine::DOLocalMove(collectCash, {0, 0, 0}, fly)->SetEase(engine::Ease::OutCubic);
        engine::DOScale(collectCash, 2.0f, fly);
        engine::Ref<engine::RectTransform> icon(collectCash);
        Timer::RegisterOnComplete(
            AccessSettings::Instance().MotionTime(GiftBox::kCollectOpenSeconds),
            [icon] {
                if (icon) icon->gameObject()->SetActive(false);
                ViewHelper::Instance().PopupWindow("RedPaperHwOpenWindow");
            },
            this);
    }
    // Must come before onOpenRedbag, which rebuilds the boxes for this number.
    _lastProgressStartLevel += 1;
    engine::Debug::Log("test1 slider ++");
    onOpenRedbag();
}

// What an earlier run owed and no animation of this one will show: the ends of levels it completed
// are shown now, and a red packet opens once the game is up again.
void BoardUI::PayOwedAtStart() {
    for (int level : OwedRewards::Levels()) {
        OwedRewards::TakeLevel(level);
        SendNotification(GameEvent::CLASSIC_OPEN_REDBAG);
        // Saved inside the loop, so a start cut short leaves owed only the levels not yet dealt
        // with.
        Player().Save();
    }
    OpenPendingRedPaper();
}

// Does nothing if no packet is owed or its window is already open. Otherwise it pauses the bar
// first, so a move made during the delay does not set it running.
void BoardUI::OpenPendingRedPaper() {
    auto& cash = RedPaperConfigModel::Instance();
    if (OwedRewards::PacketsOwed() <= 0 || cash.openWindowIsShow) return;
    SetSequenceTimeScale(true);
    Timer::RegisterOnComplete(
        kPendingRedPaperDelay,
        [] {
            // Asked again because the window may have been opened during the delay.
            if (!RedPaperConfigModel::Instance().openWindowIsShow)
                ViewHelper::Instance().PopupWindow("RedPaperHwOpenWindow");
        },
        this);
}

// The record's gift states already belong to the level the move ended in.
void BoardUI::onOpenRedbag() {
    InitGiftProgress();
}

// True pauses the bar and false releases it. The flag is kept as well as the time scale, because
// there may be no sequence yet and ShowSlots reads it too.
void BoardUI::SetSequenceTimeScale(const Payload& stop) {
    seqStop = stop.AsBool();
    if (seq) seq->SetTimeScale(seqStop ? 0.0f : 1.0f);
    // A game over held back by the pause is looked for first. OpenPendingRedPaper may then call
    // this method again with true, which skips this branch, so the two do not loop.
    if (!seqStop) {
        UpdateSlot();
        // Packets an earlier run left open one after another; those of this run come with the bar.
        if (!_progressIsRunning) OpenPendingRedPaper();
    }
}
