#include "win32/dbghelp.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>

#include "frameRules.h"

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

// How many modules the dynamic loader has loaded and unloaded so far; known is false when it does
// not count them.
struct ModuleCountsS {
  unsigned long long adds = 0, subs = 0;
  bool known = false;
};

ModuleCountsS moduleCounts() {
  ModuleCountsS counts;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* raw) -> int {
        auto* out = static_cast<ModuleCountsS*>(raw);
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs)) {
          out->adds = info->dlpi_adds;
          out->subs = info->dlpi_subs;
          out->known = true;
        }
        return 1;
      },
      &counts);
  return counts;
}

// The executable segments of the loaded modules, kept between module lookups and read again when
// a module was loaded or unloaded since (dl_iterate_phdr counts both). Fixed storage and no lock
// to wait for, so that lookups stay usable in a fault handler: readers copy under a sequence
// count, one thread at a time reads the modules again, and a lookup that meets it doing so looks
// the address up directly.
class CodeSegmentsC {
 public:
  // 1 and the module's base when a module's code holds the address, 0 when none does, -1 when
  // the table cannot answer.
  int lookup(uintptr_t address, uintptr_t& base) {
    const ModuleCountsS now = moduleCounts();
    if (!now.known) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const uint64_t before = sequence_.load(std::memory_order_acquire);
      if (!(before & 1) && generation_[0].load(std::memory_order_relaxed) == now.adds &&
          generation_[1].load(std::memory_order_relaxed) == now.subs) {
        const int found = search(address, base);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) return found;
      } else if (!refresh()) {
        return -1;
      }
    }
    return -1;
  }

 private:
  static constexpr size_t capacity = 1024;
  struct Segment {
    std::atomic<uintptr_t> start{0}, end{0}, base{0};
  };

  // Binary search over the segments (sorted by start, never overlapping).
  int search(uintptr_t address, uintptr_t& base) const {
    size_t low = 0, high = count_.load(std::memory_order_relaxed);
    if (high > capacity) return -1;
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (segments_[middle].start.load(std::memory_order_relaxed) <= address)
        low = middle + 1;
      else
        high = middle;
    }
    if (low == 0 || address >= segments_[low - 1].end.load(std::memory_order_relaxed)) return 0;
    base = segments_[low - 1].base.load(std::memory_order_relaxed);
    return 1;
  }
  // Reads the modules again; false when another thread is doing so or they do not fit.
  bool refresh() {
    if (refreshing_.exchange(true, std::memory_order_acquire)) return false;
    struct Collected {
      CodeSegmentsC* table;
      size_t count = 0;
      bool full = false;
    } collected{this};
    const uint64_t odd = sequence_.load(std::memory_order_relaxed) + 1;
    sequence_.store(odd, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const ModuleCountsS generation = moduleCounts();
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* raw) -> int {
          auto* out = static_cast<Collected*>(raw);
          const uintptr_t base = imageBase(info);
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const auto& segment = info->dlpi_phdr[i];
            if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
            if (out->count == capacity) {
              out->full = true;
              return 1;
            }
            // Insertion keeps the table sorted; modules are few.
            const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
            size_t at = out->count++;
            for (; at > 0 && out->table->segments_[at - 1].start.load(std::memory_order_relaxed) > start;
                 --at)
              out->table->copySegment(at, at - 1);
            out->table->segments_[at].start.store(start, std::memory_order_relaxed);
            out->table->segments_[at].end.store(start + segment.p_memsz, std::memory_order_relaxed);
            out->table->segments_[at].base.store(base, std::memory_order_relaxed);
          }
          return 0;
        },
        &collected);
    count_.store(collected.full ? capacity + 1 : collected.count, std::memory_order_relaxed);
    generation_[0].store(generation.adds, std::memory_order_relaxed);
    generation_[1].store(generation.subs, std::memory_order_relaxed);
    sequence_.store(odd + 1, std::memory_order_release);
    refreshing_.store(false, std::memory_order_release);
    return !collected.full;
  }
  void copySegment(size_t to, size_t from) {
    segments_[to].start.store(segments_[from].start.load(std::memory_order_relaxed),
                              std::memory_order_relaxed);
    segments_[to].end.store(segments_[from].end.load(std::memory_order_relaxed), std::memory_order_relaxed);
    segments_[to].base.store(segments_[from].base.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }

  std::atomic<uint64_t> sequence_{0};  // odd while the table is read again
  std::atomic<bool> refreshing_{false};
  // The counters of loads and unloads the table reflects; none yet.
  std::atomic<unsigned long long> generation_[2] = {~0ull, ~0ull};
  std::atomic<size_t> count_{0};
  Segment segments_[capacity];
};

