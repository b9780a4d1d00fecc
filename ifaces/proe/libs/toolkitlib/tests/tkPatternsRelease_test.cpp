// The patterns of each Wildfire release: the rotational, linear and curve patterns are declared in
// the Wildfire 5 build only, the reference and the coordinate-table pattern in all three (this
// program is built once per release).

#include <gtest/gtest.h>

#include <type_traits>

#include "proe/tkPatterns.h"

// Stand-ins found by overload resolution only where the release declares no operation of the name
// (a variadic parameter list is the worst match); never defined, as they are only named in
// unevaluated operands.
namespace tkpatterns {
struct notDeclaredS {};
notDeclaredS CreateLinearPattern(...);
notDeclaredS CreateRotationalPattern(...);
notDeclaredS CreateCurvePattern(...);
notDeclaredS CreateReferencePattern(...);
notDeclaredS CreateCoordinatePattern(...);
}  // namespace tkpatterns

namespace {

template <class Result>
constexpr bool declared = std::is_same_v<Result, ProError>;

// Arguments of the right types, named only in unevaluated operands.
[[maybe_unused]] const ProFeature* const feature = nullptr;
[[maybe_unused]] ProPattern* const out = nullptr;
[[maybe_unused]] const blockListT<matrixC4x4<double>>* const positions = nullptr;

TEST(patternsRelease, OnlyWildfire5HasTheRotationalLinearAndCurvePatterns) {
  EXPECT_EQ((declared<decltype(tkpatterns::CreateLinearPattern(ProMdl{}, feature, ProSurface{}, 1.0, 1,
                                                               ProSurface{}, 1.0, 1, out))>),
            wildfireVersion >= 5);
  EXPECT_EQ((declared<decltype(tkpatterns::CreateRotationalPattern(
                 ProMdl{}, feature, static_cast<const ProGeomitem*>(nullptr), 1.0, 1.0, 1.0, 1.0, out))>),
            wildfireVersion >= 5);
  EXPECT_EQ((declared<decltype(tkpatterns::CreateCurvePattern(feature, feature, 1.0, out))>),
            wildfireVersion >= 5);
  EXPECT_TRUE((declared<decltype(tkpatterns::CreateReferencePattern(ProMdl{}, feature, out))>));
  EXPECT_TRUE((declared<decltype(tkpatterns::CreateCoordinatePattern(ProMdl{}, feature, *positions, out))>));
}

}  // namespace
