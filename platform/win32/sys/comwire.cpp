// The byte form of calls between processes: variants, arguments and the messages built of them.

#include "win32/comwire.h"

#include <cstring>

namespace win32::wire {

namespace {

// Bytes of a plain value kind on the wire and in the variant; 0 for kinds that are not plain.
size_t plainSize(VARTYPE type) {
  // The result doubles as a test. Callers copy that many bytes when it is nonzero and try text and
  // objects when it is 0, so a kind listed here must own no memory. VT_BOOL is a 16-bit
  // VARIANT_BOOL, hence two bytes, not one.
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
      return 8;
    default:
      return 0;
  }
}

bool isObject(VARTYPE type) { return type == VT_UNKNOWN || type == VT_DISPATCH; }

// An element kind an array may carry.
bool arrayElement(VARTYPE type) {
  // VT_VARIANT is allowed here though a bare variant of that kind is refused: as an element it
  // means each slot is a whole VARIANT with its own type word.
  return plainSize(type) != 0 || type == VT_BSTR || type == VT_VARIANT || isObject(type);
}

// The value of one element or plain variant at data, of the kind type.
HRESULT writeValue(writerC& out, VARTYPE type, const void* data, objectsI& objects) {
  // No type word is written here; the caller has already sent the kind, and readValue must be
  // given the same one to find the same length.
  if (const size_t size = plainSize(type)) {
    out.raw(data, size);
    return S_OK;
  }
  if (type == VT_BSTR) {
    const BSTR text = *static_cast<const BSTR*>(data);
    // The length comes from the BSTR's own count, not from a terminator, so embedded zero units
    // survive. A null BSTR stays distinct from an empty one.
    out.text(text, text ? SysStringLen(text) : 0);
    return S_OK;
  }
  if (isObject(type)) {
    objects.put(out, *static_cast<IUnknown* const*>(data));
    return S_OK;
  }
  return DISP_E_BADVARTYPE;
}

HRESULT writeArray(writerC& out, VARTYPE element, SAFEARRAY* array, objectsI& objects, int depth);

// Writes the type word, then the value. A reference keeps VT_BYREF in its word and is followed by
// what it points at: a VT_I4 of 7 by reference goes out as 0x4003, then the four bytes of 7.
// Failure may come after the word is written; writeVariant cuts such bytes off again.
HRESULT writeVariantAt(writerC& out, const VARIANT& value, objectsI& objects, int depth) {
  if (depth > maxDepth) return DISP_E_BADVARTYPE;
  const VARTYPE type = value.vt;
  const VARTYPE base = type & VT_TYPEMASK;
  if (type & VT_BYREF) {
    if (!value.byref) return E_POINTER;
    if ((type & ~VT_BYREF) == VT_VARIANT) {
      const auto* inner = static_cast<const VARIANT*>(value.byref);
      // One level of reference is the limit, and readVariant refuses the same shape. The inner
      // variant is written whole, with a type word of its own.
      if (inner->vt & VT_BYREF) return DISP_E_BADVARTYPE;
      out.u16(type);
      return writeVariantAt(out, *inner, objects, depth + 1);
    }
    // A shallow copy that lets the by-reference case share the writers below. It only borrows the
    // caller's array, text or object, so it must not be cleared.
    VARIANT plain{};
    plain.vt = static_cast<VARTYPE>(type & ~VT_BYREF);
    if (plain.vt & VT_ARRAY)
      plain.parray = *static_cast<SAFEARRAY**>(value.byref);
    else if (const size_t size = plainSize(plain.vt))
      std::memcpy(&plain.llVal, value.byref, size);
    else if (plain.vt == VT_BSTR || isObject(plain.vt))
      std::memcpy(&plain.llVal, value.byref, sizeof(void*));
    else
      return DISP_E_BADVARTYPE;
    out.u16(type);
    if (plain.vt & VT_ARRAY) {
      const VARTYPE element = plain.vt & VT_TYPEMASK;
      // Once the array flag and base kind are masked out no bit may remain, which refuses other
      // modifiers such as VT_VECTOR.
      if (plain.vt & ~(VT_ARRAY | VT_TYPEMASK) || !arrayElement(element)) return DISP_E_BADVARTYPE;
      return writeArray(out, element, plain.parray, objects, depth);
    }
    return writeValue(out, plain.vt, &plain.llVal, objects);
  }
  if (type & VT_ARRAY) {
    if (type & ~(VT_ARRAY | VT_TYPEMASK) || !arrayElement(base)) return DISP_E_BADVARTYPE;
    out.u16(type);
    return writeArray(out, base, value.parray, objects, depth);
  }
  if (type == VT_EMPTY || type == VT_NULL) {
    out.u16(type);
    return S_OK;
  }
  if (type == VT_VARIANT || (!plainSize(type) && type != VT_BSTR && !isObject(type)))
    return DISP_E_BADVARTYPE;
  out.u16(type);
  // The members of the variant's union start at one address, so the address of llVal serves for
  // each kind that gets here.
  return writeValue(out, type, &value.llVal, objects);
}

// Layout: dimension count, then an element count and lower bound per dimension, then the elements
// in memory order. The reader builds an array of the same bounds, so memory order needs no index
// arithmetic on either side.
HRESULT writeArray(writerC& out, VARTYPE element, SAFEARRAY* array, objectsI& objects, int depth) {
  if (!array) {
    out.u16(0);  // a null array
    return S_OK;
  }
  VARTYPE stored = VT_EMPTY;
  // The array's recorded kind must match the variant's word, because the loop steps by the array's
  // element size but writes each element by the declared kind.
  if (FAILED(SafeArrayGetVartype(array, &stored)) || stored != element) return DISP_E_BADVARTYPE;
  const UINT dims = SafeArrayGetDim(array);
  if (dims == 0 || dims > static_cast<UINT>(maxDims)) return DISP_E_BADVARTYPE;
  out.u16(static_cast<uint16_t>(dims));
  size_t count = 1;
  for (UINT dim = 1; dim <= dims; ++dim) {
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(array, dim, &lower);
    SafeArrayGetUBound(array, dim, &upper);
    // Widened to 64 bits so that far-apart bounds do not overflow the subtraction. Bounds -2 to 3
    // give 6 elements; an empty dimension, 0 to -1, gives 0 and makes the whole count 0.
    const uint32_t elements = static_cast<uint32_t>(static_cast<int64_t>(upper) - lower + 1);
    out.u32(elements);
    out.u32(static_cast<uint32_t>(lower));
    count *= elements;
  }
  const auto* data = static_cast<const uint8_t*>(array->pvData);
  const size_t size = array->cbElements;
  for (size_t i = 0; i < count; ++i) {
    const void* at = data + i * size;
    // Only variant elements can nest further, so only they raise the depth. That stops an endless
    // descent through arrays of variants.
    const HRESULT written = element == VT_VARIANT
                                ? writeVariantAt(out, *static_cast<const VARIANT*>(at), objects, depth + 1)
                                : writeValue(out, element, at, objects);
    if (FAILED(written)) return written;
  }
  return S_OK;
}

bool readArray(readerC& in, VARTYPE element, SAFEARRAY*& out, objectsI& objects, int depth);

// Reads a value of the plain, text or object kind into the storage at data.
bool readValue(readerC& in, VARTYPE type, void* data, objectsI& objects) {
  // On success the slot at data owns the text or object reference placed in it, and the caller has
  // to free it.
  if (const size_t size = plainSize(type)) return in.raw(data, size);
  if (type == VT_BSTR) return in.text(*static_cast<BSTR*>(data));
  if (isObject(type)) {
    IUnknown*& object = *static_cast<IUnknown**>(data);
    if (!objects.take(in, object)) return false;
    // A dispatch slot holds the object's IDispatch, which need not be its identity.
    if (type == VT_DISPATCH && object) {
      IUnknown* dispatch = nullptr;
      const HRESULT found = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
      // The first reference is dropped whether or not the query succeeded, so the slot ends up
      // owning either the one IDispatch reference or null. A failed read therefore leaves nothing
      // to release twice.
      object->Release();
      object = SUCCEEDED(found) ? dispatch : nullptr;
      if (!object) return in.fail("an object without IDispatch in a dispatch slot");
    }
    return true;
  }
  return in.fail("a value of a kind that does not cross");
}

// Fills out only on success. On failure it stays VT_EMPTY, so callers may drop it without clearing
// it.
bool readPlain(readerC& in, VARTYPE type, VARIANT& out, objectsI& objects, int depth) {
  VariantInit(&out);
  if (type == VT_EMPTY || type == VT_NULL) {
    out.vt = type;
    return true;
  }
  if (type & VT_ARRAY) {
    const VARTYPE element = type & VT_TYPEMASK;
    if (type & ~(VT_ARRAY | VT_TYPEMASK) || !arrayElement(element))
      return in.fail("an array of a kind that does not cross");
    SAFEARRAY* array = nullptr;
    if (!readArray(in, element, array, objects, depth)) return false;
    out.vt = type;
    out.parray = array;
    return true;
  }
  if (!plainSize(type) && type != VT_BSTR && !isObject(type))
    return in.fail("a variant of a kind that does not cross");
  // Read into a local first, so that out never carries a type word for a value that was not fully
  // read.
  VARIANT value{};
  if (!readValue(in, type, &value.llVal, objects)) return false;
  out = value;
  out.vt = type;
  return true;
}

bool readArray(readerC& in, VARTYPE element, SAFEARRAY*& out, objectsI& objects, int depth) {
  out = nullptr;
  const uint16_t dims = in.u16();
  if (!in.ok()) return false;
  // Zero dimensions stand for a null array, which is a valid value: the read succeeds and out
  // stays null.
  if (dims == 0) return true;
  if (dims > maxDims) return in.fail("an array with too many dimensions");
  SAFEARRAYBOUND bounds[maxDims];
  for (uint16_t i = 0; i < dims; ++i) {
    // Sent left-most first, as SafeArrayCreate takes them.
    bounds[i].cElements = in.u32();
    bounds[i].lLbound = static_cast<LONG>(in.u32());
  }
  if (!in.ok()) return false;
  // Every element takes at least one byte of the message: more than that is no array. (An empty
  // dimension empties the whole array, whatever the others say.)
  uint64_t count = 1;
  // Multiplication stops once the count exceeds the bytes left, which keeps the product from
  // growing without bound. With 100 bytes left, dimensions 20, 10 and 3 give 20, then 200, and 200
  // is kept and refused. The loop still goes on, since a later zero dimension makes the count 0.
  for (uint16_t i = 0; i < dims && count != 0; ++i)
    count = bounds[i].cElements == 0 ? 0 : count > in.left() ? count : count * bounds[i].cElements;
  if (count > in.left()) return in.fail("an array with more elements than the message holds");
  SAFEARRAY* array = SafeArrayCreate(element, dims, bounds);
  if (!array) return in.fail("an array that cannot be made");
  auto* data = static_cast<uint8_t*>(array->pvData);
  for (uint64_t i = 0; i < count; ++i) {
    void* at = data + i * array->cbElements;
    bool read;
    if (element == VT_VARIANT) {
      VARTYPE reference = 0;
      // The variant is read straight into its slot, so when a reference is refused the value
      // already belongs to the array and goes with it.
      read = readVariant(in, *static_cast<VARIANT*>(at), reference, objects, depth + 1) &&
             (!reference || in.fail("a reference inside an array"));
    } else {
      read = readValue(in, element, at, objects);
    }
    if (!read) {
      // Destroying the array also frees the elements read so far; out is still null, so the caller
      // has nothing to clean up.
      SafeArrayDestroy(array);
      return false;
    }
  }
  out = array;
  return true;
}

// Frees what a value of the kind at data holds.
void freeValue(VARTYPE type, void* data) {
  // Tested first because an array's kind word also carries its element kind. Plain kinds fall
  // through all branches, as they own nothing.
  if (type & VT_ARRAY) {
    if (auto* array = *static_cast<SAFEARRAY**>(data)) SafeArrayDestroy(array);
  } else if (type == VT_BSTR) {
    SysFreeString(*static_cast<BSTR*>(data));
  } else if (isObject(type)) {
    if (auto* object = *static_cast<IUnknown**>(data)) object->Release();
  }
}

}  // namespace

