/*
 * Registers the touch blocker, which adds no template fields of its own.
 */
#include "ui/Empty4Raycast.h"

#include "engine/TypeRegistry.h"

BP_REGISTER_COMPONENT(Empty4Raycast, engine::Graphic) {}
