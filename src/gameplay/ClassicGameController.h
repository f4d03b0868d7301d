#pragma once
// The root of the game scene: ties the board to the HUD and to the player's record. It resumes a saved
// game or starts a new one, plays each drop as one move of the rules core, saves after every move,
// restarts and revives.
#include "engine/Component.h"
#include "engine/Object.h"
#include "events/Payload.h"
#include "player/GameSeeds.h"
#include "player/MoveJournal.h"
#include "rules/Game.h"

class BoardUI;
class ChessBoard;
class CombinedSquares;

namespace engine {
class RectTransform;
}

class ClassicGameController : public engine::Component {
    BP_TYPE(ClassicGameController)
  public:
    ChessBoard* chessBoard = nullptr;
    BoardUI* boardui = nullptr;
    engine::Ref<CombinedSquares> currentBrick;  // the piece being dragged

    void SaveBoard();
    void StartNewGame();
    void LoadBoard();
    void ResetGame();
    bool UpdateDrag(CombinedSquares* cs);
    void PlaceDown(CombinedSquares* cs);
    void SetBrick(CombinedSquares* cs) { currentBrick = cs; }
    engine::RectTransform* GetOverlay() const;
    void OnRetry(const Payload& payload);
    void OnRespawn(const Payload& payload);
    // Pays the owed revive (the score it restores) with pieces that fit the holes, in one save.
    void Revive();

    // The rules core's view of the game on screen: the record, the board and the slots.
    rules::State RulesState() const;
    rules::Config RulesConfig() const;

  private:
    static GameSeeds::Seed SeedNewGame();
    void JournalNewGame(const GameSeeds::Seed& seed);
    // Replays the journal of the game being resumed; the record wins over a journal that differs.
    void CheckJournal();
    static void ResumeRandomState(const std::vector<MoveJournal::Entry>& game);

  public:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

  private:
    void OnBannerLoaded(const Payload& payload);
    void OnInfoWindowShow(const Payload& payload);
    void OnInfoWindowClose(const Payload& payload);
};
