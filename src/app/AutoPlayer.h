#pragma once
// A built-in player for demos, soak tests and benchmarks. It plays through the real pointer events:
// it picks a piece up, drags it over the board and lets go, choosing each move by a greedy rule
// (the most lines cleared, then the snuggest fit) or, when given one, by a tier of the rules core's
// players (src/bots), and answers the end-of-game windows by declining
// the revive and retrying. Full-screen ads it passes as a person would: it waits an interstitial
// out and closes it, and skips a rewarded video; it declines every offer of one.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "bots/Bot.h"

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CombinedSquares;

namespace engine {
class GameObject;
}

class AutoPlayer : public engine::Component {
    BP_TYPE(AutoPlayer)
  public:
    // Frames the hand takes to glide from the slot to the board; 1 plays as fast as possible.
    int glideFrames = 12;
    // Frames between two actions, so that a person can follow.
    int pauseFrames = 20;
    static constexpr int kPointer = 0;

    int64_t movesMade() const { return movesMade_; }
    int64_t gamesStarted() const { return gamesStarted_; }
    int64_t adsPassed() const { return adsPassed_; }

    // The tier that picks the moves, its random tier seeded by `seed`; none: the cheap rule.
    void UseBot(std::optional<bots::Tier> tier, uint64_t seed = 0);

    void Update() override;

  private:
    struct Move {
        int slot = -1;
        int row = 0, col = 0;  // board cell under the piece's first square
        int lines = 0;
        int contacts = 0;
    };
    bool FindMove(Move& out) const;
    bool BotMove(Move& out) const;
    bool AnswerAd();
    bool AnswerWindows();
    bool Press(engine::GameObject* target);
    engine::Vector2 HandFor(CombinedSquares* piece, int row, int col) const;

    enum class Phase { Idle, Lifting, Gliding, Releasing, Clicking };
    Phase phase_ = Phase::Idle;
    int wait_ = 0;
    int step_ = 0;
    Move move_;
    engine::Ref<CombinedSquares> piece_;
    engine::Ref<engine::GameObject> pressedAd_;
    engine::Vector2 from_, to_;
    int64_t movesMade_ = 0;
    int64_t gamesStarted_ = 0;
    int64_t adsPassed_ = 0;
    std::unique_ptr<bots::Bot> bot_;
    mutable std::optional<rules::Config> botConfig_;
};
