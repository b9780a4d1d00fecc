// Leaks typed blocks through the entry points and ends; with MZMEMTRACK_LEAK and
// MZMEMTRACK_TYPEINFO set, the exit step writes the leak report. A static object frees one
// more block (777 bytes) in its destructor, which runs before the report.
#include <cstdint>
#include <new>

#include "QuilCadSystem/memman.h"

namespace leaktest {

struct Leaf {
  virtual ~Leaf() = default;
  void* link = nullptr;
  uint64_t value = 7;
};

struct Root {
  virtual ~Root() = default;
  Leaf* first = nullptr;
  Leaf* second = nullptr;
  uint64_t value = 9;
};

struct FreedAtExit {
  void* block = QuilMemAlloc(777);
  ~FreedAtExit() { QuilMemFree(block); }
};

}  // namespace leaktest

leaktest::FreedAtExit freedAtExit;

int main() {
  auto* root = new (QuilMemAlloc(sizeof(leaktest::Root))) leaktest::Root();
  root->first = new (QuilMemAlloc(sizeof(leaktest::Leaf))) leaktest::Leaf();
  root->second = new (QuilMemAlloc(sizeof(leaktest::Leaf))) leaktest::Leaf();
  QuilMemAlloc(5000);  // a large block: counted, never listed
  return 0;
}
