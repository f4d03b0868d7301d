#pragma once
// Plays an export (--export-journal) back in the window at a watchable pace, on the rules core: the
// board, the pieces in the slots, score and level, and how far it is. Space pauses and resumes,
// Right or N takes one move, + and - make it faster or slower. A move the rules make something else
// of stops the replay there, its line shown. It touches no saved data.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "player/JournalExport.h"
#include "player/JournalReplay.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ReplayView : public engine::Component {
    BP_TYPE(ReplayView)
  public:
    static constexpr int kPaces[] = {120, 60, 30, 15, 8, 4, 2};  // frames per move, slowest first
    static constexpr int kStartPace = 2;

    // The games to play back, by the rules they were played by; builds the view.
    void Load(JournalExport::Document doc, rules::Config config);

    void Update() override;

    bool paused() const { return paused_; }
    int framesPerMove() const { return kPaces[pace_]; }
    int moves() const { return moves_; }                     // placements shown so far
    std::size_t line() const { return line_; }               // the line last taken (from 1)
    bool done() const { return done_; }                      // the end, or a move that differs
    const std::string& problem() const { return problem_; }  // empty unless one differed
    const rules::State& state() const { return replayer_->state(); }

  private:
    void Build();
    void Step();
    bool TakeNext();
    void Show();

    JournalExport::Document doc_;
    rules::Config config_;
    std::optional<JournalReplayer> replayer_;
    std::size_t game_ = 0, entry_ = 0;
    std::size_t line_ = 0;
    int moves_ = 0, totalMoves_ = 0;
    int pace_ = kStartPace;
    int wait_ = 0;
    bool paused_ = false, done_ = false;
    std::string problem_;

    std::vector<engine::Ref<engine::Image>> cells_;      // row-major, row 0 at the bottom
    std::vector<engine::Ref<engine::Image>> slotCells_;  // per slot 5 x 5
    engine::Ref<engine::Text> title_, score_, status_, keys_;
};
