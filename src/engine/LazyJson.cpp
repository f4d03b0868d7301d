/*
 * Keeps a JSON object as text and parses a member only when it is asked for. Assigning text checks
 * it and Index notes where each top-level value lies; Find then parses that slice once and caches
 * the result. Once whole_ is filled, by assigning a parsed object or by calling Document, Find
 * answers from it instead.
 */
#include "engine/LazyJson.h"

namespace engine {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
size_t SkipBlanks(std::string_view t, size_t i) {
    while (i < t.size() && IsBlank(t[i]))
        ++i;
    return i;
}
// `i` at an opening quote; the position after the closing one.
size_t StringEnd(std::string_view t, size_t i) {
    // The character after a backslash is stepped over, so an escaped quote does not end the
    // string.
    for (++i; i < t.size() && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
    return i + 1;
}
// `i` at the start of a value; the position after its end.
size_t ValueEnd(std::string_view t, size_t i) {
    if (t[i] == '"') return StringEnd(t, i);
    if (t[i] == '{' || t[i] == '[') {
        // One counter serves both bracket kinds because the text is known to be balanced; strings
        // are skipped whole so that a brace inside one is not counted.
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = StringEnd(t, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return i;
    }
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !IsBlank(t[i]))
        ++i;
    return i;
}

}  // namespace

bool LazyJsonObject::Assign(std::string text) {
    // The library checks the text; the scan below may then rely on its being well formed.
    if (!Json::accept(text)) return false;
    // Built aside, so that valid JSON that is no object, such as [1], leaves the present contents
    // alone.
    LazyJsonObject next;
    next.text_ = std::move(text);
    if (!next.Index()) return false;
    *this = std::move(next);
    return true;
}

bool LazyJsonObject::Assign(Json document) {
    if (!document.is_object()) return false;
    // The old text must go, since Text would return it in preference to the new document.
    Clear();
    whole_ = std::move(document);
    return true;
}

void LazyJsonObject::Clear() {
    text_.clear();
    spans_.clear();
    values_.clear();
    whole_.reset();
}

bool LazyJsonObject::Index() {
    const std::string_view t = text_;
    size_t i = 0;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // the parser skips a byte-order mark too
    i = SkipBlanks(t, i);
    if (i >= t.size() || t[i] != '{') return false;
    i = SkipBlanks(t, i + 1);
    while (i < t.size() && t[i] == '"') {
        const size_t keyEnd = StringEnd(t, i);
        const std::string_view quoted = t.substr(i, keyEnd - i);
        std::string key = quoted.find('\\') == std::string_view::npos
                              ? std::string(quoted.substr(1, quoted.size() - 2))
                              : Json::parse(quoted).get<std::string>();
        i = SkipBlanks(t, SkipBlanks(t, keyEnd) + 1);  // past the colon
        const size_t end = ValueEnd(t, i);
        // Offsets stay valid when text_ is moved, as views might not. In {"a": 12} the span is 6
        // to 8; a repeated key keeps its last one.
        spans_[std::move(key)] = {i, end};
        i = SkipBlanks(t, end);
        if (i < t.size() && t[i] == ',') i = SkipBlanks(t, i + 1);
    }
    return true;
}

const Json* LazyJsonObject::Find(std::string_view key) const {
    if (whole_) {
        auto it = whole_->find(key);
        return it == whole_->end() ? nullptr : &*it;
    }
    const std::string k(key);
    if (auto it = values_.find(k); it != values_.end()) return &it->second;
    auto span = spans_.find(k);
    if (span == spans_.end()) return nullptr;
    const Span s = span->second;
    auto [it, added] =
        values_.emplace(k, Json::parse(std::string_view(text_).substr(s.begin, s.end - s.begin)));
    return &it->second;
}

const Json& LazyJsonObject::Document() const {
    static const Json kNone;
    if (!whole_ && !text_.empty()) whole_ = Json::parse(text_);
    return whole_ ? *whole_ : kNone;
}

std::string LazyJsonObject::Text() const {
    // Text that was assigned comes back byte for byte, even after Document has parsed it.
    if (!text_.empty()) return text_;
    return whole_ ? whole_->dump() : std::string();
}

}  // namespace engine
