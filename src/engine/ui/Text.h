#pragma once
// A UTF-8 text label, laid out by the back end inside its rectangle.
#include <string>

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
    BP_TYPE(Text)
  public:
    Text() { SetRaycastTarget(false); }
    std::string text;
    float fontSize = 28;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;

    void Emit(DrawList& out, float alpha) const override;
};

}  // namespace engine
