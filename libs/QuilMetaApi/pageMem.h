// pageMemC: the paged array of the model layer's result lists and caches. Elements live on pages
// of PageSize elements that are never moved, so an element's address stays valid while the array
// grows (insert and remove move elements between slots). Element i lies on page i / PageSize at
// slot i % PageSize. A page's elements are constructed when the page is allocated and destroyed
// by clear(); slots beyond the element count hold default values.
//
// Pages and the page table come from QuilMemAlloc. When memory runs out, add and insert change
// nothing and answer false; an element constructor that throws passes its exception on, the page
// it was building destroyed. One thread at a time; the owner (the caller for result lists) frees
// the array with clear() or its destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "QuilCadSystem/memman.h"

namespace pagemem {

// Test hook: while not negative, the number of page and page-table allocations the calling thread
// may still make; every one beyond fails as when memory runs out. Negative (the default): no
// limit. Per thread, so that a test limits only its own arrays.
inline constinit thread_local int64_t allocationsLeft = -1;

// A block for a page or a page table, or null.
inline void* allocate(size_t bytes) {
  if (allocationsLeft == 0) return nullptr;
  if (allocationsLeft > 0) --allocationsLeft;
  return QuilMemAlloc(bytes);
}

// Sets the calling thread's allocationsLeft while it lives, then lifts the limit.
class allocationLimitC {
 public:
  explicit allocationLimitC(int64_t allowed) { allocationsLeft = allowed; }
  ~allocationLimitC() { allocationsLeft = -1; }
  allocationLimitC(const allocationLimitC&) = delete;
  allocationLimitC& operator=(const allocationLimitC&) = delete;
};

}  // namespace pagemem

template <class T, uint32_t PageSize = 8>
class pageMemC {
  static_assert(PageSize > 0);

 public:
  pageMemC() noexcept = default;
  // A copy has its own pages with copies of the elements, in the same order; it is empty when
  // memory runs out.
  pageMemC(const pageMemC& other) { copyFrom(other); }
  pageMemC& operator=(const pageMemC& other) {
    if (this != &other) {
      clear();
      copyFrom(other);
    }
    return *this;
  }
  ~pageMemC() { clear(); }

  uint32_t count() const noexcept { return count_; }
  bool isEmpty() const noexcept { return count_ == 0; }
  uint32_t pageCount() const noexcept { return pages_; }
  // Size of the page table in bytes (room for pages not allocated yet included).
  size_t tableBytes() const noexcept { return tableBytes_; }

  // Element access; index below count() (slots of allocated pages beyond it hold defaults).
  T& operator[](uint32_t index) noexcept { return table_[index / PageSize][index % PageSize]; }
  const T& operator[](uint32_t index) const noexcept { return table_[index / PageSize][index % PageSize]; }
  T& at(uint32_t index) noexcept { return (*this)[index]; }
  const T& at(uint32_t index) const noexcept { return (*this)[index]; }

  // Appends a copy of value, with one more page when the last one is full.
  [[nodiscard]] bool add(const T& value) {
    if (count_ == capacity() && !grow()) return false;
    (*this)[count_] = value;
    ++count_;
    return true;
  }

  // Appends a default element (0 for numbers) and answers its slot, which a caller fills later;
  // null when memory runs out. The slot stays valid while elements are appended.
  [[nodiscard]] T* addDummy() {
    if (!add(T())) return nullptr;
    return &(*this)[count_ - 1];
  }

  // Inserts a copy of value at position (at most count()); the elements from there move up.
  [[nodiscard]] bool insert(uint32_t position, const T& value) {
    if (position > count_) return false;
    if (count_ == capacity() && !grow()) return false;
    for (uint32_t k = count_; k > position; --k) (*this)[k] = std::move((*this)[k - 1]);
    (*this)[position] = value;
    ++count_;
    return true;
  }

  // The names other callers use for insert and remove.
  [[nodiscard]] bool insertAt(uint32_t position, const T& value) { return insert(position, value); }
  bool removeAt(uint32_t position) { return remove(position); }

  // Removes the element at position; the following ones move down.
  bool remove(uint32_t position) {
    if (position >= count_) return false;
    for (uint32_t k = position; k + 1 < count_; ++k) (*this)[k] = std::move((*this)[k + 1]);
    --count_;
    (*this)[count_] = T();
    return true;
  }

  // Count 0; the pages stay for the next elements.
  void removeAll() {
    if constexpr (!std::is_trivially_copyable_v<T>) {
      for (uint32_t k = 0; k < count_; ++k) (*this)[k] = T();
    }
    count_ = 0;
  }

  // One more page. The page table grows geometrically, so adding n elements copies the table
  // O(n / PageSize) entries in all, not O((n / PageSize)^2).
  bool grow() {
    if (pages_ == tableEntries()) {
      size_t entries = pages_ ? size_t{pages_} * 2 : 4;
      auto* table = static_cast<T**>(pagemem::allocate(entries * sizeof(T*)));
      if (!table) return false;
      for (uint32_t k = 0; k < pages_; ++k) table[k] = table_[k];
      QuilMemFree(table_);
      table_ = table;
      tableBytes_ = entries * sizeof(T*);
    }
    auto* page = static_cast<T*>(pagemem::allocate(sizeof(T) * PageSize));
    if (!page) return false;
    // Element by element; when a constructor throws, the elements built so far are destroyed and
    // the page is freed before the exception leaves (the array is as it was).
    uint32_t built = 0;
    try {
      for (; built < PageSize; ++built) new (page + built) T();
    } catch (...) {
      while (built > 0) page[--built].~T();
      QuilMemFree(page);
      throw;
    }
    table_[pages_++] = page;
    return true;
  }

  // Destroys every element and frees every page and the table.
  void clear() noexcept {
    for (uint32_t p = 0; p < pages_; ++p) {
      for (uint32_t k = 0; k < PageSize; ++k) table_[p][k].~T();
      QuilMemFree(table_[p]);
    }
    QuilMemFree(table_);
    table_ = nullptr;
    tableBytes_ = 0;
    pages_ = 0;
    count_ = 0;
  }

 private:
  uint32_t capacity() const noexcept { return pages_ * PageSize; }
  size_t tableEntries() const noexcept { return tableBytes_ / sizeof(T*); }

  void copyFrom(const pageMemC& other) {
    for (uint32_t k = 0; k < other.count_; ++k) {
      if (!add(other[k])) {
        clear();
        return;
      }
    }
  }

  T** table_ = nullptr;
  size_t tableBytes_ = 0;
  uint32_t pages_ = 0;
  uint32_t count_ = 0;
};
