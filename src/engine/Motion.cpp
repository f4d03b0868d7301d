/*
 * Keeps the reduced-motion choice in one ProcessWide flag, which starts out false.
 */
#include "engine/Motion.h"

#include "engine/ProcessState.h"

namespace engine {

namespace {
ProcessWide<bool> reduced{false};
}  // namespace

bool Motion::Reduced() {
    return reduced;
}

void Motion::SetReduced(bool value) {
    reduced = value;
}

}  // namespace engine
