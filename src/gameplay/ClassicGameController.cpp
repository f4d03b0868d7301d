#include "gameplay/ClassicGameController.h"

#include <algorithm>

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GameItemCollectWindow.h"
#include "gameplay/GameRules.h"
#include "gameplay/GlobalHelper.h"
#include "player/GameSeeds.h"
#include "player/JournalReplay.h"
#include "player/JournalUpload.h"
#include "player/MatrixGenerator.h"
#include "player/MoveJournal.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
#include "player/Statistics.h"
#include "sdk/SDKInterface.h"
#include "ui/GameSetting.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(ClassicGameController, engine::Component) {}

namespace {
constexpr const char* kBannerPos = "bottom";
constexpr const char* kBannerName = "GameBanner";
}  // namespace

void ClassicGameController::Awake() {
    // Gift items still owed from the last run, paid before the HUD, created after this, opens a box
    // the bar has passed meanwhile.
    GameItemCollectWindow::GrantPending();
    // Pieces find the controller through GlobalHelper, so until this is set a held piece has no
    // board to test against. OnDestroy clears it again.
    GlobalHelper::Instance().classicGameController = this;
    GlobalHelper::Instance().gameCanvas = gameObject();
    ViewHelper::Instance().UICanvas = gameObject();
    // Unlike the HUD the board is required: the methods below use chessBoard without a null check.
    chessBoard = BindObject("board")->GetComponent<ChessBoard>();
    if (!chessBoard) throw engine::BindError(gameObject()->Path() + "/board: no ChessBoard");
    // The HUD is optional so that the board can be tried on its own.
    if (engine::GameObject* hud = gameObject()->Find("hud")) boardui = hud->GetComponent<BoardUI>();
    GameSetting::Instance().init();
    GameSetting::Instance().replaceClip(QoConst::GAMEPLAY_MUSIC);
    QoConst::IsGaming = true;
}

void ClassicGameController::OnEnable() {
    auto& bus = EventManager::Instance();
    // The last argument of each registration names this object as the owner, which is the key
    // OnDisable hands to RemoveListener.
    bus.RegisterListener(GameEvent::CLASSIC_GAME_RESTART, Action::Bind(this, &ClassicGameController::OnRetry),
                         this);
    bus.RegisterListener(GameEvent::CLASSIC_GAME_RESPAWN,
                         Action::Bind(this, &ClassicGameController::OnRespawn), this);
    bus.RegisterListener(QoConst::Event::NOTICE_MOPEX_LOAD_BANNER_SUCCESS,
                         Action::Bind(this, &ClassicGameController::OnBannerLoaded), this);
    bus.RegisterListener(GameEvent::CLASSIC_INFO_WINDOW_SHOW,
                         Action::Bind(this, &ClassicGameController::OnInfoWindowShow), this);
    bus.RegisterListener(GameEvent::CLASSIC_INFO_WINDOW_CLOSE,
                         Action::Bind(this, &ClassicGameController::OnInfoWindowClose), this);
    // No banner may be loaded at this point; OnBannerLoaded tries again when the load notice
    // arrives.
    MopexController::Instance().CheckAndShowBannerAd(kBannerPos, kBannerName);
}

void ClassicGameController::Start() {
    Script::BI::BIClientLog::GAME_ENTER_LEVEL();
    auto& player = PlayerDataModel::Instance();
    MatrixGenerator::Instance().weightScoreMap = player.config().weightMap;
    Statistics::Start();
    if (player.data().chessboard) {
        CheckJournal();
        LoadBoard();
    } else {
        StartNewGame();
    }
}

void ClassicGameController::OnDisable() {
    EventManager::Instance().RemoveListener(this);
    if (MopexController::Instance().BannerIsShow()) MopexController::Instance().hideBannerAd();
}

void ClassicGameController::OnDestroy() {
    // Cleared only while it still points here: if another controller has registered itself in
    // Awake meanwhile, its entry must survive the end of this one.
    if (GlobalHelper::Instance().classicGameController.get() == this)
        GlobalHelper::Instance().classicGameController.reset();
}

void ClassicGameController::OnApplicationQuit() {
    engine::Debug::Log("application quit in the game scene");
    Script::BI::BIClientLog::GAME_APPLICATION_QUIT();
}

void ClassicGameController::SaveBoard() {
    auto& player = PlayerDataModel::Instance();
    // Without a HUD there are no slots to read, so three zeros are stored in their place.
    player.SaveChessBoard(chessBoard->boardMatrix,
                          boardui ? boardui->GetSlotBricks() : std::vector<int>{0, 0, 0});
    player.SaveCellColors(chessBoard->CellColors());
    player.Save();
}

