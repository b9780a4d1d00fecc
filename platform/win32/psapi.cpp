/*
 * Answers questions about the modules loaded in the calling process, taken from the dynamic
 * linker's list of ELF objects. A module handle is the lowest mapped address of an object:
 * EnumProcessModules hands these out, and the other two queries find a module by comparing them.
 * The list is built anew for each lookup by handle, so nothing is shared between calls and a
 * module unloaded in between is no longer found. The process handles are ignored.
 */
#include "win32/psapi.h"

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The image spans base up to, but not including, end. entry stays null when no entry point is
// found.
struct ModuleRecord {
  uintptr_t base = 0;
  uintptr_t end = 0;
  void* entry = nullptr;
  std::string name;
};

std::string programPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::vector<ModuleRecord> listModules() {
  std::vector<ModuleRecord> modules;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* raw) -> int {
        auto* out = static_cast<std::vector<ModuleRecord>*>(raw);
        // The limits start reversed, so an object without a PT_LOAD segment still has low >= high
        // and is skipped below.
        uintptr_t low = UINTPTR_MAX, high = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          low = std::min<uintptr_t>(low, info->dlpi_addr + ph.p_vaddr);
          // p_memsz rather than the size in the file, so zero-filled data counts. Loaded at
          // 0x10000, segments at 0 (0x500 long) and 0x1000 (0x300 long) span 0x10000 to 0x11300.
          high = std::max<uintptr_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
        }
        if (low >= high) return 0;
        ModuleRecord record;
        record.base = low;
        record.end = high;
        // The ELF header lies at base only when the first segment maps the start of the file,
        // hence the check of the magic bytes.
        const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(low);
        if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_entry)
          record.entry = reinterpret_cast<void*>(info->dlpi_addr + header->e_entry);
        record.name = info->dlpi_name ? info->dlpi_name : "";
        // The main program is reported first and with an empty name, so it takes the path from
        // /proc; a later object without a name is left out.
        if (record.name.empty()) record.name = out->empty() ? programPath() : std::string();
        if (!record.name.empty() || out->empty()) out->push_back(record);
        return 0;
      },
      &modules);
  return modules;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::string name;
  if (module == nullptr) {
    name = programPath();
  } else {
    for (const auto& record : listModules())
      if (record.base == reinterpret_cast<uintptr_t>(module)) name = record.name;
  }
  if (name.empty()) {
    buffer[0] = 0;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const int chars = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), chars);
  DWORD copied = static_cast<DWORD>(wide.size());
  // A name of 10 characters with size 10 is cut to 9 plus the terminator and returns 9; size 11 is
  // the smallest that holds it whole.
  if (copied >= size) {
    copied = size - 1;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, wide.data(), copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return copied;
}

BOOL EnumProcessModules(HANDLE, HMODULE* modules, DWORD bytes, DWORD* needed) {
  const auto records = listModules();
  const DWORD capacity = bytes / sizeof(HMODULE);
  for (size_t i = 0; i < records.size() && i < capacity; ++i)
    modules[i] = reinterpret_cast<HMODULE>(records[i].base);
  // Counts all the modules, even those that did not fit, so a caller can compare it with bytes and
  // retry with a larger array.
  if (needed) *needed = static_cast<DWORD>(records.size() * sizeof(HMODULE));
  return TRUE;
}

BOOL GetModuleInformation(HANDLE, HMODULE module, MODULEINFO* info, DWORD bytes) {
  if (!info || bytes < sizeof(MODULEINFO)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  for (const auto& record : listModules()) {
    // Only the exact base matches, not an address inside the image.
    if (record.base != reinterpret_cast<uintptr_t>(module)) continue;
    info->lpBaseOfDll = module;
    info->SizeOfImage = static_cast<DWORD>(record.end - record.base);
    info->EntryPoint = record.entry;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
