#pragma once
// The touch blocker: a UI graphic that draws nothing but receives touches.
#include "engine/ui/Graphic.h"

class Empty4Raycast : public engine::Graphic {
    BP_TYPE(Empty4Raycast)
};
