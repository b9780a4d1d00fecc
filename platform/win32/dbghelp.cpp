#include "win32/dbghelp.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#if QUIL_HAVE_LIBBACKTRACE
// GCC's libbacktrace: symbol tables and line information of the loaded modules, read without the
// heap (it maps its own memory), so lookups may run in a fault handler.
extern "C" {
struct backtrace_state;
using backtrace_error_callback = void (*)(void* data, const char* message, int errnum);
using backtrace_full_callback = int (*)(void* data, uintptr_t pc, const char* file, int line,
                                        const char* function);
using backtrace_syminfo_callback = void (*)(void* data, uintptr_t pc, const char* name, uintptr_t value,
                                            uintptr_t size);
backtrace_state* backtrace_create_state(const char* file, int threaded, backtrace_error_callback onError,
                                        void* data);
int backtrace_pcinfo(backtrace_state* state, uintptr_t pc, backtrace_full_callback onFrame,
                     backtrace_error_callback onError, void* data);
int backtrace_syminfo(backtrace_state* state, uintptr_t address, backtrace_syminfo_callback onSymbol,
                      backtrace_error_callback onError, void* data);
}
#endif

namespace {

std::atomic<DWORD> symbolOptions{0};

#if QUIL_HAVE_LIBBACKTRACE
std::atomic<backtrace_state*> symbolState{nullptr};
void ignoreError(void*, const char*, int) {}
#endif

HANDLE const currentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

bool isCurrentProcess(HANDLE process) {
  return process == currentProcess || process == reinterpret_cast<HANDLE>(static_cast<intptr_t>(getpid()));
}

struct ModuleQuery {
  uintptr_t address = 0;  // in: the code address, or the module base to find
  bool byBase = false;
  bool first = true;
  bool isProgram = false;
  uintptr_t base = 0;  // out
  const char* name = nullptr;
};

uintptr_t imageBase(const dl_phdr_info* info) {
  uintptr_t low = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_addr + info->dlpi_phdr[i].p_vaddr < low)
      low = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
  return low == UINTPTR_MAX ? 0 : low & ~static_cast<uintptr_t>(getpagesize() - 1);
}

int matchModule(dl_phdr_info* info, size_t, void* raw) {
  auto* query = static_cast<ModuleQuery*>(raw);
  const bool program = query->first;
  query->first = false;
  bool hit = false;
  if (query->byBase) {
    hit = query->address == 0 ? program : imageBase(info) == query->address;
  } else {
    for (int i = 0; i < info->dlpi_phnum && !hit; ++i) {
      const auto& segment = info->dlpi_phdr[i];
      const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
      hit = segment.p_type == PT_LOAD && (segment.p_flags & PF_X) && query->address >= start &&
            query->address < start + segment.p_memsz;
    }
  }
  if (!hit) return 0;
  query->base = imageBase(info);
  query->name = info->dlpi_name;
  query->isProgram = program;
  return 1;
}

struct UnwindCollector {
  CONTEXT* context;
};

_Unwind_Reason_Code collectFrame(_Unwind_Context* unwind, void* raw) {
  auto* collector = static_cast<UnwindCollector*>(raw);
  CONTEXT* context = collector->context;
  if (context->unwoundCount + 2 > sizeof(context->unwound) / sizeof(context->unwound[0]))
    return _URC_END_OF_STACK;
  const uintptr_t ip = _Unwind_GetIP(unwind);
  if (ip == 0) return _URC_END_OF_STACK;
  context->unwound[context->unwoundCount++] = ip;
  context->unwound[context->unwoundCount++] = _Unwind_GetCFA(unwind);
  return _URC_NO_REASON;
}

// Unwinds the calling thread and keeps the frames from the one that the walk starts at.
void beginWalk(STACKFRAME64* frame, CONTEXT* context) {
  context->unwoundCount = 0;
  UnwindCollector collector{context};
  _Unwind_Backtrace(&collectFrame, &collector);
  const DWORD pairs = context->unwoundCount / 2;
  DWORD start = pairs;
  for (DWORD k = 0; k < pairs && start == pairs; ++k)
    if (context->unwound[2 * k] == frame->AddrPC.Offset) start = k;
  if (start == pairs) {
    // The frame whose canonical frame address lies just above the given saved frame pointer.
    for (DWORD k = 0; k < pairs && start == pairs; ++k)
      if (context->unwound[2 * k + 1] == frame->AddrFrame.Offset + 16) start = k;
    if (start < pairs) context->unwound[2 * start] = frame->AddrPC.Offset;
  }
  const DWORD kept = pairs - start;
  std::memmove(context->unwound, context->unwound + 2 * start, sizeof(DWORD64) * 2 * kept);
  context->unwoundCount = 2 * kept;
}

}  // namespace

DWORD SymSetOptions(DWORD options) {
  symbolOptions.store(options);
  return options;
}

