// Threads built on stand-in parts (threads.psx): thread features on the cylinder of an extruded
// circle, in a hole cut in a block, on the cone of a revolution, and the tap information of a
// hole, each from a case's thread annotation set (IN) with the case's thread-table rows in the
// stand-in's control; the journal of the thread and hole-feature collections (JOURNAL) and the
// saved part's thread features read back (THREADS) compared with the case, and the thread tables'
// message lines checked where a case is about them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/invthread.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "threads.psx");
  return f;
}

enum : DISPID {
  idSketchArcs = 90135,
  idSketchCircles = 90136,
  idAddArcByThreePoints = 90147,
  idAddCircleByCenterRadius = 90148,
  idRevolveFeatures = 90161,
  idAddByAngle = 90163,
  idHoleFeatures = 90200,
};
constexpr int32_t joinOperation = 20481, cutOperation = 20482;

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}
size_t countStarting(const std::vector<std::string>& lines, const std::string& start) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

class invThreadsTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    part_ = newDocument(12290);
  }
  void TearDown() override {
    part_.reset();
    invToolsTest::TearDown();
  }
  dispPtrT sketchPoint(IDispatch* sketch, double u, double v) const {
    const dispPtrT flat = method(geometry_.get(), idCreatePoint2d, {_variant_t(u), _variant_t(v)});
    return method(child(sketch, ids::sketch::sketchPoints).get(), ids::sketch::addPoint,
                  {_variant_t(flat.get()), ids::vbool(false)});
  }
  void circle(IDispatch* sketch, double u, double v, double radius) const {
    const dispPtrT centre = sketchPoint(sketch, u, v);
    (void)method(child(sketch, idSketchCircles).get(), idAddCircleByCenterRadius,
                 {_variant_t(centre.get()), _variant_t(radius)});
  }
  dispPtrT extrude(IDispatch* sketch, double depth, int32_t operation) const {
    const dispPtrT profile = method(child(sketch, idProfiles).get(), idAddForSolid);
    const dispPtrT extrusions = child(features().get(), idExtrudeFeatures);
    return method(
        extrusions.get(), idAddByDistanceExtent,
        {_variant_t(profile.get()), _variant_t(depth), ids::integer(20993), ids::integer(operation)});
  }
  dispPtrT features() const { return child(definitionOf(part_.get()).get(), idPartFeatures); }
  // A shaft: circles of these radii about the origin on XY, extruded 2 along Z.
  dispPtrT shaft(std::vector<double> radii) const {
    const dispPtrT sketch = sketchOnXY(part_.get());
    for (const double radius : radii) circle(sketch.get(), 0, 0, radius);
    return extrude(sketch.get(), 2, joinOperation);
  }
  // A D-shaped rod: the arc of radius 0.5 from (0, -0.5) through (0.5, 0) to (0, 0.5) closed by a
  // line, extruded 2: its cylinder's edges are open arcs.
  dispPtrT dShaft() const {
    const dispPtrT sketch = sketchOnXY(part_.get());
    const dispPtrT low = sketchPoint(sketch.get(), 0, -0.5), high = sketchPoint(sketch.get(), 0, 0.5);
    const dispPtrT on = method(geometry_.get(), idCreatePoint2d, {_variant_t(0.5), _variant_t(0.0)});
    (void)method(child(sketch.get(), idSketchArcs).get(), idAddArcByThreePoints,
                 {_variant_t(low.get()), _variant_t(on.get()), _variant_t(high.get())});
    (void)method(child(sketch.get(), ids::sketch::sketchLines).get(), ids::sketch::addLineByTwoPoints,
                 {_variant_t(high.get()), _variant_t(low.get())});
    return extrude(sketch.get(), 2, joinOperation);
  }
  // A block 4 x 4 x 2 with a hole of radius 0.425 cut through it at the origin: the cut.
  dispPtrT cutHole() const {
    (void)extrudedPolygon(part_.get(), {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, 2);
    const dispPtrT sketch = sketchOnXY(part_.get());
    circle(sketch.get(), 0, 0, 0.425);
    return extrude(sketch.get(), 2, cutOperation);
  }
  // A frustum revolved about the sketch's Y axis: radius 0.5 at y = 0, 0.4 at y = 2.
  dispPtrT frustum() const {
    const dispPtrT sketch = sketchOnXY(part_.get());
    const dispPtrT a = sketchPoint(sketch.get(), 0, 0), b = sketchPoint(sketch.get(), 0.5, 0),
                   c = sketchPoint(sketch.get(), 0.4, 2), d = sketchPoint(sketch.get(), 0, 2);
    const dispPtrT lines = child(sketch.get(), ids::sketch::sketchLines);
    dispPtrT axis;
    const dispPtrT* corners[] = {&a, &b, &c, &d};
    for (size_t k = 0; k < 4; ++k) {
      dispPtrT line = method(lines.get(), ids::sketch::addLineByTwoPoints,
                             {_variant_t(corners[k]->get()), _variant_t(corners[(k + 1) % 4]->get())});
      if (k == 3) axis = line;
    }
    const dispPtrT profile = method(child(sketch.get(), idProfiles).get(), idAddForSolid);
    return method(child(features().get(), idRevolveFeatures).get(), idAddByAngle,
                  {_variant_t(profile.get()), _variant_t(axis.get()), _variant_t(6.283185307179586),
                   ids::integer(20993), ids::integer(joinOperation)});
  }
  static mDocumentCreationOptionSettingsC settings(const char* name = "COMMON") {
    return mDocumentCreationOptionSettingsC(fixture().part(name, "SETTINGS"), false);
  }
  static m3dAnnotationSetThreadC annotations(const char* name) {
    return m3dAnnotationSetThreadC(fixture().part(name, "IN"), false);
  }
  // The case's annotations built on the feature with the common settings (unit factor 10): the
  // count the call answers.
  int32_t build(const char* name, IDispatch* feature, const char* settingsCase = "COMMON") const {
    invThreadTablesC tables(settings(settingsCase));
    invThreadFeatureListT made;
    double unitFactor = 10;
    const int32_t count =
        tables.createAnnotationThreads(annotations(name), unitFactor, feature, part_.get(), made);
    EXPECT_EQ(count, static_cast<int32_t>(made.count()));
    return count;
  }
  // From here on only the thread-feature collection's calls are journaled (the control reset, so
  // thread rows and rules come after).
  void journalThreads() const {
    control().reset();
    control().addJournalFilter("ThreadFeatures", nullptr);
  }
  ::testing::AssertionResult threadsAre(const char* name) const {
    const metaObjectC part = saved(part_.get(), std::string(name) + ".ipt");
    return sameTree(childNamed(part.getThis(), "THREADFEATURES"), fixture().part(name, "THREADS"));
  }
  dispPtrT part_;
};

