#pragma once
// The screen's shape, classified for the layouts made for a 720 x 1280 portrait screen, and the
// game camera's view once CameraSizer has sized it. Class-wide: every adaptation component reads it.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ProcessState.h"

namespace engine {
class Camera;
}

class CameraHelper {
  public:
    static constexpr float BaseWidth = 720;
    static constexpr float BaseHeight = 1280;
    // The shape thresholds (width / height, compared in double precision).
    static constexpr double kIpadAspect = 0.6676666666666666;
    static constexpr double kIphone4Aspect = 0.665;
    static constexpr double kShorterThan16x9Aspect = 0.5635;
    static constexpr double kLongerThan16x9Aspect = 0.5622;
    // Wider than tall: a desktop window, laid out side by side instead of top to bottom.
    static constexpr double kLandscapeAspect = 1.0;

    static inline engine::ProcessWide<float> Aspect = 0;
    static inline engine::ProcessWide<bool> IsPortrait = false;
    static inline engine::ProcessWide<bool> IsIpad = false;             // tablet-shaped
    static inline engine::ProcessWide<bool> IsIphone4 = false;          // wider than 0.665
    static inline engine::ProcessWide<bool> IsShorterThan16x9 = false;  // wider than 9:16
    static inline engine::ProcessWide<bool> IsLongerThan16x9 = false;   // taller than 9:16
    static inline engine::ProcessWide<bool> IsIphoneX = false;          // never set
    static inline engine::ProcessWide<bool> IsLandscape = false;        // wider than tall
    static inline engine::ProcessWide<engine::Ref<engine::Camera>> CurrentCamera;
    static inline engine::ProcessWide<float> OrtographicSize = 0;
    static inline engine::ProcessWide<float> Height = 0;
    static inline engine::ProcessWide<float> Width = 0;
    static inline engine::ProcessWide<engine::Vector3> Right, Left, Top, Center, Bottom;
    static inline engine::ProcessWide<float> DialogDownY = 0;
    static inline engine::ProcessWide<float> HeightOfCenterPanel = 0;

    // Sets the flags that `aspect` earns. Classifying one shape again only ever sets flags; a
    // different shape (on the desktop, after a resize) starts from none, so the layout follows
    // the window instead of the largest shape it ever had.
    static void Classify(double aspect);
    // Classify by the output's current shape.
    static void ClassifyScreen();
    // Back to the state of a fresh process (tests).
    static void Reset();

  private:
    static inline engine::ProcessWide<double> classified_ =
        0;  // the aspect the flags were set for, 0 = none yet
};
