// Connection-point iMates on stand-in parts: a square block whose extrusion gets cylinders attached
// by the control, connection-point work geometry made as the connection-point handler makes it
// (a work point id + "_Center" and a work axis id + "_Z"), and the classification records of
// imates.psx; the iMates of the saved part are compared with the fixture's IMATES_ cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invToolsTestSupport.h"
#include "inventor/build3dassembly.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "imates.psx");
  return f;
}

enum : DISPID {
  idWorkAxes = 90102,
  idWorkPoints = 90103,
  idWorkAxisAddFixed = 90111,
  idWorkPointAddFixed = 90112,
  idName = 90113,
};

struct cylinderS {
  double base[3];
  double axis[3];
};

class invImatesTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    renew();
  }
  // A new part of a square block 8 × 8 × 1 in XY, the test's part from now on.
  void renew() {
    part_ = newDocument(12290);
    ASSERT_TRUE(part_);
    ++documentsMade_;
    (void)extrudedPolygon(part_.get(), {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}, 1.0);
  }
  void TearDown() override {
    part_.reset();
    invToolsTest::TearDown();
  }

  // Cylinders of radius 0.5 attached to the block's extrusion after its own six faces, in order.
  void attach(const std::vector<cylinderS>& cylinders) const {
    for (const cylinderS& c : cylinders) {
      // A frame whose Z is the axis: X and Y any unit vectors across it.
      const double* z = c.axis;
      const double x[3] = {z[2] != 0 ? 1.0 : 0.0, z[2] != 0 ? 0.0 : 1.0, 0.0};
      const double ex[3] = {x[0] - z[0] * (x[0] * z[0] + x[1] * z[1]),
                            x[1] - z[1] * (x[0] * z[0] + x[1] * z[1]), -z[2] * (x[0] * z[0] + x[1] * z[1])};
      const double y[3] = {z[1] * ex[2] - z[2] * ex[1], z[2] * ex[0] - z[0] * ex[2],
                           z[0] * ex[1] - z[1] * ex[0]};
      const std::vector<double> numbers{1,         ex[0], ex[1], ex[2], y[0],      y[1],
                                        y[2],      z[0],  z[1],  z[2],  c.base[0], c.base[1],
                                        c.base[2], 0.5,   0,     0,     0,         6.283185307179586,
                                        1};
      const std::string feature = "doc" + std::to_string(documentsMade_) + ".extrudeFeatures.1";
      ASSERT_EQ(control().attachFace(feature.c_str(), numbers.data(), static_cast<int32_t>(numbers.size())),
                0);
    }
  }
  // The work geometry of a connection point: the axis id + "_Z" through the centre, and the point
  // id + "_Center" unless withCentre is false.
  void connectionPoint(const char* id, const double centre[3], const double axis[3],
                       bool withCentre = true) const {
    const dispPtrT definition = definitionOf(part_.get());
    const dispPtrT at = point(centre[0], centre[1], centre[2]);
    if (withCentre) {
      const dispPtrT made = method(child(definition.get(), idWorkPoints).get(), idWorkPointAddFixed,
                                   {_variant_t(at.get()), ids::vbool(false)});
      ids::putProperty(made.get(), idName, _variant_t((std::string(id) + "_Center").c_str()));
    }
    const dispPtrT along = vector(axis[0], axis[1], axis[2]);
    const dispPtrT made = method(child(definition.get(), idWorkAxes).get(), idWorkAxisAddFixed,
                                 {_variant_t(at.get()), _variant_t(along.get()), ids::vbool(false)});
    ids::putProperty(made.get(), idName, _variant_t((std::string(id) + "_Z").c_str()));
  }
  bool create(const char* records) {
    const metaObjectC model = fixture().input(records);
    const invBuildContextC context;
    invImateCreatorC creator(context);
    return creator.createImates(part_.get(), model.getThis(), mzComStringC());
  }
  // The saved part's IMATES against the case's, or none when expected is null.
  ::testing::AssertionResult savedImatesAre(const char* expected) {
    saved_ = saved(part_.get(), "imates.ipt");
    const metaTreePtrT found = childNamed(saved_.getThis(), "IMATES");
    if (!expected) {
      if (!found) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "iMates were made: " << canon(found);
    }
    return sameTree(found, fixture().part(expected, "IMATES"));
  }
  // findCenterCylinder's answer, its face's position among the body's faces (0 for none) and
  // distance.
  struct foundS {
    bool answer;
    int32_t face;
    double distance;
  };
  foundS find(const char* id) const {
    dispPtrT face;
    double distance = -1;
    const bool answer = findCenterCylinder(part_.get(), mzComStringC(id), face, distance);
    int32_t position = 0;
    const dispPtrT body =
        item(child(definitionOf(part_.get()).get(), ids::definition::surfaceBodies).get(), 1);
    const dispPtrT all = child(body.get(), invcomtools::imates::faces);
    for (int32_t k = 1; face && k <= ids::collection::countOf(all.get()); ++k)
      if (item(all.get(), k).get() == face.get()) position = k;
    return {answer, position, distance};
  }

  dispPtrT part_;
  int32_t documentsMade_ = 0;
  metaObjectC saved_;
};

