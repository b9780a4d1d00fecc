// The stand-in's variant service (kinds and conversions: quilcore/mzIVariantService.h).

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handleTable.h"
#include "quilcore/mzIDataStreamService.h"
#include "quilcore/quilcoreExport.h"
#include "quilcore/quilcoreVariantControl.h"
#include "qvariantType.h"
#include "staticService.h"
#include "stringText.h"
#include "variantValue.h"

// Constant-initialized, so that they exist before any other static of the library is made and the
// inline look-ups need no guard.
constinit quilcore::handleTableT<mzVariantS> quilcoreVariants(1);
constinit quilcore::handleTableT<mzVariantArrayS> quilcoreArrays(2);

// The stand-in's data stream service, handed to the stream functions of user types.
QUILCORE_EXPORT unsigned getDataStreamService(mzIDataStreamService** service);

namespace {

// Tally of calls on the variant and the variant array service, read through the control table.
// Relaxed order is enough because no other data is published through it.
std::atomic<int64_t> variantCalls{0};

}  // namespace

// A registered user type: the client's description.
struct mzNativeValueS {
  // Kept as a pointer, not a copy: the client's description has to stay in place as long as the
  // service. Its address also serves as the identity of the type in holds and sameValue.
  const mzVariantUserTypeS* type;
};

namespace {

// The core's matrix type: sixteen doubles, row by row; the fourth column is 0, 0, 0, 1.
constexpr uint32_t matrixBytes = 16 * sizeof(double);
constexpr double identityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A null source gives the identity matrix. That also supplies the fourth column, which
// readMatrixValues does not touch.
void createMatrix(void* storage, const void* source) {
  std::memcpy(storage, source ? source : identityMatrix, matrixBytes);
}

// Copies all 128 bytes (16 doubles of 8), so the target needs that much room, also when it is
// client memory passed through readNative.
void copyMatrix(void* target, const void* source) { std::memcpy(target, source, matrixBytes); }

void destroyMatrix(void*) {}  // the doubles hold nothing

// Rows 0 to 3, columns 0 to 2: the three axes, then the position.
unsigned writeMatrixValues(const void* storage, mzIDataStreamService* streams, mzDataStreamH stream) {
  const auto* m = static_cast<const double*>(storage);
  // The index 4 * row + column steps over elements 3, 7, 11 and 15; the position in row 3 is read
  // from 12 to 14. Twelve doubles are written, and a refused one ends the loop with the earlier
  // ones already in the stream.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      if (streams->writeDouble(stream, &m[4 * row + column]) != 0) return 1;
  return 0;
}

// Takes the twelve doubles in the order writeMatrixValues wrote them. A failure part way leaves
// the storage half overwritten, which is why readNativeFrom reads into a value of its own.
unsigned readMatrixValues(void* storage, mzIDataStreamService* streams, mzDataStreamH stream) {
  auto* m = static_cast<double*>(storage);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      if (streams->readDouble(stream, &m[4 * row + column]) != 0) return 1;
  return 0;
}

constexpr mzVariantUserTypeS matrixType{"matrixC4x4<double>", matrixBytes,       createMatrix,    copyMatrix,
                                        destroyMatrix,        writeMatrixValues, readMatrixValues};

// The registered user types, one per name; entries live as long as the service. The core's own
// types are there from the start.
class userTypesC {
 public:
  userTypesC() {
    (void)add(&matrixType);
    (void)add(&quilcoreQVariantType());
  }
  // A name that is already known answers its first entry and the new description is ignored, so
  // one name keeps one handle. Search and insertion share one lock; otherwise two threads could
  // both miss the name and both add it.
  mzNativeValueS* add(const mzVariantUserTypeS* type) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (mzNativeValueS* known = named(type->name)) return known;
    // Each entry is its own allocation: its address is the handle given to clients and must stay
    // valid when the vector grows.
    entries_.push_back(std::make_unique<mzNativeValueS>(mzNativeValueS{type}));
    return entries_.back().get();
  }
  // The entry of the name, else null.
  mzNativeValueS* byName(const char* name) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return named(name);
  }
  // The description of a handle issued here, else null.
  const mzVariantUserTypeS* find(mzNativeValueH handle) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The handle is compared as an address and not dereferenced, so a null or foreign one just
    // finds nothing.
    for (const auto& entry : entries_)
      if (entry.get() == handle) return entry->type;
    return nullptr;
  }

 private:
  // Under the lock.
  mzNativeValueS* named(const char* name) {
    // strcmp needs a real name on both sides: completeType checks it at registration and
    // findUserType before a search.
    for (const auto& entry : entries_)
      if (std::strcmp(entry->type->name, name) == 0) return entry.get();
    return nullptr;
  }

  // Guards entries_. It is not recursive, so named must not lock it again when add and byName call
  // it.
  std::mutex mutex_;
  std::vector<std::unique_ptr<mzNativeValueS>> entries_;
};