CodeSegmentsC codeSegments;

// Which module a code address lies in, and which build of it, read without the loader's lock: the
// loader's lock-free lookup answers the module's mapping, and the build id in the module's notes
// tells one build from another. Frame rules are kept by return address with that stamp, so code
// loaded where other code was gets its own rules, while an unload elsewhere leaves the rules of the
// other modules standing. A thread keeps the modules it met last with where their build id lies
// (inside the first page of the mapping, which every module mapped there has readable): asking
// again costs the lookup and a comparison of those bytes.
struct ModuleS {
  uintptr_t start, end;
  const void* linkMap;
  const void* ehFrame;
  uintptr_t idAt;  // the build id's bytes, inside [start, start + page)
  uint32_t idLength;
  uint8_t id[32];
  uint64_t stamp;
};
constexpr size_t threadModuleCount = 8;
thread_local ModuleS threadModules[threadModuleCount];
thread_local unsigned threadModuleNext = 0;

// The GNU build id of the module mapped from start (its ELF header there), inside the mapping's
// first page; false when it has none there.
bool readBuildId(uintptr_t start, uintptr_t end, uintptr_t& at, uint32_t& length) {
  const auto page = static_cast<uintptr_t>(getpagesize());
  if (end - start < page) return false;
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(start);
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_phentsize != sizeof(ElfW(Phdr)) ||
      header->e_phoff > page || header->e_phnum > (page - header->e_phoff) / sizeof(ElfW(Phdr)))
    return false;
  const auto* phdrs = reinterpret_cast<const ElfW(Phdr)*>(start + header->e_phoff);
  const ElfW(Phdr)* first = nullptr;
  for (int i = 0; i < header->e_phnum && !first; ++i)
    if (phdrs[i].p_type == PT_LOAD) first = &phdrs[i];
  // The mapping starts with the first loaded segment, which holds the headers.
  if (!first || first->p_offset != 0 || !(first->p_flags & PF_R)) return false;
  const uintptr_t bias = start - (first->p_vaddr & ~(page - 1));
  for (int i = 0; i < header->e_phnum; ++i) {
    const auto& segment = phdrs[i];
    if (segment.p_type != PT_NOTE) continue;
    const uintptr_t notes = bias + segment.p_vaddr;
    if (notes < start || segment.p_filesz > page || notes - start > page - segment.p_filesz) continue;
    const uintptr_t align = segment.p_align == 8 ? 8 : 4;
    auto rounded = [align](uintptr_t n) { return (n + align - 1) & ~(align - 1); };
    for (uintptr_t offset = 0; segment.p_filesz - offset >= sizeof(ElfW(Nhdr));) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(notes + offset);
      const uintptr_t name = offset + sizeof(ElfW(Nhdr));
      const uintptr_t desc = name + rounded(note->n_namesz);
      if (desc > segment.p_filesz || note->n_descsz > segment.p_filesz - desc) break;
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
          std::memcmp(reinterpret_cast<const char*>(notes + name), "GNU", 4) == 0 && note->n_descsz > 0 &&
          note->n_descsz <= sizeof(ModuleS::id)) {
        at = notes + desc;
        length = note->n_descsz;
        return true;
      }
      offset = desc + rounded(note->n_descsz);
    }
  }
  return false;
}

