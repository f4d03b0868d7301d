#pragma once
// Whether the player asked for less motion on screen. The game shortens its own animations by it;
// what moves the whole view from below the game (the desktop's vibration shake) stays still.
namespace engine {

class Motion {
  public:
    static bool Reduced();
    static void SetReduced(bool reduced);
};

}  // namespace engine
