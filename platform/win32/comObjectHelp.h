// Internal helpers of the stand-in's own COM objects: the QueryInterface of an object with one
// interface besides IUnknown, and atomic reference counts.
#pragma once

#include "win32/atlbase.h"
#include "win32/objbase.h"

namespace win32 {

// The object itself, with one more reference, for IUnknown and own; E_NOINTERFACE otherwise.
template <class I>
HRESULT queryOneInterface(I* self, REFIID iid, REFIID own, void** object) {
  return AtlQueryInterfaceOf(self, iid, own, object);
}

// The count after adding or dropping one reference.
inline LONG addReference(LONG& count) { return __atomic_add_fetch(&count, 1, __ATOMIC_ACQ_REL); }
inline LONG dropReference(LONG& count) { return __atomic_sub_fetch(&count, 1, __ATOMIC_ACQ_REL); }

}  // namespace win32
