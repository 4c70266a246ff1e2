// Space objects: the record, the per-player lists, the pool they come from, the wreck slots.
#pragma once

#include <array>
#include <cstdint>

#include "pc/real.h"

namespace korvanex {

struct SpaceObject {
  Real X = 0;
  Real Y = 0;
  Real VX = 0;
  Real VY = 0;
  std::array<Point, 7> Outline{};
  std::array<Point, 7> Shape{};
  int16_t Size = 0;
  int16_t Timer = 0;
  int16_t State = 0;
  uint8_t HitPoints = 0;
  uint8_t Colour = 0;
  uint8_t LineStyle = 0;
  uint16_t LinePattern = 65535;
  SpaceObject* Next = nullptr;  // non-owning: the next object of the same list; the pool owns all
};

inline constexpr int16_t EggState = -999;
inline constexpr uint8_t ShipDebrisHitPoints = 99;
inline constexpr int WreckSlotCount = 9;

// First and last object of each player's list (null when empty); non-owning views into the pool.
extern std::array<SpaceObject*, 2> ObjectHead;
extern std::array<SpaceObject*, 2> ObjectTail;
// The object most recently made by CreateObject, null when that allocation failed.
extern SpaceObject* NewestObject;
// Wreck slots 1..9 are Wrecks[0..8]; a slot is free when its Size is 0.
extern std::array<SpaceObject, WreckSlotCount> Wrecks;
// The slot (1..9) showing a ship's debris, 0 when none.
extern uint8_t ShipWreckSlot;

// Objects come from a bounded pool; an allocation past its capacity fails.
inline constexpr int DefaultObjectPoolCapacity = 400;
void SetObjectPoolCapacity(int capacity);  // frees every object; for tests
int LiveObjectCount();
int ObjectPoolCapacity();

// Frees all objects, empties both lists and the wreck slots.
void ResetObjects();

// Appends a new object to the player's list and makes it NewestObject (null when the pool is full).
// The timer is a byte: -1 means 255.
void CreateObject(int x, int y, int size, int player, int timer);
// Copies an ordinary object (State 0) into the first free wreck slot with the given timer; answers
// that slot's number 1..9, or 10 when all nine are busy.
int StoreWreck(const SpaceObject& object, int timer);
// Slot 0 empties all nine slots, 1..9 that one; an emptied slot has every field zero.
void ClearWrecks(int slot);
// Frees the player's objects and empties every wreck slot (they serve both players).
void FreeObjects(int player);
// Erases, wrecks, unlinks and frees an object of the current player's list. Returns its
// predecessor, or null when it was the head: a walk goes on with that one's Next (or the head).
SpaceObject* RemoveObject(SpaceObject& object);
void WreckShip(int player);

// Number of objects in a player's list.
int ObjectCount(int player);

}  // namespace korvanex
