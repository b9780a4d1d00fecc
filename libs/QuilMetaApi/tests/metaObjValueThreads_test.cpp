// The state that the state-less getters write (ATTRVALUEREF) belongs to the calling thread, so
// threads that read separate trees share no variable. Built with the tsan preset, the first test
// also shows that no two threads touch one variable.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "metaTestSupport.h"

namespace {

using stateE = metaObjectVirtualDataBaseC::attrStateE;

// Thread t's own tree: a value of every kind the value views read, a part and a text shape.
std::string treeText(int t) {
  const std::string n = std::to_string(t);
  return "T( D(" + n + ".5) I(" + n + ") S(\"s" + n + "\") K(k" + n + ") V(#V(" + n + ")) PART( DOCNR(" + n +
         ") ) TEXT( HEIGHT(" + n + ".25) TEXT(\"x" + n + "\") ) )";
}

metaTreePtrT childNamed(const metaObjectC& tree, const char* name) {
  return tree.findAttr(mzComStringC(name));
}
metaTreePtrT contentOf(metaTreePtrT element) { return metaops::firstChild(element); }

// One round of every state-less getter over thread t's tree; the number of values read wrong.
int readAllOnce(const metaObjectC& tree, int t) {
  const std::string n = std::to_string(t);
  int wrong = 0;
  wrong += metaObjDoubleC(childNamed(tree, "D"), false).getOrZero() != t + 0.5;
  wrong += metaObjIntC(childNamed(tree, "I"), false).getOrZero() != t;
  wrong += metaObjStrC(childNamed(tree, "S"), false).getOrEmpty().toThirdForm() != "s" + n;
  wrong += metaObjKeyC(childNamed(tree, "K"), false).getOrEmpty().toThirdForm() != "k" + n;
  int32_t held = -1;
  wrong += metaObjVariantC(childNamed(tree, "V"), false).getOrEmpty().getExt(held) != 0 || held != t;
  wrong += metaObjDoubleNodeC(contentOf(childNamed(tree, "D")), false).getOrZero() != t + 0.5;
  wrong += metaObjIntNodeC(contentOf(childNamed(tree, "I")), false).getOrZero() != t;
  wrong += metaObjStrNodeC(contentOf(childNamed(tree, "S")), false).getOrEmpty().toThirdForm() != "s" + n;
  wrong += m3dPartC(childNamed(tree, "PART"), false).getDocNumber() != t;
  const m2dTextC text(childNamed(tree, "TEXT"), false);
  wrong += text.getHeight() != t + 0.25;
  wrong += text.getText().toThirdForm() != "x" + n;
  // A missing value: the default, also through the shared-state path.
  wrong += metaObjDoubleC(nullptr, false).getOrZero() != 0.0;
  return wrong;
}

}  // namespace

TEST(metaObjValueThreads, StateLessGettersOnSeparateTreesRunOnManyThreadsAtOnce) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 300;
  (void)store();  // loaded once, before the threads
  std::vector<int> wrong(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&wrong, t] {
      const metaObjectC tree = metaObjectC::createFromString(mzComStringC(treeText(t).c_str()), true, 0);
      if (!tree.isValidObj()) return;
      const std::string before = canon(tree.getThis());
      int count = 0;
      for (int round = 0; round < kRounds; ++round) count += readAllOnce(tree, t);
      // The getters found every element, so the tree is as it was read.
      wrong[t] = count + (canon(tree.getThis()) != before);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

// A state-less read that finds a value leaves the found state in the reading thread's variable
// only: a new thread starts from its own, and its read of a missing value does not reach this one.
TEST(metaObjValueThreads, EachThreadHasItsOwnIgnoredState) {
  const metaObjectC tree = parseTree(treeText(1));
  EXPECT_EQ(metaObjIntC(childNamed(tree, "I"), false).getOrZero(), 1);
  ASSERT_EQ(metaObjectVirtualDataBaseC::ATTRVALUEREF, stateE::attrFound);
  stateE otherAtStart = stateE::attrFound;
  std::thread([&otherAtStart] {
    otherAtStart = metaObjectVirtualDataBaseC::ATTRVALUEREF;
    EXPECT_EQ(metaObjIntC(nullptr, false).getOrZero(), 0);
  }).join();
  EXPECT_EQ(otherAtStart, stateE::attrNotFound);
  EXPECT_EQ(metaObjectVirtualDataBaseC::ATTRVALUEREF, stateE::attrFound);
}
