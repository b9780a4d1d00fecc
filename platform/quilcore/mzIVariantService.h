// The core library's variant service: typed values behind opaque handles. The base library
// reaches it through the export getVariantService (client: mzComVariantC). Every operation
// answers an unsigned status, 0 for success; out-parameters are untouched on failure. A null
// handle is refused with status 1. Operations named reserved... are not used by the system; the
// stand-in answers 1 for them.
//
// Kinds (kind code, kind name):
//   0 "empty", 1 "int" (32-bit), 2 "double" (64-bit), 3 "bool", 4 "string" (UTF-16 text),
//   5 "object" (a counted mzIUnknown), 6 "array" (a list of variants), 7 "native" (a value of a
//   user type registered by a client, see mzVariantUserTypeS).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"
#include "quilcore/mzIDataStreamService.h"

class mzComPtrC;
class mzComStringC;
class mzComVariantArrayC;

// A variant handle: owned by exactly one client object, released through the service.
using mzVariantH = struct mzVariantS*;
// The handle of a registered user type (obtained once, kept for the library's life).
using mzNativeValueH = struct mzNativeValueS*;
// The engine getter handed to the native-value operations, type-erased.
using mzVariantEngineGetterF = void (*)();

// A user value type: the service keeps a value of it as size bytes it does not interpret and makes,
// copies, frees and streams them only through these functions of the registering client.
struct mzVariantUserTypeS {
  const char* name;
  uint32_t size;
  // Makes a value in fresh storage: a copy of source, or the type's default value for null.
  void (*create)(void* storage, const void* source);
  // Copies a whole value onto a made one.
  void (*copy)(void* target, const void* source);
  // Frees what a value holds (its storage is the service's).
  void (*destroy)(void* storage);
  // Writes the value to a data stream and reads it back into a made value; status 0 for success.
  unsigned (*write)(const void* storage, mzIDataStreamService* streams, mzDataStreamH stream);
  unsigned (*read)(void* storage, mzIDataStreamService* streams, mzDataStreamH stream);
};

enum mzVariantKindE : int32_t {
  mzVariantEmpty = 0,
  mzVariantInt = 1,
  mzVariantDouble = 2,
  mzVariantBool = 3,
  mzVariantString = 4,
  mzVariantObject = 5,
  mzVariantArray = 6,
  mzVariantNative = 7,
};