constexpr double up[3] = {0, 0, 1};
constexpr double down[3] = {0, 0, -1};
constexpr double twoUp[3] = {0, 0, 2};

TEST_F(invImatesTest, TheIdAfterTheLastCommaNamesAnIMateOnTheExactCoaxialCylinder) {
  // Face 7, the first after the block's six planar faces, is coaxial and exact: offset 0.
  attach({{{0, 0, 2}, {0, 0, 1}}});
  connectionPoint("c", twoUp, up);
  EXPECT_TRUE(create("CP_C"));
  EXPECT_TRUE(savedImatesAre("IMATES_C"));
}

TEST_F(invImatesTest, RecordsOfTheClassOrListingItAsParentEachGetTheirIMate) {
  // "d" is 1.5 from face 7 along its axis and exact on face 8.
  attach({{{0, 0, 2}, {0, 0, 1}}, {{2, 2, 0.5}, {0, 0, -1}}});
  connectionPoint("c", twoUp, up);
  const double dCentre[3] = {2, 2, 0.5};
  connectionPoint("d", dCentre, down);
  EXPECT_TRUE(create("CP_C_D"));
  EXPECT_TRUE(savedImatesAre("IMATES_C_D"));
}

TEST_F(invImatesTest, TheWalkTakesTheFirstExactFaceAtOnceElseTheFirstOfTheSmallestDistance) {
  struct caseS {
    const char* what;
    std::vector<cylinderS> cylinders;
    bool withCentre;
    foundS expected;
  };
  const caseS cases[] = {
      // Distance 3, then exact at 0.00005, then exact at 0: the walk ends at the first exact face.
      {"one exact",
       {{{0, 0, 5}, {0, 0, 1}}, {{0, 0, 2.00005}, {0, 0, 1}}, {{0, 0, 2}, {0, 0, 1}}},
       true,
       {true, 8, 0.00005}},
      // Parallel faces count by their axial distance alone: face 7, beside the axis, is exact.
      {"beside", {{{1, 0, 2}, {0, 0, 1}}, {{0, 0, 2}, {0, 0, 1}}}, true, {true, 7, 0.0}},
      // Distances 3, 1, 1 (the other way along the axis), 2: the first at 1 stays.
      {"none exact",
       {{{0, 0, 5}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 1}}, {{0, 0, 3}, {0, 0, -1}}, {{0, 0, 4}, {0, 0, 1}}},
       true,
       {true, 8, 1.0}},
      // Exact on the centre but across the axis: never taken; the parallel one at 2 is.
      {"perpendicular", {{{0, 0, 2}, {1, 0, 0}}, {{0, 0, 4}, {0, 0, 1}}}, true, {true, 8, 2.0}},
      {"perpendicular only", {{{0, 0, 2}, {1, 0, 0}}}, true, {false, 0, 1000.0}},
      // Without "c_Center" the distances are measured from the origin: 0.5 beats 2 (exact at the
      // point would be 2, but there is no point).
      {"no centre", {{{0, 0, 2}, {0, 0, 1}}, {{0, 0, -0.5}, {0, 0, -1}}}, false, {true, 8, 0.5}},
      // Parallel, but none nearer than 1000: true without a face.
      {"far", {{{0, 0, 1500}, {0, 0, 1}}}, true, {true, 0, 1000.0}},
      {"no cylinder", {}, true, {false, 0, 1000.0}},
  };
  for (const caseS& c : cases) {
    renew();
    attach(c.cylinders);
    connectionPoint("c", twoUp, up, c.withCentre);
    const foundS found = find("c");
    EXPECT_EQ(found.answer, c.expected.answer) << c.what;
    EXPECT_EQ(found.face, c.expected.face) << c.what;
    EXPECT_NEAR(found.distance, c.expected.distance, 1e-12) << c.what;
  }
}

TEST_F(invImatesTest, TheSmallerDistanceAndAFarFaceShowInTheSavedPart) {
  attach({{{0, 0, 5}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 1}}, {{0, 0, 3}, {0, 0, 1}}});
  connectionPoint("c", twoUp, up);
  EXPECT_TRUE(create("CP_C"));
  EXPECT_TRUE(savedImatesAre("IMATES_C_NEAREST"));
}