// Built at the first use, which also registers the core's own types, so no order of static
// initialization matters.
userTypesC& userTypes() {
  static userTypesC types;
  return types;
}

// A native value of the type: a copy of source, or the type's default value for null.
quilcoreVariantValueS userValue(const mzVariantUserTypeS* type, const void* source) {
  quilcoreVariantValueS value;
  value.kind = mzVariantNative;
  value.user = quilcoreUserValueC(type, source);
  return value;
}

// Whether the variant holds a value of that type.
bool holds(const quilcoreVariantValueS* v, const mzVariantUserTypeS* type) {
  // Types match by the address of their description, not by name; this works because add keeps one
  // description per name. Null for either argument gives false, which lets callers pass look-up
  // results unchecked.
  return v && type && v->kind == mzVariantNative && v->user.type() == type;
}

// Whether the description can make, copy, free and stream values.
bool completeType(const mzVariantUserTypeS* type) {
  return type && type->name && type->size > 0 && type->create && type->copy && type->destroy && type->write &&
         type->read;
}

const char* kindNameOf(int32_t kind) {
  switch (kind) {
    case mzVariantEmpty:
      return "empty";
    case mzVariantInt:
      return "int";
    case mzVariantDouble:
      return "double";
    case mzVariantBool:
      return "bool";
    case mzVariantString:
      return "string";
    case mzVariantObject:
      return "object";
    case mzVariantArray:
      return "array";
    case mzVariantNative:
      return "native";
  }
  return "unknown";
}

