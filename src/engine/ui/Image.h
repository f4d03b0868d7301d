#pragma once
// A coloured rectangle: a rounded tile drawn by the back end, or a sprite when one is named, with
// optional horizontal, vertical or radial fill.
#include <memory>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
    BP_TYPE(Image)
  public:
    enum class Type { Simple = 0, Filled = 1 };

    std::string sprite;  // resource path of a picture; empty = drawn shape
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float cornerRadius = 0;
    float outlineWidth = 0;
    Color outlineColor = Color(0, 0, 0, 0.35f);
    bool shade = false;
    // An effect drawn over the image by the material's shader; null = none.
    std::shared_ptr<Material> material;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }

    void Emit(DrawList& out, float alpha) const override;

  private:
    float fillAmount_ = 1;
};

BP_ENUM_NAMES(Image::Type, {"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled})

}  // namespace engine
