// The per-player object lists and their records: creating, unlinking, freeing and counting objects.
#include "objects/space_object.h"

#include "gameplay/game_state.h"
#include "objects/object_pool.h"
#include "objects/shapes.h"
#include "pc/graphics.h"

namespace korvanex {

// Links objects into one singly linked list per player, with the records of both coming from a
// single bounded pool. CreateObject appends at the tail and publishes the record through
// NewestObject, which a caller such as TrickleSpawn then adjusts. RemoveObject draws the outline
// in colour 0, offers the object to the wreck slots, unlinks it and frees it. Code that frees
// records must also mend the heads, tails and NewestObject, which are plain pointers into the
// pool.
std::array<SpaceObject*, 2> ObjectHead{};
std::array<SpaceObject*, 2> ObjectTail{};
SpaceObject* NewestObject = nullptr;

namespace {

ObjectPool& Pool() {
  static ObjectPool pool(DefaultObjectPoolCapacity);
  return pool;
}

uint8_t CreationColour(int size) {
  switch (size) {
    case 8:
      return 13;
    case 13:
      return 11;
    case 18:
      return 10;
    default:
      return 15;
  }
}

void EmptyLists() {
  ObjectHead = {};
  ObjectTail = {};
  NewestObject = nullptr;
}

}  // namespace

void SetObjectPoolCapacity(int capacity) {
  // The pointers go first, so none is left on a record the pool has freed.
  EmptyLists();
  Pool().SetCapacity(capacity);
}

int LiveObjectCount() {
  return Pool().LiveCount();
}

int ObjectPoolCapacity() {
  return Pool().Capacity();
}

void ResetObjects() {
  EmptyLists();
  if (Pool().Capacity() != DefaultObjectPoolCapacity) {
    Pool().SetCapacity(DefaultObjectPoolCapacity);
  } else {
    Pool().FreeAll();
  }
  ClearWrecks(0);
  // ClearWrecks does not touch this number, so it is reset separately.
  ShipWreckSlot = 0;
}

void CreateObject(int x, int y, int size, int player, int timer) {
  SpaceObject* object = (player == 0 || player == 1) ? Pool().Allocate() : nullptr;
  // Set before the null test, so after a failure callers see null and not the previous object.
  NewestObject = object;
  if (object == nullptr) return;
  object->X = x;
  object->Y = y;
  RandomSpeed(*object);
  MakeShape(object->Shape, size, 1);
  object->Outline = object->Shape;
  object->Size = static_cast<int16_t>(size);
  object->LineStyle = 0;
  object->LinePattern = 65535;
  object->Colour = CreationColour(size);
  // Smaller objects fly faster: 1.2 times for every step of five below size 15.
  for (int s = size; s < 15; s += 5) {
    // Size 8 passes twice (s = 8, 13) for a factor of 1.44, size 13 once for 1.2, size 18 not at
    // all.
    object->VX *= 1.2;
    object->VY *= 1.2;
  }
  object->Timer = static_cast<int16_t>(timer & 0xFF);  // -1 means 255
  object->State = 0;
  object->HitPoints = 0;
  object->Next = nullptr;
  if (ObjectHead[player] == nullptr) {
    ObjectHead[player] = object;
  } else {
    ObjectTail[player]->Next = object;
  }
  ObjectTail[player] = object;
}

void FreeObjects(int player) {
  if (player == 0 || player == 1) {
    SpaceObject* object = ObjectHead[player];
    while (object != nullptr) {
      // Read before Free gives the record back to the pool.
      SpaceObject* next = object->Next;
      Pool().Free(object);
      object = next;
    }
    ObjectHead[player] = nullptr;
    ObjectTail[player] = nullptr;
    // The newest object may be in the other player's list; then it is still live and stays.
    if (!Pool().IsLive(NewestObject)) NewestObject = nullptr;
  }
  ClearWrecks(0);
}

// Null also comes back for an object in neither list; nothing is drawn, stored or freed then.
SpaceObject* RemoveObject(SpaceObject& object) {
  // The object belongs to the current player's list; the other list is searched only as a
  // safeguard, so that a stray call can never leave a freed record linked.
  int player = Game.CurrentPlayer & 1;
  SpaceObject* before = nullptr;
  SpaceObject* found = ObjectHead[player];
  while (found != nullptr && found != &object) {
    before = found;
    found = found->Next;
  }
  if (found == nullptr) {
    player = 1 - player;
    before = nullptr;
    found = ObjectHead[player];
    while (found != nullptr && found != &object) {
      before = found;
      found = found->Next;
    }
    if (found == nullptr) return nullptr;
  }

  SetColor(0);
  DrawPoly(7, object.Outline.data());
  // The colour sets the debris timer: 13 gives 5, 10 gives 8. The record is copied here, so this
  // must precede Free.
  StoreWreck(object, 18 - object.Colour);

  if (before == nullptr) {
    ObjectHead[player] = object.Next;
  } else {
    before->Next = object.Next;
  }
  // Removing a list's only object leaves before null, so head and tail both become null.
  if (ObjectTail[player] == &object) ObjectTail[player] = before;
  if (NewestObject == &object) NewestObject = nullptr;
  Pool().Free(&object);
  return before;
}

int ObjectCount(int player) {
  if (player != 0 && player != 1) return 0;
  int count = 0;
  for (const SpaceObject* object = ObjectHead[player]; object != nullptr; object = object->Next) {
    ++count;
  }
  return count;
}

}  // namespace korvanex
