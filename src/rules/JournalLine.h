#pragma once
// One line of the move journal as the game writes it: "<seq> <kind> <int> <int> ...", the integers
// signed decimal int64. The kinds and their fields are the game's (player/MoveJournal.h); the server
// reads uploaded batches with the same code, so both sides agree on every byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

struct JournalLine {
    static constexpr std::string_view kKinds = "SNDPIRGK";
    static constexpr std::size_t kMaxFields = 64;  // a snapshot of a 32-row board has 41

    std::uint64_t seq = 0;
    char kind = 0;
    std::vector<std::int64_t> f;

    std::string Encode() const;
    // None for a line of another form: a kind not in kKinds, a field that is not a whole int64,
    // stray characters, or more than kMaxFields fields.
    static std::optional<JournalLine> Decode(std::string_view line);
    bool operator==(const JournalLine&) const = default;
};

}  // namespace rules
