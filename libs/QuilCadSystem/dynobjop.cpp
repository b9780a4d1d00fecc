/*
 * Builds the text reports of the memory tracker by walking its pages and slots, and writes reports
 * to standard output and to a file. An operation stops the tracker with mzMemTrackStoppedC and
 * then makes one mzMemTrackReportsC, which visits the slots, names the objects in live blocks from
 * their run-time type data and groups them by size and name in a kind table. Words that may not
 * belong to a tracked block are read only after MappingsC has confirmed the memory. Two kind
 * tables outlive a report: current_ is refilled by summary, comparison and inspection alike, while
 * snapshot_ keeps the state that a later comparison reads. The free functions at the end pass
 * their calls on to the module-wide tracker.
 */
#include "QuilCadSystem/dynobjop.h"

#include <cxxabi.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "QuilCadSystem/mzDbgStack.h"
#include "QuilCadSystem/mzModule.h"
#include "win32/dbghelp.h"
#include "win32/fileapi.h"
#include "win32/memoryapi.h"
#include "win32/winbase.h"

namespace {

// The reason of the last failed file call, as text.
std::string lastErrorText() {
  // Read before anything else, because FormatMessageA may itself change the last error.
  const DWORD code = GetLastError();
  char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
    --length;
  // A message that is unknown or does not fit the buffer gives length 0, and the bare number
  // stands in: code 5 becomes "error 5".
  if (length == 0) return "error " + std::to_string(code);
  return std::string(text, length);
}

}  // namespace

// Returns 1 when the file took the text and 0 otherwise. Standard output comes first, so the text
// appears there even if the file fails. No lock is taken here: reportError and mzMemTrackOutput
// hold one around the call, and writeReport and inspect call it with the tracker stopped.
int mzMemTrackC::output(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  // No links followed, nothing but a regular file opened, no other user's file appended to: the path may lie
  // in a shared folder.
  std::string failure;
  // Append access without general write access makes WriteFile add at the end of the file,
  // wherever other writers have moved that end. OPEN_ALWAYS creates the file at first use.
  const HANDLE file = CreateFileA(reportPath(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = lastErrorText();
  } else {
    DWORD written = 0;
    // The owner is asked of the open handle, not of the path, so the file checked is the very one
    // written even if the path changes meanwhile.
    if (!IsFileOwnedByCurrentUser(file)) {
      failure = "Owned by another user";
    } else if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      failure = lastErrorText();  // a short write leaves what was written
    }
    // Closing comes after lastErrorText has fetched the reason, since CloseHandle may replace the
    // last error.
    CloseHandle(file);
  }
  // Describes the latest call only, so a later success clears it. reportFailureSaid_ is not
  // cleared here, which limits a lasting failure to one line on standard error instead of one per
  // report.
  reportUnwritten_ = !failure.empty();
  if (!reportUnwritten_) return 1;
  if (!reportFailureSaid_) {
    reportFailureSaid_ = true;
    std::fprintf(stderr, "MZMEMTRACK: the report could not be written to \"%s\": %s\n", reportPath(),
                 failure.c_str());
  }
  return 0;
}

void mzMemTrackC::reportError(const char* message) {
  // Held from the capture of the stack until output returns, so two threads reporting errors
  // cannot mix their texts.
  mzCriticalSectionLockC guard(lock_);
  std::string text = message;
  text += "stack track :\n";
  mzDbgStackC stack;
  mzDbgCaptureStack(stack);
  mzDbgStackText(stack, text);
  output(text);
}

// ---- kinds ------------------------------------------------------------------------------

struct mzMemTrackKindEntryC {
  // In a snapshot this block may have been freed since, so compare works from name, size and count
  // and does not follow this pointer.
  mzMemTrackBlockHeaderC* block = nullptr;  // the representative: the first block met
  std::string name;
  size_t size = 0;
  size_t count = 0;
  // Used by compare alone: set when the kind occurs in both tables.
  bool matched = false;
};

// Counts blocks by kind, where a kind is a size together with a type name. The entries keep the
// order in which kinds were first met, which is the order of the report lines; the index only
// speeds up the search.
struct mzMemTrackKindTableC {
  static constexpr size_t capacity = 1024;
  std::vector<mzMemTrackKindEntryC> entries;
  // Entry by size and name, for the merge.
  std::unordered_map<std::string, size_t> index;
  // A kind was met when the table was full.
  bool overflow = false;