// The module that holds the code at address, with its build and the stamp of both (nonzero); false
// when no module holds it or the module has no build id where it can be read. No heap, no lock and
// no thread-local storage: fault handlers walk with it.
bool readModule(uintptr_t address, ModuleS& m) {
  dl_find_object found;
  if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0) return false;
  m.start = reinterpret_cast<uintptr_t>(found.dlfo_map_start);
  m.end = reinterpret_cast<uintptr_t>(found.dlfo_map_end);
  m.linkMap = found.dlfo_link_map;
  m.ehFrame = found.dlfo_eh_frame;
  if (!readBuildId(m.start, m.end, m.idAt, m.idLength)) return false;
  std::memcpy(m.id, reinterpret_cast<const void*>(m.idAt), m.idLength);
  // The build and the place: the same build mapped elsewhere has its rules at other addresses.
  uint64_t stamp = 0xcbf29ce484222325ull ^ m.start;
  for (uint32_t i = 0; i < m.idLength; ++i) stamp = (stamp ^ m.id[i]) * 0x100000001b3ull;
  m.stamp = stamp | 1;
  return true;
}

// As readModule, through the modules this thread met last: a module met before costs the lookup
// and a comparison of its build id's bytes.
bool threadModule(uintptr_t address, uintptr_t& start, uintptr_t& end, uint64_t& stamp) {
  dl_find_object found;
  if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0) return false;
  for (const ModuleS& m : threadModules)
    if (m.start == reinterpret_cast<uintptr_t>(found.dlfo_map_start) &&
        m.end == reinterpret_cast<uintptr_t>(found.dlfo_map_end) && m.linkMap == found.dlfo_link_map &&
        m.ehFrame == found.dlfo_eh_frame && m.idLength != 0 &&
        std::memcmp(reinterpret_cast<const void*>(m.idAt), m.id, m.idLength) == 0) {
      start = m.start, end = m.end, stamp = m.stamp;
      return true;
    }
  ModuleS read{};
  if (!readModule(address, read)) return false;
  threadModules[threadModuleNext++ % threadModuleCount] = read;
  start = read.start, end = read.end, stamp = read.stamp;
  return true;
}

// The modules that stay loaded as long as this code is, so that walks through them need no
// lookup: their rules never belong to other code.
// - The program: the loader unloads only modules loaded after it started.
// - The module of this code, and the modules it is bound to (the C and C++ libraries, the
//   unwinder's): the loader keeps a module that another one is bound to for as long as that one.
// - The modules any of these needs, found by name as the loader found them for it.
// Read once, when this module is loaded (not in a walk: the loader's lookups by name wait for a
// load in progress, whose constructors may walk), into static storage of this module, so gone with
// it. Until then it holds none, and walks look every module up.
class LastingModulesC {
 public:
  LastingModulesC() {
    uintptr_t program = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* raw) -> int {
          for (int i = 0; i < info->dlpi_phnum; ++i)
            if (info->dlpi_phdr[i].p_type == PT_LOAD) {
              *static_cast<uintptr_t*>(raw) = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
              break;
            }
          return 1;  // the program is the first module
        },
        &program);
    // The needed modules are found by name the way the loader found them only when this module is
    // in the program's namespace.
    Dl_info info{};
    link_map* self = nullptr;
    Lmid_t space = LM_ID_NEWLM;
    const bool shared = dladdr1(reinterpret_cast<void*>(&RtlCaptureStackBackTrace), &info,
                                reinterpret_cast<void**>(&self), RTLD_DL_LINKMAP) != 0 &&
                        self && dlinfo(self, RTLD_DI_LMID, &space) == 0 && space == LM_ID_BASE;
    const void* codes[] = {
        reinterpret_cast<const void*>(program),
        reinterpret_cast<const void*>(&RtlCaptureStackBackTrace),
        reinterpret_cast<const void*>(&pthread_create),     // the C library (threads start there)
        reinterpret_cast<const void*>(&std::terminate),     // the C++ library (so do std::threads)
        reinterpret_cast<const void*>(&_Unwind_Backtrace),  // the unwinder's library
    };
    for (const void* code : codes) add(reinterpret_cast<uintptr_t>(code));
    for (unsigned i = 0; shared && i < added_; ++i) addNeeded(modules_[i]);
    std::sort(modules_, modules_ + added_,
              [](const RangeS& a, const RangeS& b) { return a.start < b.start; });
    count_.store(added_, std::memory_order_release);
  }
  // The lasting module that holds code: false when none does.
  bool find(uintptr_t code, uintptr_t& start, uintptr_t& end, uint64_t& stamp) const {
    const RangeS* after = std::upper_bound(modules_, modules_ + count_.load(std::memory_order_acquire), code,
                                           [](uintptr_t c, const RangeS& m) { return c < m.start; });
    if (after == modules_ || code >= after[-1].end) return false;
    start = after[-1].start, end = after[-1].end, stamp = after[-1].stamp;
    return true;
  }

 private:
  struct RangeS {
    uintptr_t start, end;
    uint64_t stamp;
    const link_map* map;
  };
  void add(uintptr_t code) {
    ModuleS module{};
    if (code == 0 || added_ == capacity || !readModule(code, module)) return;
    for (unsigned i = 0; i < added_; ++i)
      if (modules_[i].start == module.start) return;
    modules_[added_++] = {module.start, module.end, module.stamp,
                          static_cast<const link_map*>(module.linkMap)};
  }
  // Adds the modules that one needs (DT_NEEDED), as loaded.
  void addNeeded(const RangeS& module) {
    if (!module.map || !module.map->l_ld) return;
    uintptr_t strings = 0;
    for (const ElfW(Dyn)* d = module.map->l_ld; d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr;
    // The loader relocates the table's address in place, except in dynamic sections it cannot write.
    if (strings - module.start >= module.end - module.start) strings += module.map->l_addr;
    if (strings - module.start >= module.end - module.start) return;
    for (const ElfW(Dyn)* d = module.map->l_ld; d->d_tag != DT_NULL; ++d) {
      if (d->d_tag != DT_NEEDED || d->d_un.d_val >= module.end - strings) continue;
      void* handle = dlopen(reinterpret_cast<const char*>(strings + d->d_un.d_val), RTLD_LAZY | RTLD_NOLOAD);
      if (!handle) continue;
      link_map* needed = nullptr;
      if (dlinfo(handle, RTLD_DI_LINKMAP, &needed) == 0 && needed && needed->l_ld)
        add(reinterpret_cast<uintptr_t>(needed->l_ld));
      dlclose(handle);
    }
  }
  static constexpr unsigned capacity = 128;
  RangeS modules_[capacity] = {};
  unsigned added_ = 0;
  std::atomic<unsigned> count_{0};  // published when read
};

