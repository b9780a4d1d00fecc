#include "win32/memoryapi.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

DWORD protectionOf(const char* perms) {
  const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  const bool shared = perms[3] == 's';
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return shared ? PAGE_READWRITE : (r ? PAGE_READWRITE : PAGE_WRITECOPY);
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

struct MappingS {
  uintptr_t start, end;
  DWORD protect;
  bool mapped;  // a file's mapping
};

// Reads a hexadecimal number at *p and moves *p behind it.
uintptr_t hexAt(const char*& p) {
  uintptr_t value = 0;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9')
      value = value * 16 + static_cast<uintptr_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      value = value * 16 + static_cast<uintptr_t>(c - 'a' + 10);
    else
      return value;
  }
}

// One line of the kernel's list: "start-end perms offset major:minor inode path".
bool parseLine(const char* line, MappingS& mapping) {
  const char* p = line;
  mapping.start = hexAt(p);
  if (*p++ != '-') return false;
  mapping.end = hexAt(p);
  if (*p++ != ' ') return false;
  char perms[4];
  for (char& c : perms) {
    if (!*p || *p == ' ') return false;
    c = *p++;
  }
  mapping.protect = protectionOf(perms);
  // Offset, device and inode: a file's mapping has an inode other than 0.
  for (int field = 0; field < 3; ++field) {
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
  }
  mapping.mapped = *p >= '1' && *p <= '9';
  return true;
}

// The process's mappings as the kernel lists them, in address order; false when the list cannot
// be read.
bool readMappings(std::vector<MappingS>& mappings) {
  mappings.clear();
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return false;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    MappingS mapping{};
    if (parseLine(line, mapping)) mappings.push_back(mapping);
    // The rest of a line longer than the buffer (a long path) is no new line.
    for (size_t n = std::strlen(line); n > 0 && line[n - 1] != '\n';) {
      if (!std::fgets(line, sizeof line, maps)) break;
      n = std::strlen(line);
    }
  }
  std::fclose(maps);
  return true;
}

// A walk over the address space asks for each region at the end of the one before: those queries
// are answered from the list read at the walk's first query, so that a walk reads the kernel's
// list once. Every other query reads it afresh.
struct WalkS {
  std::vector<MappingS> mappings;
  uintptr_t next = 0;
  bool walking = false;
};

}  // namespace

SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length) {
  if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  thread_local WalkS walk;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const uintptr_t base = at & ~(page - 1);
  if (!(walk.walking && at == walk.next) && !readMappings(walk.mappings)) {
    walk.walking = false;
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  walk.walking = false;
  for (const MappingS& mapping : walk.mappings) {
    if (at < mapping.start) {
      // Between the previous mapping and this one.
      *info = {reinterpret_cast<void*>(base),
               nullptr,
               0,
               static_cast<SIZE_T>(mapping.start - base),
               MEM_FREE,
               PAGE_NOACCESS,
               0};
    } else if (at < mapping.end) {
      *info = {reinterpret_cast<void*>(base),
               reinterpret_cast<void*>(mapping.start),
               mapping.protect,
               static_cast<SIZE_T>(mapping.end - base),
               MEM_COMMIT,
               mapping.protect,
               mapping.mapped ? MEM_MAPPED : MEM_PRIVATE};
    } else {
      continue;
    }
    walk.walking = true;
    walk.next = base + info->RegionSize;
    return sizeof(MEMORY_BASIC_INFORMATION);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}