  // The size is all digits, so the first line feed ends it and two kinds cannot share a key: size
  // 12 with name "3x" gives "12\n3x", size 1 with name "23x" gives "1\n23x".
  static std::string key(size_t size, const std::string& name) { return std::to_string(size) + '\n' + name; }
  void clear() {
    entries.clear();
    index.clear();
    overflow = false;
  }
  // The pointer leads into the entries vector and is good only until merge adds a kind, which may
  // move the storage.
  mzMemTrackKindEntryC* find(size_t size, const std::string& name) {
    const auto it = index.find(key(size, name));
    return it == index.end() ? nullptr : &entries[it->second];
  }
  void merge(mzMemTrackBlockHeaderC* block, const std::string& name, size_t size) {
    // Looked up before the capacity test, so kinds already listed go on being counted when the
    // table is full; only blocks of new kinds are left out.
    if (mzMemTrackKindEntryC* entry = find(size, name)) {
      ++entry->count;
      return;
    }
    if (entries.size() >= capacity) {
      overflow = true;
      return;
    }
    // Indexed before the push, while entries.size() is still the position the new entry will take.
    index.emplace(key(size, name), entries.size());
    entries.push_back({block, name, size, 1, false});
  }
};

void mzMemTrackC::discardReportTables() {
  // Deleting null does nothing, so this may run before any report or twice. The slots are set to
  // null because table() takes a non-null slot for a usable table. Dropping snapshot_ makes the
  // next comparison start from an empty state.
  delete current_;
  delete snapshot_;
  current_ = snapshot_ = nullptr;
}

namespace {

constexpr size_t wordSize = sizeof(uintptr_t);
// The number is written out in the text and has to follow mzMemTrackKindTableC::capacity when that
// changes.
const char* const tableFullLine = "MZMEMTRACK kind table full (1024 kinds): further kinds not listed\n";

// A plain load that the address sanitizer does not check: the reports read words the program
// did not hand to them (assumed headers, payloads scanned for pointers) after checking that the
// memory is mapped readable.
__attribute__((no_sanitize("address"))) uintptr_t loadWord(uintptr_t address) {
  return *reinterpret_cast<const volatile uintptr_t*>(address);
}
__attribute__((no_sanitize("address"))) unsigned char loadByte(uintptr_t address) {
  return *reinterpret_cast<const volatile unsigned char*>(address);
}

// The process's regions, read at the report's first question with one walk over the address
// space (VirtualQuery from address 0, each query at the end of the region before) and kept for the
// rest of the report. Addresses outside every committed region are neither readable nor
// executable.
class MappingsC {
 public:
  // The length is compared with what is left of the region instead of adding it to the address,
  // because address + bytes could wrap around for a garbage size and pass.
  bool readable(uintptr_t address, size_t bytes) {
    const Range* range = rangeOf(address);
    // Adjacent readable regions are not joined: a span across two is refused.
    return range && range->readable && bytes <= range->end - address;
  }
  bool executable(uintptr_t address) {
    const Range* range = rangeOf(address);
    return range && range->executable;
  }
  // Bytes readable from the address on, within one region (0 when none).
  size_t readableFrom(uintptr_t address) {
    const Range* range = rangeOf(address);
    return range && range->readable ? range->end - address : 0;
  }

 private:
  struct Range {
    uintptr_t start, end;
    bool readable, executable;
  };
  static bool readableRights(DWORD protect) {
    // Compared for equality, not by bits: a protection value with a modifier such as PAGE_GUARD
    // added matches none of these, so guard pages count as unreadable and are not touched.
    return protect == PAGE_READONLY || protect == PAGE_READWRITE || protect == PAGE_WRITECOPY ||
           protect == PAGE_EXECUTE_READ || protect == PAGE_EXECUTE_READWRITE;
  }
  static bool executableRights(DWORD protect) {
    return protect == PAGE_EXECUTE || protect == PAGE_EXECUTE_READ || protect == PAGE_EXECUTE_READWRITE;
  }
  void walk() {
    // Set before the walk and never cleared, so the regions are gathered once per object and the
    // Range pointers handed out by rangeOf stay valid.
    walked_ = true;
    MEMORY_BASIC_INFORMATION info{};
    for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != 0;) {
      const uintptr_t start = reinterpret_cast<uintptr_t>(info.BaseAddress);
      const uintptr_t end = start + info.RegionSize;
      if (info.State == MEM_COMMIT)
        ranges_.push_back({start, end, readableRights(info.Protect), executableRights(info.Protect)});
      if (end <= at) break;  // the top of the address space
      at = end;
    }
  }
  // The committed region that holds the address, or null.
  const Range* rangeOf(uintptr_t address) {
    if (!walked_) walk();
    // Finds the first region that starts beyond the address; the one before it is the only
    // candidate. With regions 0x1000-0x2000 and 0x5000-0x6000, address 0x2000 leads to the first
    // and is refused, since the end is exclusive.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                               [](uintptr_t a, const Range& r) { return a < r.start; });
    if (it == ranges_.begin() || address >= std::prev(it)->end) return nullptr;
    return &*std::prev(it);
  }

  bool walked_ = false;
  // Sorted by start; regions never overlap.
  std::vector<Range> ranges_;
};