void writerC::guid(const GUID& g) {
  u32(g.Data1);
  u16(g.Data2);
  u16(g.Data3);
  raw(g.Data4, 8);
}

void writerC::text(const OLECHAR* units, uint32_t length) {
  if (!units) {
    // The largest count is reserved as the mark for a null text. A length of 0 means a text that
    // exists but is empty.
    u32(UINT32_MAX);
    return;
  }
  u32(length);
  raw(units, size_t{length} * sizeof(OLECHAR));
}

// Keeps the first reason, since later failures are mostly its consequences, and moves to the end
// so that reading cannot go on. It returns false so that callers can fail and return in one
// statement.
bool readerC::fail(const char* reason) {
  if (error_.empty()) error_ = reason;
  at_ = end_;
  return false;
}

// Copies the whole field or nothing. After a failure each further call returns false and leaves
// its target untouched.
bool readerC::raw(void* out, size_t size) {
  if (!ok()) return false;
  if (left() < size) return fail("a message shorter than its fields");
  std::memcpy(out, at_, size);
  at_ += size;
  return true;
}

uint8_t readerC::u8() {
  uint8_t v = 0;
  raw(&v, 1);
  return v;
}
// The integer readers start from 0 and ignore raw's result, so a failed read yields 0. Callers may
// read several fields in a row, but must check ok() before they trust a count or a tag. Bytes are
// taken in the machine's own order.
uint16_t readerC::u16() {
  uint16_t v = 0;
  raw(&v, 2);
  return v;
}
uint32_t readerC::u32() {
  uint32_t v = 0;
  raw(&v, 4);
  return v;
}
uint64_t readerC::u64() {
  uint64_t v = 0;
  raw(&v, 8);
  return v;
}

