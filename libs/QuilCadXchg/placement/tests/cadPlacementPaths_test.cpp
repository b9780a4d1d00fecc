// Negative parts and component paths: which parts of a document are negative, how a placement's
// path of member positions translates to positions without negative parts, and which document a
// path leads to in each negative-part mode.
#include <gtest/gtest.h>

#include "QuilCadXchg/placement/cadPlacementManager.h"
#include "placementTestSupport.h"

using namespace QuilCadXchg;

namespace {

// A negative first member, a part, and an assembly holding a negative part and a part.
constexpr const char* assemblyText =
    "ASSEMBLY( NAME(\"top\")"
    "  MEMBER( PART( NAME(\"cut\") MTYP(NEG) ) )"
    "  MEMBER( PART( NAME(\"a\") MTYP ) )"
    "  MEMBER( ASSEMBLY( NAME(\"sub\")"
    "    MEMBER( PART( NAME(\"hole\") MTYP(NEG) ) )"
    "    MEMBER( PART( NAME(\"b\") MTYP ) ) ) ) )";

class cadPlacementPathsTest : public placementHostTest {
 protected:
  void SetUp() override {
    startWithManager("plain.psx");
    ASSERT_EQ(manager_->InternalInitialize(), 0u);
    nodes_.push_back(parse(assemblyText));
    top_ = m3dDocumentC(nodes_.back(), false);
  }
  static std::string nameOf(const m3dDocumentC& document) {
    return document.getNodeHandle() ? document.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF).toStdString()
                                    : "<none>";
  }
  m3dDocumentC top_;
};

TEST_F(cadPlacementPathsTest, NegativePartsAreFoundInMemberOrderAndAnsweredForTheLastCollection) {
  cadNegativePartListT parts;
  ASSERT_EQ(manager_->InternalGetModelNegativeParts(top_, parts), 0u);
  ASSERT_EQ(parts.count(), 2u);
  EXPECT_EQ(nameOf(parts[0]), "cut");
  EXPECT_EQ(nameOf(parts[1]), "hole");
  const struct {
    const char* text;
    bool negative;
  } cases[] = {
      {"PART( NAME(\"p\") MTYP(NEG) )", true},
      {"PART( NAME(\"p\") MTYP(POS) )", false},
      {"PART( NAME(\"p\") )", false},
      {"ASSEMBLY( MEMBER( PART( MTYP ) ) MEMBER( ASSEMBLY( MEMBER( PART( MTYP(NEG) ) ) ) ) )", true},
      {"ASSEMBLY( MEMBER( PART( MTYP ) ) )", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    nodes_.push_back(parse(c.text));
    bool negative = !c.negative;
    ASSERT_EQ(manager_->InternalHasModelNegativeParts(m3dDocumentC(nodes_.back(), false), negative), 0u);
    EXPECT_EQ(negative, c.negative);
  }
  // An assembly without members leaves the answer as it was.
  nodes_.push_back(parse("ASSEMBLY( NAME(\"empty\") )"));
  for (bool before : {true, false}) {
    bool answer = before;
    ASSERT_EQ(manager_->InternalHasModelNegativeParts(m3dDocumentC(nodes_.back(), false), answer), 0u);
    EXPECT_EQ(answer, before);
  }
  // HasModelNegativeParts answers for the document of the last collection of placements.
  bool has = true;
  ASSERT_EQ(manager_->HasModelNegativeParts(has), 0u);
  EXPECT_FALSE(has);
  ASSERT_EQ(manager_->Place(top_), 0u);
  ASSERT_EQ(manager_->EndPlace(), 0u);  // the document goes; the list stays
  ASSERT_EQ(manager_->HasModelNegativeParts(has), 0u);
  EXPECT_TRUE(has);
  cadNegativePartListT copy;
  ASSERT_EQ(manager_->getModelNegativeParts(copy), 0u);
  EXPECT_EQ(copy.count(), 2u);
  ASSERT_EQ(manager_->Place(part("plain")), 0u);
  ASSERT_EQ(manager_->HasModelNegativeParts(has), 0u);
  EXPECT_FALSE(has);
}

TEST_F(cadPlacementPathsTest, TranslatedPathsCountTheMembersBeforeThatAreNoNegativeParts) {
  const struct {
    std::initializer_list<int32_t> path;
    std::vector<int32_t> translated;
  } cases[] = {
      {{2}, {1}}, {{0}, {0}}, {{1}, {0}}, {{2, 1}, {1, 0}}, {{2, 0}, {1, 0}}, {{}, {}},
  };
  for (const auto& c : cases) {
    cadComponentPathT result;
    ASSERT_EQ(manager_->translateComponentPath(top_, withPath(c.path), result), 0u);
    std::vector<int32_t> got;
    for (uint32_t k = 0; k < result.count(); ++k) got.push_back(result[k]);
    EXPECT_EQ(got, c.translated);
  }
}

// The positions count from 0 as the placements were given them; in mode 1 negative parts take no
// position.
TEST_F(cadPlacementPathsTest, PathsResolveToTheMemberTheyNameInEachNegativePartMode) {
  ASSERT_EQ(manager_->Place(top_), 0u);
  const struct {
    int32_t mode;
    std::initializer_list<int32_t> path;
    const char* name;
  } cases[] = {
      {0, {}, "top"},   {0, {0}, "cut"},    {0, {1}, "a"},         {0, {2}, "sub"},  {0, {2, 0}, "hole"},
      {0, {2, 1}, "b"}, {0, {3}, "<none>"}, {0, {1, 0}, "<none>"}, {1, {0}, "a"},    {1, {1}, "sub"},
      {1, {1, 0}, "b"}, {1, {2}, "<none>"}, {2, {0}, "cut"},       {2, {2, 1}, "b"}, {0, {-1}, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.path.size()));
    ASSERT_EQ(manager_->setNegativePartMode(c.mode), 0u);
    m3dDocumentC target;
    ASSERT_EQ(manager_->resolveComponentPath(withPath(c.path), target), 0u);
    EXPECT_EQ(nameOf(target), c.name);
  }
}

}  // namespace