const LastingModulesC lastingModules;

// The modules one walk met, so that frames of a module already met need no lookup.
class WalkModulesC {
 public:
  // The stamp of the module of the code before the return address (the call's own), 0 for none;
  // lasting: the module is one of the lasting ones.
  uint64_t stampOf(uintptr_t returnAddress, bool& lasting) {
    const uintptr_t code = returnAddress - 1;
    if (code - last_.start < last_.end - last_.start) return lasting = last_.lasting, last_.stamp;
    for (unsigned i = 0; i < count_; ++i)
      if (code - seen_[i].start < seen_[i].end - seen_[i].start) {
        last_ = seen_[i];
        return lasting = last_.lasting, last_.stamp;
      }
    return met(code, lasting);
  }

 private:
  struct SeenS {
    uintptr_t start, end;
    uint64_t stamp;
    bool lasting;
  };
  __attribute__((noinline)) uint64_t met(uintptr_t code, bool& lasting) {
    SeenS m{};
    m.lasting = lastingModules.find(code, m.start, m.end, m.stamp);
    if (!m.lasting && !threadModule(code, m.start, m.end, m.stamp)) return 0;
    seen_[count_ < capacity ? count_++ : next_++ % capacity] = m;
    last_ = m;
    return lasting = m.lasting, m.stamp;
  }
  static constexpr unsigned capacity = 8;
  SeenS last_{0, 0, 0, false};
  SeenS seen_[capacity];  // the first count_
  unsigned count_ = 0, next_ = 0;
};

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

// A word of the calling thread's stack above the caller's frame (a saved register), which the
// address sanitizer does not see as any variable's.
__attribute__((no_sanitize("address"))) uintptr_t stackWord(uintptr_t address) {
  return *reinterpret_cast<const volatile uintptr_t*>(address);
}

