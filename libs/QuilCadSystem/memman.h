// Allocation entry points of component objects and of growable arrays. Blocks go back through
// these, never through the global operators.
//
// A switch fixed when the module is loaded sends them either to the standard allocator
// (QT_MALLOC set and, read as a decimal number, not 1) or to the tracked memory manager
// (dynobjmgr.h). A block must go back through the same module that handed it out.
#pragma once

#include <cstddef>

// A block of at least size bytes (a distinct pointer for 0), aligned for any type, or null.
// flags are reserved. Any thread.
void* QuilMemAlloc(size_t size, unsigned flags = 0);
// Grows or shrinks a block from QuilMemAlloc (null: a new block); null keeps the old block.
void* QuilMemRealloc(void* block, size_t size);
// Null does nothing.
void QuilMemFree(void* block);

// The test of the switch, evaluated anew: true when QT_MALLOC selects the standard allocator.
bool useCrtMalloc();
