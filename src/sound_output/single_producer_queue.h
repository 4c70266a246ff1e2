// A fixed-size queue from one thread to one other without locks: the sound card's thread never
// waits.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace korvanex {

// One thread pushes, one other thread peeks and pops; neither ever blocks. Capacity is a power of
// two; a push into a full queue fails and leaves the queue as it was.
template <typename T, size_t Capacity>
class SingleProducerQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");

 public:
  // Producer side.
  bool Push(const T& item) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
    items_[head & (Capacity - 1)] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: the oldest item, left in the queue.
  std::optional<T> Front() const {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (head_.load(std::memory_order_acquire) == tail) return std::nullopt;
    return items_[tail & (Capacity - 1)];
  }
  // Consumer side: drops the oldest item (there must be one).
  void Pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

  // Either side: nothing waits (a snapshot; the other side may change it at once).
  bool Empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }

 private:
  std::array<T, Capacity> items_{};
  // Counters run freely; their difference is the number of items. Apart, so the two threads do
  // not share a cache line.
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace korvanex
