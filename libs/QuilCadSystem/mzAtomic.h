// Full-barrier atomic operations on 32-bit integers and pointers, used for reference counts and
// one-time initialisation throughout the base library.
#pragma once

#include <cstdint>

// Adds delta to *slot; answers the new value.
int32_t mzAtomicAdd(int32_t volatile* slot, int32_t delta);
// The same, for reference counts (+1 / -1).
int32_t mzAtomicAddRef(int32_t volatile* slot, int32_t delta);
// Stores desired when *slot holds expected; true when it did.
bool mzAtomicCompareExchange(int32_t volatile* slot, int32_t expected, int32_t desired);
// The same for a pointer slot; used to take a pointer out of a shared slot exactly once.
bool mzThreadSafeExchangePtr(void* volatile* slot, void* expected, void* desired);

// Typed convenience over mzThreadSafeExchangePtr.
template <class T>
bool mzThreadSafeExchangePtr(T* volatile* slot, T* expected, T* desired) {
  return mzThreadSafeExchangePtr(reinterpret_cast<void* volatile*>(slot), static_cast<void*>(expected),
                                 static_cast<void*>(desired));
}
