// Conversions between the neutral model's vectors and arrays of doubles.

#include "QuilCadWin/safeArrayConvert.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace QuilCadWin;

// An array of the values from the lower bound.
void fill(CComSafeArray<double>& array, const std::vector<double>& values, LONG lowerBound) {
  // ASSERT returns from this helper only, which is why it returns void; the calling test continues
  // after a failure here.
  ASSERT_EQ(array.Create(static_cast<ULONG>(values.size()), lowerBound), S_OK);
  for (size_t k = 0; k < values.size(); ++k)
    ASSERT_EQ(array.SetAt(lowerBound + static_cast<LONG>(k), values[k]), S_OK);
}

std::vector<double> elements(const CComSafeArray<double>& array) {
  std::vector<double> out;
  // The upper bound is an index that exists, so the loop includes it: four elements from lower
  // bound 1 run from 1 to 4.
  for (LONG k = array.GetLowerBound(); k <= array.GetUpperBound(); ++k) out.push_back(array.GetAt(k));
  return out;
}

// The code of the CAtlException the call raises, or S_OK when it raises none.
template <class Call>
HRESULT raised(Call&& call) {
  try {
    call();
  } catch (const CAtlException& error) {
    // CAtlException converts to the HRESULT it carries. Exceptions of other types pass through and
    // fail the test.
    return error;
  }
  return S_OK;
}

TEST(safeArrayToVectors, ReadConsecutiveElementsFromTheLowerBound) {
  CComSafeArray<double> array;
  // Starts at 1 so that a read counting from index 0 would be caught.
  fill(array, {1.5, 2.5, 3.5, 4.5}, 1);
  vectorC3d<double> point;
  safeArrayToVector3d(array, point);
  EXPECT_EQ(point, (vectorC3d<double>{1.5, 2.5, 3.5})) << "elements 1 to 3";
  vectorC2d<double> flat;
  safeArrayToVector2d(array, flat);
  EXPECT_EQ(flat, (vectorC2d<double>{1.5, 2.5}));
  double values[4] = {};
  safeArrayToDoubles(array, 4, values);
  EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
  // With a count of 0 neither the array nor the null target is touched.
  safeArrayToDoubles(array, 0, nullptr);  // nothing to read
}

TEST(safeArrayToVectors, AnElementPastTheEndRaisesAndLeavesTheTargetAlone) {
  std::vector<double> twelve;
  for (int k = 0; k < 12; ++k) twelve.push_back(k + 0.25);
  CComSafeArray<double> array;
  fill(array, twelve, 0);
  // The identity reveals a partial copy: the array's first value is 0.25, so m[0] would no longer
  // be 1.0 if elements were written before the missing one was noticed.
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  EXPECT_EQ(raised([&] { safeArrayToMatrix4x4(array, matrix); }), E_INVALIDARG);
  EXPECT_EQ(matrix.m[0], 1.0);
  EXPECT_EQ(matrix.m[12], 0.0) << "the 13th element is never read";
  vectorC3d<double> point{7, 8, 9};
  CComSafeArray<double> two;
  // The elements are 5 and 6, so the third coordinate would need index 7, which does not exist.
  fill(two, {1, 2}, 5);
  EXPECT_EQ(raised([&] { safeArrayToVector3d(two, point); }), E_INVALIDARG);
  EXPECT_EQ(point, (vectorC3d<double>{7, 8, 9}));
  // Never given an array at all, unlike one with too few elements; the read raises the same
  // E_INVALIDARG.
  CComSafeArray<double> none;
  EXPECT_EQ(raised([&] { safeArrayToVector3d(none, point); }), E_INVALIDARG) << "an array that holds nothing";
}

TEST(vectorsToSafeArray, RebuildTheArrayWithLowerBoundZeroAndExactlyTheValues) {
  matrixC4x4<double> matrix;
  for (int k = 0; k < 16; ++k) matrix.m[k] = k * 1.5;
  const vectorC3d<double> point{1, -2, 3.25};
  const vectorC2d<double> flat{-0.5, 4};
  struct caseS {
    const char* title;
    // One signature for all writers: each lambda takes every source and uses one. They capture
    // nothing, so they convert to plain function pointers.
    void (*write)(CComSafeArray<double>& array, const matrixC4x4<double>& matrix,
                  const vectorC3d<double>& point, const vectorC2d<double>& flat);
    std::vector<double> expected;
  };
  const caseS cases[] = {
      {"vector3dToSafeArray",
       [](CComSafeArray<double>& a, const matrixC4x4<double>&, const vectorC3d<double>& p,
          const vectorC2d<double>&) { vector3dToSafeArray(p, a); },
       {1, -2, 3.25}},
      {"vector2dToSafeArray",
       [](CComSafeArray<double>& a, const matrixC4x4<double>&, const vectorC3d<double>&,
          const vectorC2d<double>& f) { vector2dToSafeArray(f, a); },
       {-0.5, 4}},
      {"matrix4x4ToSafeArray",
       [](CComSafeArray<double>& a, const matrixC4x4<double>& m, const vectorC3d<double>&,
          const vectorC2d<double>&) { matrix4x4ToSafeArray(m, a); },
       {0, 1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12, 13.5, 15, 16.5, 18, 19.5, 21, 22.5}},
      {"doublesToSafeArray",
       [](CComSafeArray<double>& a, const matrixC4x4<double>& m, const vectorC3d<double>&,
          const vectorC2d<double>&) { doublesToSafeArray(m.m + 1, 2, a); },
       {1.5, 3}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.title);
    CComSafeArray<double> array;
    // Seven elements are more than the vectors need and fewer than the matrix's 16, so the cases
    // cover both shrinking and growing. Starting at 4 shows that the old lower bound is not kept.
    fill(array, {9, 9, 9, 9, 9, 9, 9}, 4);  // held values, another lower bound
    c.write(array, matrix, point, flat);
    EXPECT_EQ(array.GetLowerBound(), 0);
    EXPECT_EQ(array.GetCount(), c.expected.size());
    EXPECT_EQ(elements(array), c.expected);
    // the array is still the wrapper's: locked while held, so it cannot be destroyed behind its back
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  }
}

TEST(vectorsToSafeArray, ReadsGiveBackWhatWritesStored) {
  matrixC4x4<double> matrix;
  // Values such as 1/3 have no exact binary form, so the exact comparison below holds only if the
  // doubles are copied unchanged.
  for (int k = 0; k < 16; ++k) matrix.m[k] = 1.0 / (k + 1);
  CComSafeArray<double> array;
  matrix4x4ToSafeArray(matrix, array);
  matrixC4x4<double> back;
  safeArrayToMatrix4x4(array, back);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(back.m[k], matrix.m[k]) << k;
  // The array still holds the 16 matrix values here. A count of 0 has to release them and leave
  // the wrapper empty, and the null source is not read.
  doublesToSafeArray(nullptr, 0, array);
  EXPECT_EQ(array.m_psa, nullptr) << "no values, no array";
}

}  // namespace
