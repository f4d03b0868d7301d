/*
 * Shows an item count as a label such as "x3"; Awake must bind the label before SetCount runs.
 */
#include "gameplay/ItemCtrl.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"

BP_REGISTER_COMPONENT(ItemCtrl, engine::Component) {}

void ItemCtrl::Awake() {
    countText = Bind<engine::Text>("count");
}

void ItemCtrl::SetCount(int count) {
    countText->text = "x" + std::to_string(count);
}
