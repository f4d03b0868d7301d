/*
 * Awake keeps the transform, then reads the anchored position through it; offset is only
 * registered here.
 */
#include "ui/IponeXTop.h"

#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"

BP_REGISTER_COMPONENT(IponeXTop, engine::Component) {
    t.Field("offset", &IponeXTop::offset);
}

void IponeXTop::Awake() {
    rectTransform_ = transform();
    anchoredPosition_ = rectTransform_->anchoredPosition();
}
