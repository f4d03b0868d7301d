#pragma once
// Drives a headless engine the way a player would: scripted pointers, frames stepped one by one,
// objects found and pressed by path. Tests and benchmarks use it; the game never does.
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace testsupport {

class Driver {
  public:
    explicit Driver(engine::Engine& engine, float step = 1.0f / 60.0f) : engine_(engine), step_(step) {}

    // Queues pointer input; it is handled in the input phase of the next Step.
    void down(int id, float x, float y);
    void move(int id, float x, float y);
    void up(int id, float x, float y);
    void down(int id, engine::Vector2 p) { down(id, p.x, p.y); }
    void move(int id, engine::Vector2 p) { move(id, p.x, p.y); }
    void up(int id, engine::Vector2 p) { up(id, p.x, p.y); }

    void step(int frames = 1);
    // Steps whole frames until at least `seconds` of game time have passed.
    void stepSeconds(double seconds);
    // Steps until `cond` holds; false when it did not within `maxFrames`.
    template <class Cond>
    bool stepUntil(Cond cond, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (cond()) return true;
            step();
        }
        return cond();
    }

    // An object of the scene by path ("Canvas/board/cell"); throws std::runtime_error when missing.
    engine::GameObject* find(const std::string& path) const;
    // The centre of an object's rectangle on screen.
    static engine::Vector2 centerOf(const engine::GameObject* g);
    // What a pointer would hit first at a point, or null.
    engine::GameObject* topmostAt(engine::Vector2 p) const;

    // Presses and releases pointer `id` on the object's centre (one frame each). Throws when another
    // object covers it, so a test never clicks through a window by accident.
    void click(engine::GameObject* g, int id = 0);
    void click(const std::string& path, int id = 0) { click(find(path), id); }
    // Down on `from`, moves in `steps` frames to `to`, then up on the next frame.
    void drag(int id, engine::Vector2 from, engine::Vector2 to, int steps = 10);

    engine::Engine& engine() { return engine_; }

  private:
    engine::Engine& engine_;
    float step_;
};

}  // namespace testsupport
