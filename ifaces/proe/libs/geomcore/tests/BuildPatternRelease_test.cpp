// The pattern builder of each Wildfire release: the table-free linear and rotational patterns are
// members of the Wildfire 5 build only (this program is built once per release).

#include <gtest/gtest.h>

#include "proe/ProE3dBuilders.h"

namespace {

template <class Builder>
constexpr bool hasLinearPattern = requires {
  &Builder::CreateLinearPattern;
};
template <class Builder>
constexpr bool hasRotationalPattern = requires {
  &Builder::CreateRotationalPattern;
};

TEST(patternBuilderRelease, OnlyWildfire5HasTheLinearAndRotationalPatterns) {
  EXPECT_EQ(hasLinearPattern<ProE3dPatternBuilderC>, wildfireVersion >= 5);
  EXPECT_EQ(hasRotationalPattern<ProE3dPatternBuilderC>, wildfireVersion >= 5);
}

}  // namespace
