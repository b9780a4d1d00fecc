// Internal: values of the host's calls by name. hostVariantC owns one handle of the core's variant
// service and hostVariantListC one of its variant array service (quilcore/mzIVariantService.h,
// mzIVariantArrayService.h), each held as the only field, which is the record of the variant and of
// the argument list that mzIDispatch::invokeByName takes (mzComVariantC, mzComVariantArrayC): the
// host hands its values to interfaces as those records, and reads the arguments and fills the
// result of a call into it in place (of). Copies get handles of their own. Without the services
// (before the host has bound its core library) values hold no handle, readings answer 1 and leave
// their out-parameter as it was, lists are empty. A value is used by one thread at a time.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "QuilCore/loader/mzIDispatch.h"
#include "hostPtr.h"
#include "hostString.h"
#include "quilcore/mzIVariantArrayService.h"
#include "quilcore/mzIVariantService.h"

class mzComVariantC;
class mzComVariantArrayC;
class hostVariantListC;

class hostVariantC {
 public:
  // An empty value (kind 0).
  hostVariantC();
  explicit hostVariantC(bool value);
  hostVariantC(double value);
  hostVariantC(const int32_t& value);
  // Object values hold one reference to the object (null: an empty value).
  hostVariantC(mzIUnknown* object);
  hostVariantC(const mzComPtrT<mzIUnknown>& object) : hostVariantC(object.iface()) {}
  // The dispatch object's mzIUnknown.
  hostVariantC(const mzComPtrT<mzIDispatch>& object);
  hostVariantC(const hostStringC& text);
  // 8-bit text in the main form; null gives an empty text.
  hostVariantC(const char* text);
  // Takes over a handle of the variant service.
  explicit hostVariantC(mzVariantH handle) noexcept : handle_(handle) {}
  // A new value holding a copy of the handle's value (null: an empty value).
  static hostVariantC copyOf(mzVariantH handle);
  hostVariantC(const hostVariantC& other);
  hostVariantC(hostVariantC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  ~hostVariantC();

  // The target keeps its handle and takes the value (a value without handle empties it).
  hostVariantC& operator=(const hostVariantC& other);
  // Releases the target's handle and takes other's.
  hostVariantC& operator=(hostVariantC&& other) noexcept;
  // The value holds a copy of the list (a handle is made when there is none).
  hostVariantC& operator=(const hostVariantListC& list);
  // Clears the value (kind 0); the handle stays.
  void clear();

  // Readings: the service's status, 0 when out holds the value.
  // Int and bool values.
  [[nodiscard]] unsigned getExt(int32_t& value) const;
  // Also integral doubles and decimal texts.
  [[nodiscard]] unsigned getExtConverted(int32_t& value) const;
  [[nodiscard]] unsigned getExt(double& value) const;
  [[nodiscard]] unsigned getExt(bool& value) const;
  // The held list into a list with a handle.
  [[nodiscard]] unsigned getExt(hostVariantListC& list) const;
  // The held object (its mzIUnknown); 1 unless an object is held.
  [[nodiscard]] unsigned getExt(mzComPtrT<mzIUnknown>& object) const;
  // The held object asked for mzIDispatch; 1 unless it answers.
  [[nodiscard]] unsigned getExt(mzComPtrT<mzIDispatch>& object) const;
  // An integer used as a flag (int or bool value); the caller presets it.
  [[nodiscard]] unsigned getExtFlag(int32_t& flag) const { return getExt(flag); }

  // The value as text: strings, numbers, bools; empty for any other value.
  hostStringC toString() const;
  // The plain integer reading starting from 0.
  int32_t toInt() const;
  // The held dispatch object; empty when there is none.
  mzComPtrT<mzIDispatch> toDispatch() const;
  // The kind code of the variant service (mzVariantEmpty when there is no handle).
  int32_t type() const;

  mzVariantH handle() const noexcept { return handle_; }
  // Hands the handle over to the caller; the value holds none afterwards.
  mzVariantH release() noexcept;

  // The value as the record interfaces take.
  const mzComVariantC& record() const { return *reinterpret_cast<const mzComVariantC*>(this); }
  mzComVariantC& record() { return *reinterpret_cast<mzComVariantC*>(this); }
  // A value an interface hands over, read or answered in place (its owner releases it).
  static const hostVariantC& of(const mzComVariantC& value) {
    return *reinterpret_cast<const hostVariantC*>(&value);
  }
  static hostVariantC& of(mzComVariantC& value) { return *reinterpret_cast<hostVariantC*>(&value); }

 private:
  void releaseHandle();

  mzVariantH handle_ = nullptr;
};

class hostVariantListC {
 public:
  // An empty list.
  hostVariantListC();
  hostVariantListC(const hostVariantListC& other);
  hostVariantListC(hostVariantListC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  // The target keeps its handle and takes copies of other's elements (a move copies as well).
  hostVariantListC& operator=(const hostVariantListC& other);
  hostVariantListC& operator=(hostVariantListC&& other) noexcept {
    return *this = static_cast<const hostVariantListC&>(other);
  }
  ~hostVariantListC();

  // 0 when the service gives nothing.
  int32_t count() const;
  void append(const hostVariantC& value);
  // A copy of the element at the index; it holds no handle when the index names none.
  hostVariantC at(int32_t index) const;

  mzVariantArrayH handle() const noexcept { return handle_; }

  // The list as the record interfaces take.
  const mzComVariantArrayC& record() const { return *reinterpret_cast<const mzComVariantArrayC*>(this); }
  mzComVariantArrayC& record() { return *reinterpret_cast<mzComVariantArrayC*>(this); }
  // A list an interface hands over, read in place (its owner releases it).
  static const hostVariantListC& of(const mzComVariantArrayC& list) {
    return *reinterpret_cast<const hostVariantListC*>(&list);
  }

 private:
  mzVariantArrayH handle_ = nullptr;
};

// A list of the values, in their order.
hostVariantListC hostListOf(std::initializer_list<hostVariantC> values);

static_assert(sizeof(hostVariantC) == sizeof(mzVariantH), "the handle is the only field");
static_assert(sizeof(hostVariantListC) == sizeof(mzVariantArrayH), "the handle is the only field");
