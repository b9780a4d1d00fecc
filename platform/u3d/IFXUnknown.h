// Base interface of every U3D SDK component: reference counting and queries by interface
// identifier.
#pragma once

#include "IFXGUID.h"

class IFXUnknown {
 public:
  // Fills *object with the interface (one reference the caller releases) and answers IFX_OK, or
  // answers IFX_E_UNSUPPORTED (IFX_E_INVALID_POINTER for a null object) and sets *object to null.
  virtual IFXRESULT QueryInterface(IFXREFIID interfaceId, void** object) = 0;
  virtual U32 AddRef() = 0;
  // Releases one reference; the component is destroyed with the last. Answers the count left.
  virtual U32 Release() = 0;

 protected:
  ~IFXUnknown() = default;
};

// Releases *pointer when it is set and clears it.
template <class I>
inline void IFXRELEASE(I*& pointer) {
  if (pointer) pointer->Release();
  pointer = nullptr;
}