// Widens char by char without decoding, which is right for ASCII input such as formatted numbers
// and kind names.
std::u16string ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string doubleText(double value) {
  char buffer[64];
  // Gives the shortest text that reads back as the same double, independent of the locale: 0.1
  // becomes "0.1" and 1.0 becomes "1". That form fits well within 64 characters, so the error code
  // needs no check.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// A text converts when it is a decimal number and nothing else but surrounding blanks, read as
// the string service reads it.
bool textToInt(const std::u16string& text, int32_t& out) {
  int64_t value = 0;
  // Parsing to 64 bits first lets the range test see the true value: "2147483648" is refused
  // instead of wrapping to a negative number. The result is written on success alone.
  if (!quilcore::parseInt64(text, value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Text of a scalar value; false for objects, arrays and native values.
bool scalarText(const quilcoreVariantValueS& value, std::u16string& out) {
  switch (value.kind) {
    case mzVariantEmpty:
      out.clear();
      return true;
    case mzVariantInt:
      out = ascii(std::to_string(value.integer));
      return true;
    case mzVariantDouble:
      out = ascii(doubleText(value.number));
      return true;
    case mzVariantBool:
      out = value.truth ? u"true" : u"false";
      return true;
    case mzVariantString:
      out = value.text;
      return true;
  }
  // The output is untouched here; valueTextOf relies on that, as it goes on with its still empty
  // text.
  return false;
}

// Has a text for every kind. Lists are written recursively: 1, true and the string a give "(1,
// true, a)", and an empty list gives "()". Strings are not quoted, so a comma inside one looks
// like a separator. A native value gives the name of its type.
std::u16string valueTextOf(const quilcoreVariantValueS& value) {
  std::u16string text;
  if (scalarText(value, text)) return text;
  if (value.kind == mzVariantObject) return u"object";
  if (value.kind == mzVariantArray) {
    text = u"(";
    for (size_t i = 0; i < value.items.size(); ++i) {
      if (i) text += u", ";
      text += valueTextOf(value.items[i]);
    }
    return text + u")";
  }
  if (!value.user.empty()) text = ascii(value.user.type()->name);
  return text;
}

// Bools count as numbers, so getDouble reads true as 1.0 and sameValue compares them with ints and
// doubles.
bool isNumeric(int32_t kind) {
  return kind == mzVariantInt || kind == mzVariantDouble || kind == mzVariantBool;
}

// Meant for the kinds isNumeric accepts; any other kind would fall through to the number field.
double numericValue(const quilcoreVariantValueS& value) {
  if (value.kind == mzVariantInt) return value.integer;
  if (value.kind == mzVariantBool) return value.truth ? 1.0 : 0.0;
  return value.number;
}

bool sameValue(const quilcoreVariantValueS& a, const quilcoreVariantValueS& b) {
  // Numeric kinds compare by value across kinds: int 1, double 1.0 and true are equal. An int32_t
  // fits a double exactly, so nothing is lost. A NaN is unequal even to itself. The string "1" is
  // not equal to int 1, since it fails the kind test that follows.
  if (isNumeric(a.kind) && isNumeric(b.kind)) return numericValue(a) == numericValue(b);
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case mzVariantEmpty:
      return true;
    case mzVariantString:
      return a.text == b.text;
    case mzVariantObject:
      // Objects are the same when the stored interface pointers are; no queryInterface looks for a
      // common identity.
      return a.object.iface() == b.object.iface();
    case mzVariantNative:
      if (a.user.type() != b.user.type()) return false;
      // A QVariant's bytes may differ for equal values (shared data, padding): Qt compares them.
      if (a.user.type() == &quilcoreQVariantType())
        return quilcoreSameQVariant(a.user.storage(), b.user.storage());
      // Compares all bytes of the storage, so 0.0 and -0.0 differ inside a matrix although they
      // are equal as double variants.
      return std::memcmp(a.user.storage(), b.user.storage(), a.user.type()->size) == 0;
    case mzVariantArray:
      if (a.items.size() != b.items.size()) return false;
      // Order counts, and elements follow the same rules as single values: the lists (1, 2) and
      // (true, 2.0) are equal.
      for (size_t i = 0; i < a.items.size(); ++i)
        if (!sameValue(a.items[i], b.items[i])) return false;
      return true;
  }
  return false;
}

bool assignUnits(mzComStringC* text, const std::u16string& units) {
  return quilcore::assignClientText(text, units);
}

// A null pointer gives an empty variant, not an object variant holding null, so hasValue answers 0
// for it and getObject fails.
quilcoreVariantValueS fromObject(mzIUnknown* object) {
  quilcoreVariantValueS value;
  if (!object) return value;
  value.kind = mzVariantObject;
  value.object = mzComPtrT<mzIUnknown>(object);
  return value;
}

std::vector<quilcoreVariantValueS>* arrayItemsOf(const mzComVariantArrayC* array) {
  return quilcoreClientArrayItems(array);
}

quilcoreVariantValueS* valueOf(mzVariantH h) { return quilcoreVariantOf(h); }

// A new variant whose value fill(quilcoreVariantValueS&) gives in place: the value is empty (a
// new one or a reused one), so only what fill sets is written, and no value is made to be moved.
template <class Fill>
mzVariantH issueVariant(Fill&& fill);

// The create and createFilled helpers make new variants, while set and setFilled change an
// existing one. The plain getters accept few kinds, and the converting ones also parse strings.
// Reserved methods are counted and answer 1. The helpers count the call themselves, so a method
// that ends in one of them needs no count of its own.
class variantServiceC final : public quilcore::staticServiceT<mzIVariantService> {
 public:
  unsigned createEmpty(mzVariantH* out) override { return create(quilcoreVariantValueS{}, out); }
  unsigned copy(mzVariantH source, mzVariantH* out) override {
    count();
    const quilcoreVariantValueS* const value = valueOf(source);
    if (!value) return 1;
    return create(*value, out);
  }
  unsigned createFromBool(uint8_t v, mzVariantH* out) override {
    return createFilled(out, [v](quilcoreVariantValueS& value) {
      value.kind = mzVariantBool;
      // Any nonzero byte becomes true, so a stored 7 is read back as 1.
      value.truth = v != 0;
    });
  }
  unsigned reservedCreate1(uint32_t, mzVariantH*) override { return unsupported(); }
  unsigned reservedCreate2(uint32_t, mzVariantH*) override { return unsupported(); }
  unsigned createFromDouble(const double* v, mzVariantH* out) override {
    // The null test comes before the closure, which reads the number as it is built. unsupported()
    // does the counting on this path.
    if (!v) return unsupported();
    return createFilled(out, [number = *v](quilcoreVariantValueS& value) {
      value.kind = mzVariantDouble;
      value.number = number;
    });
  }
  unsigned reserved07() override { return unsupported(); }
  unsigned createFromInt(const int32_t* v, mzVariantH* out) override {
    if (!v) return unsupported();
    return createFilled(out, [integer = *v](quilcoreVariantValueS& value) { fillInt(value, integer); });
  }
  unsigned createFromObject(mzIUnknown* object, mzVariantH* out) override {
    return create(fromObject(object), out);
  }
  unsigned createFromText(const mzComStringC* text, mzVariantH* out) override {
    // A null text pointer is refused, but a client string that holds no handle is accepted: textOf
    // gives an empty text for it, and the result is a string variant, not an empty one.
    if (!text) return unsupported();
    return createFilled(out, [text](quilcoreVariantValueS& value) { fillText(value, text); });
  }
  unsigned reserved11() override { return unsupported(); }
  unsigned reserved12() override { return unsupported(); }
  unsigned reservedSet1(mzVariantH, uint32_t) override { return unsupported(); }
  unsigned reservedSet2(mzVariantH, uint32_t) override { return unsupported(); }
  unsigned setFromVariant(mzVariantH h, mzVariantH other) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    const quilcoreVariantValueS* const source = valueOf(other);
    if (!v || !source) return 1;
    if (v != source) *v = *source;
    return 0;
  }
  unsigned setFromArray(mzVariantH h, const mzComVariantArrayC* array) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    std::vector<quilcoreVariantValueS>* const list = arrayItemsOf(array);
    if (!v || !list) return 1;
    // The list is copied into a separate value and then moved in, so the variant keeps its old
    // content if the copy throws. Later changes to the client's array do not reach the variant.
    quilcoreVariantValueS value;
    value.kind = mzVariantArray;
    value.items = *list;
    *v = std::move(value);
    return 0;
  }
  unsigned makeEmpty(mzVariantH h) override { return clear(h); }
  unsigned setInt(mzVariantH h, int32_t v) override {
    return setFilled(h, [v](quilcoreVariantValueS& value) { fillInt(value, v); });
  }
  unsigned setText(mzVariantH h, const mzComStringC* text) override {
    if (!text) return unsupported();
    return setFilled(h, [text](quilcoreVariantValueS& value) { fillText(value, text); });
  }
  unsigned setObject(mzVariantH h, mzIUnknown* object) override { return set(h, fromObject(object)); }
  unsigned reserved21() override { return unsupported(); }
  unsigned reserved22() override { return unsupported(); }
  unsigned releaseVariant(mzVariantH* h) override {
    count();
    // Both a null pointer and a handle the table refuses answer 1 and leave the caller's variable
    // alone; it is nulled after a successful release.
    if (!h || !quilcoreDeleteVariant(*h)) return 1;
    *h = nullptr;
    return 0;
  }
  unsigned clear(mzVariantH h) override {
    // The fill sets nothing because setFilled has already reset the value, and a reset value is
    // the empty kind.
    return setFilled(h, [](quilcoreVariantValueS&) {});
  }
  unsigned reservedGet1(mzVariantH, void*) override { return unsupported(); }
  unsigned getInt(mzVariantH h, int32_t* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out) return 1;
    const quilcoreVariantValueS& value = *v;
    // Strict read: a double 3.0 or a string "3" is refused here, while getIntConverting answers 3
    // for both.
    if (value.kind == mzVariantInt)
      *out = value.integer;
    else if (value.kind == mzVariantBool)
      *out = value.truth ? 1 : 0;
    else
      return 1;
    return 0;
  }
  unsigned getDouble(mzVariantH h, double* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out || !isNumeric(v->kind)) return 1;
    *out = numericValue(*v);
    return 0;
  }
  unsigned getText(mzVariantH h, mzComStringC* text) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    std::u16string units;
    // Takes every scalar kind: empty gives an empty text, false gives "false" and 2.5 gives "2.5".
    // Objects, lists and native values are refused; valueText covers those too.
    if (!v || !text || !scalarText(*v, units)) return 1;
    return assignUnits(text, units) ? 0 : 1;
  }
  unsigned getArray(mzVariantH h, mzComVariantArrayC* array) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    std::vector<quilcoreVariantValueS>* const list = arrayItemsOf(array);
    // The client's array must already hold a list, whose whole content is replaced by a copy of
    // the variant's. A single value is not wrapped into a list of one.
    if (!v || !list || v->kind != mzVariantArray) return 1;
    *list = v->items;
    return 0;
  }
  unsigned reservedGet2(mzVariantH, void*) override { return unsupported(); }
  unsigned reserved31() override { return unsupported(); }
  unsigned reserved32() override { return unsupported(); }
  unsigned getObject(mzVariantH h, mzComPtrC* object) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !object || v->kind != mzVariantObject || !v->object.iface()) return 1;
    // The answer of queryInterface is passed on as the answer of this call, and it is
    // queryInterface that fills the client's pointer.
    return v->object.iface()->queryInterface(mzIUnknown::iid(), *object);
  }
  unsigned getBool(mzVariantH h, uint8_t* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out) return 1;
    // Accepts bools and ints, any nonzero int being true. Doubles and strings are refused, even
    // the string "true".
    if (v->kind == mzVariantBool)
      *out = v->truth ? 1 : 0;
    else if (v->kind == mzVariantInt)
      *out = v->integer != 0 ? 1 : 0;
    else
      return 1;
    return 0;
  }
  unsigned getIntConverting(mzVariantH h, int32_t* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out) return 1;
    const quilcoreVariantValueS& value = *v;
    switch (value.kind) {
      case mzVariantInt:
        *out = value.integer;
        return 0;
      case mzVariantBool:
        *out = value.truth ? 1 : 0;
        return 0;
      case mzVariantDouble:
        // Nothing is rounded: 3.0 gives 3, while 3.5, NaN, the infinities and 2147483648.0 are
        // refused. The range must be tested before the cast, because converting a double outside
        // the range of int32_t is undefined behaviour.
        if (!std::isfinite(value.number) || std::trunc(value.number) != value.number ||
            value.number < std::numeric_limits<int32_t>::min() ||
            value.number > std::numeric_limits<int32_t>::max())
          return 1;
        *out = static_cast<int32_t>(value.number);
        return 0;
      case mzVariantString:
        // A string such as " 42 " gives 42; "4.5" or "42x" gives 1 as the answer of the call.
        return textToInt(value.text, *out) ? 0 : 1;
    }
    return 1;
  }
  unsigned getDoubleConverting(mzVariantH h, double* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out) return 1;
    if (isNumeric(v->kind)) {
      *out = numericValue(*v);
      return 0;
    }
    // What this adds to getDouble is the parsing of strings; empty, object, array and native
    // variants still fail.
    if (v->kind == mzVariantString) return quilcore::parseDouble(v->text, *out) ? 0 : 1;
    return 1;
  }
  unsigned getTextStrict(mzVariantH h, mzComStringC* text) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    // No conversion: an int variant fails here although getText would format it.
    if (!v || !text || v->kind != mzVariantString) return 1;
    return assignUnits(text, v->text) ? 0 : 1;
  }
  unsigned reservedGet3(mzVariantH, void*) override { return unsupported(); }
  unsigned reservedGet4(mzVariantH, void*) override { return unsupported(); }
  unsigned reserved40() override { return unsupported(); }
  unsigned reserved41() override { return unsupported(); }
  // Converts nothing beyond what getObject does, and the call is counted there.
  unsigned getObjectConverting(mzVariantH h, mzComPtrC* object) override { return getObject(h, object); }
  unsigned hasValue(mzVariantH h, uint8_t* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out) return 1;
    *out = v->kind != mzVariantEmpty ? 1 : 0;
    return 0;
  }
  unsigned reservedQuery1(mzVariantH, uint8_t*) override { return unsupported(); }
  unsigned reservedQuery2(mzVariantH, uint8_t*) override { return unsupported(); }
  unsigned reservedQuery3(mzVariantH, uint8_t*) override { return unsupported(); }
  unsigned reservedQuery4(mzVariantH, uint8_t*) override { return unsupported(); }
  unsigned isArray(mzVariantH h, uint8_t* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out) return 1;
    *out = v->kind == mzVariantArray ? 1 : 0;
    return 0;
  }
  unsigned kind(mzVariantH h, int32_t* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !out) return 1;
    *out = v->kind;
    return 0;
  }
  unsigned reservedQuery5(mzVariantH, uint32_t, uint8_t*) override { return unsupported(); }
  unsigned equal(mzVariantH h, mzVariantH other, int32_t mode, uint8_t* out) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    const quilcoreVariantValueS* const second = valueOf(other);
    // Mode 0 is the one comparison offered; another mode fails without writing a result.
    if (!v || !second || !out || mode != 0) return 1;
    *out = sameValue(*v, *second) ? 1 : 0;
    return 0;
  }
  unsigned reservedText1(mzVariantH, mzComStringC*) override { return unsupported(); }
  unsigned reservedText2(mzVariantH, mzComStringC*) override { return unsupported(); }
  unsigned reserved54() override { return unsupported(); }
  unsigned kindName(mzVariantH h, mzComStringC* text) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !text) return 1;
    return assignUnits(text, ascii(kindNameOf(v->kind))) ? 0 : 1;
  }
  unsigned valueText(mzVariantH h, mzComStringC* text) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v || !text) return 1;
    // Unlike getText this does not depend on the kind; it fails for a bad handle or a client
    // string without one.
    return assignUnits(text, valueTextOf(*v)) ? 0 : 1;
  }
  unsigned reserved57() override { return unsupported(); }
  unsigned reserved58() override { return unsupported(); }
  unsigned reserved59() override { return unsupported(); }
  unsigned reservedNativeQuery(mzVariantH, mzNativeValueH, mzVariantEngineGetterF, uint8_t*) override {
    return unsupported();
  }
  unsigned reservedQuery6(mzVariantH, uint8_t*) override { return unsupported(); }
  unsigned readNative(mzVariantH h, mzNativeValueH native, mzVariantEngineGetterF, void* target) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    const mzVariantUserTypeS* const type = userTypes().find(native);
    // An unknown type handle makes find answer null, and holds turns that, a bad variant handle or
    // a value of another type into a failure. The copy below can therefore use both pointers
    // unchecked. The target needs room for a value of the type.
    if (!target || !holds(v, type)) return 1;
    type->copy(target, v->user.storage());
    return 0;
  }
  unsigned readNativeFrom(mzVariantH h, mzNativeValueH native, mzVariantEngineGetterF,
                          mzDataStreamH stream) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    const mzVariantUserTypeS* const type = userTypes().find(native);
    mzIDataStreamService* streams = nullptr;
    if (!v || !type || getDataStreamService(&streams) != 0) return 1;
    // Reads into a fresh default value and moves it into the variant after success, so a stream
    // that fails half way leaves the variant as it was. The variant may hold any kind beforehand.
    quilcoreVariantValueS value = userValue(type, nullptr);
    if (type->read(value.user.storage(), streams, stream) != 0) return 1;
    *v = std::move(value);
    return 0;
  }
  unsigned carryNative(mzVariantH h, mzNativeValueH native, mzVariantEngineGetterF,
                       const void* source) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    const mzVariantUserTypeS* const type = userTypes().find(native);
    // The variant's earlier value may be of any kind and is replaced. The source has to point at a
    // value of exactly this type, since its bytes are taken as such.
    if (!v || !source || !type) return 1;
    *v = userValue(type, source);
    return 0;
  }
  unsigned registerUserType(mzVariantEngineGetterF, const mzVariantUserTypeS* type,
                            mzNativeValueH* out) override {
    count();
    // The description must be complete at this point because readNative, readNativeFrom and
    // writeNative call its functions without testing them for null.
    if (!out || !completeType(type)) return 1;
    *out = userTypes().add(type);
    return 0;
  }
  unsigned writeNative(mzVariantH h, mzNativeValueH native, mzVariantEngineGetterF,
                       mzDataStreamH stream) override {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    const mzVariantUserTypeS* const type = userTypes().find(native);
    mzIDataStreamService* streams = nullptr;
    if (!holds(v, type) || getDataStreamService(&streams) != 0) return 1;
    // The type's own result is passed on, so a failure may be a nonzero value other than 1.
    return type->write(v->user.storage(), streams, stream);
  }
  unsigned findUserType(mzVariantEngineGetterF, const char* name, mzNativeValueH* out) override {
    count();
    // With a null name or out pointer no search is made, and both cases end in the same failure as
    // an unknown name.
    mzNativeValueS* const found = name && out ? userTypes().byName(name) : nullptr;
    if (!found) return 1;
    *out = found;
    return 0;
  }

 private:
  static void count() { variantCalls.fetch_add(1, std::memory_order_relaxed); }
  static unsigned unsupported() {
    count();
    return 1;
  }
  // A value (moved or copied in) in a new variant.
  template <class Value>
  static unsigned create(Value&& value, mzVariantH* out) {
    count();
    if (!out) return 1;
    *out = quilcoreNewVariant(std::forward<Value>(value));
    return 0;
  }
  // The value arrives complete and is moved in; for a bad handle it is simply dropped.
  static unsigned set(mzVariantH h, quilcoreVariantValueS value) {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v) return 1;
    *v = std::move(value);
    return 0;
  }
  // A new variant that fill gives its value (see issueVariant).
  template <class Fill>
  static unsigned createFilled(mzVariantH* out, Fill&& fill) {
    count();
    if (!out) return 1;
    *out = issueVariant(std::forward<Fill>(fill));
    return 0;
  }
  // The variant's value emptied (its text keeps its room), then given its new one by fill.
  template <class Fill>
  static unsigned setFilled(mzVariantH h, Fill&& fill) {
    count();
    quilcoreVariantValueS* const v = valueOf(h);
    if (!v) return 1;
    // The reset has to come before fill, which writes its own fields and no others: setInt on a
    // string variant would otherwise leave the old text behind the int.
    v->reset();
    fill(*v);
    return 0;
  }
  static void fillInt(quilcoreVariantValueS& value, int32_t v) {
    value.kind = mzVariantInt;
    value.integer = v;
  }
  static void fillText(quilcoreVariantValueS& value, const mzComStringC* text) {
    value.kind = mzVariantString;
    // Copies the units, so the variant does not depend on the client's string afterwards. A text
    // that fits the room kept by a reset value needs no new allocation.
    value.text.assign(quilcore::textOf(quilcore::clientStringHandle(text)));
  }
};

