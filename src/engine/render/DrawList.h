#pragma once
// What one frame draws, back to front, in design coordinates. Built by the engine from the UI tree,
// drawn by a back end; the same list feeds the window and headless screenshots.
#include <string>
#include <vector>

#include "engine/EnumNames.h"
#include "engine/Math.h"

namespace engine {

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

BP_ENUM_NAMES(FillMethod, {"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal},
              {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360})
BP_ENUM_NAMES(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
              {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
              {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
              {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
              {"LowerRight", TextAnchor::LowerRight})

struct DrawCommand {
    enum class Kind { Shape, Sprite, Text, PushClip, PopClip };
    Kind kind = Kind::Shape;
    Affine2D transform;  // local (pivot-relative) to design space
    Rect rect;           // in local space
    Color color;         // alpha already multiplied by canvas groups
    // Shape
    float cornerRadius = 0;
    float outlineWidth = 0;
    Color outlineColor;
    bool shade = false;  // a soft top highlight and bottom shadow, for tiles
    // Fill (shape and sprite)
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;  // horizontal: 0 left, 1 right; radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    // Gradient (shape): when stops are given the body is coloured by s = dot(gradientAxis, p) +
    // gradientOffset at each local point p, linearly between stops ascending in s, and nothing is
    // drawn outside the first and last stop. Light effects draw over an image this way.
    struct GradientStop {
        float at = 0;
        Color color;
    };
    std::vector<GradientStop> gradient;
    Vector2 gradientAxis;
    float gradientOffset = 0;
    // Sprite
    std::string sprite;
    // Text
    std::string text;
    float fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // Clip (design space rectangle, axis-aligned)
    Rect clip;
};

struct DrawList {
    std::vector<DrawCommand> commands;
    Color clearColor{0.07f, 0.09f, 0.16f, 1};
    void Clear() { commands.clear(); }
};

}  // namespace engine
