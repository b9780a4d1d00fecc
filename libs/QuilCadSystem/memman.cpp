// Interim entry points on the standard allocator, until the tracked memory manager lands.
#include "QuilCadSystem/memman.h"

#include <cstdlib>

void* QuilMemAlloc(size_t size, unsigned) { return std::malloc(size ? size : 1); }
void* QuilMemRealloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
void QuilMemFree(void* block) { std::free(block); }
