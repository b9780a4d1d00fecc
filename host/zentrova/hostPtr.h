// Internal: interface pointers of the host. The interfaces hand pointers over in the pointer
// records of mzComPtr.h (mzComPtrC, mzComPtrT), which the host holds its own references in too.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

// The object asked for I through its queryInterface; empty when it lacks I (or is null).
template <class I>
mzComPtrT<I> hostQuery(mzIUnknown* object) {
  mzComPtrC found;
  if (!object || object->queryInterface(I::iid(), found) != 0 || !found) return {};
  return mzComPtrT<I>(static_cast<I*>(found.iface()));
}
