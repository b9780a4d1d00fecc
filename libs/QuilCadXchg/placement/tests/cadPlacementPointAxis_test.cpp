// Point-axis placements from classification records: the placement's names, its six parameters
// and its component path as the host receives them.
#include <gtest/gtest.h>

#include "QuilCadXchg/placement/cadPlacementManager.h"
#include "placementTestSupport.h"

using namespace QuilCadXchg;

namespace {

// A part with one connection point "CP1" at (1, 2, 3) and a creation option naming it.
constexpr const char* partText =
    "PART( NAME(\"flange\") MIDENT(\"M-1\") MTYP PARTPREFS( UNITBASE(0.001) )"
    "  CREAOPTS( CREAOPTSETS( CREAOPTSET( KEY(\"partlabel\") VAL(\"Flange DN50\") ) ) )"
    "  CONNECT( CONNPOINT( NAME(\"CP1\")"
    "    MAT(0.0 1.0 0.0 0.0 -1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 2.0 3.0 1.0) ) ) )";

class cadPlacementPointAxisTest : public placementHostTest {
 protected:
  void SetUp() override {
    startWithManager("plain.psx");
    ASSERT_EQ(manager_->InternalInitialize(), 0u);
    nodes_.push_back(parse(partText));
    part_ = m3dDocumentC(nodes_.back(), false);
  }
  // A class record with the variables given (a null value leaves the variable out).
  mDocClassifyIdInfoC record(const char* pointId, const char* axis, const char* direction) {
    std::string text = "DOCCLASSIFYIDINFO( CLASSID(\"ZKT_CP_PLACE_PA\") DOCCLASSIFYVARLIST(";
    const char* const ids[] = {"ZKT_3DID001", "ZKT_CP_PLACE_AXIS_NAME", "ZKT_CP_PLACE_AXIS_DIR"};
    const char* const values[] = {pointId, axis, direction};
    for (int k = 0; k < 3; ++k) {
      if (values[k])
        text += std::string(" DOCCLASSIFYVARINFO( VARID(\"") + ids[k] + "\") VALUE(\"" + values[k] + "\") )";
    }
    nodes_.push_back(parse(text + " ) )"));
    return mDocClassifyIdInfoC(nodes_.back(), false);
  }
  static matrixC4x4<double> matrixOf(const cadPlacementC& placement, const char* name) {
    cadPlacementParameterC parameter;
    EXPECT_EQ(placement.GetParameter(mzComStringC(name), parameter), 0u);
    mzComVariantC value;
    EXPECT_EQ(parameter.GetValue(value), 0u);
    matrixC4x4<double> matrix;
    EXPECT_EQ(value.getMatrix(matrix.m), 0u) << name << " holds a matrix value";
    return matrix;
  }
  m3dDocumentC part_;
};

TEST_F(cadPlacementPointAxisTest, RecordsGivePlacementsNamedAfterTheLastCommaWithTheirParameters) {
  matrixC4x4<double> position = matrixC4x4<double>::identity();
  position.setTranslation({0, 0, 10});
  cadComponentPathT path;
  ASSERT_TRUE(path.add(2));
  ASSERT_TRUE(path.add(0));
  const struct {
    const char* pointId;
    const char* axis;
    const char* direction;
    const char* displayOption;
    unsigned status;
  } cases[] = {
      {"A,B,CP1", "Z", "1", "", 0},          // two commas; the document's name
      {"CP1", "X", "0", "PartLabel", 0},     // no comma; the creation option's text
      {"CP9", "Y", "0", "NoSuchOption", 0},  // no such point: the identity; no such option
      {"CP1", "Z", "", "", 1},               // empty direction: nothing
      {"CP1", nullptr, "0", "", 1},          // no axis variable: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointId);
    ASSERT_EQ(manager_->setPlacementPartDisplayName(mzComStringC(c.displayOption)), 0u);
    cadPlacementC placement;
    ASSERT_EQ(manager_->CreatePointAxisPlacement(position, part_, record(c.pointId, c.axis, c.direction),
                                                 path, placement),
              c.status);
  }
  EXPECT_TRUE(journalIs("pointaxis.journal.psx"));
}

TEST_F(cadPlacementPointAxisTest, MatrixParametersHoldThePointInItsPartAndInTheWorld) {
  // The world: the point's frame first, then the position's move by (0, 0, 10).
  matrixC4x4<double> position = matrixC4x4<double>::identity();
  position.setTranslation({0, 0, 10});
  cadPlacementC placement;
  ASSERT_EQ(manager_->CreatePointAxisPlacement(position, part_, record("CP1", "Z", "0"), cadComponentPathT(),
                                               placement),
            0u);
  const double inPart[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const double inWorld[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 13, 1};
  const matrixC4x4<double> part = matrixOf(placement, "ConnectionPointPositionInPart");
  const matrixC4x4<double> world = matrixOf(placement, "ConnectionPointPositionInWorld");
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(part.m[k], inPart[k]) << k;
    EXPECT_EQ(world.m[k], inWorld[k]) << k;
  }
  // An assembly places itself: the identity in its part, the position in the world.
  nodes_.push_back(parse("ASSEMBLY( NAME(\"group\") MEMBER( PART( MTYP ) ) )"));
  ASSERT_EQ(manager_->CreatePointAxisPlacement(position, m3dDocumentC(nodes_.back(), false),
                                               record("CP1", "Z", "0"), cadComponentPathT(), placement),
            0u);
  const matrixC4x4<double> own = matrixOf(placement, "ConnectionPointPositionInPart");
  const matrixC4x4<double> placed = matrixOf(placement, "ConnectionPointPositionInWorld");
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(own.m[k], matrixC4x4<double>::identity().m[k]) << k;
    EXPECT_EQ(placed.m[k], position.m[k]) << k;
  }
}

}  // namespace
