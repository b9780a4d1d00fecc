// The Pro/TOOLKIT stand-in's body queries against hand-computed values on the fixtures of
// data/geometry (proeGeometry_test.cpp describes them): geometry at a point, projections, rays
// through the two-part assembly pair.asm.1, outlines and volumes before and after a through hole.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::integerRow;
using proetest::numberRow;
using proetest::row;
using proetest::selectionRow;
using proetest::wide;

using vecT = std::array<double, 3>;
constexpr double pi = std::numbers::pi;

// Compares three coordinates; the label and the index in brackets tell which case and which
// coordinate is off.
void expectNear(const double* actual, const vecT& expected, const std::string& label,
                double tolerance = 1e-9) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << label << " [" << k << "]";
}

// Gives a test its own folder and a session with the block, the split cylinder and the slot-shaped
// plate; a test that needs the assembly calls twoParts() as well. The assembly uses the parts
// already in the session, so its hits name block_ and split_ as owners, and a change to block_
// shows in top_.
class proeBodies : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-bodies-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"block.prt.1", "split.prt.1", "slot.prt.1", "pair.asm.1"})
      fs::copy_file(data + "geometry/" + name, dir_ / name);
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    // The model type is the same for the three parts; the third entry points at the member that
    // receives the handle.
    for (auto [name, type, model] :
         {std::tuple{u"block", PRO_MDL_PART, &block_}, std::tuple{u"split", PRO_MDL_PART, &split_},
          std::tuple{u"slot", PRO_MDL_PART, &slot_}})
      ASSERT_EQ(ProMdlRetrieve(name, type, model), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // pair.asm.1: the block at the identity (component 1) and the split cylinder standing on it,
  // its axis through (50, 10) (component 2).
  void twoParts() {
    ASSERT_EQ(ProMdlRetrieve(u"pair", PRO_MDL_ASSEMBLY, &top_), PRO_TK_NO_ERROR);
    // Components are given by their feature ids in pair.asm.1, 1 and 2, so these lines depend on
    // that file.
    blockComponent_ = {PRO_FEATURE, 1, top_};
    cylinderComponent_ = {PRO_FEATURE, 2, top_};
  }
  double volume(ProMdl model) {
    ProMassProperty property{};
    EXPECT_EQ(ProSolidMassPropertyGet(model, nullptr, &property), PRO_TK_NO_ERROR);
    return property.volume;
  }

  fs::path dir_;
  ProMdl block_ = nullptr, split_ = nullptr, slot_ = nullptr, top_ = nullptr;
  ProAsmcomp blockComponent_{}, cylinderComponent_{};
};

TEST_F(proeBodies, GeometryAtPointsAndProjections) {
  struct caseS {
    const char* label;
    vecT point;
    std::vector<std::pair<int, int>> items;  // type, id
  };
  // A point on an edge yields the edge without the faces beside it, and a corner its three edges
  // in ascending id. Inside the block or away from it the call still succeeds, with a count of 0.
  for (const caseS& c :
       {caseS{"a point of the top", {50, 10, 10}, {{PRO_SURFACE, 4}}},
        caseS{"a point of the top front edge", {50, 0, 10}, {{PRO_EDGE, 10}}},
        caseS{"a corner: its three edges", {0, 0, 0}, {{PRO_EDGE, 14}, {PRO_EDGE, 17}, {PRO_EDGE, 18}}},
        caseS{"within 1e-6 of the top", {50, 10, 10 + 5e-7}, {{PRO_SURFACE, 4}}},
        caseS{"inside the block", {50, 10, 5}, {}}, caseS{"empty space", {200, 0, 0}, {}}}) {
    ProSelection* found = nullptr;
    int count = -1;
    ASSERT_EQ(ProGeometryAtPointFind(block_, c.point.data(), &found, &count), PRO_TK_NO_ERROR) << c.label;
    ASSERT_EQ(count, static_cast<int>(c.items.size())) << c.label;
    for (int k = 0; k < count; ++k) {
      ProModelitem item{};
      ASSERT_EQ(ProSelectionModelitemGet(found[k], &item), PRO_TK_NO_ERROR);
      EXPECT_EQ(item.type, c.items[k].first) << c.label;
      EXPECT_EQ(item.id, c.items[k].second) << c.label;
      ProPoint3d at{};
      ASSERT_EQ(ProSelectionPoint3dGet(found[k], at), PRO_TK_NO_ERROR);
      // The selection carries the point that was asked for, not its foot on the face: for the case
      // just above the top, z = 10 would be 5e-7 off and fail the 1e-9 here.
      expectNear(at, c.point, c.label);
    }
    ASSERT_EQ(ProSelectionarrayFree(found), PRO_TK_NO_ERROR);
  }

  struct projectionS {
    const char* label;
    vecT point;
    double tolerance;
    int face;  // 0: none
    vecT projected;
  };
  // The first point is 0.0005 above the top and the second 0.01, against a tolerance of 0.001. The
  // slot's round end reaches x = 30 at y = 0, so the third point is pulled back by 0.0005.
  for (const projectionS& c :
       {projectionS{"within the tolerance above the top", {30, 7, 10.0005}, 0.001, 4, {30, 7, 10}},
        projectionS{"beyond it", {30, 7, 10.01}, 0.001, 0, {}},
        projectionS{"onto the slot's round end", {30.0005, 0, 2}, 0.001, 6, {30, 0, 2}}}) {
    // The expected face picks the model, which works because face 6 occurs in the slot's case
    // alone; a case for the block's face 6 would need another way to choose.
    ProMdl model = c.face == 6 ? slot_ : block_;
    ProSurface surface = nullptr;
    ProPoint3d projected{};
    const ProError status = ProSolidProjectPoint(model, c.point.data(), c.tolerance, &surface, projected);
    // Without a face in reach there is no surface or point to read, so the status is the whole
    // check.
    if (!c.face) {
      EXPECT_EQ(status, PRO_TK_E_NOT_FOUND) << c.label;
      continue;
    }
    ASSERT_EQ(status, PRO_TK_NO_ERROR) << c.label;
    int id = 0;
    ASSERT_EQ(ProSurfaceIdGet(surface, &id), PRO_TK_NO_ERROR);
    EXPECT_EQ(id, c.face) << c.label;
    expectNear(projected, c.projected, c.label);
  }
}

