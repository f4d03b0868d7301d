#pragma once
// The journal of every move: deals, placements, item uses, revives, game overs and new games, each
// with what the game computed, appended to the preference store in the save of the record.
//
// Stored form (keys of their own; the record is never touched):
//   "JOURNAL_INDEX"       JSON {"v":1,"next":<seq>,"acked":<seq>,"games":[[<game>,<parts>,<bytes>],...]}
//   "JOURNAL_<game>_<n>"  up to kPartEntries lines "<seq> <kind> <int> <int> ..." (see Entry)
// A move rewrites only the last part of its game and the index, a few hundred bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/ClassicGameData.h"
#include "util/IntGrid.h"

class MoveJournal {
  public:
    static constexpr const char* INDEX_KEY = "JOURNAL_INDEX";
    static constexpr const char* PART_PREFIX = "JOURNAL_";
    // "<entry> <why>": the first entry of a journal that did not replay to its record.
    static constexpr const char* MISMATCH_KEY = "JOURNAL_REPLAY_MISMATCH";
    static constexpr std::size_t kCapBytes = 256 * 1024;  // all games together, by default
    static void SetCapBytes(std::size_t bytes);           // a smaller journal for a small disk
    static std::size_t CapBytes();
    static constexpr int kPartEntries = 32;

    // One entry. Kinds and their numbers:
    //   'S' snapshot (a game's first state, or the record taken over):
    //       score highscore totalscore level slot0 slot1 slot2 rows row bits...
    //   'N' new game: the same fields as 'S'
    //   'K' game seed, right after 'N': source seed game (source 1: the server's game_seed number
    //       `game`; source 0: drawn locally, game 0). The generator is seeded with it before the deal.
    //   'D' deal: slot0 slot1 slot2, then the generator's random state
    //   'P' placement: slot row col | cells lines points levelAfter boxes packets
    //   'I' item use: type slot
    //   'R' revive: score
    //   'G' game over: score
    struct Entry {
        std::uint64_t seq = 0;
        char kind = 0;
        std::vector<std::int64_t> f;
        bool operator==(const Entry&) const = default;
    };
    struct Outcome {
        int cells = 0, lines = 0, points = 0, levelAfter = 0, boxes = 0, packets = 0;
    };

    // Appends change the store only; the caller's save commits them with the record.
    static void Snapshot(const ClassicGameData& record);
    static void NewGame(const ClassicGameData& record);
    static void GameSeed(int source, std::uint64_t seed, std::int64_t game);
    static void Deal(const std::vector<int>& slots);
    static void Place(int slot, int row, int col, const Outcome& outcome);
    static void UseItem(int type, int slot);
    static void Revive(int score);
    static void GameOver(int score);

    // The server has every entry up to `seq`: older games may go when the journal is over its cap.
    static void Acknowledge(std::uint64_t seq);
    static std::uint64_t Acknowledged();
    // The number of the newest entry; 0 when there is none.
    static std::uint64_t LastEntry();
    // The entries numbered `seq` and later that the journal still holds, oldest first.
    static std::vector<Entry> From(std::uint64_t seq);

    // The entries of the game being played (from its first state on); empty without a journal.
    // `damaged` is set when a part could not be read (it is kept aside; the entries before it remain).
    static std::vector<Entry> CurrentGame(bool* damaged = nullptr);
    static std::vector<Entry> All();
    static bool Empty();
    static std::size_t Bytes();  // stored, index included

    // The generator's random state as the journal records it. FIXME: the generator's own state once
    // it has one; today the engine's generator, which deals the pieces.
    static std::vector<std::int64_t> RandomState();

    static std::string Encode(const Entry& e);
    static std::optional<Entry> Decode(const std::string& line);

  private:
    static void Append(char kind, std::vector<std::int64_t> f, bool newGame);
};