// Appends the formatted text: one pass into a buffer on the stack, a second one only for a text
// that does not fit there.
void appendFormatList(std::string& text, const char* pattern, va_list arguments) {
  va_list again;
  // The first vsnprintf uses up its argument list, so the second pass needs a copy made
  // beforehand.
  va_copy(again, arguments);
  char buffer[512];
  const int n = std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
  // A text of 511 characters still fits with its terminator; one of 512 takes the second pass. A
  // negative result, a formatting error, appends nothing.
  if (n > 0 && static_cast<size_t>(n) < sizeof buffer) {
    text.append(buffer, static_cast<size_t>(n));
  } else if (n > 0) {
    const size_t at = text.size();
    // One character more than the text, for the terminating zero that vsnprintf writes; the resize
    // after the call drops it again.
    text.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data() + at, static_cast<size_t>(n) + 1, pattern, again);
    text.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

void appendFormat(std::string& text, const char* pattern, ...) __attribute__((format(printf, 2, 3)));
void appendFormat(std::string& text, const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  appendFormatList(text, pattern, arguments);
  va_end(arguments);
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  std::string text;
  va_list arguments;
  va_start(arguments, pattern);
  appendFormatList(text, pattern, arguments);
  va_end(arguments);
  return text;
}

std::string pointerText(uintptr_t address) { return format("%016" PRIXPTR, address); }

std::string moduleName() {
  const wchar_t* wide = mzThisModuleBaseName();
  char name[4096];
  // With length -1 the terminator is converted too, so name is a complete C string when n is
  // positive. A name that does not fit gives 0 and hence an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, name, sizeof name, nullptr, nullptr);
  return n > 0 ? std::string(name) : std::string();
}

std::string headLine(const char* pattern) {
  // The pattern must hold one %d and then one %s, in this order. It is no literal here, so the
  // compiler cannot compare it with the arguments.
  return format(pattern, static_cast<int>(GetCurrentProcessId()), moduleName().c_str());
}

}  // namespace

// The state of one report: the tracker (stopped by the caller), the mappings and the names met.
struct mzMemTrackReportsC {
  explicit mzMemTrackReportsC(mzMemTrackC& tracker) : t(tracker) {}

  mzMemTrackC& t;
  // Belongs to this object, so a new operation reads the regions afresh and does not rely on a
  // layout from an earlier report.
  MappingsC mappings;
  std::unordered_map<uintptr_t, std::string> namesByTypeInfo;

  static uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
  static uintptr_t payloadOf(mzMemTrackBlockHeaderC* h) { return address(h) + mzMemTrackC::headerSize; }
  // The owner word of a live page block holds the address of its page; other values mark unused,
  // freed and large blocks.
  static bool liveIn(mzMemTrackBlockHeaderC* h, mzMemTrackPageC* page) { return h->owner == address(page); }

  // Creates the table at first use and leaves it in the tracker's slot, where later reports reuse
  // it and discardReportTables deletes it. The contents may be old: callers that want fresh ones
  // go through clear or countKinds.
  mzMemTrackKindTableC& table(mzMemTrackKindTableC*& slot) {
    if (!slot) slot = new mzMemTrackKindTableC();
    return *slot;
  }

  // Pages in walk order: the class lists, then the full list; each from its head.
  template <class F>
  void forEachPage(F&& visit) {
    for (size_t list = 0; list <= mzMemTrackC::fullList; ++list)
      for (mzMemTrackPageC* page = t.listHead(list); page; page = page->next) visit(page);
  }
  // Every slot with its walk id (1, 2, ... over free slots too).
  template <class F>
  void forEachSlot(F&& visit) {
    // Free slots use up ids as well, so a block's id depends on its place and not on how many live
    // blocks come before it. The detail report and the parents of an inspection therefore number
    // alike while the page lists are unchanged.
    long long id = 0;
    forEachPage([&](mzMemTrackPageC* page) {
      for (uintptr_t i = 0; i < page->slotCount; ++i) visit(++id, page->slot(i), page);
    });
  }
  template <class F>
  void forEachLive(F&& visit) {
    forEachSlot([&](long long id, mzMemTrackBlockHeaderC* h, mzMemTrackPageC* page) {
      if (liveIn(h, page)) visit(id, h);
    });
  }

