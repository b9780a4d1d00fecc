// Typed values of calls by name: mzComVariantC holds one handle of the core's variant service.
// A handle belongs to exactly one object; copies get new handles. Every operation first makes
// sure the service is resolved; without a variant service ("Error Load Service:getVariantService")
// nothing is called: objects hold no handle, getters answer 1 and leave their out-parameter as it
// was, queries answer false / 0 / empty texts. A variant is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzIDispatch.h"
#include "quilcore/mzIVariantService.h"

class mzComBaseC;
class mzComVariantArrayC;
class mzIDispatchC;
class mzScriptSymbolRefI;
class proxyObjectC;

// The most steps a chain of default members or symbol references is followed.
inline constexpr int32_t mzComVariantChainLimit = 64;

class mzComDataStreamC;

class mzComVariantC {
 public:
  // An empty variant (kind 0).
  mzComVariantC();
  mzComVariantC(const mzComVariantC& other);
  // Takes other's handle; other holds none afterwards.
  mzComVariantC(mzComVariantC&& other) noexcept;
  explicit mzComVariantC(bool value);
  mzComVariantC(double value);
  mzComVariantC(const int32_t& value);
  // Object values hold one reference to the object (null: an empty variant).
  mzComVariantC(mzIUnknown* object);
  mzComVariantC(const mzComPtrC& object);
  explicit mzComVariantC(mzComBaseC* object);
  // The object's mzIUnknown (an empty object: an empty variant).
  mzComVariantC(const mzIDispatchC& object);
  // The proxy object's controlling object (its outer object when it has one); null: empty.
  mzComVariantC(proxyObjectC* object);
  mzComVariantC(const mzComStringC& text);
  mzComVariantC(const char* text);
  mzComVariantC(const wchar_t* text);
  // Takes the handle over without a service call.
  explicit mzComVariantC(mzVariantH handle) noexcept : handle_(handle) {}
  ~mzComVariantC();

  mzComVariantC& operator=(const mzComVariantC& other);
  mzComVariantC& operator=(mzComVariantC&& other) noexcept;
  mzComVariantC& operator=(int32_t value);
  mzComVariantC& operator=(const mzComStringC& text);
  mzComVariantC& operator=(const char* text);
  mzComVariantC& operator=(const wchar_t* text);
  // Sets the value of the held handle, or creates one when there is none.
  mzComVariantC& operator=(const mzComPtrC& object);
  // The variant holds a copy of the list (creating a handle when there is none).
  mzComVariantC& operator=(const mzComVariantArrayC& list);
  // As the constructor from a proxy object.
  mzComVariantC& operator=(proxyObjectC* object);
  // operator=(int32_t) answering the service's status.
  unsigned assign(int32_t value);
  void makeEmpty();
  // Clears the value (kind 0); the handle stays.
  void clear();

  // Extraction; each answers the service's status (0: out holds the value).
  // The plain integer reading: int and bool values.
  [[nodiscard]] unsigned getExt(int32_t& value) const;
  // The converting integer reading: also integral doubles and decimal texts; non-zero when the
  // value does not convert (callers report it as a wrong argument).
  [[nodiscard]] unsigned getExtConverted(int32_t& value) const;
  [[nodiscard]] unsigned getExt(double& value) const;
  // The converting floating reading: also numeric texts.
  [[nodiscard]] unsigned getExtConverted(double& value) const;
  // The value as text (strings, numbers, bools; empty for an empty variant). out must be a
  // valid string; it is assigned.
  [[nodiscard]] unsigned getExt(mzComStringC& text) const;
  // Strings only.
  [[nodiscard]] unsigned getExtStrict(mzComStringC& text) const;
  // The held list; out must be a valid list; it is assigned.
  [[nodiscard]] unsigned getExt(mzComVariantArrayC& list) const;
  [[nodiscard]] unsigned getExt(bool& value) const;
  // The held interface pointer: 0 and out with one reference when an object is held, else 1.
  [[nodiscard]] unsigned getExt(mzComPtrC& object) const;
  // The object of the service's second object getter (the dispatch client's object conversion).
  [[nodiscard]] unsigned getExtConverted(mzComPtrC& object) const;
  // An integer used as a flag (int or bool value); the caller presets it.
  [[nodiscard]] unsigned getExtFlag(int32_t& flag) const;
  // The name the placement classes use for getExtFlag.
  [[nodiscard]] unsigned intGetExt(int32_t& flag) const { return getExtFlag(flag); }

