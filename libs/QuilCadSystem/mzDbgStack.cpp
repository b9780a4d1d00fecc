#include "QuilCadSystem/mzDbgStack.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "QuilCadSystem/mzDbgText.h"
#include "win32/dbghelp.h"

namespace {

// The recursive lock of the debug-help layer. A crash handler takes it too, on whatever thread
// faulted, so it touches no thread-local storage (a module's thread-local block is made on its
// thread's first touch, by the dynamic loader on the heap) and calls nothing but the kernel: the
// owner is the kernel's thread id. Zero-filled storage is a free lock, so it works during static
// initialisation.
class helpLockC {
 public:
  void lock() {
    const long self = syscall(SYS_gettid);
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    long idle = 0;
    while (!owner_.compare_exchange_weak(idle, self, std::memory_order_acquire, std::memory_order_relaxed)) {
      idle = 0;
      sched_yield();
    }
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ == 0) owner_.store(0, std::memory_order_release);
  }

 private:
  std::atomic<long> owner_{0};
  int32_t depth_ = 0;
};

class helpGuardC {
 public:
  explicit helpGuardC(helpLockC& lock) : lock_(lock) { lock_.lock(); }
  ~helpGuardC() { lock_.unlock(); }
  helpGuardC(const helpGuardC&) = delete;
  helpGuardC& operator=(const helpGuardC&) = delete;

 private:
  helpLockC& lock_;
};

enum HelpState : int { helpUntried = 0, helpFailed = 1, helpReady = 2 };

std::atomic<int> helpState{helpUntried};
HANDLE helpProcess = nullptr;
// Serialises preparing the debug-help layer, walks and lookups (its functions are not safe for
// concurrent use).
helpLockC helpLock;

constexpr const char* trackerFileWords[] = {"dynobjmgr", "memman", "dynobjop"};

bool isTrackerFile(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  for (const char* word : trackerFileWords)
    if (std::strstr(name, word)) return true;
  return false;
}

// One stack line into line; 0 when the frame is the memory tracker's own. Under helpLock.
size_t formatFrameLine(uint64_t address, char* line, size_t capacity) {
  IMAGEHLP_LINE64 source{};
  source.SizeOfStruct = sizeof source;
  DWORD lineDisplacement = 0;
  const bool hasLine =
      SymGetLineFromAddr64(helpProcess, address, &lineDisplacement, &source) && source.FileName;
  if (hasLine && isTrackerFile(source.FileName)) return 0;

  alignas(SYMBOL_INFO) char symbolStorage[sizeof(SYMBOL_INFO) + 256];
  auto* symbol = reinterpret_cast<SYMBOL_INFO*>(symbolStorage);
  std::memset(symbolStorage, 0, sizeof symbolStorage);
  symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
  symbol->MaxNameLen = 256;
  DWORD64 symbolDisplacement = 0;
  if (!SymFromAddr(helpProcess, address, &symbolDisplacement, symbol)) symbol->Name[0] = 0;

  char moduleName[1024] = "";
  if (const DWORD64 base = SymGetModuleBase64(helpProcess, address))
    GetModuleFileNameA(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(base)), moduleName, 1023);

  char code[17];
  mzDbgCodeBytes(address, code);

  // "%s(%d) : %s (%0x Modul: %s) SEQ: %s\n"
  mzDbgTextC text(line, capacity);
  text.put(hasLine ? source.FileName : "no file");
  text.put("(");
  text.putDecimal(hasLine ? static_cast<int64_t>(source.LineNumber) : 0);
  text.put(") : ");
  text.put(symbol->Name);
  text.put(" (");
  text.putHex(address & 0xFFFFFFFFu);
  text.put(" Modul: ");
  text.put(moduleName);
  text.put(") SEQ: ");
  text.put(code);
  text.put("\n");
  return text.complete() ? text.length() : 0;
}

// Room for one line: file and module paths, a symbol of 256 characters and the numbers.
constexpr size_t lineCapacity = 4096 + 1024 + 256 + 128;

}  // namespace

bool mzDbgLoadHelp() {
  const int state = helpState.load(std::memory_order_acquire);
  if (state != helpUntried) return state == helpReady;
  helpGuardC guard(helpLock);
  if (helpState.load(std::memory_order_acquire) != helpUntried) return helpState.load() == helpReady;
  helpProcess = GetCurrentProcess();
  SymSetOptions(SYMOPT_LOAD_LINES);
  const bool ready = SymInitialize(helpProcess, nullptr, TRUE) != FALSE;
  helpState.store(ready ? helpReady : helpFailed, std::memory_order_release);
  return ready;
}

