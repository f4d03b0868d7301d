#pragma once
// SDL's game-controller events as the engine's pad buttons. Buttons map one to one; the left stick
// stands in for the d-pad, pressing a direction once it is pushed past half way and letting go only
// when it comes back under a third, so a stick resting near the line does not chatter.
#include <SDL.h>

#include <vector>

#include "engine/Input.h"

namespace engine {

// The engine's button for an SDL_GameControllerButton; Unknown for those the game has no use for.
PadButton MapPadButton(int sdlButton);

class PadEvents {
  public:
    // The pad input one SDL event stands for: none for events of other kinds.
    std::vector<InputEvent> Translate(const SDL_Event& e);

  private:
    struct Direction {
        bool pushed = false;
    };
    void Axis(int value, PadButton negative, PadButton positive, Direction& neg, Direction& pos,
              std::vector<InputEvent>& out);
    Direction left_, right_, up_, down_;
};

}  // namespace engine