TEST_F(invThreadsTest, AnExternalMetricThreadOnAShaftRunsTheFullLength) {
  const dispPtrT feature = shaft({0.5});
  journalThreads();
  control().addThread("ISO Metric profile", "M10x1.5", "6g");
  const logCaptureC log;
  EXPECT_EQ(build("SHAFT_M10", feature.get()), 1);
  EXPECT_TRUE(journalIs(fixture(), "SHAFT_M10"));
  EXPECT_TRUE(threadsAre("SHAFT_M10"));
  const std::vector<std::string> lines = log.messages();
  EXPECT_TRUE(hasLine(lines, "Is Conic:0"));
  EXPECT_TRUE(hasLine(lines, "Table Names:ISO Metric profile"));
  EXPECT_EQ(countStarting(lines, "thread failed"), 0u);
}

TEST_F(invThreadsTest, AnInternalThreadInACutHoleGetsTheNutClass) {
  const dispPtrT feature = cutHole();
  journalThreads();
  control().addThread("ISO Metric profile", "M10x1.5", "6H");
  EXPECT_EQ(build("HOLE_M10", feature.get()), 1);
  EXPECT_TRUE(journalIs(fixture(), "HOLE_M10"));
  EXPECT_TRUE(threadsAre("HOLE_M10"));
}

TEST_F(invThreadsTest, AShorterThreadStartsAtTheClosedOppositeEdgeWithItsOffset) {
  const dispPtrT feature = shaft({0.5});
  journalThreads();
  control().addThread("ISO Metric profile", "M10x1.5", "6g");
  EXPECT_EQ(build("SHORT_CLOSED", feature.get()), 1);
  EXPECT_TRUE(journalIs(fixture(), "SHORT_CLOSED"));
}

TEST_F(invThreadsTest, AShorterThreadStaysAtTheMatchedEdgeWhenTheOtherIsOpen) {
  const dispPtrT feature = dShaft();
  journalThreads();
  control().addThread("ISO Metric profile", "M10x1.5", "6g");
  EXPECT_EQ(build("SHORT_OPEN", feature.get()), 1);
  EXPECT_TRUE(journalIs(fixture(), "SHORT_OPEN"));
}

TEST_F(invThreadsTest, OfTwoCoaxialCylindersTheNearerEdgeWinsAndTheSecondSearchMustComeCloser) {
  const dispPtrT feature = shaft({0.5, 0.505});
  journalThreads();
  control().addThread("ISO Metric profile", "M10x1.5", "6g");
  EXPECT_EQ(build("COAXIAL", feature.get()), 1);
  EXPECT_TRUE(journalIs(fixture(), "COAXIAL"));
}

TEST_F(invThreadsTest, AConicThreadGoesOnTheConeAndNeverOnACylinder) {
  const dispPtrT cone = frustum();
  journalThreads();
  control().addThread("DIN Taper", "M10x1.5", "");
  EXPECT_EQ(build("CONIC", cone.get()), 1);
  EXPECT_TRUE(journalIs(fixture(), "CONIC"));
  // The same conic annotation on a shaft finds no face: nothing is asked.
  const dispPtrT cylinder = shaft({0.5});
  journalThreads();
  control().addThread("DIN Taper", "M10x1.5", "");
  EXPECT_EQ(build("CONIC", cylinder.get()), 0);
  EXPECT_TRUE(journalIs(fixture(), "NOTHING"));
  // A cylinder whose radius is 0.015 off half the feature diameter is not the thread's face.
  EXPECT_EQ(build("WRONG_DIAMETER", cylinder.get()), 0);
  EXPECT_TRUE(journalIs(fixture(), "NOTHING"));
}