  // The live page block whose payload [payload, payload + size) holds the address.
  mzMemTrackBlockHeaderC* findBlock(uintptr_t a) {
    mzMemTrackPageC* page = t.pageHolding(reinterpret_cast<const void*>(a));
    if (!page) return nullptr;
    // Rounds down to the slot that holds the address. The index is tested next because the slots
    // need not fill the page, and an address behind the last one belongs to no block.
    const uintptr_t index = (a - address(page)) / page->slotSize;
    if (index >= page->slotCount) return nullptr;
    mzMemTrackBlockHeaderC* h = page->slot(index);
    // The subtraction is unsigned: an address inside the header lies before the payload, wraps to
    // a huge value and fails the same test as one beyond the end. A block of size 0 is never
    // found.
    return liveIn(h, page) && a - payloadOf(h) < h->size ? h : nullptr;
  }
  // The live page block B with w - payload(B) <= size(B): the address just behind counts too.
  mzMemTrackBlockHeaderC* blockAtOrBehind(uintptr_t w) {
    // The second probe is for a block that fills its slot. With payload 0x1010 and size 0x20, w =
    // 0x1030 already lies in the next slot, whose payload is beyond it, so that probe fails; w - 1
    // = 0x102f leads back to the right slot, where 0x1030 - 0x1010 <= 0x20 holds.
    for (const uintptr_t probe : {w, w - 1}) {
      mzMemTrackPageC* page = t.pageHolding(reinterpret_cast<const void*>(probe));
      if (!page) continue;
      const uintptr_t index = (probe - address(page)) / page->slotSize;
      if (index >= page->slotCount) continue;
      mzMemTrackBlockHeaderC* h = page->slot(index);
      if (liveIn(h, page) && w - payloadOf(h) <= h->size) return h;
    }
    return nullptr;
  }

  std::string demangled(const char* mangled) {
    // In the C++ ABI used here a leading '*' marks a type name that is compared by address; it is
    // not part of the mangled name and would make the demangling fail.
    if (*mangled == '*') ++mangled;
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    // __cxa_demangle allocates its result with malloc, so it is released with free, which also
    // accepts the null of a failure. The mangled name is then kept as it is.
    std::free(plain);
    return name;
  }

  // The run-time type name of the object a live block holds, if it holds one.
  std::string typeName(mzMemTrackBlockHeaderC* h) {
    if (!(t.flags() & mzMemTrackTypeInfo)) return "unk";
    if (h->size < wordSize) return "array";
    // An object with virtual functions begins with the address of its virtual table, and the word
    // before that table's first function points to the type info. The payload may just as well be
    // plain data, so both words must be readable and the first function must lie in executable
    // memory before the block counts as an object.
    const uintptr_t table = loadWord(payloadOf(h));
    if (!mappings.readable(table - wordSize, 2 * wordSize)) return "array";
    if (!mappings.executable(loadWord(table))) return "array";
    const uintptr_t typeInfo = loadWord(table - wordSize);
    // Many blocks share a class; the cache spares them the reading and demangling after the first.
    if (auto it = namesByTypeInfo.find(typeInfo); it != namesByTypeInfo.end()) return it->second;
    std::string name;
    if (mappings.readable(typeInfo, 2 * wordSize)) {
      const uintptr_t text = loadWord(typeInfo + wordSize);
      // Room for 128 characters and the terminator. If no zero is met, raw grows to exactly limit
      // and is refused below: a name of 128 characters gives 128 < 129 and passes, while 10
      // readable bytes without a zero give 10 = limit and fail.
      const size_t limit = std::min<size_t>(mappings.readableFrom(text), 129);
      std::string raw;
      for (size_t i = 0; i < limit; ++i) {
        const unsigned char c = loadByte(text + i);
        if (c == 0) break;
        if (c < 0x20 || c > 0x7e) {
          // One unprintable byte discards the whole text, since the pointer then does not lead to
          // a type name.
          raw.clear();
          break;
        }
        raw += static_cast<char>(c);
      }
      if (!raw.empty() && raw.size() <= 128 && (raw.size() < limit)) name = demangled(raw.c_str());
    }
    if (name.empty()) {
      if (mzDbgSymbolName(payloadOf(h), name)) {
        if (const size_t cut = name.rfind("::"); cut != std::string::npos) name.resize(cut);
      } else {
        name = "class";
      }
    }
    if (name.empty()) name = "unk";
    namesByTypeInfo.emplace(typeInfo, name);
    return name;
  }

  void blockLine(std::string& text, long long id, long long parent, mzMemTrackBlockHeaderC* h, size_t count,
                 size_t offset, const std::string& name) {
    // The count multiplies the one block's size, which works because the blocks of a kind have
    // equal sizes: 3 blocks of 24 bytes print Mem 72, Cnt 3 and (24).
    const auto bytes = static_cast<unsigned long long>(count * h->size);
    const auto blocks = static_cast<unsigned long long>(count);
    const auto size = static_cast<unsigned long long>(h->size);
    const auto at = static_cast<unsigned long long>(offset);
    // One pass per line: "Id %6d," and "Parent %6d," when given, then the memory part.
#define MZ_MEMORY_PART "Mem %6llu, Cnt %6llu, Name %s (%llu) (0x%016" PRIXPTR " + 0x%04llx)\n"
    // A negative id or parent leaves its column out, while 0 is printed; inspect passes 0 for
    // blocks that have no walk id at hand.
    if (id >= 0 && parent >= 0)
      appendFormat(text, "Id %6lld,Parent %6lld," MZ_MEMORY_PART, id, parent, bytes, blocks, name.c_str(),
                   size, payloadOf(h), at);
    else if (id >= 0)
      appendFormat(text, "Id %6lld," MZ_MEMORY_PART, id, bytes, blocks, name.c_str(), size, payloadOf(h), at);
    else if (parent >= 0)
      appendFormat(text, "Parent %6lld," MZ_MEMORY_PART, parent, bytes, blocks, name.c_str(), size,
                   payloadOf(h), at);
    else
      appendFormat(text, MZ_MEMORY_PART, bytes, blocks, name.c_str(), size, payloadOf(h), at);
#undef MZ_MEMORY_PART
  }
  void blockLine(std::string& text, long long id, long long parent, mzMemTrackBlockHeaderC* h, size_t count,
                 size_t offset) {
    blockLine(text, id, parent, h, count, offset, typeName(h));
  }