void ClassicGameController::StartNewGame() {
    auto& player = PlayerDataModel::Instance();
    Statistics::GameEnded(player.data().score);  // a restart ends the game too
    // Seeded before its first deal, so that the server can deal it again.
    const GameSeeds::Seed seed = SeedNewGame();
    if (!rules::Board::ValidSize(chessBoard->boardRow, chessBoard->boardCol)) {
        chessBoard->ClearBoard(true);
        player.ClearScore();
        JournalNewGame(seed);
        if (boardui) {
            boardui->UpdateGiftProgress(0);
            boardui->StartNewGame();
        }
    } else {
        rules::State state = RulesState();
        const rules::Outcome o = rules::Apply(state, RulesConfig(), rules::Move::NewGame());
        chessBoard->ClearBoard(true);
        player.ApplyNewGame(state, o);
        JournalNewGame(seed);
        if (boardui) {
            boardui->UpdateGiftProgress(0);
            MatrixGenerator::Instance().SetRandomState(state.pieces);
            boardui->StartNewGame(o);
        }
    }
    JournalUpload::Instance().AfterNewGame();  // the game before, and this one's first deal
    SaveBoard();
    QoConst::UpdateHighScore = false;
}

void ClassicGameController::LoadBoard() {
    const auto& data = PlayerDataModel::Instance().data();
    // A stored board the board refuses leaves it empty; the game goes on there with the stored score,
    // progress and pieces.
    const bool restored = data.chessboard && chessBoard->SetBoard(*data.chessboard);
    if (restored) chessBoard->SetCellColors(PlayerDataModel::Instance().cellColors());
    if (!boardui) return;
    if (restored && chessBoard->IsEmptyBoard()) {
        boardui->GenerateNewBricks();
    } else {
        boardui->SetBricks(data.slotbricks ? *data.slotbricks : std::vector<int>{});
    }
    // A revive the last run was paid for and did not get to comes before the game-over test.
    if (engine::PlayerPrefs::HasKey(OwedRewards::REVIVE_KEY)) Revive();
    boardui->UpdateSlot();
    boardui->UpdateScore();
}

void ClassicGameController::ResetGame() {
    MoveJournal::GameOver(PlayerDataModel::Instance().data().score);
    Statistics::GameEnded(PlayerDataModel::Instance().data().score);
    chessBoard->ClearBoard(false);
    PlayerDataModel::Instance().ClearScore();
    JournalNewGame(SeedNewGame());
    JournalUpload::Instance().AfterNewGame();
    SaveBoard();
}

// A held piece calls this every frame, and once more on release, where the result decides between
// placing it and sending it back.
bool ClassicGameController::UpdateDrag(CombinedSquares* cs) {
    return chessBoard->TestCellUnderSquares(cs);
}

rules::Config ClassicGameController::RulesConfig() const {
    const IntGrid& grid = chessBoard->boardMatrix;
    rules::Config c =
        GameRules::Config(grid.rows(), grid.cols(), boardui ? std::max(1, boardui->refillAttempts) : 200);
    // The generator holds the weights the game deals by.
    c.weights = GameConfig::RulesWeights(MatrixGenerator::Instance().weightScoreMap);
    return c;
}

rules::State ClassicGameController::RulesState() const {
    return GameRules::State(PlayerDataModel::Instance().data(), chessBoard->boardMatrix,
                            boardui ? boardui->GetSlotBricks() : std::vector<int>{0, 0, 0});
}

// One move of the rules core; the board, the record, the owed rewards, the journal and the slots
// then show what it did.
void ClassicGameController::PlaceDown(CombinedSquares* cs) {
    const std::optional<rules::Move> move = chessBoard->DropMove(cs);
    if (!move) {
        cs->ReturnSlot();
        return;
    }
    rules::State state = RulesState();
    // The piece in hand is the slot's, with or without a HUD to hold it.
    state.slots[static_cast<size_t>(move->slot)] = static_cast<rules::ShapeId>(cs->matrix->id);
    const rules::Outcome o = rules::Apply(state, RulesConfig(), *move);
    if (!o.ok()) {
        engine::Debug::LogWarning("the rules refused the drop ({}); the piece goes back",
                                  static_cast<int>(o.refused));
        cs->ReturnSlot();
        return;
    }
    MatrixGenerator::Instance().SetChestRandomState(state.chests);
    chessBoard->ShowPlacement(cs, o, state.board);
    auto& player = PlayerDataModel::Instance();
    player.ApplyOutcome(state, o);
    chessBoard->ShowPoints(cs, o);
    // The journal names the cell under the piece's top-left square.
    MoveJournal::Place(move->slot, move->row + cs->matrix->height - 1, move->col,
                       {o.cells, o.lines.Count(), o.points, state.level, static_cast<int>(o.boxes.size()),
                        static_cast<int>(o.packets.size())});
    JournalUpload::Instance().AfterMove(o.levelAfter > o.levelBefore);
    Statistics::Move(o.lines.Count());
    cs->Disappear();
    if (boardui) boardui->ShowSlotEmptied(cs->slot, state, o);
    SaveBoard();
    Script::Sdk::SDKInterface::Vibrate(75);
}

// The parent a piece moves to while it is held. Without a HUD a child named "overlay" serves; when
// that is missing too the result is null and the piece stays under its own parent.
engine::RectTransform* ClassicGameController::GetOverlay() const {
    if (boardui) return boardui->GetOverLay();
    engine::GameObject* overlay = gameObject()->Find("overlay");
    return overlay ? overlay->transform() : nullptr;
}