// A walk given the stack pointer of its first frame (AddrStack) follows the frame rules for up to
// this many frames, without the unwinder. Reserved[1] keeps the first frame's address and
// Reserved[2] the frame address given, for the unwinder to start from when a frame has no rule;
// the context holds the next frame's stack pointer (Rsp), its frame pointer (Rbp, when unwound[0]
// is 1) and the top of the stack (unwound[1]).
constexpr DWORD64 ruledFrames = 16;

// The frame address (the caller's stack pointer) of a frame with that rule, stack pointer sp and
// frame pointer rbp; 0 unless the caller's frame lies above this one, inside the stack (below
// top), and so do the saved registers.
uintptr_t ruledFrameEnd(const win32::FrameRuleS& rule, uintptr_t sp, uintptr_t rbp, uintptr_t top) {
  const uintptr_t base = rule.frameFrom == win32::FrameRuleS::fromFramePointer ? rbp : sp;
  const uintptr_t end = base + static_cast<intptr_t>(rule.frameOffset);
  auto inside = [&](int32_t offset) {
    const uintptr_t at = end + static_cast<intptr_t>(offset);
    return at >= sp && at <= top - sizeof(uintptr_t);
  };
  if (end <= sp || end > top || (!rule.returnUndefined && !inside(rule.returnOffset)) ||
      (rule.framePointerSaved && !inside(rule.framePointerOffset)))
    return 0;
  return end;
}

// The frame at position of a walk along the frame rules, answered as the unwinder's walk answers
// it (AddrStack its stack pointer, AddrFrame 16 bytes below, AddrReturn the next frame's address,
// 0 at the end). False when the frame has no rule or leads outside the thread's stack.
// Only the stack between the walking routine's frame (low) and the top of the thread's stack is
// read.
bool ruledFrame(STACKFRAME64* frame, CONTEXT* context, DWORD64 position, uintptr_t low) {
  if (position >= ruledFrames) return false;
  if (position == 0) {
    ULONG_PTR top = 0;
    GetCurrentThreadStackLimits(nullptr, &top);
    context->unwound[1] = top;
    if (top == 0 || frame->AddrStack.Offset <= low || frame->AddrStack.Offset > top) return false;
    context->Rsp = frame->AddrStack.Offset;
    // The frame the first one called has the usual prologue when the frame address given lies
    // 16 bytes below the stack pointer: the first frame's frame pointer is saved there.
    const bool saved =
        frame->AddrFrame.Offset + 16 == frame->AddrStack.Offset && frame->AddrFrame.Offset >= low;
    context->Rbp = saved ? stackWord(frame->AddrFrame.Offset) : 0;
    context->unwound[0] = saved ? 1 : 0;
  }
  const uintptr_t address = position == 0 ? frame->AddrPC.Offset : frame->AddrReturn.Offset;
  const uintptr_t sp = context->Rsp, top = context->unwound[1];
  win32::FrameRuleS rule;
  ModuleS module;
  if (!readModule(address - 1, module) || !win32::frameRuleOf(address, module.stamp, rule)) return false;
  if (rule.frameFrom == win32::FrameRuleS::fromFramePointer && context->unwound[0] != 1) return false;
  const uintptr_t end = ruledFrameEnd(rule, sp, context->Rbp, top);
  if (end == 0) return false;
  frame->AddrPC.Offset = address;
  frame->AddrFrame.Offset = sp - 16;
  frame->AddrStack.Offset = sp;
  frame->AddrReturn.Offset =
      rule.returnUndefined ? 0 : stackWord(end + static_cast<intptr_t>(rule.returnOffset));
  if (rule.framePointerSaved) {
    context->Rbp = stackWord(end + static_cast<intptr_t>(rule.framePointerOffset));
    context->unwound[0] = 1;
  }
  context->Rsp = end;
  return true;
}

// The frame rules this thread looked up last, by return address, in front of the shared table:
// a capture finds most of its frames here, without the shared table's version checks. Trivially
// destructible: a thread-local with a destructor would keep the module from unloading.
struct ThreadRuleS {
  uintptr_t address;
  uint64_t stamp;  // the module's
  win32::FrameRuleS rule;
  bool known;
  // The module is a lasting one: the address stays its, and the rule holds without the module
  // being looked up again.
  bool lasting;
  // The rule is the frame chain's: the frame pointer points at the caller's saved frame pointer,
  // with the return address above it and the caller's frame above that (code built to keep frame
  // pointers has this rule in every frame that calls).
  bool chained;
};