  // Fills the table with the live page blocks by kind; the byte sum of all of them.
  size_t countKinds(mzMemTrackKindTableC& kinds) {
    kinds.clear();
    size_t sum = 0;
    forEachLive([&](long long, mzMemTrackBlockHeaderC* h) {
      // Summed outside the table, so the total also covers blocks whose kind no longer found room
      // in it.
      sum += h->size;
      kinds.merge(h, typeName(h), h->size);
    });
    return sum;
  }

  // One block line per entry, with the walk id given (-1: none) and no parent.
  void tableLines(std::string& text, mzMemTrackKindTableC& kinds, size_t offset, long long id = -1) {
    for (auto& entry : kinds.entries) blockLine(text, id, -1, entry.block, entry.count, offset, entry.name);
    if (kinds.overflow) text += tableFullLine;
  }

  // The header check of one slot of a live page.
  bool headerSound(mzMemTrackBlockHeaderC* h) { return headerCheckAt(h, *h); }

  int validatePage(mzMemTrackPageC* page, std::string& text) {
    const uintptr_t firstFree = address(page->firstFree);
    // The page's own figures are checked before any slot is visited, since slotSize and slotCount
    // steer the walk below and damaged ones would lead it outside the page. The order matters too:
    // slotSize is known to include the header before it is used as a divisor.
    const bool trailerSound =
        page->magic == mzMemTrackPageC::magicValue &&
        (firstFree == 0 || firstFree - address(page) < mzMemTrackPageC::slotBytes + 1) &&
        page->blockSize % mzMemTrackC::granularity == 0 && page->blockSize <= mzMemTrackC::largestPageBlock &&
        page->slotSize == page->blockSize + mzMemTrackC::headerSize &&
        page->slotCount == mzMemTrackPageC::slotBytes / page->slotSize;
    if (!trailerSound) {
      text += "invalid page block\n";
      return 0;
    }
    int result = 1;
    for (uintptr_t i = 0; i < page->slotCount; ++i) {
      mzMemTrackBlockHeaderC* h = page->slot(i);
      // headerCheckAt accepts a live header that names another tracked page; the second condition
      // insists on the page the slot really lies in.
      if (!headerSound(h) || (h->isLive() && !liveIn(h, page))) {
        text += "Invalid Block " + pointerText(address(h)) + "\n";
        result = 0;
      }
    }
    return result;
  }

  void check(std::string& text) {
    text += headLine("MZMEMTRACK Memory Check (Pid=%d,%s)\n");
    forEachPage([&](mzMemTrackPageC* page) { validatePage(page, text); });
  }

  void summary(std::string& text) {
    // Sampled before the table and the text are built, so nothing allocated for them can alter the
    // figure.
    const size_t osBytes = t.largeBytes_;
    text += headLine("MZMEMTRACK Summary Report (Pid=%d,%s)\n");
    mzMemTrackKindTableC& kinds = table(t.current_);
    const size_t sum = countKinds(kinds);
    tableLines(text, kinds, 0);
    text += format("Mgr Bytes : %llu\n", static_cast<unsigned long long>(sum));
    text += format("OS  Bytes : %llu\n", static_cast<unsigned long long>(osBytes));
  }

  void stackLines(std::string& text, mzMemTrackBlockHeaderC* h) {
    mzDbgStackC stack;
    if (t.locationOf(h, stack)) mzDbgStackText(stack, text);
  }