GUID readerC::guid() {
  GUID g{};
  g.Data1 = u32();
  g.Data2 = u16();
  g.Data3 = u16();
  raw(g.Data4, 8);
  return g;
}

bool readerC::text(BSTR& out) {
  out = nullptr;
  const uint32_t length = u32();
  if (!ok()) return false;
  if (length == UINT32_MAX) return true;
  // Dividing the bytes left, rather than multiplying the length, avoids overflow, and the check
  // comes before the allocation so that a false length cannot ask for a huge one.
  if (left() / sizeof(OLECHAR) < length) return fail("a text longer than the message");
  out = SysAllocStringLen(nullptr, length);
  if (!out) return fail("a text that cannot be made");
  // Cannot run short, because the length was checked against the bytes left above.
  raw(out, size_t{length} * sizeof(OLECHAR));
  return true;
}

// Writes a null reference whatever object it is given: a tag byte of 0 and eight zero bytes.
void noObjectsC::put(writerC& out, IUnknown*) {
  out.u8(0);
  out.u64(0);
}

// Reads the same nine bytes that put writes and accepts only the null tag. The object is null on
// success too, so callers have no reference to release.
bool noObjectsC::take(readerC& in, IUnknown*& object) {
  object = nullptr;
  const uint8_t tag = in.u8();
  in.u64();
  if (!in.ok()) return false;
  return tag == 0 || in.fail("an object reference where none can be");
}