namespace {

// The offset along the connection axis: one negative part reaching 5 along x, connection points
// in the world at 8 and at -2 along x.
class cadPlacementOffsetTest : public placementHostTest {
 protected:
  void SetUp() override {
    startWithManager("plain.psx");
    ASSERT_EQ(manager_->InternalInitialize(), 0u);
    nodes_.push_back(parse(
        "ASSEMBLY( NAME(\"top\")"
        "  MEMBER( PART( NAME(\"cut\") MTYP(NEG)"
        "    MAT(1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1) BBOX3D( POINTS3D( POINT3D(-1 0 0) POINT3D(4 1 1) ) ) ) )"
        "  MEMBER( PART( NAME(\"a\") MTYP ) ) )"));
    ASSERT_EQ(manager_->Place(m3dDocumentC(nodes_.back(), false)), 0u);
  }
  // A placement with the four parameters the offset reads.
  cadPlacementC placement(double x, const char* direction, int32_t negative, double unit) {
    cadPlacementC out;
    EXPECT_EQ(manager_->CreatePlacement(mzComStringC("P"), mzComStringC("P"), mzComStringC("T"), out), 0u);
    double world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 3, 4, 1};
    const struct {
      const char* name;
      const char* type;
      mzComVariantC value;
    } parameters[] = {
        {"DirectionName", "string", mzComVariantC(direction)},
        {"DirectionNegative", "integer", mzComVariantC(negative)},
        {"ConnectionPointPositionInWorld", "matrixC4x4Dbl", mzComVariantC::fromMatrix(world)},
        {"UnitBase", "double", mzComVariantC(unit)},
    };
    for (const auto& p : parameters) {
      cadPlacementParameterC parameter;
      EXPECT_EQ(
          manager_->CreatePlacementParameter(mzComStringC(p.name), mzComStringC(p.type), p.value, parameter),
          0u);
      EXPECT_EQ(out.AddParameter(parameter), 0u);
    }
    return out;
  }
};

TEST_F(cadPlacementOffsetTest, TheOffsetKeepsTheNegativePartsClearAlongTheAxisInTheTargetUnit) {
  const struct {
    double x;
    const char* direction;
    int32_t negative;
    double unit;
    double target;
    double offset;
  } cases[] = {
      {8, "X", 0, 2, 1, 6},    // 8 - 5, times 2 / 1
      {8, "X", 1, 2, 1, -6},   // the negative direction
      {8, "X", 0, 2, 4, 1.5},  // times 2 / 4
      {-2, "X", 0, 1, 1, -2},  // before (0) is not below -2: the connection point's own -2
      {8, "x", 0, 1, 1, 0},    // no axis of that name
      {8, "Y", 0, 1, 1, 2},    // along y the connection point is at 3 and the part reaches 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.direction) + " " + std::to_string(c.x) + " " + std::to_string(c.target));
    double offset = 99;
    ASSERT_EQ(manager_->CalculatePartConnectionPlacementOffset(
                  placement(c.x, c.direction, c.negative, c.unit), c.target, offset),
              0u);
    EXPECT_DOUBLE_EQ(offset, c.offset);
  }
  // A target unit of 0 answers 1 and leaves the offset as it was.
  double offset = 99;
  EXPECT_EQ(manager_->CalculatePartConnectionPlacementOffset(placement(8, "X", 0, 2), 0, offset), 1u);
  EXPECT_EQ(offset, 99);
  // Without negative parts the offset is 0, whatever the divisor.
  ASSERT_EQ(manager_->Place(part("plain")), 0u);
  EXPECT_EQ(manager_->CalculatePartConnectionPlacementOffset(placement(8, "X", 0, 2), 0, offset), 0u);
  EXPECT_EQ(offset, 0);
}

}  // namespace

