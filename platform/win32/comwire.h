// Internal: the byte form of calls between processes (local servers). A message is a frame: a
// 32-bit little-endian length and that many bytes, the first of them the kind (request or reply).
// Every field is little-endian. What a peer sends is outside input: the reader checks every
// length against what is left and every type against the list below, and answers a failure (with
// its reason) instead of a value it could not read whole; nothing it made is left behind then.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win32/oleauto.h"

namespace win32::wire {

// The largest frame either side accepts.
constexpr uint32_t maxFrame = 64u << 20;
// Variants inside arrays of variants nest at most this deep; arrays have at most this many
// dimensions.
constexpr int maxDepth = 16;
constexpr int maxDims = 8;

enum kindE : uint8_t { request = 1, reply = 2 };
enum opE : uint8_t {
  opClass = 1,    // clsid -> status: is the class registered for other processes
  opCreate = 2,   // clsid -> status, object
  opRelease = 3,  // id, count -> status
  opNames = 4,    // id, count, texts -> status, ids
  opInvoke = 5,   // id, member, flags, arguments -> status, result, exception, written-back arguments
  opRunning = 6,  // display name -> status, object
  opQuery = 7,    // id, iid -> status: does the object answer the interface, with a stub for it
  opSlot = 8,     // id, iid, slot, arguments -> as opInvoke (an empty result, no exception)
};

class writerC {
 public:
  void u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void u16(uint16_t v) { raw(&v, 2); }
  void u32(uint32_t v) { raw(&v, 4); }
  void u64(uint64_t v) { raw(&v, 8); }
  void guid(const GUID& g);
  // Length in UTF-16 units (all ones for a null text), then the units.
  void text(const OLECHAR* units, uint32_t length);
  void raw(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class readerC {
 public:
  readerC(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  GUID guid();
  // A new BSTR (null for a null text); false on failure.
  bool text(BSTR& out);
  bool raw(void* out, size_t size);
  size_t left() const { return static_cast<size_t>(end_ - at_); }
  bool ok() const { return error_.empty(); }
  // Records the first reason; always false.
  bool fail(const char* reason);
  const std::string& error() const { return error_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  std::string error_;
};

// How object references cross: the connection's table of objects. put writes a reference (the
// object may be null); take reads one and answers a new reference, or null with the reader failed.
struct objectsI {
  virtual void put(writerC& out, IUnknown* object) = 0;
  virtual bool take(readerC& in, IUnknown*& object) = 0;
};

// Objects never cross: null references, any other is refused. For checking messages alone.
struct noObjectsC final : objectsI {
  void put(writerC& out, IUnknown*) override;
  bool take(readerC& in, IUnknown*& object) override;
};

// The kinds that cross: empty, null, the integers, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR,
// VT_ERROR (missing optionals too), VT_BOOL, VT_UNKNOWN, VT_DISPATCH, arrays of those and of
// VT_VARIANT, and VT_BYREF of any of them or of VT_VARIANT. DISP_E_BADVARTYPE for another.
HRESULT writeVariant(writerC& out, const VARIANT& value, objectsI& objects);
// Reads one variant into out (plain, never by reference). reference: the type it was sent with
// when it was sent by reference (VT_BYREF | VT_VARIANT: out is the variant referred to; VT_BYREF |
// t: out holds the value of kind t), else 0. On failure out is empty.
bool readVariant(readerC& in, VARIANT& out, VARTYPE& reference, objectsI& objects, int depth = 0);

// Writes a by-reference argument's new value into the place it refers to, freeing what was
// there; the value's kind must fit (DISP_E_TYPEMISMATCH, value freed, otherwise).
HRESULT storeByReference(VARIANT& argument, VARIANT& value);

// The arguments of a call as they travel: a count, then the variants last argument first (as
// DISPPARAMS holds them). On failure the vectors are empty.
struct argumentsS {
  std::vector<VARIANT> values;
  std::vector<VARTYPE> byReference;
  argumentsS() = default;
  argumentsS(const argumentsS&) = delete;
  argumentsS& operator=(const argumentsS&) = delete;
  ~argumentsS() { clear(); }
  void clear();
};
bool readArguments(readerC& in, argumentsS& out, objectsI& objects);

// opInvoke's request after the op: id, member, flags, named ids, arguments.
struct invokeRequestS {
  uint64_t id = 0;
  DISPID member = 0;
  WORD flags = 0;
  std::vector<DISPID> named;
  argumentsS arguments;
};
bool readInvokeRequest(readerC& in, invokeRequestS& out, objectsI& objects);

// opSlot's request after the op: id, interface, slot, arguments.
struct slotRequestS {
  uint64_t id = 0;
  IID iid{};
  uint32_t slot = 0;
  argumentsS arguments;
};
bool readSlotRequest(readerC& in, slotRequestS& out, objectsI& objects);

// opInvoke's reply after the status: result, argument error, exception (code, source,
// description), then the by-reference arguments written back (index, value).
struct invokeReplyS {
  VARIANT result{};
  UINT argumentError = 0;
  SCODE scode = 0;
  BSTR source = nullptr;
  BSTR description = nullptr;
  std::vector<std::pair<uint32_t, VARIANT>> back;
  invokeReplyS() = default;
  invokeReplyS(const invokeReplyS&) = delete;
  invokeReplyS& operator=(const invokeReplyS&) = delete;
  ~invokeReplyS();
};
bool readInvokeReply(readerC& in, invokeReplyS& out, objectsI& objects);

// The frame around a message body.
std::string framed(std::string body);

// Reads a whole message body as its kind says, for the fuzz target: false with a reason for a
// body that is not a message.
bool checkMessage(const uint8_t* data, size_t size, std::string& error);

}  // namespace win32::wire