HRESULT writeVariant(writerC& out, const VARIANT& value, objectsI& objects) {
  // The buffer may already hold earlier fields. Cutting back to this mark on failure removes only
  // the half-written variant and leaves those intact.
  const size_t mark = out.bytes().size();
  const HRESULT written = writeVariantAt(out, value, objects, 0);
  if (FAILED(written)) out.bytes().resize(mark);
  return written;
}

// Splits a by-reference value in two: out receives the value itself and reference the original
// word, or 0 for a value passed directly. The word 0x4003 followed by 7 gives out as a VT_I4 of 7
// and reference as 0x4003. On failure out is empty.
bool readVariant(readerC& in, VARIANT& out, VARTYPE& reference, objectsI& objects, int depth) {
  VariantInit(&out);
  reference = 0;
  if (depth > maxDepth) return in.fail("variants nested too deep");
  const VARTYPE type = in.u16();
  if (!in.ok()) return false;
  if (type & VT_BYREF) {
    reference = type;
    const VARTYPE plain = type & ~VT_BYREF;
    if (plain == VT_VARIANT) {
      VARTYPE inner = 0;
      // A reference to a variant is followed by a complete variant, so the read recurses. The
      // inner word is kept apart, leaving reference with the outer one.
      if (!readVariant(in, out, inner, objects, depth + 1)) return false;
      if (!inner) return true;
      // The value read is the caller's only on success: a refused one is freed here.
      VariantClear(&out);
      return in.fail("a reference to a reference");
    }
    if (plain == VT_EMPTY || plain == VT_NULL) return in.fail("a reference to nothing");
    return readPlain(in, plain, out, objects, depth);
  }
  if (type == VT_VARIANT) return in.fail("a variant of a kind that does not cross");
  return readPlain(in, type, out, objects, depth);
}

