// Reads one input as a message body of a call between processes, as a server reads it. Traps when
// a refused message gives no reason, or when the arguments of a call that read (through IDispatch
// or an early-bound slot) do not write back and read again to the same bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "win32/comwire.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The arguments as a server hands them on, written and read again.
void checkArguments(win32::wire::argumentsS& arguments) {
  using namespace win32::wire;
  noObjectsC none;
  writerC out;
  for (size_t i = 0; i < arguments.values.size(); ++i) {
    VARIANT value = arguments.values[i];
    VARIANT reference;
    VariantInit(&reference);
    if (const VARTYPE type = arguments.byReference[i]) {
      reference.vt = type;
      reference.byref = type == (VT_BYREF | VT_VARIANT) ? static_cast<void*>(&arguments.values[i])
                                                        : static_cast<void*>(&arguments.values[i].llVal);
      value = reference;
    }
    check(SUCCEEDED(writeVariant(out, value, none)));
  }
  readerC again(reinterpret_cast<const uint8_t*>(out.bytes().data()), out.bytes().size());
  writerC twice;
  for (size_t i = 0; i < arguments.values.size(); ++i) {
    VARIANT value;
    VARTYPE reference = 0;
    check(readVariant(again, value, reference, none));
    check(reference == arguments.byReference[i]);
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace win32::wire;
  std::string error;
  const bool read = checkMessage(data, size, error);
  check(read == error.empty());
  if (!read || size < 2 || data[0] != request) return 0;
  readerC in(data + 2, size - 2);
  noObjectsC none;
  if (data[1] == opInvoke) {
    invokeRequestS call;
    check(readInvokeRequest(in, call, none));
    checkArguments(call.arguments);
  } else if (data[1] == opSlot) {
    slotRequestS call;
    check(readSlotRequest(in, call, none));
    checkArguments(call.arguments);
  }
  return 0;
}