namespace {

// The relative placement: the held assembly (unit 2) places part "a" rotated by 90 degrees about z
// at (1, 0, 0) and part "b" unmoved; a placement's path [0] leads to "a".
class cadPlacementRelativeTest : public placementHostTest {
 protected:
  void SetUp() override {
    startWithManager("plain.psx");
    ASSERT_EQ(manager_->InternalInitialize(), 0u);
    nodes_.push_back(parse(
        "ASSEMBLY( NAME(\"top\") ASMPREFS( UNITBASE(2.0) )"
        "  MEMBER( MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 3.0 1.0)"
        "    PART( NAME(\"a\") MTYP MAT(0.0 1.0 0.0 0.0 -1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 0.0 0.0 1.0) ) )"
        "  MEMBER( PART( NAME(\"b\") MTYP ) ) )"));
    ASSERT_EQ(manager_->Place(m3dDocumentC(nodes_.back(), false)), 0u);
    members_ = m3dAsmC(m3dDocumentC(nodes_.back(), false)).getMembers();
  }
  static matrixC4x4<double> moved(double x, double y, double z) {
    matrixC4x4<double> m = matrixC4x4<double>::identity();
    m.setTranslation({x, y, z});
    return m;
  }
  m3dMembersC members_;
};

TEST_F(cadPlacementRelativeTest, ObjectMatrixRelativeToThePathsMemberScaledByTheFactors) {
  // Factor 4 over unit 2 doubles the positions: the first member's own matrix moves by (0, 0, 6),
  // part a's by (2, 0, 0). The product, applied in this order: the member's own matrix, then the
  // inverse of a's (rotation by -90 degrees about z, then a move by (0, 2, 0)), then the given
  // move by (5, 0, 0), then the inverse of the second move by (0, 1, 0). The origin goes to
  // (0, 0, 6), (0, 2, 6), (5, 2, 6), (5, 1, 6); the target factor 8 over 4 doubles it.
  const double expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 10, 2, 12, 1};
  matrixC4x4<double> result;
  bool isTarget = false;
  ASSERT_EQ(manager_->calculateRelativePlacement(members_.getItem(0), withPath({0}), moved(5, 0, 0), 4,
                                                 moved(0, 1, 0), 8, result, isTarget),
            0u);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(result.m[k], expected[k], 1e-12) << k;
  EXPECT_TRUE(isTarget) << "the path leads to the member's own part";

  // The second member's part is not the path's: the flag is off; b's own matrix is the identity.
  ASSERT_EQ(manager_->calculateRelativePlacement(members_.getItem(1), withPath({0}), moved(0, 0, 0), 4,
                                                 moved(0, 0, 0), 4, result, isTarget),
            0u);
  EXPECT_FALSE(isTarget);
  const double inverseOfA[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(result.m[k], inverseOfA[k], 1e-12) << k;

  // A path that names no member: relative to the identity.
  ASSERT_EQ(manager_->calculateRelativePlacement(members_.getItem(0), withPath({5}), moved(0, 0, 0), 2,
                                                 moved(0, 0, 0), 2, result, isTarget),
            0u);
  EXPECT_FALSE(isTarget);
  EXPECT_NEAR(result.m[14], 3, 1e-12);
}

TEST_F(cadPlacementRelativeTest, AZeroFactorOrUnitAnswersOneAndLeavesTheOutputs) {
  matrixC4x4<double> result = moved(7, 7, 7);
  bool isTarget = true;
  EXPECT_EQ(manager_->calculateRelativePlacement(members_.getItem(0), withPath({0}), moved(0, 0, 0), 0,
                                                 moved(0, 0, 0), 1, result, isTarget),
            1u);
  EXPECT_EQ(result.m[12], 7);
  EXPECT_TRUE(isTarget);
  nodes_.push_back(parse("ASSEMBLY( NAME(\"noUnit\") ASMPREFS( UNITBASE(0.0) ) MEMBER( PART( MTYP ) ) )"));
  ASSERT_EQ(manager_->Place(m3dDocumentC(nodes_.back(), false)), 0u);
  EXPECT_EQ(manager_->calculateRelativePlacement(members_.getItem(0), withPath({0}), moved(0, 0, 0), 1,
                                                 moved(0, 0, 0), 1, result, isTarget),
            1u);
  EXPECT_EQ(result.m[12], 7);
  EXPECT_TRUE(isTarget);
}

}  // namespace
