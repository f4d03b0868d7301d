#pragma once
// Puts a word-table text on the label of its object, so that templates carry keys, not texts.
#include <string>

#include "engine/Component.h"

class WordText : public engine::Component {
    BP_TYPE(WordText)
  public:
    std::string key;
    void Awake() override;
};