bool isFrameChainRule(const win32::FrameRuleS& rule) {
  return rule.frameFrom == win32::FrameRuleS::fromFramePointer && rule.frameOffset == 16 &&
         !rule.returnUndefined && rule.returnOffset == -8 && rule.framePointerSaved &&
         rule.framePointerOffset == -16;
}
// Four entries per hash, the newest first: the frames of one stack that share a hash would
// otherwise push each other out on every capture, and every capture of that stack would look its
// rules up in the shared table. With two entries per hash three frames of 17 sharing one (about
// one stack in six with 64 pairs) did so; five of 17 in one of 64 sets of four are rare.
constexpr size_t threadRuleWays = 4;
constexpr size_t threadRuleCount = 256;
thread_local ThreadRuleS threadRules[threadRuleCount];

// A rule not among the thread's: looked up in the shared table and kept as the newest of its set
// (the oldest leaves). Out of the walk's loop, which then keeps its values in registers.
__attribute__((noinline, cold)) const ThreadRuleS* newThreadRule(ThreadRuleS* set, uintptr_t address,
                                                                 uint64_t stamp, bool lasting) {
  for (size_t i = threadRuleWays - 1; i > 0; --i) set[i] = set[i - 1];
  set[0].known = win32::frameRuleOf(address, stamp, set[0].rule);
  set[0].chained = set[0].known && isFrameChainRule(set[0].rule);
  set[0].address = address;
  set[0].stamp = stamp;
  set[0].lasting = lasting;
  return set[0].known ? &set[0] : nullptr;
}

// The thread's rule of the frame returning to address (valid until the thread's next look-up), or
// null when the frame has none or no module holds it. The module is looked up (through the walk's
// modules) unless the rule kept is one of a lasting module.
inline const ThreadRuleS* threadFrameRule(ThreadRuleS* rules, uintptr_t address, WalkModulesC& modules) {
  constexpr size_t sets = threadRuleCount / threadRuleWays;
  ThreadRuleS* set =
      rules + threadRuleWays * ((address * 0x9E3779B97F4A7C15ull) >> (64 - __builtin_ctzll(sets)));
  size_t i = 0;
  while (i < threadRuleWays && set[i].address != address) ++i;
  if (i < threadRuleWays && set[i].lasting) return set[i].known ? &set[i] : nullptr;
  bool lasting = false;
  const uint64_t stamp = modules.stampOf(address, lasting);
  if (stamp == 0) return nullptr;
  if (i < threadRuleWays && set[i].stamp == stamp) return set[i].known ? &set[i] : nullptr;
  return newThreadRule(set, address, stamp, lasting);
}

// One frame of a walk: the return address into it, its stack pointer and its frame pointer.
struct WalkStateS {
  uintptr_t address, sp, rbp;
};

// The frames the capture reads along the frame chain before it looks any rule up; deeper ones are
// stepped by their rules.
constexpr ULONG chainedFrames = 64;

// The frame chain from first: each frame's caller as the chain rule gives it, while the saved
// frame pointer lies inside the stack above the frame's stack pointer; answers how many frames it
// filled (at least first). One dependent load per frame. Frames of code built without frame
// pointers leave other values in the chain: the rules tell which steps hold.
ULONG followChain(WalkStateS first, uintptr_t top, ULONG limit, WalkStateS* chain) {
  ULONG n = 0;
  chain[n++] = first;
  for (WalkStateS s = first; n < limit && s.rbp >= s.sp && s.rbp <= top - 16;) {
    s = {stackWord(s.rbp + 8), s.rbp + 16, stackWord(s.rbp)};
    chain[n++] = s;
  }
  return n;
}

}  // namespace