TEST_F(invThreadsTest, SheetsAreTriedInOrderAndEachFailingOneIsReported) {
  const dispPtrT feature = shaft({0.5});
  journalThreads();
  control().addThread("B", "M10x1.5", "6g");
  {
    const logCaptureC log;
    EXPECT_EQ(build("SHAFT_M10", feature.get(), "SHEETS_AB_SETTINGS"), 1);
    EXPECT_TRUE(journalIs(fixture(), "SHEETS_AB"));
    const std::vector<std::string> lines = log.messages();
    EXPECT_TRUE(
        hasLine(lines,
                "thread failed (not supported). To support it: In Thread.xls (Inventor) in sheet \"A\" add 1 "
                "row that defines the new thread-type, where the column <Thread Designation> is set to "
                "\"M10x1.5\" and the column <Class> is set to \"6g\". The row has to be inserted at the "
                "correct position."));
    EXPECT_EQ(countStarting(lines, "thread failed"), 1u);
  }
  journalThreads();
  const logCaptureC log;
  EXPECT_EQ(build("SHAFT_M10", feature.get(), "SHEETS_AB_SETTINGS"), 0);
  EXPECT_TRUE(journalIs(fixture(), "NO_SHEET"));
  EXPECT_EQ(countStarting(log.messages(), "thread failed"), 2u);
}

TEST_F(invThreadsTest, AFailingCreationCallEndsSilentlyWithoutAThread) {
  const dispPtrT feature = shaft({0.5});
  journalThreads();
  control().addThread("ISO Metric profile", "M10x1.5", "6g");
  control().addRule("ThreadFeatures", "Add", 0, E_FAIL);
  const logCaptureC log;
  EXPECT_EQ(build("SHAFT_M10", feature.get()), 0);
  EXPECT_TRUE(journalIs(fixture(), "ADD_FAILS"));
  EXPECT_EQ(countStarting(log.messages(), "thread failed"), 0u);
}

TEST_F(invThreadsTest, AnnotationsWithoutAUnitAreSkippedAndTheRestBuilt) {
  const dispPtrT feature = shaft({0.5});
  journalThreads();
  control().addThread("ISO Metric profile", "M10x1.5", "6g");
  const logCaptureC log;
  EXPECT_EQ(build("NO_UNIT", feature.get()), 1);
  EXPECT_TRUE(journalIs(fixture(), "SHAFT_M10"));
  const std::vector<std::string> lines = log.messages();
  EXPECT_TRUE(hasLine(lines, "Thread M M10 skipped: DESIGNUNITBASE 0 gives no unit"));
  EXPECT_EQ(countStarting(lines, "Thread M M10 skipped"), 2u);
}

// ---- tap information ----

class invTapInfoTest : public invThreadsTest {
 protected:
  dispPtrT tap(const char* name) const {
    invThreadTablesC tables(settings());
    const dispPtrT holes = child(features().get(), idHoleFeatures);
    dispPtrT result;
    double unitFactor = 10;
    const dispPtrT answered = tables.createHoleTapInfo(result, holes.get(), unitFactor, annotations(name));
    EXPECT_EQ(answered.get(), result.get());
    return result;
  }
};

TEST_F(invTapInfoTest, EachHoleThreadAsksForItsTapInformation) {
  for (const char* name : {"TAP_M8", "TAP_DEEP"}) {
    SCOPED_TRACE(name);
    control().reset();
    control().addJournalFilter("HoleFeatures", "CreateTapInfo");
    EXPECT_TRUE(tap(name));
    EXPECT_TRUE(journalIs(fixture(), name));
  }
  // Threads without a class (or without a standard), and annotations without a unit, ask for
  // nothing; the latter are logged.
  for (const char* name : {"TAP_R", "TAP_NPT", "TAP_EMPTY", "TAP_UNIT_ZERO", "TAP_UNIT_MISSING"}) {
    SCOPED_TRACE(name);
    control().reset();
    control().addJournalFilter("HoleFeatures", "CreateTapInfo");
    const logCaptureC log;
    EXPECT_FALSE(tap(name));
    EXPECT_TRUE(journalIs(fixture(), "NOTHING"));
    const bool noUnit = std::string(name).rfind("TAP_UNIT", 0) == 0;
    EXPECT_EQ(countStarting(log.messages(), "Thread M M8 skipped: DESIGNUNITBASE 0 gives no unit"),
              noUnit ? 1u : 0u);
  }
  // A failing call ends without tap information and without a message of its own.
  control().reset();
  control().addRule("HoleFeatures", "CreateTapInfo", 0, E_FAIL);
  EXPECT_FALSE(tap("TAP_M8"));
}

}  // namespace
