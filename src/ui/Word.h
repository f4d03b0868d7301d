#pragma once
// The word table every visible text of the game comes from.
#include <string>

#include "events/Payload.h"
#include "util/Singleton.h"

class Word : public Singleton<Word> {
  public:
    Word();
    Json data;  // key -> display text, from "Configs/Word"
    // The text for `key`; "" when the table or the key is missing.
    static std::string GetWord(const std::string& key);
};
