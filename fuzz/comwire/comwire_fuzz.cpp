// Reads one input as a message body of a call between processes, as a server reads it. Traps when
// a refused message gives no reason, or when the arguments of a call that read do not write back
// and read again to the same bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "win32/comwire.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace win32::wire;
  std::string error;
  const bool read = checkMessage(data, size, error);
  check(read == error.empty());
  if (!read || size < 2 || data[0] != request || data[1] != opInvoke) return 0;
  readerC in(data + 2, size - 2);
  noObjectsC none;
  invokeRequestS call;
  check(readInvokeRequest(in, call, none));
  // The arguments as a server hands them on, written and read again.
  writerC out;
  for (size_t i = 0; i < call.arguments.values.size(); ++i) {
    VARIANT value = call.arguments.values[i];
    VARIANT reference;
    VariantInit(&reference);
    if (const VARTYPE type = call.arguments.byReference[i]) {
      reference.vt = type;
      reference.byref = type == (VT_BYREF | VT_VARIANT) ? static_cast<void*>(&call.arguments.values[i])
                                                        : static_cast<void*>(&call.arguments.values[i].llVal);
      value = reference;
    }
    check(SUCCEEDED(writeVariant(out, value, none)));
  }
  readerC again(reinterpret_cast<const uint8_t*>(out.bytes().data()), out.bytes().size());
  writerC twice;
  for (size_t i = 0; i < call.arguments.values.size(); ++i) {
    VARIANT value;
    VARTYPE reference = 0;
    check(readVariant(again, value, reference, none));
    check(reference == call.arguments.byReference[i]);
    VARIANT plain = value;
    VARIANT wrapped;
    VariantInit(&wrapped);
    if (reference) {
      wrapped.vt = reference;
      wrapped.byref = reference == (VT_BYREF | VT_VARIANT) ? static_cast<void*>(&value)
                                                           : static_cast<void*>(&value.llVal);
      plain = wrapped;
    }
    check(SUCCEEDED(writeVariant(twice, plain, none)));
    VariantClear(&value);
  }
  check(again.left() == 0 && twice.bytes() == out.bytes());
  return 0;
}
