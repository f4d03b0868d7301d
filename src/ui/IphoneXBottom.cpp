/*
 * Awake keeps the object's transform and a copy of its starting anchored position; offset is only
 * registered as a field.
 */
#include "ui/IphoneXBottom.h"

#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"

BP_REGISTER_COMPONENT(IphoneXBottom, engine::Component) {
    t.Field("offset", &IphoneXBottom::offset);
}

void IphoneXBottom::Awake() {
    rectTransform_ = transform();
    anchoredPosition_ = rectTransform_->anchoredPosition();
}