variantServiceC& variantService() {
  static variantServiceC service;
  return service;
}

// Initialized by position: the order call count, live variants, live lists has to match the fields
// of quilcoreVariantControlS.
const quilcoreVariantControlS controlTable = {
    [] { return variantCalls.load(std::memory_order_relaxed); },
    [] { return quilcoreVariants.live(); },
    [] { return quilcoreArrays.live(); },
};

}  // namespace

// Lets the array service add to the counter, which is local to this source because of its unnamed
// namespace.
void quilcoreCountVariantCall() { variantCalls.fetch_add(1, std::memory_order_relaxed); }

namespace {

template <class Fill>
mzVariantH issueVariant(Fill&& fill) {
  // The cast just gives the table's handle its client type; quilcoreDeleteVariant turns it back
  // into a uintptr_t for the table. The fill writes into an empty value, so it needs no reset.
  return reinterpret_cast<mzVariantH>(
      quilcoreVariants.issueWith([&fill](mzVariantS& variant) { fill(variant.value); }));
}

// Variants are made and released several times per call by name: their objects are reused. A
// reused object is empty, so only the parts a value holds are copied (or moved) into it.
template <class Value>
mzVariantH newVariant(Value&& value) {
  // Forwarding keeps the difference between the two quilcoreNewVariant overloads: a temporary has
  // its parts moved, a const value is copied and stays whole.
  return issueVariant(
      [&value](quilcoreVariantValueS& into) { quilcoreFillVariantValue(into, std::forward<Value>(value)); });
}

// A released list keeps the room of its items for the next list, up to this many items.
constexpr size_t keptListRoom = 4096;

}  // namespace

