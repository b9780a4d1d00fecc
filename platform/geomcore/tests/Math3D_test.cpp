/*
 * Checks that Math3DCopyMatrix copies sixteen distinct values, so a skipped or swapped element
 * shows, and that copying onto itself is harmless.
 */
#include "geomcore/Math3D.h"

#include <gtest/gtest.h>

namespace {

TEST(Math3D, CopyMatrixCopiesAllSixteenElements) {
  Math3DMatrix source;
  for (int i = 0; i < 16; ++i) source[i / 4][i % 4] = i + 0.5;
  Math3DMatrix target{};
  Math3DCopyMatrix(target, source);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(target[i / 4][i % 4], i + 0.5) << i;
  Math3DCopyMatrix(target, target);  // onto itself
  EXPECT_EQ(target[3][3], 15.5);
}

}  // namespace
