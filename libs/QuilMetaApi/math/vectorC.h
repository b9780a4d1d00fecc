// vectorC<T>: an owned array of values, as the model layer hands out the numbers of a value list.
// A new array is zero-filled; copies copy the values. The caller owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class vectorC {
 public:
  vectorC() = default;
  explicit vectorC(uint32_t count) : values_(count, T()) {}

  uint32_t count() const { return static_cast<uint32_t>(values_.size()); }
  // The size in bytes: count() times the size of T.
  size_t getSize() const { return values_.size() * sizeof(T); }
  bool isEmpty() const { return values_.empty(); }
  T* data() { return values_.data(); }
  const T* data() const { return values_.data(); }
  T& operator[](uint32_t index) { return values_[index]; }
  const T& operator[](uint32_t index) const { return values_[index]; }
  void add(const T& value) { values_.push_back(value); }

 private:
  std::vector<T> values_;
};
