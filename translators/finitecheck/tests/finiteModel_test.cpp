// The check in-process: which numbers each kind of writer takes, and which element a refusal
// names.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "finitecheck/finiteModel.h"

TEST(writableNumber, FiniteForTextAndWithinFloatForSinglePrecision) {
  const double inf = std::numeric_limits<double>::infinity();
  // 1e39 and -1e300 are ordinary doubles but exceed FLT_MAX, about 3.4e38, in magnitude. The
  // nextafter case is the first double above FLT_MAX, so together with FLT_MAX itself it pins the
  // limit as inclusive.
  const struct {
    double value;
    bool finite, single;
  } cases[] = {
      {0.0, true, true},
      {-1e300, true, false},
      {1e39, true, false},
      {static_cast<double>(FLT_MAX), true, true},
      {-static_cast<double>(FLT_MAX), true, true},
      {std::nextafter(static_cast<double>(FLT_MAX), inf), true, false},
      {inf, false, false},
      {-inf, false, false},
      {std::nan(""), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writableNumber(c.value, numberRangeE::finite), c.finite) << c.value;
    EXPECT_EQ(writableNumber(c.value, numberRangeE::singlePrecision), c.single) << c.value;
  }
}

// In the fourth tree the walk meets #NAN under C before #INF under D; C has no NAME, so the name
// comes from B, "inner", and not from "outer". In the last tree "first" covers B alone, so the
// number in its sibling C falls back to the model.
TEST(unwritableNumberIn, NamesTheNearestNamedElementOfTheFirstUnwritableNumber) {
  const struct {
    const char* tree;
    numberRangeE range;
    const char* refusal;  // empty: none
  } cases[] = {
      {"A( NAME(\"a\") B( 1.0 2.0 ) )", numberRangeE::finite, ""},
      {"A( NAME(\"a\") B( 1e39 ) )", numberRangeE::finite, ""},
      {"A( NAME(\"a\") B( 1e39 ) )", numberRangeE::singlePrecision,
       "\"a\" holds the coordinate 1e+39, beyond the range of single-precision numbers: nothing was "
       "exported"},
      {"A( NAME(\"outer\") B( NAME(\"inner\") C( #NAN ) ) D( #INF ) )", numberRangeE::finite,
       "\"inner\" holds the coordinate nan, not a finite number: nothing was exported"},
      {"A( B( NAME(\"first\") 1.0 ) C( #-INF ) )", numberRangeE::finite,
       "the model holds the coordinate -inf, not a finite number: nothing was exported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    const metaObjectC tree = parseTree(c.tree);
    // A null root yields an empty refusal, so without this check a tree that did not parse would
    // pass the cases that expect none.
    ASSERT_TRUE(tree.getThis());
    EXPECT_EQ(unwritableNumberIn(tree.getThis(), c.range).toStdString(), c.refusal);
  }
  EXPECT_TRUE(unwritableNumberIn(nullptr, numberRangeE::finite).isEmpty());
}