mzVariantH quilcoreNewVariant(quilcoreVariantValueS&& value) { return newVariant(std::move(value)); }

mzVariantH quilcoreNewVariant(const quilcoreVariantValueS& value) { return newVariant(value); }

bool quilcoreDeleteVariant(mzVariantH handle) {
  // Emptying the value on release is what lets issueVariant hand the object out again without a
  // reset. It also lets go of a held object now, not when the place is next used.
  return quilcoreVariants.drop(reinterpret_cast<uintptr_t>(handle),
                               [](mzVariantS& variant) { variant.value.reset(); });
}

// Lists are made and released once per call by name: like variants, their objects are reused,
// and so is the room of their items.
mzVariantArrayH quilcoreNewArray(const std::vector<quilcoreVariantValueS>& items) {
  return reinterpret_cast<mzVariantArrayH>(quilcoreArrays.issueWith([&items](mzVariantArrayS& array) {
    // Counts on the list being empty, as quilcoreDeleteArray leaves it; otherwise new elements
    // would follow old ones. Reserving first means the vector grows at most once, however many
    // items come.
    array.items.reserve(items.size());
    for (const quilcoreVariantValueS& item : items)
      quilcoreFillVariantValue(array.items.emplace_back(), item);
  }));
}

bool quilcoreDeleteArray(mzVariantArrayH handle) {
  return quilcoreArrays.drop(reinterpret_cast<uintptr_t>(handle), [](mzVariantArrayS& array) {
    // clear destroys the items but keeps the capacity. Up to 4096 items of room stay for the next
    // list; with room for 5000, the swap with a temporary vector gives the memory back.
    array.items.clear();
    if (array.items.capacity() > keptListRoom) std::vector<quilcoreVariantValueS>().swap(array.items);
  });
}

QUILCORE_EXPORT unsigned getVariantService(mzIVariantService** service) {
  if (!service) return 1;
  *service = &variantService();
  return 0;
}

QUILCORE_EXPORT const quilcoreVariantControlS* quilcoreVariantControl() { return &controlTable; }