  void detail(std::string& text) {
    text += headLine("MZMEMTRACK Detail Memory Report (Pid=%d,%s)\n");
    // Parents in one pass: the first block in walk order holding a word that points into (or
    // just behind) a block is its parent.
    std::unordered_map<mzMemTrackBlockHeaderC*, long long> parents;
    parents.reserve(t.live_);
    forEachLive([&](long long id, mzMemTrackBlockHeaderC* p) {
      const uintptr_t payload = payloadOf(p);
      // Only whole words inside the block are read: with 8-byte words a block of 20 bytes is read
      // at offsets 0 and 8, and its last 4 bytes are left alone. Writing the test as a sum also
      // keeps a size below one word from wrapping.
      for (size_t i = 0; i + wordSize <= p->size; i += wordSize) {
        // try_emplace keeps an existing entry, so the first holder in walk order remains the
        // parent. A block that points to itself can be its own parent.
        if (mzMemTrackBlockHeaderC* b = blockAtOrBehind(loadWord(payload + i))) parents.try_emplace(b, id);
      }
    });
    // A second walk is needed because a parent may stand behind its child in walk order, so
    // parents are complete only after the first.
    forEachLive([&](long long id, mzMemTrackBlockHeaderC* h) {
      const auto it = parents.find(h);
      blockLine(text, id, it == parents.end() ? -1 : it->second, h, 1, 0);
      stackLines(text, h);
    });
  }

  void compare(std::string& text) {
    // Replaces the text, unlike check, summary and detail, which append to it.
    text = format("MZMEMTRACK Compare Snap (%s)\n", moduleName().c_str());
    mzMemTrackKindTableC& now = table(t.current_);
    // Without an earlier snapshot this creates an empty table, and the kinds found now are all
    // listed as new.
    mzMemTrackKindTableC& before = table(t.snapshot_);
    countKinds(now);
    // Each comparison stands alone: the marks of an earlier one are cleared.
    for (auto& s : before.entries) s.matched = false;
    auto line = [&](size_t bytes, long long b, long long a, const std::string& name, size_t size) {
      text += format("Mem %6llu, Befor=%3lld, After=%3lld,Diff=%3lld, Name %s (%llu)\n",
                     static_cast<unsigned long long>(bytes), b, a, a - b, name.c_str(),
                     static_cast<unsigned long long>(size));
    };
    for (auto& s : before.entries) {
      mzMemTrackKindEntryC* c = now.find(s.size, s.name);
      if (!c) continue;
      if (c->count != s.count) {
        // Sizes are unsigned, so the smaller count is taken from the larger. Mem is thus the
        // amount without sign, and Diff carries the direction: 5 blocks of 24 bytes before and 3
        // now give Mem 48 and Diff -2.
        const size_t diff = c->count > s.count ? c->count - s.count : s.count - c->count;
        line(diff * s.size, static_cast<long long>(s.count), static_cast<long long>(c->count), s.name,
             s.size);
      }
      // Kinds with unchanged counts are marked as well although they print no line; otherwise the
      // two loops below would list them as vanished and as new.
      s.matched = c->matched = true;
    }
    for (auto& s : before.entries)
      if (!s.matched) line(s.count * s.size, static_cast<long long>(s.count), 0, s.name, s.size);
    for (auto& c : now.entries)
      if (!c.matched) line(c.count * c.size, 0, static_cast<long long>(c.count), c.name, c.size);
    if (before.overflow || now.overflow) text += tableFullLine;
  }

  // The blocks reachable from a range, by an explicit work list; ordered by header address.
  std::set<mzMemTrackBlockHeaderC*> reachable(uintptr_t start, size_t size, mzMemTrackBlockHeaderC* scanned) {
    // A set ordered by address gives the kinds in inspect a repeatable order, whatever order the
    // work list is handled in.
    std::set<mzMemTrackBlockHeaderC*> found;
    std::vector<std::pair<uintptr_t, std::pair<size_t, mzMemTrackBlockHeaderC*>>> work{
        {start, {size, scanned}}};
    while (!work.empty()) {
      const auto [from, rest] = work.back();
      work.pop_back();
      for (size_t i = 0; i + wordSize <= rest.first; i += wordSize) {
        mzMemTrackBlockHeaderC* b = findBlock(loadWord(from + i));
        // The insertion doubles as the visited test, so cycles end and a block is scanned once.
        // Only a pointer of a block to itself is skipped here: if A points to B and B back to A, a
        // scan that starts at A also yields A.
        if (!b || b == rest.second || !found.insert(b).second) continue;
        work.push_back({payloadOf(b), {b->size, b}});
      }
    }
    return found;
  }

