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
  // A placement of the host with the path entries.
  cadPlacementC withPath(std::initializer_list<int32_t> entries) {
    cadPlacementC placement;
    EXPECT_EQ(manager_->CreatePlacement(mzComStringC("P"), mzComStringC("P"), mzComStringC("T"), placement),
              0u);
    for (int32_t entry : entries) EXPECT_EQ(placement.AddComponentPathEntry(entry), 0u);
    return placement;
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
