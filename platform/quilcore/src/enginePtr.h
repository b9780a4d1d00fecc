// Interface pointers inside the core library stand-in: the pointer records of the contracts
// (mzComPtrC, mzComPtrT), which are defined whole in their header.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

namespace quilcore {

// Asks object for interface I; an empty pointer when it lacks I.
template <class I>
mzComPtrT<I> queryAs(mzIUnknown* object) {
  mzComPtrT<I> found;
  found = object;
  return found;
}

}  // namespace quilcore
