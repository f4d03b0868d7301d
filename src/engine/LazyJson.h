#pragma once
// A large stored JSON object read member by member. The text is checked once (without building
// anything), its top-level members are found by a quick scan, and a member's value is parsed the
// first time it is asked for. A configuration of a thousand entries of which a screen needs one
// then costs a check and a scan instead of a thousand parsed trees. One thread at a time: it may be
// built on one and handed to another.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/Json.h"

namespace engine {

class LazyJsonObject {
  public:
    // Takes a document's text. False, keeping what it had, unless the text is one JSON object.
    bool Assign(std::string text);
    // Takes a parsed document. False, keeping what it had, unless it is an object.
    bool Assign(Json document);
    void Clear();
    bool empty() const { return !whole_ && text_.empty(); }

    // The member's value (a repeated key: its last value, as the parser reads it); null when missing.
    const Json* Find(std::string_view key) const;
    // The whole document, parsed once; null when empty.
    const Json& Document() const;
    // The document as text: the text it was given as is, else the parsed document written out.
    std::string Text() const;

  private:
    struct Span {
        size_t begin = 0, end = 0;
    };
    bool Index();

    std::string text_;
    std::unordered_map<std::string, Span> spans_;
    mutable std::unordered_map<std::string, Json> values_;
    mutable std::optional<Json> whole_;
};

}  // namespace engine
