#pragma once
// Something on a canvas that draws and can receive pointer hits.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct DrawList;

class Graphic : public Component {
    BP_TYPE(Graphic)
  public:
    Graphic() { AddKind(kGraphic); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    // Whether pointer hits stop here.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on);

    // Adds this graphic's draw commands; `alpha` is the canvas groups' product.
    virtual void Emit(DrawList& /*out*/, float /*alpha*/) const {}
    // Whether a world point hits this graphic (its rectangle by default).
    virtual bool HitTest(Vector2 world) const;

  private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
};

// Receives pointer hits but draws nothing (touch blockers, drag areas).
class RaycastArea : public Graphic {
    BP_TYPE(RaycastArea)
};

}  // namespace engine
