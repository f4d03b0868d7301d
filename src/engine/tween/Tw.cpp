/*
 * Builds the ready-made tweens for transforms, graphics and images. Each function pairs a getter
 * and a setter for one property, and the tween made from them is handed to the engine's manager
 * and returned to the caller. All values travel as Vector3, with single numbers in x, so one
 * tweener type serves every property. The kill functions pass straight through to the same
 * manager.
 */
#include "engine/tween/Tw.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

// Throws at the call that was given the null, with that function's name, instead of letting a
// getter or setter fail on it later.
template <class T>
T* Require(T* target, const char* function) {
    if (!target) throw std::invalid_argument(std::string(function) + ": target is null");
    return target;
}

// The manager is given the same shared tween the caller gets back, so options set on the returned
// pointer apply to the running one. The engine must exist by now.
template <class T>
std::shared_ptr<T> Run(std::shared_ptr<T> tween) {
    Engine::Get().tweens().Add(tween);
    return tween;
}

TweenerPtr Make(Object* target, Tweener::Getter get, Tweener::Setter set, Vector3 to, float duration) {
    return Run(std::make_shared<Tweener>(target, std::move(get), std::move(set), to, duration));
}

// A tween of one number read and written through a component's accessors.
template <class T>
TweenerPtr MakeFloat(T* target, float (*get)(const T&), void (*set)(T&, float), float to, float duration) {
    return Make(
        target, [target, get] { return Vector3(get(*target), 0, 0); },
        [target, set](Vector3 v) { set(*target, v.x); }, {to, 0, 0}, duration);
}

}  // namespace

TweenerPtr DOMove(RectTransform* t, Vector3 to, float duration) {
    // The lambdas below hold a bare pointer and do not check it, so they may run only while the
    // target lives.
    Require(t, "DOMove");
    return Make(
        t, [t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, duration);
}

TweenerPtr DOLocalMove(RectTransform* t, Vector3 to, float duration) {
    Require(t, "DOLocalMove");
    return Make(
        t, [t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to, duration);
}

TweenerPtr DOLocalMoveX(RectTransform* t, float x, float duration) {
    // The type is spelled out because it cannot be deduced from a lambda passed as a function
    // pointer.
    return MakeFloat<RectTransform>(
        Require(t, "DOLocalMoveX"), [](const RectTransform& r) { return r.localPosition().x; },
        [](RectTransform& r, float v) {
            // The other two coordinates are read afresh at each step, so an x tween and a y tween
            // can run on one transform together. DOLocalMove writes all three and would override
            // them.
            Vector3 p = r.localPosition();
            r.SetLocalPosition({v, p.y, p.z});
        },
        x, duration);
}

TweenerPtr DOLocalMoveY(RectTransform* t, float y, float duration) {
    return MakeFloat<RectTransform>(
        Require(t, "DOLocalMoveY"), [](const RectTransform& r) { return r.localPosition().y; },
        [](RectTransform& r, float v) {
            Vector3 p = r.localPosition();
            r.SetLocalPosition({p.x, v, p.z});
        },
        y, duration);
}

TweenerPtr DOAnchorPos(RectTransform* t, Vector2 to, float duration) {
    Require(t, "DOAnchorPos");
    // The anchored position has two parts; the third is added for the tween and dropped again by
    // xy().
    return Make(
        t, [t] { return Vector3(t->anchoredPosition()); }, [t](Vector3 v) { t->SetAnchoredPosition(v.xy()); },
        to, duration);
}

TweenerPtr DOScale(RectTransform* t, Vector3 to, float duration) {
    Require(t, "DOScale");
    return Make(
        t, [t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration);
}

TweenerPtr DOScale(RectTransform* t, float to, float duration) {
    return DOScale(t, Vector3(to, to, to), duration);
}

TweenerPtr DORotate(RectTransform* t, float degrees, float duration) {
    // The angle is treated as a plain number, without taking the shorter way round: from 350 to 10
    // it turns back through 180.
    return MakeFloat<RectTransform>(
        Require(t, "DORotate"), [](const RectTransform& r) { return r.rotation(); },
        [](RectTransform& r, float v) { r.SetRotation(v); }, degrees, duration);
}

TweenerPtr DOLocalRotate(RectTransform* t, float degrees, float duration) {
    return MakeFloat<RectTransform>(
        Require(t, "DOLocalRotate"), [](const RectTransform& r) { return r.localRotation(); },
        [](RectTransform& r, float v) { r.SetLocalRotation(v); }, degrees, duration);
}

TweenerPtr DOFade(Graphic* g, float alpha, float duration) {
    return MakeFloat<Graphic>(
        Require(g, "DOFade"), [](const Graphic& x) { return x.alpha(); },
        [](Graphic& x, float v) { x.SetAlpha(v); }, alpha, duration);
}

TweenerPtr DOFade(CanvasGroup* g, float alpha, float duration) {
    return MakeFloat<CanvasGroup>(
        Require(g, "DOFade"), [](const CanvasGroup& x) { return x.alpha(); },
        [](CanvasGroup& x, float v) { x.SetAlpha(v); }, alpha, duration);
}

TweenerPtr DOFillAmount(Image* image, float fill, float duration) {
    return MakeFloat<Image>(
        Require(image, "DOFillAmount"), [](const Image& x) { return x.fillAmount(); },
        [](Image& x, float v) { x.SetFillAmount(v); }, fill, duration);
}

TweenerPtr DOVirtualFloat(float from, float to, float duration, std::function<void(float)> onUpdate) {
    // There is no target, so nothing here ties the tween to the objects onUpdate uses; the caller
    // must kill it before they go. The start value is copied, and an empty onUpdate is allowed,
    // leaving a tween that only takes time.
    return Make(
        nullptr, [from] { return Vector3(from, 0, 0); },
        [onUpdate = std::move(onUpdate)](Vector3 v) {
            if (onUpdate) onUpdate(v.x);
        },
        {to, 0, 0}, duration);
}

SequencePtr DOSequence() {
    // The sequence is registered while still empty, so it has to be filled before the manager
    // starts it.
    return Run(std::make_shared<Sequence>());
}

int DOKill(const Object* target, bool complete) {
    // A null target is not refused here, as Require would do, but passed on to the manager.
    return Engine::Get().tweens().Kill(target, complete);
}

int DOKill(const std::string& id, bool complete) {
    return Engine::Get().tweens().Kill(id, complete);
}

}  // namespace engine
