#pragma once
// The seed each new game deals from. While the account is bound the server gives them ("game_seed":
// a game number and 16 hex digits it can derive again, so a player cannot pick a seed); one is kept
// ahead in the store so that a new game never waits on the network, even offline. Without one, a
// seed is drawn from the engine's random source (so a --seed run deals the same games every time).
//
// Stored form: "GAME_SEED_AHEAD" = JSON {"user": <account>, "game": <N>, "seed": "<16 hex digits>"}.
#include <cstdint>
#include <optional>
#include <string>

#include "events/Payload.h"
#include "util/Singleton.h"

class GameSeeds : public Singleton<GameSeeds> {
  public:
    static constexpr auto KEY = "GAME_SEED_AHEAD";
    static constexpr int kSourceLocal = 0;
    static constexpr int kSourceServer = 1;

    struct Seed {
        int source = kSourceLocal;
        std::uint64_t seed = 0;
        std::int64_t game = 0;  // the server's game number; 0 for a local seed
        bool operator==(const Seed&) const = default;
    };

    GameSeeds();
    ~GameSeeds();

    // The seed of the game starting now: the one held for the record's account, else a local one.
    // The held one leaves the store with the caller's save (the new game's); another is asked for.
    Seed Take();
    // The server's seed held for the next game, if any (for the record's account).
    std::optional<Seed> Ahead() const;
    // "<16 lowercase hex digits>" as a number; none for anything else.
    static std::optional<std::uint64_t> ParseSeed(const std::string& hex);

  private:
    void Fetch();
    void OnBound(const Payload&);
    void OnDisconnected(const Payload&);
    void OnReply(const Payload& result);

    bool _asking = false;  // a request is on its way
};
