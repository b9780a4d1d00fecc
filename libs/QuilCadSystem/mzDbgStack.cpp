// Interim stack capture on backtrace and dladdr; the frame walk and source lines follow.
#include "QuilCadSystem/mzDbgStack.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

bool mzDbgLoadHelp() { return true; }

void mzDbgCaptureStack(mzDbgStackC& stack) {
  stack.frames[0] = 0;
  void* frames[mzDbgStackC::maxFrames + 1];
  const int count = backtrace(frames, mzDbgStackC::maxFrames + 1);
  int32_t i = 0;
  for (int k = 1; k < count && i < mzDbgStackC::maxFrames; ++k) stack.frames[i++] = reinterpret_cast<uintptr_t>(frames[k]);
  if (i < mzDbgStackC::maxFrames) stack.frames[i] = 0;
}

void mzDbgStackWalk(uint64_t, uint64_t, mzDbgStackC& stack) { mzDbgCaptureStack(stack); }
void mzDbgWalkFrames(uint64_t, uint64_t, mzDbgStackC& stack) { mzDbgCaptureStack(stack); }

void mzDbgCodeBytes(uint64_t address, char (&text)[17]) {
  text[0] = 0;
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) {
    iovec local{&bytes[i], 1};
    iovec remote{reinterpret_cast<void*>(address + i), 1};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != 1) break;
    static const char digits[] = "0123456789abcdef";
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
    text[2 * i + 2] = 0;
  }
}

size_t mzDbgStackText(const mzDbgStackC& stack, char* buffer, size_t capacity, size_t length) {
  if (capacity == 0) return 0;
  for (int32_t i = 0; i < mzDbgStackC::maxFrames && stack.frames[i] != 0 && length + 1 < capacity; ++i) {
    Dl_info info{};
    const bool found = dladdr(reinterpret_cast<void*>(stack.frames[i]), &info) != 0;
    char code[17];
    mzDbgCodeBytes(stack.frames[i], code);
    const int written = snprintf(buffer + length, capacity - length, "%s(%d) : %s (%0x Modul: %s) SEQ: %s\n", "no file", 0,
                                 found && info.dli_sname ? info.dli_sname : "", static_cast<unsigned>(stack.frames[i]),
                                 found && info.dli_fname ? info.dli_fname : "", code);
    if (written < 0) break;
    length += static_cast<size_t>(written) < capacity - length ? static_cast<size_t>(written) : capacity - length - 1;
  }
  buffer[length] = 0;
  return length;
}

void mzDbgStackText(const mzDbgStackC& stack, std::string& text) {
  char buffer[16 * 1024];
  const size_t length = mzDbgStackText(stack, buffer, sizeof buffer, 0);
  text.append(buffer, length);
}
