// Helpers of the 2D model tests: the cases of fixtures/m2d.psx read with their references
// resolved, and results compared in the stored form that saving writes (references as positions).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/metaCustomHooks.h"
#include "QuilMetaApi/metaObject.h"
#include "metaTestSupport.h"

inline const metaFixtureC& m2dFixture() {
  static const metaFixtureC f("m2d.psx");
  return f;
}

// An owned copy of the part (IN unless named otherwise) of a case, with its references live.
inline metaObjectC m2dLoad(const std::string& name, const std::string& part = "IN") {
  metaTreePtrT copy = nullptr;
  EXPECT_EQ(store().copyNode(m2dFixture().part(name, part), &copy), 0u) << name;
  if (copy) metaRunLoadPasses(copy, 1);
  return metaObjectC(copy, true);
}

// The tree as saving would write it equals expected (a tree in stored form).
inline ::testing::AssertionResult savesAs(metaTreePtrT actual, metaTreePtrT expected) {
  metaTreePtrT stored = metaPrepareSave(actual, 1);
  ::testing::AssertionResult same = sameTree(stored ? stored : actual, expected);
  if (stored) metaops::release(stored);
  return same;
}

inline ::testing::AssertionResult savesAsOut(metaTreePtrT actual, const std::string& name) {
  return savesAs(actual, m2dFixture().expected(name));
}
