/*
 * Turns the previous value the interlocked calls return into the new sum or a success flag.
 */
#include "QuilCadSystem/mzAtomic.h"

#include "win32/winbase.h"

static_assert(sizeof(LONG) == sizeof(int32_t));

int32_t mzAtomicAdd(int32_t volatile* slot, int32_t delta) {
  // The call returns the old value, so 5 with delta -1 returns 5 and yields 4.
  return InterlockedExchangeAdd(reinterpret_cast<LONG volatile*>(slot), delta) + delta;
}

int32_t mzAtomicAddRef(int32_t volatile* slot, int32_t delta) { return mzAtomicAdd(slot, delta); }

bool mzAtomicCompareExchange(int32_t volatile* slot, int32_t expected, int32_t desired) {
  // The call takes desired before expected; on a mismatch the slot stays unchanged.
  return InterlockedCompareExchange(reinterpret_cast<LONG volatile*>(slot), desired, expected) == expected;
}

bool mzThreadSafeExchangePtr(void* volatile* slot, void* expected, void* desired) {
  return InterlockedCompareExchangePointer(slot, desired, expected) == expected;
}
