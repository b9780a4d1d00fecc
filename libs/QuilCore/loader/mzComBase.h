// The reference-counted bases of every component object the base library implements:
//   PMemManager      class-level allocation through QuilMemAlloc / QuilMemFree;
//   mzComRefObjectC  the atomic reference count;
//   mzComBaseC       the counted implementation of mzIUnknown, optionally aggregated into an
//                    outer object.
// Objects are created with count 0; the creator's first mzComPtrC brings it to 1 and the
// release that brings it back to 0 deletes the object. Any thread may add and release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

// Every class derived from it is allocated by the core allocator and freed through it by its
// deleting destructor.
class PMemManager {
 public:
  // Throws std::bad_alloc when the allocator has no block.
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete(void*, void*) noexcept {}
};

// The count: 32-bit signed, changed only by atomic adds.
class mzComRefObjectC : public PMemManager {
 public:
  mzComRefObjectC() noexcept = default;
  // A copy is a new object: its count starts at 0.
  mzComRefObjectC(const mzComRefObjectC&) noexcept {}
  mzComRefObjectC& operator=(const mzComRefObjectC&) noexcept { return *this; }

  // The count as last stored; a snapshot only.
  int32_t refCount() const noexcept;

 protected:
  // Atomic add of +1 / -1; answers the new count.
  int32_t incrementRef() noexcept;
  int32_t decrementRef() noexcept;

 private:
  int32_t volatile refCount_ = 0;
};

class mzComBaseC : public mzIUnknown, public mzComRefObjectC {
 public:
  mzComBaseC() noexcept = default;
  mzComBaseC(const mzComBaseC&) = delete;
  mzComBaseC& operator=(const mzComBaseC&) = delete;

  // "mzIUnknown": out gets getIUnknown() with a reference added, 0. Other identifiers go to the
  // outer object when there is one; else 1 and out is untouched.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return InternalAddRef(); }
  // InternalRelease(false).
  unsigned release() override { return InternalRelease(false); }
  virtual ~mzComBaseC() = default;
  // Runs once, just before the deleting destructor, with the count set back to 1, so that
  // addRef / release made here or in the destructors cannot start a second deletion.
  virtual void onBeforeDelete() {}

  // With an outer object its addRef; else the atomic increment. Answers the new count.
  unsigned InternalAddRef() noexcept;
  // With an outer object its release. Else the atomic decrement; when it gives 0 and keepAlive is
  // false the object is deleted (onBeforeDelete first). Answers the decremented count, so 0 for a
  // deleted object; with keepAlive the count may stay at 0 and the object lives.
  unsigned InternalRelease(bool keepAlive);

  // The object's identity: the outer object if set, else this object. Not counted.
  mzIUnknown* getIUnknown() const noexcept;
  // Sets the outer object once (not counted; it owns this object's lifetime). False when one was
  // set already.
  bool setOuter(mzIUnknown* outer) noexcept;
  bool hasOuter() const noexcept { return outerObject() != nullptr; }

 protected:
  // The queryInterface pattern of derived classes: empties out; when iid names I, attaches part
  // (this object's I part) and answers true. Use as
  //   if (answerInterface<mzIFoo>(iid, this, out)) return 0;  return mzComBaseC::queryInterface(iid, out);
  template <class I>
  static bool answerInterface(const mzIIDS& iid, I* part, mzComPtrC& out) noexcept {
    out.detach();
    if (!(iid == I::iid())) return false;
    out.attach(part);
    return true;
  }

 private:
  mzIUnknown* outerObject() const noexcept;

  mzIUnknown* volatile outer_ = nullptr;
};