  int inspect(uintptr_t a, std::string& text) {
    text = format("MZMEMTRACK Inspect Addr %s (Pid=%d,%s)\n", pointerText(a).c_str(),
                  static_cast<int>(GetCurrentProcessId()), moduleName().c_str());
    mzMemTrackBlockHeaderC* inspected = findBlock(a);
    uintptr_t start = a;
    // For an address that turns out to belong to no block, the range examined is the single word
    // at that address.
    size_t size = wordSize;
    bool scannable = false;
    if (inspected) {
      blockLine(text, 0, -1, inspected, 1, 0);
      start = payloadOf(inspected);
      size = inspected->size;
      scannable = true;
    } else {
      text += "Not in Mgr found try OS Pages!\n";
      // Tries the address as the payload start of a block outside the pages, whose header would
      // lie directly before it. Addresses smaller than a header are refused below, as the
      // subtraction wraps for them.
      const uintptr_t h = a - mzMemTrackC::headerSize;
      const bool headerReadable =
          a >= mzMemTrackC::headerSize && mappings.readable(h, mzMemTrackC::headerSize);
      mzMemTrackBlockHeaderC assumed{};
      // The words are copied by unchecked loads, so the header can be judged before anything is
      // read through it as a block.
      if (headerReadable) assumed = {loadWord(h), loadWord(h + wordSize)};
      auto* header = reinterpret_cast<mzMemTrackBlockHeaderC*>(h);
      // The size is just a number found in memory until the whole payload proves readable; the
      // scans below rely on that.
      if (headerReadable && headerCheckAt(header, assumed) && mappings.readable(a, assumed.size)) {
        inspected = header;
        blockLine(text, 0, -1, inspected, 1, 0, assumedName(header, assumed));
        size = assumed.size;
        scannable = true;
      } else {
        text += "can not eval!\n";
        scannable = mappings.readable(a, wordSize);
      }
    }
    text += "Parents:\n";
    forEachLive([&](long long id, mzMemTrackBlockHeaderC* p) {
      const uintptr_t payload = payloadOf(p);
      for (size_t i = 0; i + wordSize <= p->size; i += wordSize) {
        // One unsigned comparison covers both ends: a value below start wraps and fails, and the
        // address just behind the block counts as a hit. The break lists a parent once, with the
        // offset of its first such word.
        if (loadWord(payload + i) - start <= size) {
          blockLine(text, id, -1, p, 1, i);
          break;
        }
      }
    });
    text += "direct Childs:\n";
    size_t bytes = 0;
    if (scannable) {
      for (size_t i = 0; i + wordSize <= size; i += wordSize) {
        const uintptr_t value = loadWord(start + i);
        mzMemTrackBlockHeaderC* child = findBlock(value);
        // Words are taken one by one, so a child held by two of them is listed and added to the
        // bytes twice. The list of all children below counts it once.
        if (!child || child == inspected) continue;
        blockLine(text, 0, -1, child, 1, value - payloadOf(child));
        bytes += child->size;
      }
    }
    text += format("Bytes : %llu\n", static_cast<unsigned long long>(bytes));
    text += "all Childs:\n";
    mzMemTrackKindTableC& kinds = table(t.current_);
    kinds.clear();
    bytes = 0;
    if (scannable) {
      for (mzMemTrackBlockHeaderC* b : reachable(start, size, inspected)) {
        kinds.merge(b, typeName(b), b->size);
        bytes += b->size;
      }
    }
    // The blocks of a kind have no common offset or walk id, so fixed values fill these two
    // columns.
    tableLines(text, kinds, 0xffff, 0);
    text += format("Bytes : %llu\n", static_cast<unsigned long long>(bytes));
    mzDbgStackC stack;
    // Asked here first so that the heading appears only when a stack is known; stackLines then
    // fetches it again.
    if (inspected && t.locationOf(inspected, stack)) {
      text += "Allocation Stack:\n";
      stackLines(text, inspected);
    }
    return t.output(text);
  }

  // The header check of the header at an address, whose words are given in copy (read
  // fault-safely when the header lies outside the pages).
  bool headerCheckAt(mzMemTrackBlockHeaderC* at, const mzMemTrackBlockHeaderC& copy) {
    if (copy.owner == mzMemTrackBlockHeaderC::unusedOwner || copy.owner == mzMemTrackBlockHeaderC::largeOwner)
      return true;
    // In a freed header the size word is compared with addresses, so it must not be used as a byte
    // count.
    if (copy.owner == mzMemTrackBlockHeaderC::freedOwner)
      return copy.size == 0 || static_cast<intptr_t>(copy.size - address(at)) <=
                                   static_cast<intptr_t>(mzMemTrackPageC::slotBytes);
    // Only a live page is read through an owner field.
    auto* page = reinterpret_cast<mzMemTrackPageC*>(copy.owner);
    // pageHolding must return the very address the owner word names before blockSize is read
    // through it; a damaged owner would otherwise send the read to arbitrary memory.
    if (t.pageHolding(page) != page || page->blockSize < copy.size) return false;
    // A payload that fills its block leaves no room for the guard byte. With blockSize 32, size 32
    // ends the check here, while size 20 has its guard at payload + 20, which a write one byte too
    // far destroys.
    if (copy.size == page->blockSize) return true;
    const uintptr_t guard = payloadOf(at) + copy.size;
    return mappings.readable(guard, 1) && loadByte(guard) == 0xDF;
  }
  // An assumed block's name: only a live large block is read as an object.
  std::string assumedName(mzMemTrackBlockHeaderC* at, const mzMemTrackBlockHeaderC& copy) {
    if (copy.owner == mzMemTrackBlockHeaderC::largeOwner && t.isLiveLargeBlock(at)) return typeName(at);
    return (t.flags() & mzMemTrackTypeInfo) ? "array" : "unk";
  }
};

