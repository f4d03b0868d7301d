/*
 * Looks its key up once, on Awake, and fills the Text beside it; without one, nothing happens.
 */
#include "app/WordText.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "ui/Word.h"

BP_REGISTER_COMPONENT(WordText, engine::Component) {
    t.Field("key", &WordText::key);
}

void WordText::Awake() {
    if (auto* label = GetComponent<engine::Text>()) label->text = Word::GetWord(key);
}