class mzIVariantService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIVariantService"};
    return id;
  }

  [[nodiscard]] virtual unsigned createEmpty(mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned copy(mzVariantH source, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned createFromBool(uint8_t value, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned reservedCreate1(uint32_t value, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned reservedCreate2(uint32_t value, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned createFromDouble(const double* value, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned reserved07() = 0;
  [[nodiscard]] virtual unsigned createFromInt(const int32_t* value, mzVariantH* out) = 0;
  // The variant holds one reference to the object.
  [[nodiscard]] virtual unsigned createFromObject(mzIUnknown* object, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned createFromText(const mzComStringC* text, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned reserved11() = 0;
  [[nodiscard]] virtual unsigned reserved12() = 0;
  [[nodiscard]] virtual unsigned reservedSet1(mzVariantH h, uint32_t value) = 0;
  [[nodiscard]] virtual unsigned reservedSet2(mzVariantH h, uint32_t value) = 0;
  [[nodiscard]] virtual unsigned setFromVariant(mzVariantH h, mzVariantH other) = 0;
  // The variant holds a copy of the list.
  [[nodiscard]] virtual unsigned setFromArray(mzVariantH h, const mzComVariantArrayC* array) = 0;
  [[nodiscard]] virtual unsigned makeEmpty(mzVariantH h) = 0;
  [[nodiscard]] virtual unsigned setInt(mzVariantH h, int32_t value) = 0;
  [[nodiscard]] virtual unsigned setText(mzVariantH h, const mzComStringC* text) = 0;
  [[nodiscard]] virtual unsigned setObject(mzVariantH h, mzIUnknown* object) = 0;
  [[nodiscard]] virtual unsigned reserved21() = 0;
  [[nodiscard]] virtual unsigned reserved22() = 0;
  // Frees the variant and sets *h to null.
  [[nodiscard]] virtual unsigned releaseVariant(mzVariantH* h) = 0;
  // Makes the variant empty (kind 0).
  [[nodiscard]] virtual unsigned clear(mzVariantH h) = 0;
  [[nodiscard]] virtual unsigned reservedGet1(mzVariantH h, void* out) = 0;
  // int and bool values; status 1 for every other kind.
  [[nodiscard]] virtual unsigned getInt(mzVariantH h, int32_t* out) = 0;
  // double, int and bool values; status 1 for every other kind.
  [[nodiscard]] virtual unsigned getDouble(mzVariantH h, double* out) = 0;
  // The value as text: strings, numbers and bools (true/false); an empty variant gives an empty
  // text; status 1 for objects, arrays and native values. Assigns into *text.
  [[nodiscard]] virtual unsigned getText(mzVariantH h, mzComStringC* text) = 0;
  // Assigns the held list into *array; status 1 unless the kind is array.
  [[nodiscard]] virtual unsigned getArray(mzVariantH h, mzComVariantArrayC* array) = 0;
  [[nodiscard]] virtual unsigned reservedGet2(mzVariantH h, void* out) = 0;
  [[nodiscard]] virtual unsigned reserved31() = 0;
  [[nodiscard]] virtual unsigned reserved32() = 0;
  // The held object through its own queryInterface for mzIUnknown; status 1 unless the kind is
  // object and the object answers.
  [[nodiscard]] virtual unsigned getObject(mzVariantH h, mzComPtrC* object) = 0;
  // bool values, and int values (non-zero is true); status 1 for every other kind.
  [[nodiscard]] virtual unsigned getBool(mzVariantH h, uint8_t* out) = 0;
  // int, bool, a double with an integral value in range, a text that is a whole decimal integer
  // (blanks around it allowed); status 1 otherwise.
  [[nodiscard]] virtual unsigned getIntConverting(mzVariantH h, int32_t* out) = 0;
  // int, bool, double, a text that is a whole C-locale number; status 1 otherwise.
  [[nodiscard]] virtual unsigned getDoubleConverting(mzVariantH h, double* out) = 0;
  // Strings only; status 1 for every other kind.
  [[nodiscard]] virtual unsigned getTextStrict(mzVariantH h, mzComStringC* text) = 0;
  [[nodiscard]] virtual unsigned reservedGet3(mzVariantH h, void* out) = 0;
  [[nodiscard]] virtual unsigned reservedGet4(mzVariantH h, void* out) = 0;
  [[nodiscard]] virtual unsigned reserved40() = 0;
  [[nodiscard]] virtual unsigned reserved41() = 0;
  // As getObject (the object conversion of the dispatch client).
  [[nodiscard]] virtual unsigned getObjectConverting(mzVariantH h, mzComPtrC* object) = 0;
  // 1 unless the kind is empty.
  [[nodiscard]] virtual unsigned hasValue(mzVariantH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned reservedQuery1(mzVariantH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned reservedQuery2(mzVariantH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned reservedQuery3(mzVariantH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned reservedQuery4(mzVariantH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned isArray(mzVariantH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned kind(mzVariantH h, int32_t* out) = 0;
  [[nodiscard]] virtual unsigned reservedQuery5(mzVariantH h, uint32_t value, uint8_t* out) = 0;
  // Mode 0: the same kind and value; int, double and bool compare as numbers, objects by identity,
  // arrays element by element, native values of one type byte for byte (QVariants by Qt's
  // equality). Other modes: status 1.
  [[nodiscard]] virtual unsigned equal(mzVariantH h, mzVariantH other, int32_t mode, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned reservedText1(mzVariantH h, mzComStringC* text) = 0;
  [[nodiscard]] virtual unsigned reservedText2(mzVariantH h, mzComStringC* text) = 0;
  [[nodiscard]] virtual unsigned reserved54() = 0;
  // The kind name listed above.
  [[nodiscard]] virtual unsigned kindName(mzVariantH h, mzComStringC* text) = 0;
  // The value as text for every kind: as getText, "object" for objects, elements in parentheses
  // separated by ", " for arrays, the user type's name for native values.
  [[nodiscard]] virtual unsigned valueText(mzVariantH h, mzComStringC* text) = 0;
  [[nodiscard]] virtual unsigned reserved57() = 0;
  [[nodiscard]] virtual unsigned reserved58() = 0;
  [[nodiscard]] virtual unsigned reserved59() = 0;
  [[nodiscard]] virtual unsigned reservedNativeQuery(mzVariantH h, mzNativeValueH native,
                                                     mzVariantEngineGetterF engine, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned reservedQuery6(mzVariantH h, uint8_t* out) = 0;
  // Copies the held value onto *target, a value the caller made of that type (the type's copy);
  // status 1 unless the variant holds a value of that type.
  [[nodiscard]] virtual unsigned readNative(mzVariantH h, mzNativeValueH native,
                                            mzVariantEngineGetterF engine, void* target) = 0;
  // The variant holds a value of the type read from the stream onto its default value; status 1,
  // the variant unchanged, when the type's read fails.
  [[nodiscard]] virtual unsigned readNativeFrom(mzVariantH h, mzNativeValueH native,
                                                mzVariantEngineGetterF engine, mzDataStreamH stream) = 0;
  // The variant holds a value of the type made as a copy of *value (the type's create).
  [[nodiscard]] virtual unsigned carryNative(mzVariantH h, mzNativeValueH native,
                                             mzVariantEngineGetterF engine, const void* value) = 0;
  // Registers a user type, once per name: a later registration of the name answers the handle of
  // the first and keeps its functions. The description and its functions must live as long as the
  // service; a plug-in, whose code goes when it is unloaded, uses the core's own types instead.
  [[nodiscard]] virtual unsigned registerUserType(mzVariantEngineGetterF engine,
                                                  const mzVariantUserTypeS* type, mzNativeValueH* out) = 0;
  // Writes the held value to the stream with its type's write; status 1 unless the variant holds a
  // value of that type.
  [[nodiscard]] virtual unsigned writeNative(mzVariantH h, mzNativeValueH native,
                                             mzVariantEngineGetterF engine, mzDataStreamH stream) = 0;
  // The handle of the user type registered under the name; status 1 when there is none. The core
  // registers its own types from the start, with functions of its own: "matrixC4x4<double>", a 4x4
  // matrix of doubles row by row (128 bytes, the identity by default), streamed as 12 doubles: the
  // rows 0 to 3, columns 0 to 2 of each (read back into an identity); "QVariant", a Qt QVariant
  // (the invalid one by default) made, copied and destroyed by Qt in the core, which does not go
  // to data streams (status 1).
  [[nodiscard]] virtual unsigned findUserType(mzVariantEngineGetterF engine, const char* name,
                                              mzNativeValueH* out) = 0;
};

// The export getVariantService: fills *service (not counted; lives as long as the core library).
using mzGetVariantServiceF = unsigned (*)(mzIVariantService** service);
