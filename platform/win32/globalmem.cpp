// Global memory blocks: a header in front of the memory holds the size and the lock count. A
// fixed block's handle is its memory; a moveable block's handle is its header's address with the
// lowest bit set, so it is never mistaken for memory (which is aligned).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "win32/winbase.h"

namespace {

struct alignas(16) blockHeaderS {
  SIZE_T size;
  LONG locks;
  bool moveable;
};

constexpr uintptr_t moveableTag = 1;

void* memoryOf(blockHeaderS* header) { return header + 1; }

// The header of a block; null for a null handle (ERROR_INVALID_HANDLE set).
blockHeaderS* headerOf(HGLOBAL handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (value & moveableTag) return reinterpret_cast<blockHeaderS*>(value & ~moveableTag);
  return static_cast<blockHeaderS*>(handle) - 1;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (bytes > SIZE_MAX - sizeof(blockHeaderS)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* raw = std::malloc(sizeof(blockHeaderS) + bytes);
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = new (raw) blockHeaderS{bytes, 0, (flags & GMEM_MOVEABLE) != 0};
  if (flags & GMEM_ZEROINIT) std::memset(memoryOf(header), 0, bytes);
  if (!header->moveable) return memoryOf(header);
  return reinterpret_cast<HGLOBAL>(reinterpret_cast<uintptr_t>(header) | moveableTag);
}

void* GlobalLock(HGLOBAL memory) {
  blockHeaderS* header = headerOf(memory);
  if (!header) return nullptr;
  if (header->moveable) ++header->locks;
  return memoryOf(header);
}

BOOL GlobalUnlock(HGLOBAL memory) {
  blockHeaderS* header = headerOf(memory);
  if (!header) return FALSE;
  if (header->moveable && header->locks > 0) {
    if (--header->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
  }
  SetLastError(header->moveable ? ERROR_NOT_LOCKED : NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  const blockHeaderS* header = headerOf(memory);
  return header ? header->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  blockHeaderS* header = headerOf(memory);
  header->~blockHeaderS();
  std::free(header);
  return nullptr;
}
