// Argument lists of calls by name: mzComVariantArrayC holds one handle of the core's variant
// array service, and mzComVariantRefC is a writable reference to one element. Elements are
// copies: reading one gives a variant of its own, writing one copies the variant in. Without a
// variant array service ("Error Load Service:getVariantArrayService") nothing is called: lists
// hold no handle, count() is 0 and changes answer 1. A list is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComVariant.h"
#include "quilcore/mzIVariantArrayService.h"

class mzComVariantRefC;

class mzComVariantArrayC {
 public:
  // An empty list.
  mzComVariantArrayC();
  mzComVariantArrayC(const mzComVariantArrayC& other);
  // Takes other's handle; other holds none afterwards. Cheap, and safe because no element
  // reference into a list that is only being made can exist.
  mzComVariantArrayC(mzComVariantArrayC&& other) noexcept;
  ~mzComVariantArrayC();
  // The elements become copies of other's; the handle stays, so an element reference taken from
  // the target (at) before the assignment goes on writing into this list. A move assignment
  // copies too and leaves the source as it was.
  mzComVariantArrayC& operator=(const mzComVariantArrayC& other);
  mzComVariantArrayC& operator=(mzComVariantArrayC&& other) noexcept;

  // New elements are empty variants.
  unsigned resize(int32_t count);
  // 0 when the service gives nothing.
  int32_t count() const;
  void append(const mzComVariantC& value);
  // append, answering the service's status.
  unsigned add(const mzComVariantC& value);
  // A reference to the element at the index (it holds no handle when the index is outside).
  mzComVariantRefC at(int32_t index) const;
  unsigned removeAt(int32_t index);
  // Removes every element; the list can be filled again.
  void clear() { (void)resize(0); }

  // The handle (0 for none); borrowed.
  mzVariantArrayH handle() const noexcept { return handle_; }

 private:
  mzVariantArrayH handle_ = nullptr;
};

// One element of a list: a variant holding a copy of the element. Assigning to it writes the
// element and reads the copy again. It must not outlive the list.
class mzComVariantRefC : public mzComVariantC {
 public:
  mzComVariantRefC(mzVariantArrayH list, int32_t index);
  mzComVariantRefC(const mzComVariantRefC& other) = default;

  mzComVariantRefC& operator=(const mzComVariantC& value);
  mzComVariantRefC& operator=(const mzComVariantRefC& value) {
    return *this = static_cast<const mzComVariantC&>(value);
  }
  // Any value a variant can be made from.
  template <class T>
  mzComVariantRefC& operator=(const T& value) {
    return *this = mzComVariantC(value);
  }

  int32_t index() const noexcept { return index_; }

 private:
  void read();

  mzVariantArrayH list_;
  int32_t index_;
};
