// Owning interface pointers, defined here whole so that the stand-ins and the host hold and
// hand over interface pointers without a library of the system. mzComPtrC holds one reference to an interface
// pointer (one machine word, empty = null); mzComPtrT is the same record typed to one interface.
//
// Every change of the held pointer is a compare-and-swap, so one pointer object may be assigned,
// attached and detached from several threads at once without a lost or doubled release. Reading
// the pointer (iface, ->) is not protected against another thread releasing it meanwhile.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

#include "QuilCore/loader/mzIUnknown.h"

class mzComPtrC {
 public:
  mzComPtrC() noexcept = default;
  // Adds a reference to p (null: empty).
  explicit mzComPtrC(mzIUnknown* p) noexcept : ptr_(p) {
    if (p) p->addRef();
  }
  // Adds a reference to other's pointer.
  mzComPtrC(const mzComPtrC& other) noexcept : mzComPtrC(other.iface()) {}
  // Takes other's reference without touching the count; other becomes empty.
  mzComPtrC(mzComPtrC&& other) noexcept : ptr_(__atomic_exchange_n(&other.ptr_, nullptr, __ATOMIC_ACQ_REL)) {}
  // Takes the pointer atomically and releases it.
  ~mzComPtrC() { detach(); }

  // Replace the held pointer, adding a reference to the new one and releasing the old one.
  // When another thread changes the slot in between, that thread's value stays and the new
  // reference is given back. Assigning the pointer already held changes nothing.
  mzComPtrC& operator=(const mzComPtrC& other) noexcept { return attach(other.iface()); }
  mzComPtrC& attach(mzIUnknown* p) noexcept {
    mzIUnknown* old = iface();
    if (old == p) return *this;
    if (p) p->addRef();
    if (exchange(old, p)) {
      if (old) old->release();
    } else if (p) {
      // Another thread changed the slot in between; its value stays.
      p->release();
    }
    return *this;
  }
  // Moves other's reference in (count untouched) and releases the old pointer.
  mzComPtrC& operator=(mzComPtrC&& other) noexcept {
    if (this == &other) return *this;
    adopt(__atomic_exchange_n(&other.ptr_, nullptr, __ATOMIC_ACQ_REL));
    return *this;
  }
  // Takes the pointer atomically and releases it; answers that release's result, 0 when empty.
  unsigned detach() noexcept {
    mzIUnknown* old = iface();
    if (!old || !exchange(old, nullptr)) return 0;
    return old->release();
  }

  // The held pointer, not counted; valid while this object holds it.
  mzIUnknown* iface() const noexcept { return __atomic_load_n(&ptr_, __ATOMIC_ACQUIRE); }
  operator mzIUnknown*() const noexcept { return iface(); }
  mzIUnknown* operator->() const noexcept { return iface(); }
  bool isValid() const noexcept { return iface() != nullptr; }
  explicit operator bool() const noexcept { return isValid(); }

  bool operator==(const mzComPtrC& other) const noexcept { return iface() == other.iface(); }
  bool operator==(std::nullptr_t) const noexcept { return !isValid(); }

 protected:
  // Stores p, whose reference the caller hands over; releases the previous pointer. The same
  // exchange as attach, without adding a reference.
  void adopt(mzIUnknown* p) noexcept {
    mzIUnknown* old = iface();
    if (old == p) {
      // The slot already holds p with a reference of its own: give the handed one back.
      if (p) p->release();
      return;
    }
    if (exchange(old, p)) {
      if (old) old->release();
    } else if (p) {
      p->release();
    }
  }

 private:
  // Replaces expected by desired when the slot still holds expected.
  bool exchange(mzIUnknown* expected, mzIUnknown* desired) noexcept {
    return __atomic_compare_exchange_n(&ptr_, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  }

  mzIUnknown* volatile ptr_ = nullptr;
};

static_assert(sizeof(mzComPtrC) == sizeof(void*), "one machine word");

// An mzComPtrC typed to interface I (I derives from mzIUnknown and names itself in I::iid()).
// Pointers to a base interface convert implicitly; a pointer of another interface is filled by
// asking its object's queryInterface for I, and stays empty when the object lacks I.
template <class I>
class mzComPtrT : public mzComPtrC {
 public:
  mzComPtrT() noexcept = default;
  // Adds a reference to p.
  explicit mzComPtrT(I* p) noexcept : mzComPtrC(p) {}
  mzComPtrT(const mzComPtrT&) noexcept = default;
  mzComPtrT(mzComPtrT&&) noexcept = default;
  mzComPtrT& operator=(const mzComPtrT&) noexcept = default;
  mzComPtrT& operator=(mzComPtrT&&) noexcept = default;

  // From a pointer of a derived interface: a reference is added, no query.
  template <class J>
  requires(std::derived_from<J, I> && !std::same_as<J, I>) mzComPtrT(const mzComPtrT<J>& other)
  noexcept : mzComPtrC(static_cast<I*>(other.iface())) {}
  // The same as an assignment. Without it, "base = derived" would be ambiguous between the
  // converting constructor and the raw-pointer assignment through operator J*.
  template <class J>
  requires(std::derived_from<J, I> && !std::same_as<J, I>) mzComPtrT& operator=(
      const mzComPtrT<J>& other) noexcept {
    return *this = mzComPtrT(other);
  }

  // Asks src's object for I; empty when src is empty or lacks I.
  explicit mzComPtrT(const mzComPtrC& src) noexcept { query(src.iface()); }
  // Asks p's object for I (p of an interface that is not I or derived from it).
  template <class J>
  requires(std::derived_from<J, mzIUnknown> && !std::derived_from<J, I>) explicit mzComPtrT(J* p) noexcept {
    query(p);
  }

  // A raw pointer of I itself: as attach.
  mzComPtrT& operator=(I* p) noexcept {
    attach(p);
    return *this;
  }
  // Another interface: asks its object for I. An empty source, or one lacking I, leaves this
  // pointer empty.
  template <class J>
  requires(std::derived_from<J, mzIUnknown> && !std::derived_from<J, I>) mzComPtrT& operator=(J* p) noexcept {
    query(p);
    return *this;
  }

  I* iface() const noexcept { return static_cast<I*>(mzComPtrC::iface()); }
  operator I*() const noexcept { return iface(); }
  I* operator->() const noexcept { return iface(); }

 private:
  void query(mzIUnknown* source) noexcept {
    mzComPtrC found;
    if (source && source->queryInterface(I::iid(), found) != 0) found.detach();
    mzComPtrC::operator=(std::move(found));
  }
};