__attribute__((noinline)) USHORT RtlCaptureStackBackTrace(ULONG framesToSkip, ULONG framesToCapture,
                                                          PVOID* backTrace, PULONG backTraceHash) {
  if (backTraceHash) *backTraceHash = 0;
  if (!backTrace || framesToCapture == 0) return 0;
  ULONG_PTR top = 0;
  GetCurrentThreadStackLimits(nullptr, &top);
  // This routine's own frame holds the caller's frame pointer and the return address into the
  // caller; the caller's stack pointer lies above them.
  const auto own = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (top == 0 || own + 16 >= top) return 0;
  // The frame chain first, then each frame's rule: where a frame's rule is the chain's, the next
  // frame is the chain's, and the look-ups of the rules do not wait for each other; a frame with
  // another rule is stepped by it, and the walk goes on by the rules from there.
  WalkStateS chain[chainedFrames];
  const auto wanted =
      static_cast<ULONG>(std::min<uint64_t>(chainedFrames, uint64_t{framesToSkip} + framesToCapture));
  const ULONG chained = followChain({stackWord(own + 8), own + 16, stackWord(own)}, top, wanted, chain);
  WalkStateS s = chain[0];
  ULONG kept = 0;
  ULONG hash = 0;
  ThreadRuleS* rules = threadRules;
  WalkModulesC modules;
  for (ULONG index = 0; s.address != 0 && kept < framesToCapture; ++index) {
    if (index >= framesToSkip) {
      backTrace[kept++] = reinterpret_cast<PVOID>(s.address);
      hash += static_cast<ULONG>(s.address);
      if (kept == framesToCapture) break;
    }
    // As ruledFrame steps (the frame pointer is known from this routine's frame on).
    const ThreadRuleS* entry = threadFrameRule(rules, s.address, modules);
    if (!entry) return 0;
    if (entry->chained && index + 1 < chained) {
      s = chain[index + 1];
      continue;
    }
    const win32::FrameRuleS& rule = entry->rule;
    const uintptr_t end = ruledFrameEnd(rule, s.sp, s.rbp, top);
    if (end == 0) return 0;
    if (rule.returnUndefined) break;
    s.address = stackWord(end + static_cast<intptr_t>(rule.returnOffset));
    if (rule.framePointerSaved) s.rbp = stackWord(end + static_cast<intptr_t>(rule.framePointerOffset));
    s.sp = end;
  }
  if (backTraceHash) *backTraceHash = hash;
  // Keeps the calls above from becoming tail calls, which would give up this frame first.
  __asm__ volatile("" ::: "memory");
  return static_cast<USHORT>(kept);
}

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
  uintptr_t base = 0;
  switch (codeSegments.lookup(static_cast<uintptr_t>(address), base)) {
    case 1:
      return base;
    case 0:
      return 0;
  }
  ModuleQuery query;
  query.address = static_cast<uintptr_t>(address);
  return dl_iterate_phdr(&matchModule, &query) ? query.base : 0;
}

BOOL StackWalk64(DWORD, HANDLE process, HANDLE, STACKFRAME64* frame, PVOID contextRecord,
                 PREAD_PROCESS_MEMORY_ROUTINE64, PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                 PTRANSLATE_ADDRESS_ROUTINE64) {
  auto* context = static_cast<CONTEXT*>(contextRecord);
  if (!frame || !context || !isCurrentProcess(process)) return FALSE;
  const DWORD64 position = frame->Reserved[0];
  if (position == 0 && frame->AddrStack.Offset != 0 && frame->AddrPC.Offset != 0) {
    frame->Reserved[1] = frame->AddrPC.Offset;
    frame->Reserved[2] = frame->AddrFrame.Offset;
  }
  if (frame->Reserved[1] != 0) {
    // Along the frame rules. A frame that returns nowhere was the last one.
    if (position > 0 && frame->AddrReturn.Offset == 0) {
      frame->AddrFrame.Offset = 0;
      return FALSE;
    }
    if (ruledFrame(frame, context, position, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))) {
      frame->Reserved[0] = position + 1;
      return TRUE;
    }
    // The unwinder from the first frame on: the frames given so far are its first ones.
    frame->AddrPC.Offset = frame->Reserved[1];
    frame->AddrFrame.Offset = frame->Reserved[2];
    frame->Reserved[1] = frame->Reserved[2] = 0;
    beginWalk(frame, context);
  } else if (position == 0) {
    beginWalk(frame, context);
  }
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