BOOL SymInitialize(HANDLE process, PCSTR, BOOL) {
  if (!isCurrentProcess(process)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
#if QUIL_HAVE_LIBBACKTRACE
  if (!symbolState.load()) {
    backtrace_state* state = backtrace_create_state(nullptr, 1, &ignoreError, nullptr);
    backtrace_state* expected = nullptr;
    if (state) symbolState.compare_exchange_strong(expected, state);
  }
#endif
  return TRUE;
}

BOOL SymGetLineFromAddr64(HANDLE process, DWORD64 address, DWORD* displacement, IMAGEHLP_LINE64* line) {
  if (displacement) *displacement = 0;
  if (!line || !isCurrentProcess(process) || !(symbolOptions.load() & SYMOPT_LOAD_LINES)) return FALSE;
#if QUIL_HAVE_LIBBACKTRACE
  backtrace_state* state = symbolState.load();
  if (!state) return FALSE;
  struct Found {
    const char* file = nullptr;
    int line = 0;
  } found;
  // Inlined calls are reported innermost first; the last report is the function that really
  // holds the address, and its line is the one of that frame.
  backtrace_pcinfo(
      state, static_cast<uintptr_t>(address),
      [](void* raw, uintptr_t, const char* file, int lineNumber, const char*) -> int {
        auto* out = static_cast<Found*>(raw);
        if (file) {
          out->file = file;
          out->line = lineNumber;
        }
        return 0;
      },
      &ignoreError, &found);
  if (!found.file) return FALSE;
  line->FileName = const_cast<char*>(found.file);
  line->LineNumber = static_cast<DWORD>(found.line);
  line->Address = address;
  return TRUE;
#else
  (void)address;
  return FALSE;
#endif
}

BOOL SymFromAddr(HANDLE process, DWORD64 address, DWORD64* displacement, SYMBOL_INFO* symbol) {
  if (!symbol || !isCurrentProcess(process)) return FALSE;
  const char* name = nullptr;
  uintptr_t value = 0;
#if QUIL_HAVE_LIBBACKTRACE
  if (backtrace_state* state = symbolState.load()) {
    struct Found {
      const char* name = nullptr;
      uintptr_t value = 0;
    } found;
    backtrace_syminfo(
        state, static_cast<uintptr_t>(address),
        [](void* raw, uintptr_t, const char* symbolName, uintptr_t symbolValue, uintptr_t) {
          auto* out = static_cast<Found*>(raw);
          out->name = symbolName;
          out->value = symbolValue;
        },
        &ignoreError, &found);
    name = found.name;
    value = found.value;
  }
#endif
  Dl_info info{};
  if (!name && dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname) {
    name = info.dli_sname;
    value = reinterpret_cast<uintptr_t>(info.dli_saddr);
  }
  if (!name) return FALSE;
  const size_t length = std::strlen(name);
  const size_t room = symbol->MaxNameLen ? symbol->MaxNameLen - 1 : 0;
  const size_t copied = length < room ? length : room;
  std::memcpy(symbol->Name, name, copied);
  symbol->Name[copied] = 0;
  symbol->NameLen = static_cast<ULONG>(copied);
  symbol->Address = value;
  symbol->ModBase = SymGetModuleBase64(process, address);
  if (displacement) *displacement = address - value;
  return TRUE;
}

PVOID SymFunctionTableAccess64(HANDLE process, DWORD64 address) {
  return SymGetModuleBase64(process, address) ? reinterpret_cast<PVOID>(address) : nullptr;
}

DWORD64 SymGetModuleBase64(HANDLE process, DWORD64 address) {
  if (!isCurrentProcess(process)) return 0;
  ModuleQuery query;
  query.address = static_cast<uintptr_t>(address);
  return dl_iterate_phdr(&matchModule, &query) ? query.base : 0;
}

BOOL StackWalk64(DWORD, HANDLE process, HANDLE, STACKFRAME64* frame, PVOID contextRecord,
                 PREAD_PROCESS_MEMORY_ROUTINE64, PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                 PTRANSLATE_ADDRESS_ROUTINE64) {
  auto* context = static_cast<CONTEXT*>(contextRecord);
  if (!frame || !context || !isCurrentProcess(process)) return FALSE;
  if (frame->Reserved[0] == 0) beginWalk(frame, context);
  const DWORD64 position = frame->Reserved[0];
  if (2 * position >= context->unwoundCount) {
    frame->AddrFrame.Offset = 0;
    return FALSE;
  }
  frame->AddrPC.Offset = context->unwound[2 * position];
  // The saved frame pointer of a frame with the usual prologue lies 16 bytes below its CFA.
  frame->AddrFrame.Offset = context->unwound[2 * position + 1] - 16;
  frame->AddrStack.Offset = context->unwound[2 * position + 1];
  frame->AddrReturn.Offset =
      2 * (position + 1) < context->unwoundCount ? context->unwound[2 * (position + 1)] : 0;
  frame->Reserved[0] = position + 1;
  return TRUE;
}

BOOL ReadProcessMemory(HANDLE process, const void* address, void* buffer, SIZE_T size, SIZE_T* read) {
  if (read) *read = 0;
  if (!isCurrentProcess(process)) return FALSE;
  SIZE_T done = 0;
  while (done < size) {
    iovec local{static_cast<char*>(buffer) + done, size - done};
    iovec remote{const_cast<char*>(static_cast<const char*>(address)) + done, size - done};
    const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (n <= 0) break;
    done += static_cast<SIZE_T>(n);
  }
  if (read) *read = done;
  return done == size ? TRUE : FALSE;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  ModuleQuery query;
  query.byBase = true;
  query.address = reinterpret_cast<uintptr_t>(module);
  if (!dl_iterate_phdr(&matchModule, &query)) return 0;
  ssize_t length = 0;
  if (query.isProgram || !query.name || !query.name[0]) {
    length = readlink("/proc/self/exe", buffer, size - 1);
    if (length < 0) length = 0;
  } else {
    length = static_cast<ssize_t>(std::strlen(query.name));
    if (length > static_cast<ssize_t>(size - 1)) length = size - 1;
    std::memcpy(buffer, query.name, static_cast<size_t>(length));
  }
  buffer[length] = 0;
  return static_cast<DWORD>(length);
}
