// The builders' forms of the model tools: the transform forms answer what the tools write.
#include "solidworks/swToolAliases.h"

#include <gtest/gtest.h>

namespace {

TEST(swToolAliasesTest, TheTransformFormsAnswerWhatTheToolsWrite) {
  matrixC4x4<double> placed = matrixC4x4<double>::identity();
  const double rows[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0.04, -0.02, 0.5}};
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 3; ++column) placed.at(row, column) = rows[row][column];

  _variant_t written;
  matrixToSwTransformVariant(static_cast<VARIANT&>(written), placed);
  const _variant_t answered = matrixToSwTransformVariant(placed);
  ASSERT_EQ(answered.vt, VT_ARRAY | VT_R8);
  double expected[16], got[16];
  swcom::doublesOf(written, 16, expected);
  swcom::doublesOf(answered, 16, got);
  for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(got[k], expected[k]) << k;

  // The transform form takes its VARIANT over: it gets a copy of its own.
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &answered), S_OK);
  const matrixC4x4<double> back = swTransformToMatrix(copy);
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 4; ++column) EXPECT_EQ(back.at(row, column), placed.at(row, column));

  // A value without an array raises as the tool does.
  VARIANT empty;
  VariantInit(&empty);
  EXPECT_THROW((void)swTransformToMatrix(empty), _com_error);
}

}  // namespace
