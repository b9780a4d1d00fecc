// The calling thread of the Solid Edge link (seThread.h).
#include "solidedge/seThread.h"

#include "win32/winuser.h"

namespace selink {

int32_t pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace selink