void ClassicGameController::OnRetry(const Payload&) {
    StartNewGame();
}

void ClassicGameController::OnRespawn(const Payload&) {
    Revive();
}

void ClassicGameController::Revive() {
    if (!boardui) return;  // nothing to revive on: the revive stays owed
    auto score = OwedRewards::TakeRevive();
    if (score) PlayerDataModel::Instance().data().score = *score;
    MoveJournal::Revive(PlayerDataModel::Instance().data().score);
    boardui->OnRespawn();
    // The revived game (its new pieces, the restored score) must survive a quit like any move; the
    // revive stops being owed in the same save.
    SaveBoard();
}

void ClassicGameController::OnBannerLoaded(const Payload&) {
    auto& ads = MopexController::Instance();
    // A load notice can arrive while a banner is already up, so only a missing one is requested.
    if (!ads.BannerIsShow() && ads.CanShowBanner()) ads.CheckAndShowBannerAd(kBannerPos, kBannerName);
}

void ClassicGameController::OnInfoWindowShow(const Payload&) {
    // The banner gives way to the info window and is asked for again in OnInfoWindowClose.
    if (MopexController::Instance().BannerIsShow()) MopexController::Instance().hideBannerAd();
}

void ClassicGameController::OnInfoWindowClose(const Payload&) {
    if (!MopexController::Instance().BannerIsShow())
        MopexController::Instance().CheckAndShowBannerAd(kBannerPos, kBannerName);
}

GameSeeds::Seed ClassicGameController::SeedNewGame() {
    const GameSeeds::Seed seed = GameSeeds::Instance().Take();
    MatrixGenerator::Instance().Seed(seed.seed);
    return seed;
}

void ClassicGameController::JournalNewGame(const GameSeeds::Seed& seed) {
    auto& data = PlayerDataModel::Instance().data();
    ClassicGameData start = data;
    start.chessboard = chessBoard->boardMatrix;
    // The pieces still in the slots until the new game deals its own.
    start.slotbricks = boardui ? boardui->GetSlotBricks() : std::vector<int>{0, 0, 0};
    MoveJournal::NewGame(start);
    MoveJournal::GameSeed(seed.source, seed.seed, seed.game);
}

// A resumed game deals on from where its journal left the generator, not from a fresh seed: the
// last deal's state, or the game's seed when it has not dealt yet.
void ClassicGameController::ResumeRandomState(const std::vector<MoveJournal::Entry>& game) {
    for (auto e = game.rbegin(); e != game.rend(); ++e) {
        if (e->kind == 'D' && e->f.size() == 7) {
            rules::Random::State state{};
            for (size_t i = 0; i < state.size(); ++i)
                state[i] = static_cast<std::uint64_t>(e->f[3 + i]);
            MatrixGenerator::Instance().SetRandomState(state);
            return;
        }
        if (e->kind == 'K' && e->f.size() == 3) {
            MatrixGenerator::Instance().Seed(static_cast<std::uint64_t>(e->f[1]));
            return;
        }
    }
}

void ClassicGameController::CheckJournal() {
    const auto& data = PlayerDataModel::Instance().data();
    // A store of an earlier version has no journal: it starts from the record.
    if (MoveJournal::Empty()) {
        MoveJournal::Snapshot(data);
        return;
    }
    bool damaged = false;
    const std::vector<MoveJournal::Entry> game = MoveJournal::CurrentGame(&damaged);
    ResumeRandomState(game);
    const IntGrid& grid = chessBoard->boardMatrix;
    // The rules core plays boards up to 32 x 32; a larger one cannot be checked.
    if (!rules::Board::ValidSize(grid.rows(), grid.cols())) return;
    ReplayResult r = ReplayJournal(
        game, data, GameRules::Config(grid.rows(), grid.cols(), boardui ? boardui->refillAttempts : 200));
    if (r.matches && !damaged) {
        // The chests' stream has no entry of its own: the replay brings it to where the game left it
        // (as the server's replay has it), and the bar, built before, shows that stream's draws.
        MatrixGenerator::Instance().SetChestRandomState(r.state.chests);
        if (boardui) boardui->InitGiftProgress();
        return;
    }
    if (damaged) {
        r.firstDiffering = game.empty() ? std::nullopt : std::optional(game.back().seq + 1);
        r.reason = "an entry cannot be read";
    }
    // The record wins; the journal goes on from it, and the first entry that went wrong is noted.
    engine::Debug::LogWarning("the journal does not replay to the record at entry {}: {}",
                              r.firstDiffering ? std::to_string(*r.firstDiffering) : "(end)", r.reason);
    engine::PlayerPrefs::SetString(
        MoveJournal::MISMATCH_KEY,
        (r.firstDiffering ? std::to_string(*r.firstDiffering) : "end") + " " + r.reason);
    MoveJournal::Snapshot(data);
}