// Takes over value on all paths: it is either moved into the argument's target or cleared, and is
// empty afterwards. The caller must not use its contents again.
HRESULT storeByReference(VARIANT& argument, VARIANT& value) {
  if (!(argument.vt & VT_BYREF) || !argument.byref) {
    VariantClear(&value);
    return E_INVALIDARG;
  }
  const VARTYPE plain = argument.vt & ~VT_BYREF;
  if (plain == VT_VARIANT) {
    auto* target = static_cast<VARIANT*>(argument.byref);
    VariantClear(target);
    *target = value;
    // Init rather than clear: the target now owns the contents, and clearing here would free them
    // under it.
    VariantInit(&value);
    return S_OK;
  }
  // Kinds must match exactly, with no conversion. A VT_I4 value for a VT_BYREF | VT_I2 argument is
  // refused with DISP_E_TYPEMISMATCH.
  if (value.vt != plain) {
    VariantClear(&value);
    return DISP_E_TYPEMISMATCH;
  }
  // The old text, array or object is freed before its pointer is overwritten, or it would leak.
  freeValue(plain, argument.byref);
  const size_t size =
      (plain & VT_ARRAY) || plain == VT_BSTR || isObject(plain) ? sizeof(void*) : plainSize(plain);
  // Copies only the target's own width. A VT_I2 target receives two bytes, so the caller's memory
  // next to it is not touched.
  std::memcpy(argument.byref, &value.llVal, size);
  VariantInit(&value);
  return S_OK;
}

// The two lists run in parallel, one type word per value, so they are emptied together.
void argumentsS::clear() {
  for (VARIANT& value : values) VariantClear(&value);
  values.clear();
  byReference.clear();
}

bool readArguments(readerC& in, argumentsS& out, objectsI& objects) {
  out.clear();
  const uint32_t count = in.u32();
  if (!in.ok()) return false;
  // Each argument takes at least its type word.
  if (count > in.left() / 2) return in.fail("more arguments than the message holds");
  out.values.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    VARIANT value;
    VARTYPE reference = 0;
    if (!readVariant(in, value, reference, objects)) {
      // The failed variant is already empty; this frees the ones read before it.
      out.clear();
      return false;
    }
    out.values.push_back(value);
    out.byReference.push_back(reference);
  }
  return true;
}

bool readInvokeRequest(readerC& in, invokeRequestS& out, objectsI& objects) {
  out.id = in.u64();
  out.member = static_cast<DISPID>(in.u32());
  out.flags = in.u16();
  const uint32_t named = in.u32();
  if (!in.ok()) return false;
  // Each id takes four bytes, so this bounds the resize below and ensures the ids can all be read.
  if (named > in.left() / 4) return in.fail("more named arguments than the message holds");
  out.named.resize(named);
  for (DISPID& id : out.named) id = static_cast<DISPID>(in.u32());
  if (!readArguments(in, out.arguments, objects)) return false;
  // The ids name some of the arguments, so there cannot be more of them. This can only be tested
  // now, as the argument count follows the ids in the message.
  if (named > out.arguments.values.size()) {
    out.arguments.clear();
    return in.fail("more named arguments than arguments");
  }
  return true;
}

