// Any bytes as a stored player record, read as the model reads it at start-up: reading never
// crashes, and a record that reads writes JSON that reads back to the same JSON.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "player/ClassicGameData.h"

namespace {

void Check(bool ok, const char* invariant) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", invariant);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto record = ClassicGameData::Parse(text);
    if (!record) return 0;
    const std::string written = record->ToJsonText();
    const auto again = ClassicGameData::Parse(written);
    Check(again.has_value(), "a written record reads");
    Check(again->ToJsonText() == written, "a written record reads back to the same JSON");
    return 0;
}