// ---- tracker operations -------------------------------------------------------------------

void mzMemTrackC::checkReport(std::string& text) {
  mzMemTrackStoppedC stopped(*this);
  mzMemTrackReportsC(*this).check(text);
}

void mzMemTrackC::summaryReport(std::string& text) {
  mzMemTrackStoppedC stopped(*this);
  mzMemTrackReportsC(*this).summary(text);
}

void mzMemTrackC::detailReport(std::string& text) {
  mzMemTrackStoppedC stopped(*this);
  mzMemTrackReportsC(*this).detail(text);
}

void mzMemTrackC::reportText(std::string& text) {
  // writeReport calls this with the tracker already stopped, so mzMemTrackStoppedC has to allow
  // nesting.
  mzMemTrackStoppedC stopped(*this);
  text.clear();
  mzMemTrackReportsC reports(*this);
  reports.summary(text);
  if (flags() & mzMemTrackLeak) reports.detail(text);
}

void mzMemTrackC::writeReport() {
  mzMemTrackStoppedC stopped(*this);
  std::string text;
  reportText(text);
  output(text);
}

void mzMemTrackC::takeSnapshot() {
  mzMemTrackStoppedC stopped(*this);
  mzMemTrackReportsC reports(*this);
  // countKinds clears the table first, so a new snapshot replaces the previous one completely.
  reports.countKinds(reports.table(snapshot_));
}

void mzMemTrackC::compareSnapshot(std::string& text) {
  mzMemTrackStoppedC stopped(*this);
  mzMemTrackReportsC(*this).compare(text);
}

int mzMemTrackC::inspectAddress(const void* address, std::string& text) {
  mzMemTrackStoppedC stopped(*this);
  return mzMemTrackReportsC(*this).inspect(reinterpret_cast<uintptr_t>(address), text);
}

int mzMemTrackC::checkAddress(const void* address) {
  mzMemTrackStoppedC stopped(*this);
  mzMemTrackPageC* page = pageHolding(address);
  // An address in none of the tracker's pages cannot be judged and counts as sound.
  if (!page) return 1;
  std::string dropped;
  // Checks the whole page, so damage in a neighbouring block also yields 0. The messages are not
  // wanted here and go into a text that is thrown away.
  return mzMemTrackReportsC(*this).validatePage(page, dropped);
}

// ---- plain functions of the module-wide tracker ---------------------------------------------

void mzMemTrackCheckReport(std::string& text) { mzMemTrackC::module().checkReport(text); }
std::string mzMemTrackCheckReport() {
  std::string text;
  mzMemTrackCheckReport(text);
  return text;
}
// The tracker is stopped only while the text is built; the output runs afterwards under the lock
// alone.
void mzMemTrackWriteCheck() { mzMemTrackOutput(mzMemTrackCheckReport()); }
void mzMemTrackSummaryReport(std::string& text) { mzMemTrackC::module().summaryReport(text); }
void mzMemTrackDetailReport(std::string& text) { mzMemTrackC::module().detailReport(text); }
void mzMemTrackReportText(std::string& text) { mzMemTrackC::module().reportText(text); }
std::string mzMemTrackReportText() {
  std::string text;
  mzMemTrackReportText(text);
  return text;
}
void mzMemTrackWriteReport() { mzMemTrackC::module().writeReport(); }
std::string mzMemTrackTakeSnapshot() {
  mzMemTrackC::module().takeSnapshot();
  return {};
}
void mzMemTrackCompareSnapshot(std::string& text) { mzMemTrackC::module().compareSnapshot(text); }
std::string mzMemTrackCompareSnapshot() {
  std::string text;
  mzMemTrackCompareSnapshot(text);
  return text;
}
void mzMemTrackWriteComparison() { mzMemTrackOutput(mzMemTrackCompareSnapshot()); }
int mzMemTrackInspectAddress(const void* address, std::string& text) {
  return mzMemTrackC::module().inspectAddress(address, text);
}
std::string mzMemTrackInspectAddress(const void* address) {
  std::string text;
  // The inspection also writes its text out; the result of that output is dropped in this form.
  mzMemTrackInspectAddress(address, text);
  return text;
}
int mzMemTrackCheckAddress(const void* address) { return mzMemTrackC::module().checkAddress(address); }
int mzMemTrackOutput(const std::string& text) {
  mzMemTrackC& tracker = mzMemTrackC::module();
  // output takes no lock of its own, so it is taken here for texts that come from outside the
  // tracker.
  mzCriticalSectionLockC guard(tracker.lock());
  return tracker.output(text);
}
void mzMemTrackReportError(const char* message) { mzMemTrackC::module().reportError(message); }
