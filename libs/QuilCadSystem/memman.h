// Allocation entry points of component objects and of growable arrays. Blocks go back through
// these, never through the global operators.
#pragma once

#include <cstddef>

// A block of at least size bytes (a distinct pointer for 0), or null. flags are reserved.
void* QuilMemAlloc(size_t size, unsigned flags = 0);
// Grows or shrinks a block from QuilMemAlloc; null keeps the old block.
void* QuilMemRealloc(void* block, size_t size);
void QuilMemFree(void* block);
