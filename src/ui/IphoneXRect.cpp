/*
 * Registers the two offsets as fields, and Awake keeps a pointer to the object's own transform.
 */
#include "ui/IphoneXRect.h"

#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"

BP_REGISTER_COMPONENT(IphoneXRect, engine::Component) {
    t.Field("topOffset", &IphoneXRect::topOffset);
    t.Field("bottomOffset", &IphoneXRect::bottomOffset);
}

void IphoneXRect::Awake() {
    rectTransform_ = transform();
}
