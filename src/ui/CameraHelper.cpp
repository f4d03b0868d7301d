/*
 * Turns the screen's width / height into shape flags held in shared static state, which layout
 * code reads; CameraSizer fills in the camera figures beside them.
 */
#include "ui/CameraHelper.h"

#include "engine/Camera.h"
#include "engine/Engine.h"

void CameraHelper::Classify(double aspect) {
    if (classified_ != 0 && aspect != classified_) {
        IsIpad = IsIphone4 = IsShorterThan16x9 = IsLongerThan16x9 = IsLandscape = false;
    }
    classified_ = aspect;
    Aspect = static_cast<float>(aspect);
    IsPortrait = true;
    // The tests overlap: 0.75 sets IsIpad, IsIphone4 and IsShorterThan16x9, while 720 / 1280 =
    // 0.5625 falls between the two 16x9 thresholds and sets neither.
    if (aspect > kIpadAspect) IsIpad = true;
    if (aspect > kIphone4Aspect) IsIphone4 = true;
    if (aspect > kShorterThan16x9Aspect) IsShorterThan16x9 = true;
    if (aspect < kLongerThan16x9Aspect) IsLongerThan16x9 = true;
    if (aspect > kLandscapeAspect) IsLandscape = true;
}

void CameraHelper::ClassifyScreen() {
    Classify(engine::Screen::aspect());
}

void CameraHelper::Reset() {
    classified_ = 0;
    Aspect = 0;
    IsPortrait = IsIpad = IsIphone4 = IsShorterThan16x9 = IsLongerThan16x9 = IsIphoneX = IsLandscape = false;
    CurrentCamera.reset();
    OrtographicSize = Height = Width = DialogDownY = HeightOfCenterPanel = 0;
    Right = Left = Top = Center = Bottom = {};
}
