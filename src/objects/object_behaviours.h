// The behaviour of each kind of space object, run by UpdateObjects between moving and drawing it.
#pragma once

#include <cstdint>

#include "objects/space_object.h"

namespace korvanex {

// What a behaviour did with its object: when it removed it, where the walk goes on (the removed
// object's predecessor, or null for "before the head").
struct BehaviourOutcome {
  bool Removed = false;
  SpaceObject* Before = nullptr;
};

// Size 6.
BehaviourOutcome ShotBehaviour(SpaceObject& object);
// Size 8: ordinary, chasing and swelling small rocks, saucers, burst pulsating objects.
BehaviourOutcome SmallObjectBehaviour(SpaceObject& object);
// Size 13: blue and jittering phases.
void MediumRockBehaviour(SpaceObject& object);
// Size 18: faces, open mouths that fire, laying and keeping eggs, waking.
void LargeRockBehaviour(SpaceObject& object);
// Every other size: growing, turning, boiling and bursting into shots.
void PulsatingBehaviour(SpaceObject& object);

// Erases an awake large rock's face as it was drawn on the last frame, at its present place.
void EraseFace(const SpaceObject& object);

// One step of the debris in the wreck slots, taken on frames whose tick count is odd.
void AnimateWrecks(uint32_t tick);

}  // namespace korvanex
