#pragma once
// Where a start of the game begins, and whether it may talk to the outside. A normal start opens the
// splash, which asks for the privacy consent before anything sends. A start that skips the splash
// (--scene, or --autoplay) sends only when the consent was given in an earlier start; otherwise it
// plays with the native layer silent and the network off.
#include <string>
#include <vector>

struct StartPlan {
    std::string scene;   // the first scene to load
    bool quiet = false;  // no native layer, no network: nothing may leave the game
    bool login = false;  // start the login chain at once (the splash starts it itself after consent)
};

// The scenes a start may begin in.
const std::vector<std::string>& StartScenes();
// `requested` is --scene ("" when not given). Reads the consent from the preference store.
StartPlan PlanStart(const std::string& requested, bool autoplay);
