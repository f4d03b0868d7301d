// Any bytes: parsed as JSON (malformed input gives a discarded value) and read with every
// accessor along paths made of the document's own keys and strings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/NodelEx.h"

namespace {

constexpr size_t kMaxNodes = 256;
constexpr size_t kMaxKeys = 24;

void ReadNode(const Json* node) {
    (void)NodelEx::GetInt(node);
    (void)NodelEx::Getlong(node);
    (void)NodelEx::GetDouble(node);
    (void)NodelEx::GetFloat(node);
    (void)NodelEx::GetString(node);
    (void)NodelEx::GetBool(node);
    (void)NodelEx::GetIntArray(node);
    (void)NodelEx::ToArray<int>(node);
    (void)NodelEx::ToArray<std::int64_t>(node);
    (void)NodelEx::ToArray<double>(node);
    (void)NodelEx::ToArray<float>(node);
    (void)NodelEx::ToArray<bool>(node);
    (void)NodelEx::ToArray<std::string>(node);
    (void)NodelEx::ToArray<Json>(node);
}

template <class... Keys>
void ReadPath(const Json& doc, const Keys&... path) {
    ReadNode(NodelEx::Get(doc, path...));
    (void)NodelEx::GetInt(doc, path...);
    (void)NodelEx::Getlong(doc, path...);
    (void)NodelEx::GetDouble(doc, path...);
    (void)NodelEx::GetFloat(doc, path...);
    (void)NodelEx::GetString(doc, path...);
    (void)NodelEx::GetBool(doc, path...);
    (void)NodelEx::GetIntArray(doc, path...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json doc = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);

    // Walk the document breadth-first, keeping its nodes and the texts of its keys and strings.
    std::vector<const Json*> nodes{&doc};
    std::vector<std::string> keys;
    for (size_t i = 0; i < nodes.size() && nodes.size() < kMaxNodes; ++i) {
        const Json& node = *nodes[i];
        if (node.is_string() && keys.size() < kMaxKeys) keys.push_back(node.get<std::string>());
        if (!node.is_structured()) continue;
        for (auto it = node.begin(); it != node.end() && nodes.size() < kMaxNodes; ++it) {
            if (node.is_object() && keys.size() < kMaxKeys) keys.push_back(it.key());
            nodes.push_back(&*it);
        }
    }
    // The raw bytes, cut at '/', give paths even when the input is not JSON.
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    for (size_t from = 0; from <= raw.size() && keys.size() < kMaxKeys;) {
        const size_t to = std::min(raw.find('/', from), raw.size());
        keys.emplace_back(raw.substr(from, to - from));
        from = to + 1;
    }

    ReadNode(nullptr);
    for (const Json* node : nodes)
        ReadNode(node);
    for (size_t i = 0; i < keys.size(); ++i) {
        ReadPath(doc, keys[i]);
        if (i + 1 < keys.size()) ReadPath(doc, keys[i], keys[i + 1]);
        if (i + 2 < keys.size()) ReadPath(doc, keys[i], keys[i + 1], keys[i + 2]);
    }
    return 0;
}
