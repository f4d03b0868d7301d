#pragma once
// The rules core: every rule of the game as plain data and pure functions, standard library only,
// the same on every machine. The game's models read the documents into a Config; the game, the
// simulator and the server's replay play a State with moves.
//
// Usage
//   rules::Config config;                       // plain values; the models fill it from their documents
//   config.weights = {{rules::ShapeId::R1, {{10, 100}, {5, 1000}}}, ...};
//   config.lineBonus = {10, 30, 60};            // [k]: bonus of k + 1 lines (5·r·(r+1) is {10, 30, 60, ...})
//   config.levels = rules::LevelTable({100, 200, 300});
//   rules::State s = rules::NewState(config, seed);        // level 1, empty board, no pieces
//   rules::Outcome o = rules::Apply(s, config, rules::Move::NewGame());  // or Move::Deal()
//   o = rules::Apply(s, config, rules::Move::Place(slot, row, col));     // bottom-left of the shape's box
//   o.ok(), o.refused                          // a refused move changes nothing
//   o.cells, o.lines, o.points, o.newBest       // what the move placed, cleared and scored
//   o.levelBefore, o.levelAfter, o.boxes, o.packets  // levels passed, chests opened (with items), red
//   packets o.dealt, o.pieces, o.gameOver               // the slots after the move; no piece fits
//   rules::Apply(s, config, rules::Move::ChangePieces());   // items: new pieces (one a single square)
//   rules::Apply(s, config, rules::Move::DeletePiece(slot));   //        throw one piece away
//   rules::Apply(s, config, rules::Move::Revive());            // after a game over: pieces that fit the
//   holes auto [next, outcome] = rules::Step(s, config, move);       // the same, leaving `s` as it is
//   std::string bytes = rules::Serialize(s);   // about 100 bytes; rules::Deserialize(bytes) gives it back
//   std::string m = rules::Serialize(move);    // 1 to 4 bytes; rules::DeserializeMove
//
// Randomness: rules::Random (xoshiro256** seeded by SplitMix64, own unbiased bounded draw). A state
// carries two streams as plain integers, one for the pieces and one for the chests' items, so the
// pieces dealt never depend on when a chest opened. A chest's items are drawn when the move opens it
// and are added to the state's items at once (an ad's doubling is the caller's).
//
// Configuration: rules::Config holds plain values only; the game builds it from its models with
// GameRules::Config() (src/gameplay/GameRules.h), and a game's state with GameRules::State().
//
// Pieces: rules::kShapes (ids = the game's shape values), rules::Deal / DrawThree / FitHoles for the
// generator on its own, rules::FindFit / Fits / Place / FullLines / Clear on a rules::Board of any
// size up to 32 x 32.
#include "rules/Board.h"
#include "rules/CashRules.h"
#include "rules/Game.h"
#include "rules/Generator.h"
#include "rules/GiftRules.h"
#include "rules/LevelTable.h"
#include "rules/Random.h"
#include "rules/Shape.h"
