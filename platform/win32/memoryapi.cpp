#include "win32/memoryapi.h"

#include <unistd.h>

#include <cstdio>

namespace {

DWORD protectionOf(const char* perms) {
  const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  const bool shared = perms[3] == 's';
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return shared ? PAGE_READWRITE : (r ? PAGE_READWRITE : PAGE_WRITECOPY);
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

}  // namespace

SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length) {
  if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const uintptr_t base = at & ~(page - 1);
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, maps)) {
    unsigned long long start = 0, end = 0, offset = 0, inode = 0;
    char perms[8] = {};
    unsigned major = 0, minor = 0;
    const int fields = std::sscanf(line, "%llx-%llx %7s %llx %x:%x %llu", &start, &end, perms, &offset,
                                   &major, &minor, &inode);
    if (fields < 3) continue;
    if (at < start) {
      // Between the previous mapping and this one.
      *info = {reinterpret_cast<void*>(base),
               nullptr,
               0,
               static_cast<SIZE_T>(start - base),
               MEM_FREE,
               PAGE_NOACCESS,
               0};
      found = true;
    } else if (at < end) {
      const DWORD protect = protectionOf(perms);
      *info = {reinterpret_cast<void*>(base),
               reinterpret_cast<void*>(start),
               protect,
               static_cast<SIZE_T>(end - base),
               MEM_COMMIT,
               protect,
               fields == 7 && inode != 0 ? MEM_MAPPED : MEM_PRIVATE};
      found = true;
    }
  }
  std::fclose(maps);
  if (!found) SetLastError(ERROR_INVALID_PARAMETER);
  return found ? sizeof(MEMORY_BASIC_INFORMATION) : 0;
}