namespace {

// Follows the saved frame chain from a frame address into stack, reading each frame's two words
// (the caller's saved frame pointer, the return address) with read. True when the chain ends (a
// saved frame pointer of 0) or fills the stack; false when it breaks: a frame cannot be read, a
// "return address" lies outside every module's code (code built without frame pointers leaves
// other values in the chain), or the chain goes backwards or jumps by more than 64 KiB. Under
// helpLock.
template <class Read>
bool followFrameChain(uint64_t frameAddress, mzDbgStackC& stack, Read&& read) {
  uint64_t frame = frameAddress;
  for (int32_t i = 0;;) {
    uint64_t words[2];
    if (!read(frame, words)) return false;
    if (!SymGetModuleBase64(helpProcess, words[1])) return false;
    stack.frames[i++] = words[1];
    const uint64_t next = words[0];
    if (next == 0) {
      if (i < mzDbgStackC::maxFrames) stack.frames[i] = 0;
      return true;
    }
    if (next <= frame || ((next - frame) & ~uint64_t{7}) > 0x10000) return false;
    if (i == mzDbgStackC::maxFrames) return true;
    frame = next;
  }
}

// The walk of StackWalk64 from a code address and frame address (and the stack pointer of that
// frame, when known: 0 for none). Under helpLock.
void walkFrom(uint64_t codeAddress, uint64_t frameAddress, uint64_t stackAddress, mzDbgStackC& stack) {
  STACKFRAME64 frame{};
  frame.AddrPC.Offset = codeAddress;
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrFrame.Offset = frameAddress;
  frame.AddrFrame.Mode = AddrModeFlat;
  frame.AddrStack.Offset = stackAddress;
  frame.AddrStack.Mode = AddrModeFlat;
  CONTEXT context{};
  for (int32_t i = 0; i < mzDbgStackC::maxFrames; ++i) {
    if (!StackWalk64(IMAGE_FILE_MACHINE_AMD64, helpProcess, GetCurrentThread(), &frame, &context, nullptr,
                     &SymFunctionTableAccess64, &SymGetModuleBase64, nullptr) ||
        frame.AddrFrame.Offset == 0) {
      stack.frames[i] = 0;
      return;
    }
    stack.frames[i] = frame.AddrPC.Offset;
  }
}

// The walk from a code and frame address (and the stack pointer there, 0 for none) given the
// outcome of the frame chain from there. A chain holds only while every frame keeps its frame
// pointer: a leaf function at the start, or C library frames between, are passed over without
// a break when the code around them keeps frame pointers (builds made to keep them). So the
// chain stands only where StackWalk64 walks the same frames or finds none. Under helpLock.
void checkChain(bool followed, uint64_t codeAddress, uint64_t frameAddress, uint64_t stackAddress,
                mzDbgStackC& stack) {
  mzDbgStackC walked;
  walkFrom(codeAddress, frameAddress, stackAddress, walked);
  if (!followed ||
      (walked.frames[0] != 0 && std::memcmp(walked.frames, stack.frames, sizeof stack.frames) != 0))
    stack = walked;
}

bool readFrame(uint64_t frame, uint64_t (&words)[2]) {
  return ReadProcessMemory(helpProcess, reinterpret_cast<const void*>(frame), words, sizeof words, nullptr) !=
         FALSE;
}

// Two words of the calling thread's stack (saved frame pointers and return addresses), which the
// address sanitizer does not see as any variable's.
__attribute__((no_sanitize("address"))) void loadFrame(uint64_t frame, uint64_t (&words)[2]) {
  const auto* at = reinterpret_cast<const volatile uint64_t*>(frame);
  words[0] = at[0];
  words[1] = at[1];
}

}  // namespace

