// The game state of the whole run: who plays, in which arrangement, and the per-player counters.
#pragma once

#include <array>
#include <cstdint>

#include "pc/real.h"

namespace korvanex {

template <typename T>
using PerPlayer = std::array<T, 2>;

// Game-wide and per-player fields. The two stored settings, GameMode and SoundLevel, live in the
// stored block (store/stored_block.h) and are read there.
struct GameState {
  uint8_t CurrentPlayer = 0;
  uint8_t BrakeFactor = 1;
  bool GameOver = false;
  bool TurnRunning = false;
  uint16_t LevelClock = 0;
  uint32_t FrameDeadline = 0;
  bool TitleDemo = true;
  bool BlockChanged = false;
  uint32_t TrickleDue = 0;

  PerPlayer<int16_t> Lives{};
  PerPlayer<uint16_t> Score{};
  PerPlayer<int16_t> Level{};
  PerPlayer<uint16_t> FreeShipAt{};
  PerPlayer<bool> BombReady{};
  PerPlayer<bool> GravityOn{};
  PerPlayer<bool> RisikoLevel{};
  PerPlayer<Real> LevelSpeed{};
  PerPlayer<int16_t> ShotCount{};
  PerPlayer<int16_t> HitCount{};
  PerPlayer<bool> HasClearedLevel{};
  PerPlayer<int16_t> SaucerLevel{};
  PerPlayer<uint16_t> SaucerPressure{};
  PerPlayer<uint8_t> EggCount{};
  PerPlayer<int16_t> TrickleLeft{};
  PerPlayer<int16_t> TrickleTotal{};
};

extern GameState Game;

// Back to the values the program starts with.
void ResetGameState();

// Ship and wreck colours: index p alone, or 2 + p when two play.
inline constexpr std::array<uint8_t, 4> ShipColours = {12, 12, 15, 14};
inline constexpr char GravityText[] = " Gravitation!!!";
inline constexpr int SpawnDistance = 200;
inline constexpr uint16_t FreeShipStep = 3000;
inline constexpr int16_t MostLives = 9;

// The current GameMode (from the stored block).
uint8_t GameMode();
// GameMode 2 or 3: both ships fly at once on player 0's level and objects.
bool TwoShipsAtOnce();
// The colour of player p's ship in the current arrangement.
uint8_t ShipColour(int p);

}  // namespace korvanex
