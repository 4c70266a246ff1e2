// A bounded pool of space objects: storage reserved once, handing out records until it is full.
#pragma once

#include <cstddef>
#include <vector>

#include "objects/space_object.h"

namespace korvanex {

class ObjectPool {
 public:
  explicit ObjectPool(int capacity) { SetCapacity(capacity); }

  // Drops every record and makes room for exactly `capacity` (at least 0) of them.
  void SetCapacity(int capacity);
  // Every record free again; the capacity stays.
  void FreeAll();

  // A fresh record, or null when all records are in use.
  SpaceObject* Allocate();
  // Gives a record back; records that are not live ones of this pool are left alone.
  void Free(SpaceObject* object);
  // Whether the record is one of this pool's records now in use.
  bool IsLive(const SpaceObject* object) const;

  int Capacity() const { return static_cast<int>(records_.size()); }
  int LiveCount() const { return Capacity() - static_cast<int>(freeSlots_.size()); }

 private:
  // The slot index of a record of this pool, or -1.
  int SlotOf(const SpaceObject* object) const;

  std::vector<SpaceObject> records_;  // never resized while records are handed out
  std::vector<int> freeSlots_;        // a stack; the slot on top is handed out next
  std::vector<bool> live_;
};

}  // namespace korvanex