TEST_F(proeBodies, RaysMeetTheFacesOfBothPartsBySignedDepth) {
  twoParts();
  struct hitS {
    int component, face;
    double depth;
  };
  struct caseS {
    const char* label;
    vecT origin, direction;
    std::vector<hitS> hits;
  };
  // The cylinder stands from z = 20 to z = 40 above the block, which ends at z = 10.
  const int b = blockComponent_.id, c = cylinderComponent_.id;
  // The depth is a length along the ray from its origin, negative behind it. From z = 5 the
  // block's bottom at z = 0 is at -5 and the cylinder's bottom at z = 20 is at 15; the direction
  // (0, 0, 2) does not halve these. Across the cylinder the ray passes 5 beside the axis of a
  // radius of 10, so it enters and leaves sqrt(100 - 25) = sqrt(75) before and after x = 50.
  for (const caseS& ray : {
           caseS{
               "up through both", {50, 10, -10}, {0, 0, 1}, {{b, 5, 10}, {b, 4, 20}, {c, 7, 30}, {c, 6, 50}}},
           caseS{"from inside the block",
                 {50, 10, 5},
                 {0, 0, 2},
                 {{b, 5, -5}, {b, 4, 5}, {c, 7, 15}, {c, 6, 35}}},
           caseS{"across the cylinder",
                 {0, 15, 30},
                 {1, 0, 0},
                 {{c, 4, 50 - std::sqrt(75.0)}, {c, 4, 50 + std::sqrt(75.0)}}},
       }) {
    const ProRay line{{ray.origin[0], ray.origin[1], ray.origin[2]},
                      {ray.direction[0], ray.direction[1], ray.direction[2]}};
    ProSelection* found = nullptr;
    int count = 0;
    ASSERT_EQ(ProSolidRayIntersectionCompute(top_, 1e-6, &line, &found, &count), PRO_TK_NO_ERROR)
        << ray.label;
    ASSERT_EQ(count, static_cast<int>(ray.hits.size())) << ray.label;
    // Hits come sorted by depth, so the index pairs them with the expected ones.
    for (int k = 0; k < count; ++k) {
      ProModelitem item{};
      ProAsmcomppath path{};
      double depth = 0;
      ASSERT_EQ(ProSelectionModelitemGet(found[k], &item), PRO_TK_NO_ERROR);
      ASSERT_EQ(ProSelectionAsmcomppathGet(found[k], &path), PRO_TK_NO_ERROR);
      ASSERT_EQ(ProSelectionDepthGet(found[k], &depth), PRO_TK_NO_ERROR);
      EXPECT_EQ(item.id, ray.hits[k].face) << ray.label << " hit " << k;
      // The item belongs to the part, while the path tells which component of the assembly was
      // hit; it has one level here because the parts sit directly in top.
      EXPECT_EQ(item.owner, ray.hits[k].component == b ? block_ : split_) << ray.label << " hit " << k;
      EXPECT_EQ(path.owner, top_);
      ASSERT_EQ(path.table_num, 1) << ray.label;
      EXPECT_EQ(path.comp_id_table[0], ray.hits[k].component) << ray.label << " hit " << k;
      EXPECT_NEAR(depth, ray.hits[k].depth, 1e-9) << ray.label << " hit " << k;
    }
    ASSERT_EQ(ProSelectionarrayFree(found), PRO_TK_NO_ERROR);
  }
  const ProRay miss{{500, 500, -10}, {0, 0, 1}};
  ProSelection* found = nullptr;
  int count = -1;
  // A ray that meets nothing is reported as not found, unlike a point that touches nothing, and
  // leaves no array to free.
  EXPECT_EQ(ProSolidRayIntersectionCompute(top_, 1e-6, &miss, &found, &count), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(found, nullptr);
}

TEST_F(proeBodies, OutlinesAndVolumes) {
  twoParts();
  struct caseS {
    const char* label;
    ProMdl model;
    vecT low, high;
    double volume;
  };
  // The volumes follow from the shapes: the block is 100 * 20 * 10, the plate 40 * 20 * 5 plus a
  // full circle of radius 10 at thickness 5, which is 500 pi, and the cylinder 100 pi * 20. The
  // assembly's volume is the sum of its parts, and its box reaches z = 40 because of the cylinder.
  for (const caseS& c : {caseS{"the block", block_, {0, 0, 0}, {100, 20, 10}, 20000},
                         caseS{"the slot-shaped plate", slot_, {-30, -10, 0}, {30, 10, 5}, 4000 + 500 * pi},
                         caseS{"the split cylinder", split_, {-10, -10, 0}, {10, 10, 20}, 2000 * pi},
                         caseS{"the two-part assembly", top_, {0, 0, 0}, {100, 20, 40}, 20000 + 2000 * pi}}) {
    ProPoint3d box[2]{};
    ASSERT_EQ(ProSolidOutlineGet(c.model, box), PRO_TK_NO_ERROR) << c.label;
    expectNear(box[0], c.low, std::string(c.label) + ", low corner");
    expectNear(box[1], c.high, std::string(c.label) + ", high corner");
    EXPECT_NEAR(volume(c.model), c.volume, 1e-9) << c.label;
  }
  // The outline in turned coordinates: 90 degrees about Z.
  const ProMatrix turned{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const int excluded[] = {2, 3, 4};
  ProPoint3d box[2]{};
  ASSERT_EQ(ProSolidOutlineCompute(block_, turned, excluded, 3, box), PRO_TK_NO_ERROR);
  expectNear(box[0], {-20, 0, 0}, "turned, low");
  expectNear(box[1], {0, 100, 10}, "turned, high");

  // A through hole of diameter 5 on the top at 10 from the front top edge and 50 from the left
  // top edge takes its bore from the block's volume, and from the assembly's.
  ProModelitem top{PRO_SURFACE, 4, block_}, front{PRO_EDGE, 10, block_}, left{PRO_EDGE, 13, block_}, model{};
  ProSelection onTop = nullptr, fromFront = nullptr, fromLeft = nullptr, context = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &top, &onTop), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionAlloc(nullptr, &front, &fromFront), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionAlloc(nullptr, &left, &fromLeft), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlToModelitem(block_, &model), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionAlloc(nullptr, &model, &context), PRO_TK_NO_ERROR);
  // As in a nested tree, the first argument is the depth and a row belongs to the nearest
  // shallower row above it. The selections enter as the face to drill and the two edges to measure
  // from, each edge followed by its distance, 10 and 50.
  const std::vector<ProUtilElemtreeRow> rows{row(0, 386),
                                             integerRow(1, 387, 911),
                                             integerRow(1, 388, 1),
                                             row(1, 1671),
                                             integerRow(2, 1672, 16),
                                             numberRow(2, 82, 5.0),
                                             row(2, 1684),
                                             row(3, 1686),
                                             integerRow(4, 1688, 1),
                                             numberRow(4, 434, 12.25),
                                             row(3, 1685),
                                             integerRow(4, 1687, 6),
                                             integerRow(2, 1689, -1),
                                             row(1, 1340),
                                             selectionRow(2, 1341, onTop),
                                             integerRow(2, 696, 1),
                                             selectionRow(2, 704, fromFront),
                                             numberRow(2, 706, 10.0),
                                             selectionRow(2, 707, fromLeft),
                                             numberRow(2, 708, 50.0)};
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
            PRO_TK_NO_ERROR);
  ProErrorlist errors{};
  ProFeature hole{};
  const int options[] = {4};
  ASSERT_EQ(ProFeatureCreate(context, tree, options, 1, &hole, &errors), PRO_TK_NO_ERROR);
  // The selections and the tree are freed once the feature exists; the volume checks below need
  // the solid alone.
  for (ProSelection* s : {&onTop, &fromFront, &fromLeft, &context}) (void)ProSelectionFree(s);
  (void)ProElementFree(&tree);
  // A cylinder of radius 2.5 through the block's thickness of 10, about 196.35.
  const double bore = pi * 2.5 * 2.5 * 10;
  EXPECT_NEAR(volume(block_), 20000 - bore, 1e-9) << "with the hole";
  // The assembly was retrieved before the hole was made, so its volume has to follow the part's
  // present shape and not a value kept from earlier.
  EXPECT_NEAR(volume(top_), 20000 - bore + 2000 * pi, 1e-9) << "the assembly with the hole";
  // Suppressing takes the hole out of the shape without deleting the feature, so the full 20000
  // comes back.
  ASSERT_EQ(ProFeatureSuppress(block_, &hole.id, 1, nullptr, 0), PRO_TK_NO_ERROR);
  EXPECT_NEAR(volume(block_), 20000, 1e-9) << "the hole suppressed";
}

}  // namespace