TEST_F(invImatesTest, TheSavedIMateSitsOnTheFaceTheWalkChose) {
  struct caseS {
    const char* what;
    std::vector<cylinderS> cylinders;
    bool withCentre;
    const char* expected;
  };
  const caseS cases[] = {
      {"one exact", {{{0, 0, 5}, {0, 0, 1}}, {{0, 0, 2}, {0, 0, 1}}}, true, "IMATES_F8_0"},
      {"perpendicular", {{{0, 0, 2}, {1, 0, 0}}, {{0, 0, 4}, {0, 0, 1}}}, true, "IMATES_F8_2"},
      {"no centre", {{{0, 0, 2}, {0, 0, 1}}, {{0, 0, -0.5}, {0, 0, -1}}}, false, "IMATES_F8_HALF"},
  };
  for (const caseS& c : cases) {
    renew();
    attach(c.cylinders);
    connectionPoint("c", twoUp, up, c.withCentre);
    EXPECT_TRUE(create("CP_C")) << c.what;
    EXPECT_TRUE(savedImatesAre(c.expected)) << c.what;
  }
}

TEST_F(invImatesTest, NoRecordNoCylinderOrAFarOneMakesNothing) {
  attach({{{0, 0, 2}, {0, 0, 1}}});
  connectionPoint("c", twoUp, up);
  for (const char* records : {"CP_NO_COMMA", "CP_OTHER", "CP_NONE", "CP_BAD"})
    EXPECT_FALSE(create(records)) << records;
  EXPECT_TRUE(savedImatesAre(nullptr));
  // A cylinder across the axis, or one parallel but 1000 or more away (no face to add): nothing.
  for (const cylinderS& only : {cylinderS{{0, 0, 2}, {1, 0, 0}}, cylinderS{{0, 0, 1500}, {0, 0, 1}}}) {
    renew();
    attach({only});
    connectionPoint("c", twoUp, up);
    EXPECT_FALSE(create("CP_C"));
    EXPECT_TRUE(savedImatesAre(nullptr));
  }
}

TEST_F(invImatesTest, ARefusedIMateSkipsItsRecordAndTheNextIsMade) {
  // "d" is 1.5 from face 7 along its axis and exact on face 8.
  attach({{{0, 0, 2}, {0, 0, 1}}, {{2, 2, 0.5}, {0, 0, -1}}});
  connectionPoint("c", twoUp, up);
  const double dCentre[3] = {2, 2, 0.5};
  connectionPoint("d", dCentre, down);
  control().addRule("iMateDefinitions", "AddInsertiMateDefinition", 1, static_cast<int32_t>(E_FAIL));
  EXPECT_TRUE(create("CP_C_D"));
  EXPECT_TRUE(savedImatesAre("IMATES_D"));
}

TEST_F(invImatesTest, AnAssemblyOrAMissingAxisEndsTheCallerWithANullReference) {
  const auto status = [](auto&& run) {
    try {
      run();
    } catch (const _com_error& error) {
      return error.Error();
    }
    return S_OK;
  };
  const dispPtrT assembly = newDocument(12291);
  dispPtrT face;
  double distance = 0;
  EXPECT_EQ(status([&] { (void)findCenterCylinder(assembly.get(), mzComStringC("c"), face, distance); }),
            E_POINTER);
  const metaObjectC model = fixture().input("CP_C");
  const invBuildContextC context;
  invImateCreatorC creator(context);
  EXPECT_EQ(status([&] { (void)creator.createImates(assembly.get(), model.getThis(), mzComStringC()); }),
            E_POINTER);
  // A cylinder but no "c_Z": the axis's line is read from nothing.
  attach({{{0, 0, 2}, {0, 0, 1}}});
  EXPECT_EQ(status([&] { (void)creator.createImates(part_.get(), model.getThis(), mzComStringC()); }),
            E_POINTER);
  // Without a cylinder the axis is never looked for.
  const dispPtrT bare = newDocument(12290);
  EXPECT_FALSE(creator.createImates(bare.get(), model.getThis(), mzComStringC()));
}

TEST_F(invImatesTest, TheDefinitionsOfAPartOrAnAssemblyAndNoneOfADrawing) {
  dispPtrT collection;
  EXPECT_EQ(getImateDefinitions(part_.get(), collection), 0);
  EXPECT_TRUE(collection);
  attach({{{0, 0, 2}, {0, 0, 1}}});
  connectionPoint("c", twoUp, up);
  ASSERT_TRUE(create("CP_C"));
  EXPECT_EQ(getImateDefinitions(part_.get(), collection), 1);
  const dispPtrT assembly = newDocument(12291);
  EXPECT_EQ(getImateDefinitions(assembly.get(), collection), 0);
  EXPECT_TRUE(collection);
  const dispPtrT drawing = newDocument(12292);
  EXPECT_EQ(getImateDefinitions(drawing.get(), collection), 0);
  EXPECT_FALSE(collection);
}

}  // namespace
