#pragma once
// Chooses the shapes of the three pieces offered to the player: weighted by the game score in normal
// play, fitted to the board's holes after a revive, or taken from a queue when testing. The rules
// are the rules core's (rules/Generator.h), drawn from its random source: one stream for the pieces
// and one for the chests' items, as a rules::State carries them. Both are seeded from the engine's
// generator when the generator is made, or by Seed (the game's --seed), so a seed deals the same
// pieces on every machine.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "player/GameConfig.h"
#include "player/MatrixData.h"
#include "rules/Generator.h"
#include "rules/Random.h"
#include "util/IntGrid.h"
#include "util/Singleton.h"

class MatrixGenerator : public Singleton<MatrixGenerator> {
  public:
    // Shape -> weight, in the order of the weight rows.
    using WeightMap = std::vector<std::pair<MatrixType, int>>;
    // Three shared records of the shape table.
    using Matrixs = std::array<const MatrixData*, 3>;

    MatrixGenerator();

    std::vector<Weight> weightScoreMap;                      // set when the game scene starts
    std::optional<std::deque<MatrixType>> generateSequence;  // shapes queued ahead of the draw

    // The next three shapes for a game at this score.
    Matrixs GetMatrixs(int score);
    // Every configured shape's weight at this score. A row without pairs and a second row for a shape
    // are skipped (logged); a negative weight counts as 0.
    WeightMap GetWeightMapByScore(int score) const;
    // One weighted draw from the pieces' stream; R1 (logged) when no weight is above 0.
    MatrixType SelectFromWeigetMap(const WeightMap& map) const;
    // Three shapes that leave a move when the board has one: drawn again until one fits (up to
    // `attempts` times), else the ones that fit the holes. The test queue is not used.
    Matrixs Deal(const IntGrid& board, int score, int attempts);
    // The three shapes offered after a revive: the largest that fit the board's holes, then R1.
    Matrixs GetFitMatrixs(const IntGrid& board);
    // Replaces the test queue. Values that are no shape are dropped (logged).
    void SetGenerateSequence(std::span<const MatrixType> types);
    // The 4-connected cells equal to `value` around (x, y) = (row, col), in fill order.
    std::vector<std::pair<int, int>> FindShape(const IntGrid& m, int x, int y, int value);

    // The random streams, as plain integers (a journal records them with every deal). Seed sets both
    // as rules::NewState does: the pieces' from the seed, the chests' from seed ^ kChestSeedSalt.
    void Seed(uint64_t seed);
    const rules::Random::State& GetRandomState() const { return _random.GetState(); }
    void SetRandomState(const rules::Random::State& state) { _random.SetState(state); }
    const rules::Random::State& GetChestRandomState() const { return _chestRandom.GetState(); }
    void SetChestRandomState(const rules::Random::State& state) { _chestRandom.SetState(state); }
    rules::Random& ChestRandom() { return _chestRandom; }

  private:
    void FloodFill(const IntGrid& m, int x, int y, int value, std::vector<std::pair<int, int>>& out);
    static const MatrixData* Record(MatrixType type);

    static Matrixs Records(const rules::Pieces& pieces);

    IntGrid _cacheMatrix;  // scratch marks of the flood fill
    mutable rules::Random _random;
    rules::Random _chestRandom;
};
