// Handles of pictures and textures: the slot index in the low bits and the slot's generation
// above it. A freed handle names nothing from then on, and a freed slot waits behind many others
// before it is used again, so a handle somebody still holds never comes to name a new object.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

template <class T>
struct HandleTable {
  static constexpr int kIndexBits = 18;
  static constexpr int kIndexMask = (1 << kIndexBits) - 1;
  static constexpr int kLastGeneration = (1 << (31 - kIndexBits)) - 1;
  // Slots freed but not yet used again, before the oldest of them is taken.
  static constexpr size_t kResting = 4096;

  struct Entry {
    T value;
    int generation = 1;
    bool used = false;
  };
  std::vector<Entry> entries;
  std::deque<int> freed;

  T* find(int handle) {
    if (handle < 0) return nullptr;
    size_t index = (size_t)(handle & kIndexMask);
    if (index >= entries.size()) return nullptr;
    Entry& e = entries[index];
    return e.used && e.generation == handle >> kIndexBits ? &e.value : nullptr;
  }

  // A new handle holding value; -1 when every slot is in use.
  int store(T value) {
    int index = -1;
    if (freed.size() > kResting || (entries.size() > (size_t)kIndexMask && !freed.empty())) {
      index = freed.front();
      freed.pop_front();
    } else if (entries.size() <= (size_t)kIndexMask) {
      index = (int)entries.size();
      entries.emplace_back();
    } else {
      return -1;
    }
    Entry& e = entries[(size_t)index];
    e.value = std::move(value);
    e.used = true;
    return index | e.generation << kIndexBits;
  }

  void release(int handle) {
    if (!find(handle)) return;
    int index = handle & kIndexMask;
    Entry& e = entries[(size_t)index];
    e.value = T();
    e.used = false;
    e.generation = e.generation >= kLastGeneration ? 1 : e.generation + 1;
    freed.push_back(index);
  }

  // Frees everything; the generations go on, so handles from before stay dead.
  void releaseAll() {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].used) release((int)i | entries[i].generation << kIndexBits);
  }

  int live() const {
    int n = 0;
    for (const Entry& e : entries) n += e.used ? 1 : 0;
    return n;
  }
};
