// The ATL exception: what ATL's helpers raise when a COM call they make fails.
#pragma once

#include "win32/winerror.h"

class CAtlException {
 public:
  explicit CAtlException(HRESULT code) noexcept : m_hr(code) {}
  operator HRESULT() const noexcept { return m_hr; }

  HRESULT m_hr;
};

// Raises CAtlException with the code.
[[noreturn]] inline void AtlThrow(HRESULT code) { throw CAtlException(code); }
