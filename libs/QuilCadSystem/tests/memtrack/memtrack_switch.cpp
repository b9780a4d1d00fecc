// Prints which allocator the entry points of this program use: "tracked" when a small block
// came from a page of the tracked manager, "crt" otherwise.
#include <cstdio>

#include "QuilCadSystem/dynobjmgr.h"
#include "QuilCadSystem/memman.h"

int main() {
  void* block = QuilMemAlloc(24);
  if (!block) return 1;
  std::printf("%s\n", mzMemTrackPeakPageBytes() > 0 ? "tracked" : "crt");
  QuilMemFree(block);
  return 0;
}