bool readSlotRequest(readerC& in, slotRequestS& out, objectsI& objects) {
  out.id = in.u64();
  out.iid = in.guid();
  out.slot = in.u32();
  if (!in.ok()) return false;
  return readArguments(in, out.arguments, objects);
}

// Frees whatever has been read so far, which is why readInvokeReply can return early at each step
// without cleaning up.
invokeReplyS::~invokeReplyS() {
  VariantClear(&result);
  SysFreeString(source);
  SysFreeString(description);
  for (auto& [index, value] : back) VariantClear(&value);
}

bool readInvokeReply(readerC& in, invokeReplyS& out, objectsI& objects) {
  VARTYPE reference = 0;
  if (!readVariant(in, out.result, reference, objects)) return false;
  if (reference) return in.fail("a result by reference");
  out.argumentError = in.u32();
  out.scode = static_cast<SCODE>(in.u32());
  if (!in.text(out.source) || !in.text(out.description)) return false;
  const uint32_t count = in.u32();
  if (!in.ok()) return false;
  // An entry takes at least six bytes: four for the index and two for the variant's type word.
  if (count > in.left() / 6) return in.fail("more written-back arguments than the message holds");
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t index = in.u32();
    VARIANT value;
    if (!readVariant(in, value, reference, objects)) return false;
    // Stored before the reference test, so that the reply owns the value and its destructor frees
    // it if the test refuses it.
    out.back.emplace_back(index, value);
    if (reference) return in.fail("a written-back argument by reference");
  }
  return true;
}

// Puts a four-byte length before the body. The length does not count itself: a body of 10 bytes
// gives 14 bytes with the prefix 10.
std::string framed(std::string body) {
  std::string out(4, '\0');
  const uint32_t size = static_cast<uint32_t>(body.size());
  std::memcpy(out.data(), &size, 4);
  return out + body;
}

// Runs the message through the same readers a real call uses and throws the values away, so the
// check cannot drift from the parsing. The data starts at the kind byte, without the length that
// framed adds. Object references other than null fail, because noObjectsC reads them.
bool checkMessage(const uint8_t* data, size_t size, std::string& error) {
  readerC in(data, size);
  noObjectsC objects;
  const uint8_t kind = in.u8();
  const uint8_t op = in.u8();
  if (kind == request) {
    switch (op) {
      case opClass:
      case opCreate:
        in.guid();
        break;
      case opRelease:
        in.u64();
        in.u32();
        break;
      case opNames: {
        in.u64();
        const uint32_t count = in.u32();
        // The count is not bounded beforehand; the ok() test ends the loop at the first name that
        // does not fit.
        for (uint32_t i = 0; i < count && in.ok(); ++i) {
          BSTR name = nullptr;
          in.text(name);
          SysFreeString(name);
        }
        break;
      }
      case opInvoke: {
        invokeRequestS call;
        // The result can be ignored, since the reader remembers the failure and it is reported at
        // the end.
        readInvokeRequest(in, call, objects);
        break;
      }
      case opRunning: {
        BSTR name = nullptr;
        in.text(name);
        SysFreeString(name);
        break;
      }
      case opQuery:
        in.u64();
        in.guid();
        break;
      case opSlot: {
        slotRequestS call;
        readSlotRequest(in, call, objects);
        break;
      }
      default:
        in.fail("an unknown request");
    }
  } else if (kind == reply) {
    in.u32();
    if (op == opInvoke || op == opSlot) {
      invokeReplyS answer;
      readInvokeReply(in, answer, objects);
    } else if (op == opCreate || op == opRunning) {
      IUnknown* object = nullptr;
      // Nothing to release afterwards, as noObjectsC only hands out null.
      objects.take(in, object);
    } else if (op == opNames) {
      const uint32_t count = in.u32();
      if (in.ok() && count > in.left() / 4) in.fail("more ids than the message holds");
      for (uint32_t i = 0; i < count && in.ok(); ++i) in.u32();
    } else if (op != opClass && op != opRelease && op != opQuery) {
      in.fail("a reply to an unknown request");
    }
  } else {
    in.fail("a message of an unknown kind");
  }
  error = in.error();
  return in.ok();
}

}  // namespace win32::wire
