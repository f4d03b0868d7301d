#pragma once
// DOTween-style helpers. Each creates a tween on the running engine's tween manager (it starts on the next
// tween update) and returns its handle for chaining and keeping:
//
//   DOScale(rt, 0.0f, 0.25f)->SetEase(Ease::OutBack).OnComplete([this] { Destroy(gameObject()); });
//   tweener = DOScale(rt, endVec, scaleAniTime);
//   tweener->SetEase(scaleEaseType, scaleScope).OnComplete([this] { OnShowFinish(); });
//
// A null target throws std::invalid_argument. The tween binds its target weakly and ends quietly when the
// target is destroyed. The ease is OutQuad unless set. Angles interpolate as plain numbers, so a tween to
// (current - 360) turns once and a tween from 350 to 10 turns back through 180.
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweener.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class Object;
class RectTransform;

// clang-format off
TweenerPtr DOMove(RectTransform* t, Vector3 to, float duration);            // world position
TweenerPtr DOLocalMove(RectTransform* t, Vector3 to, float duration);       // position in the parent
TweenerPtr DOLocalMoveX(RectTransform* t, float x, float duration);         // local x only
TweenerPtr DOLocalMoveY(RectTransform* t, float y, float duration);         // local y only
TweenerPtr DOAnchorPos(RectTransform* t, Vector2 to, float duration);       // anchored position
TweenerPtr DOScale(RectTransform* t, Vector3 to, float duration);           // local scale
TweenerPtr DOScale(RectTransform* t, float to, float duration);             // local scale, all three axes
TweenerPtr DORotate(RectTransform* t, float degrees, float duration);       // world rotation (degrees)
TweenerPtr DOLocalRotate(RectTransform* t, float degrees, float duration);  // local rotation
TweenerPtr DOFade(Graphic* g, float alpha, float duration);                 // alpha of an image or text
TweenerPtr DOFade(CanvasGroup* g, float alpha, float duration);             // alpha of a canvas group
TweenerPtr DOFillAmount(Image* image, float fill, float duration);          // fill amount of an image
// A plain value from `from` to `to`, each step's value handed to onUpdate. It has no target; give it
// one (SetTarget(this)) to end it with the component whose state onUpdate writes.
TweenerPtr DOVirtualFloat(float from, float to, float duration, std::function<void(float)> onUpdate);
SequencePtr DOSequence();                                                   // an empty sequence
int DOKill(const Object* target, bool complete = false);                    // kills the tweens of a target
int DOKill(const std::string& id, bool complete = false);                   // kills the tweens with this id
// clang-format on

}  // namespace engine