  // Objects inside variants (the dispatch client, mzcomdsp). On failure the extractions leave
  // their out-parameter as it was.
  // The held object asked for mzIDispatch / mzScriptSymbolRefI: 0 only when it answers.
  unsigned getExt(mzComPtrT<mzIDispatch>& object) const;
  unsigned getExt(mzComPtrT<mzScriptSymbolRefI>& object) const;
  // The service's second object getter asked for mzIDispatch: 1 when either fails.
  unsigned getExtConverted(mzComPtrT<mzIDispatch>& object) const;
  bool isObject() const;
  bool isDispatch() const;
  // The held dispatch object; empty when the variant holds none.
  mzIDispatchC toDispatch() const;
  // Follows default members (empty name, flags 1) while the value is a dispatch object and
  // answers the first value that is none, or what a failed call left. A chain that returns to an
  // object already seen, or runs longer than mzComVariantChainLimit steps, ends with the last
  // value reached and an error in the calling thread's last-error slot.
  mzComVariantC toPlainValue() const;
  // Follows symbol references while their values are objects; answers a variant holding the
  // last object reached (a copy when this holds no object). Bounded like toPlainValue.
  mzComVariantC resolveSymbols() const;
  // The referenced value, itself resolved the same way, while the value is a symbol reference;
  // a copy when this holds none. Bounded like toPlainValue.
  mzComVariantC symbolValue() const;
  // One step: the referenced value when this holds a symbol reference that stands for its value
  // (bit 0 of its flags), else a copy.
  mzComVariantC valueSymbolValue() const;
  // This holds a symbol reference that stands for its value.
  bool isValueSymbol() const;

  // The value as text (getExt into a new string; empty when it does not convert).
  mzComStringC toString() const;
  // The plain integer reading starting from 0.
  int32_t toInt() const;
  // The integer of a script argument, converted as the proxy machinery converts an integer
  // parameter; an empty or non-numeric argument raises the machinery's conversion error
  // (proxyAutoTypeCastExceptionC, which fails the script call).
  static int32_t toIntChecked(const mzComVariantC& argument);

  bool hasValue() const;
  bool isArray() const;
  // The kind code of the variant service (0 empty; the codes are in mzIVariantService.h).
  int32_t type() const;
  bool isEmpty() const { return type() == mzVariantEmpty; }
  // The variant holds an integer (an int or bool value, the plain integer reading) equal to
  // value; an empty variant equals no integer.
  bool testValue(int32_t value) const {
    int32_t held = 0;
    return !isEmpty() && getExt(held) == 0 && held == value;
  }
  bool operator==(const mzComVariantC& other) const;
  bool operator!=(const mzComVariantC& other) const { return !(*this == other); }
  // For log texts: the kind's name and the value as text.
  mzComStringC kindName() const;
  mzComStringC valueText() const;

  // Values of a user type of the variant service (mzIVariantService.h), by the type's handle.
  // The handle of the type registered under the name; null without a variant service or such a
  // type.
  static mzNativeValueH userType(const char* name);
  // The variant holds a copy of *value made with the type's functions; 1 for a null type.
  unsigned setNative(mzNativeValueH type, const void* value);
  // Copies the held value onto *target, a value of the type the caller made; 1 and target
  // unchanged unless the variant holds a value of that type.
  [[nodiscard]] unsigned getNative(mzNativeValueH type, void* target) const;

  // Matrix values: the core's user type of the variant service named after the matrix class,
  // holding a 4x4 matrix of doubles row by row (128 bytes). Its functions are the core's, so that
  // a value outlives the library that made it. The type's handle is asked for on first use and
  // kept; null without a variant service or without the type.
  static mzNativeValueH nativeValueHandle();
  static mzComVariantC fromMatrix(const double (&matrix)[16]);
  unsigned setMatrix(const double (&matrix)[16]);
  // 1 and matrix unchanged unless the variant holds a matrix.
  [[nodiscard]] unsigned getMatrix(double (&matrix)[16]) const;
  // A held matrix goes to a stream as 12 doubles: the X, Y and Z axis rows, then the position, three
  // values each. Reading takes them into the first three columns of an identity; 1 when the
  // variant holds no matrix or the stream runs short (the variant is then unchanged).
  [[nodiscard]] unsigned writeMatrix(mzComDataStreamC& stream) const;
  [[nodiscard]] unsigned readMatrix(mzComDataStreamC& stream);

  // The handle (0 for none); borrowed.
  mzVariantH handle() const noexcept { return handle_; }

 protected:
  // Releases the handle when one is held.
  void releaseHandle();
  // The slot element references fill.
  mzVariantH* handleSlot() noexcept { return &handle_; }

 private:
  // The held interface pointer as the service's first object getter gives it.
  [[nodiscard]] unsigned intGetExt(mzComPtrT<mzIUnknown>& object) const;

  mzVariantH handle_ = nullptr;
};
