#pragma once
// Stored text that cannot be read is never thrown away: it is copied to a key of its own first.
#include <string>

class UnreadableText {
  public:
    // Stores `text` under "<key>_UNREADABLE_<unix seconds>" (with "_<n>" added when that key is
    // taken), flushes the preference store and logs the key. Returns the key used.
    static std::string KeepAside(const std::string& key, const std::string& text);
};
