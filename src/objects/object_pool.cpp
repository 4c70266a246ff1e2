// The bounded object pool: fixed storage, a stack of free slots and a live mark per slot.
#include "objects/object_pool.h"

#include <algorithm>
#include <functional>

namespace korvanex {

void ObjectPool::SetCapacity(int capacity) {
  const auto count = static_cast<size_t>(std::max(capacity, 0));
  records_.assign(count, SpaceObject{});
  live_.assign(count, false);
  freeSlots_.clear();
  freeSlots_.reserve(count);
  FreeAll();
}

void ObjectPool::FreeAll() {
  freeSlots_.clear();
  // Highest slot at the bottom, so records are handed out from slot 0 upwards.
  for (int slot = Capacity() - 1; slot >= 0; --slot) freeSlots_.push_back(slot);
  std::fill(live_.begin(), live_.end(), false);
}

SpaceObject* ObjectPool::Allocate() {
  if (freeSlots_.empty()) return nullptr;
  const int slot = freeSlots_.back();
  freeSlots_.pop_back();
  live_[slot] = true;
  records_[slot] = SpaceObject{};
  return &records_[slot];
}

void ObjectPool::Free(SpaceObject* object) {
  const int slot = SlotOf(object);
  if (slot < 0 || !live_[slot]) return;
  live_[slot] = false;
  records_[slot].Next = nullptr;
  freeSlots_.push_back(slot);
}

bool ObjectPool::IsLive(const SpaceObject* object) const {
  const int slot = SlotOf(object);
  return slot >= 0 && live_[slot];
}

int ObjectPool::SlotOf(const SpaceObject* object) const {
  if (object == nullptr || records_.empty()) return -1;
  const SpaceObject* first = records_.data();
  const SpaceObject* end = first + records_.size();
  // std::less gives a total order even for pointers outside the storage.
  if (std::less<const SpaceObject*>{}(object, first) ||
      !std::less<const SpaceObject*>{}(object, end)) {
    return -1;
  }
  return static_cast<int>(object - first);
}

}  // namespace korvanex