__attribute__((noinline)) void mzDbgCaptureStack(mzDbgStackC& stack) {
  stack.frames[0] = 0;
  if (!mzDbgLoadHelp()) return;
  // The kernel's capture first: it takes no lock, so threads that record allocation stacks do
  // not wait for each other. Its first frame (the return address into this routine) is skipped.
  PVOID captured[mzDbgStackC::maxFrames];
  if (const USHORT n = RtlCaptureStackBackTrace(1, mzDbgStackC::maxFrames, captured, nullptr); n > 0) {
    for (USHORT i = 0; i < n; ++i) stack.frames[i] = reinterpret_cast<uintptr_t>(captured[i]);
    if (n < mzDbgStackC::maxFrames) stack.frames[n] = 0;
    __asm__ volatile("" ::: "memory");
    return;
  }
  helpGuardC guard(helpLock);
  // This routine's own frame: its saved return address is the caller's, which the chain reports
  // first. Frames between this one and the top of the thread's stack are read directly, others
  // (a chain that leaves the stack) through ReadProcessMemory.
  const auto ownFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  ULONG_PTR stackTop = 0;
  GetCurrentThreadStackLimits(nullptr, &stackTop);
  const bool followed = followFrameChain(ownFrame, stack, [&](uint64_t frame, uint64_t(&words)[2]) {
    if (frame < ownFrame || frame > stackTop || stackTop - frame < sizeof words)
      return readFrame(frame, words);
    loadFrame(frame, words);
    return true;
  });
  // The caller's frame starts at this one's frame address plus the saved frame pointer and the
  // return address: the walk given that stack pointer need not unwind this routine's frames.
  checkChain(followed, reinterpret_cast<uintptr_t>(__builtin_return_address(0)), ownFrame, ownFrame + 16,
             stack);
  // Keeps the calls above from becoming tail calls, which would give up this frame first.
  __asm__ volatile("" ::: "memory");
}

void mzDbgWalkFrames(uint64_t codeAddress, uint64_t frameAddress, mzDbgStackC& stack) {
  stack.frames[0] = 0;
  if (!mzDbgLoadHelp()) return;
  helpGuardC guard(helpLock);
  const bool followed = followFrameChain(frameAddress, stack, readFrame);
  checkChain(followed, codeAddress, frameAddress, 0, stack);
}

void mzDbgStackWalk(uint64_t codeAddress, uint64_t frameAddress, mzDbgStackC& stack) {
  stack.frames[0] = 0;
  if (!mzDbgLoadHelp()) return;
  helpGuardC guard(helpLock);
  walkFrom(codeAddress, frameAddress, 0, stack);
}

size_t mzDbgStackText(const mzDbgStackC& stack, char* buffer, size_t capacity, size_t length) {
  if (capacity == 0) return 0;
  if (length >= capacity) length = capacity - 1;
  buffer[length] = 0;
  if (!mzDbgLoadHelp()) return length;
  helpGuardC guard(helpLock);
  char line[lineCapacity];
  for (int32_t i = 0; i < mzDbgStackC::maxFrames && stack.frames[i] != 0; ++i) {
    const size_t n = formatFrameLine(stack.frames[i], line, sizeof line);
    if (n == 0) continue;
    if (length + n >= capacity) break;
    std::memcpy(buffer + length, line, n);
    length += n;
    buffer[length] = 0;
  }
  return length;
}

void mzDbgStackText(const mzDbgStackC& stack, std::string& text) {
  if (!mzDbgLoadHelp()) return;
  helpGuardC guard(helpLock);
  char line[lineCapacity];
  for (int32_t i = 0; i < mzDbgStackC::maxFrames && stack.frames[i] != 0; ++i)
    text.append(line, formatFrameLine(stack.frames[i], line, sizeof line));
}

bool mzDbgSymbolName(uint64_t address, std::string& name) {
  if (!mzDbgLoadHelp()) return false;
  helpGuardC guard(helpLock);
  constexpr ULONG nameCapacity = 4096;
  alignas(SYMBOL_INFO) char symbolStorage[sizeof(SYMBOL_INFO) + nameCapacity];
  auto* symbol = reinterpret_cast<SYMBOL_INFO*>(symbolStorage);
  std::memset(symbolStorage, 0, sizeof symbolStorage);
  symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
  symbol->MaxNameLen = nameCapacity;
  if (!SymFromAddr(helpProcess, address, nullptr, symbol)) return false;
  name.assign(symbol->Name, symbol->NameLen);
  return true;
}

void mzDbgCodeBytes(uint64_t address, char (&text)[17]) {
  unsigned char bytes[8];
  SIZE_T read = 0;
  ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), bytes, sizeof bytes, &read);
  static constexpr char digits[] = "0123456789abcdef";
  for (SIZE_T i = 0; i < read; ++i) {
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  text[2 * read] = 0;
}
