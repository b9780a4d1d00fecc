// The link's extrusions, revolutions, holes and cosmetic threads against the SolidWorks stand-in:
// the argument lists of the creation calls read back from the journal, the features made read
// from the written documents, and the faults the operations guard against.
#include <cmath>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "solidworks/swFeatures.h"
#include "solidworks/swPart.h"
#include "swLinkDocs.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;

// Degrees become radians with this value in the extrusion and revolution expectations. The hole
// tests use the shorter constant below. At 118 degrees the two differ by about 3.5e-8, far above
// the 1e-12 tolerance, so one can't stand in for the other.
constexpr double kPi = 3.141592653589793;
constexpr double kDrillingPi = 3.1415926;
// Marks a text argument in an expected list. NaN is unequal to itself, so expectSameNumbers tests
// for it with isnan instead of comparing.
constexpr double kNaN = NAN;

// A journal argument: a number (a flag as 1 or 0), or a text (number NaN).
struct argS {
  // Stays NaN unless callsOf reads a flag or a number, so a value it can't read as either looks
  // like a text to lastNumbers.
  double number = kNaN;
  std::string text;
};

class swFeaturesTest : public swlinktest::swDocumentsTest {
 protected:
  void SetUp() override {
    swDocumentsTest::SetUp();
    neutral_ = metaObjectC::createFromFile(
        mzComStringC((swlinktest::dataFolder + "features/bodies.psx").c_str()), true, 0);
    ASSERT_TRUE(neutral_.isValidObj());
  }
  m3dFeatBodyC body(const char* name) const {
    const m3dFeatGenC feature =
        m3dPartC(neutral_.getThis(), false).getItems().findFeatureByName(mzComStringC(name));
    // This check doesn't stop the test: a misspelt name is reported here with its text, and the
    // call under test then runs on an invalid body.
    EXPECT_TRUE(feature.isValidObj()) << name;
    return m3dFeatBodyC(feature.getThis(), false);
  }
  m3dAnnotationSetThreadC threads() const {
    return m3dFeatGenC(neutral_.getThis(), false).getThreadAnnotationSet();
  }

  // A new part with a closed sketch of a square on the front plane; its model document.
  swPtrC<ISwModelDoc> partWithSketch(int32_t sketches = 1) {
    heldC<ISwModelDoc> doc;
    document(newPart(), doc);
    // Tests that make two features in a row ask for two sketches.
    for (int32_t k = 0; k < sketches; ++k) drawSquare(doc.p, u"Front Plane");
    // The returned pointer needs a reference of its own, because doc gives up the one it holds at
    // the end of this function.
    doc.p->AddRef();
    return swPtrC<ISwModelDoc>(doc.p);
  }
  // The ASSERT macros return from the function they stand in, so it must be void. A failure ends
  // the drawing but not the caller, which goes on with an incomplete sketch.
  static void drawSquare(ISwModelDoc* doc, const char16_t* plane) {
    VARIANT_BOOL selected = VARIANT_FALSE;
    // Cleared first so that the plane is the only thing selected when the sketch starts.
    ASSERT_EQ(doc->ClearSelection(VARIANT_FALSE), S_OK);
    ASSERT_EQ(doc->SelectByName(_bstr_t(plane).GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
              S_OK);
    ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_FALSE), S_OK);
    // The first corner is repeated at the end so that side k runs from corner k to corner k + 1.
    // Side 3 goes from (0, 10) back to (0, 0), which closes the outline.
    const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
      heldC<ISwSketchSegment> line;
      ASSERT_EQ(doc->CreateSketchLine(corners[k][0], corners[k][1], 0, corners[k + 1][0], corners[k + 1][1],
                                      0, line.out()),
                S_OK);
      ASSERT_TRUE(line);
    }
    ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_TRUE), S_OK);
  }

  // The arguments of every call of member in the journal, in call order.
  std::vector<std::vector<argS>> callsOf(const std::string& member) {
    std::vector<std::vector<argS>> calls;
    swlinktest::visitJournalArguments(
        at("arguments.journal"), member, [&calls](IMetaTreeApi& store, metaTreePtrT value) {
          std::vector<argS> arguments;
          // The walk ends when value becomes null; the status of getNextSibling is dropped.
          for (; value; (void)store.getNextSibling(value, &value)) {
            argS argument;
            std::string element;
            metaTreePtrT inner = nullptr;
            double number = 0;
            // A flag is a BOOL element with its number in the first child. Any non-zero number
            // becomes 1, so VARIANT_TRUE, which is -1, compares as 1. For other values text is
            // tried before number, so a text made of digits stays a text.
            if (store.getKeyText(value, &element) == 0 && element == "BOOL" &&
                store.getFirstChild(value, &inner) == 0 && inner && store.getNumber(inner, &number) == 0)
              argument.number = number != 0 ? 1 : 0;
            else if (store.getStringText(value, &argument.text) != 0 && store.getNumber(value, &number) == 0)
              argument.number = number;
            // Added even when nothing could be read, so that an index in the list is still the
            // argument's position in the call.
            arguments.push_back(argument);
          }
          calls.push_back(arguments);
        });
    return calls;
  }
  // The numbers of the last call of member (texts as NaN).
  std::vector<double> lastNumbers(const std::string& member) {
    const std::vector<std::vector<argS>> calls = callsOf(member);
    std::vector<double> numbers;
    // Without a call the list is empty and expectSameNumbers fails on the size. Tests that index
    // the result directly need the call to have been made.
    if (calls.empty()) return numbers;
    for (const argS& argument : calls.back()) numbers.push_back(argument.number);
    return numbers;
  }
  static void expectSameNumbers(const std::vector<double>& actual, const std::vector<double>& expected) {
    // Must be fatal, because the loop reads actual at every index of expected.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      if (std::isnan(expected[k])) {
        EXPECT_TRUE(std::isnan(actual[k])) << "argument " << k;
      } else {
        EXPECT_NEAR(actual[k], expected[k], 1e-12) << "argument " << k;
      }
    }
  }
  // Asks the feature itself for its type, as a check independent of the type text that the
  // creation function hands back.
  static std::u16string typeOf(const swPtrC<ISwFeature>& feature) {
    _bstr_t type;
    EXPECT_EQ(feature->GetTypeName(type.GetAddress()), S_OK);
    return swtest::text(type.GetBSTR());
  }
  static std::u16string nameOf(const swPtrC<ISwFeature>& feature) {
    _bstr_t name;
    EXPECT_EQ(feature->GetName(name.GetAddress()), S_OK);
    return swtest::text(name.GetBSTR());
  }

  // Loaded anew for each test. The bodies and the thread set that the tests pass on are all
  // reached through this object.
  metaObjectC neutral_;
};

double rad(double degrees) { return std::fabs(degrees * kPi / 180); }

// ---- extrusions ----

TEST_F(swFeaturesTest, ExtrusionArgumentListsOfBaseBossAndCutFollowDraftAndDirection) {
  // The fifteen values the three share: single direction, 0, the direction flag, 0, 0, depth
  // twice, draft on twice, outward twice, the draft angle twice, 0, 0. dir is the boss's flag (k
  // not 0), cutDir the cut's (k not 1).
  struct caseS {
    const char* body;
    double single, dir, cutDir, draftOn, outward, angle;
  };
  // In d1 the draft of 0.00005 degrees is too small to switch drafting on, yet its angle of about
  // 8.7e-7 is still passed on. The last three columns are therefore not derived from one another.
  const caseS cases[] = {
      {"d0", 1, 0, 1, 0, 1, 0},       {"d1", 1, 0, 1, 0, 1, rad(0.00005)},
      {"d2", 1, 0, 1, 1, 1, rad(-3)}, {"d3", 1, 0, 1, 1, 0, rad(5)},
      {"k2", 0, 1, 1, 0, 1, 0},       {"k1", 1, 1, 0, 0, 1, 0},
      {"two", 1, 0, 1, 0, 1, 0},
  };
  for (const caseS& c : cases) {
    for (const char* variant : {"base", "boss", "cut"}) {
      SCOPED_TRACE(std::string(c.body) + " " + variant);
      swtest::swControl().reset();
      const swPtrC<ISwModelDoc> model = partWithSketch();
      // The creation functions take these settings by address, so they have to be int32_t
      // variables and not bool. A boss is the case where both isCut and first are 0.
      const int32_t isCut = std::string(variant) == "cut", first = std::string(variant) == "base",
                    multibody = 0;
      _bstr_t type;
      swPtrC<ISwFeature> feature;
      EXPECT_EQ(createExtrusionFeature(body(c.body), &isCut, &first, model, type, feature, &multibody), 0);
      // Fatal, since typeOf calls through the pointer.
      ASSERT_TRUE(feature);
      const std::u16string expectedType = isCut ? u"Cut" : first ? u"Extrusion" : u"Boss";
      EXPECT_EQ(swtest::text(type.GetBSTR()), expectedType);
      EXPECT_EQ(typeOf(feature), expectedType);
      std::vector<double> expected{c.single,  0,         isCut ? c.cutDir : c.dir,
                                   0,         0,         40,
                                   40,        c.draftOn, c.draftOn,
                                   c.outward, c.outward, c.angle,
                                   c.angle,   0,         0};
      // The base call ends after the fifteen shared values. Boss and cut have five more, twenty in
      // all; of these only the third differs, 1 for the boss, which merges at multibody 0, and 0
      // for the cut.
      if (!first) expected.insert(expected.end(), {0, 0, isCut ? 0.0 : 1.0, 0, 1});
      expectSameNumbers(lastNumbers(first   ? "FeatureExtrusionBase"
                                    : isCut ? "FeatureCut"
                                            : "FeatureExtrusion"),
                        expected);
    }
  }
}

TEST_F(swFeaturesTest, TheBossMergesUnlessTheMultibodySettingIsOne) {
  // The 2 shows that only the value 1 turns merging off, not every value other than 0.
  for (const int32_t multibody : {1, 0, 2}) {
    SCOPED_TRACE(multibody);
    swtest::swControl().reset();
    const swPtrC<ISwModelDoc> model = partWithSketch();
    const int32_t isCut = 0, first = 0;
    _bstr_t type;
    swPtrC<ISwFeature> feature;
    ASSERT_EQ(createExtrusionFeature(body("d0"), &isCut, &first, model, type, feature, &multibody), 0);
    const std::vector<double> numbers = lastNumbers("FeatureExtrusion");
    ASSERT_EQ(numbers.size(), 20u);
    // The merge flag is the third value after the fifteen shared ones, so its index is 15 + 2 =
    // 17.
    EXPECT_EQ(numbers[17], multibody == 1 ? 0 : 1);
  }
}

TEST_F(swFeaturesTest, TheBaseExtrusionTakesTheLastExtrusionAndFailsWithoutOne) {
  // Two base extrusions in a row: each answers the one just made, the last in feature order.
  const swPtrC<ISwModelDoc> model = partWithSketch(2);
  const int32_t isCut = 0, first = 1, multibody = 0;
  _bstr_t type;
  swPtrC<ISwFeature> firstMade, secondMade;
  ASSERT_EQ(createExtrusionFeature(body("d0"), &isCut, &first, model, type, firstMade, &multibody), 0);
  // Made while the first extrusion is still there, so a search that stopped at the first match
  // would answer Extrude1 here.
  ASSERT_EQ(createExtrusionFeature(body("d0"), &isCut, &first, model, type, secondMade, &multibody), 0);
  ASSERT_TRUE(firstMade && secondMade);
  EXPECT_EQ(nameOf(firstMade), u"Extrude1");
  EXPECT_EQ(nameOf(secondMade), u"Extrude2");
  _bstr_t name;
  swPtrC<ISwFeature> found;
  EXPECT_EQ(swtest::text(findLastFeatureOfType(name, model.get(), _bstr_t(u"Extrusion"), found).GetBSTR()),
            u"Extrude2");
  EXPECT_EQ(nameOf(found), u"Extrude2");
  // No such type: the name empty, the feature as it was.
  swPtrC<ISwFeature> kept = firstMade;
  EXPECT_EQ(swtest::text(findLastFeatureOfType(name, model.get(), _bstr_t(u"Nothing"), kept).GetBSTR()), u"");
  EXPECT_EQ(kept.get(), firstMade.get());

  // A part without a sketch: SolidWorks makes no extrusion, so no "Extrusion" exists afterwards;
  // the status alone would have reported success.
  heldC<ISwModelDoc> bare;
  // A second part, in which nothing has been sketched or extruded, so an extrusion of the first
  // part can't be found by mistake.
  document(newPart(), bare);
  bare.p->AddRef();
  swPtrC<ISwFeature> none;
  EXPECT_EQ(
      createExtrusionFeature(body("d0"), &isCut, &first, swPtrC<ISwModelDoc>(bare.p), type, none, &multibody),
      1);
  EXPECT_FALSE(none);
  EXPECT_EQ(swtest::text(type.GetBSTR()), u"Extrusion");
}

TEST_F(swFeaturesTest, ABossOrCutWithoutFeatureAnswersOne) {
  // These rules make the two creation calls answer a null feature, although the sketches they need
  // are there.
  swtest::swControl().addNullResultRule("SwFeatureManager", "FeatureExtrusion", 0);
  swtest::swControl().addNullResultRule("SwFeatureManager", "FeatureRevolveCut", 0);
  const swPtrC<ISwModelDoc> model = partWithSketch(2);
  const int32_t boss = 0, cut = 1, first = 0, multibody = 0;
  _bstr_t type;
  swPtrC<ISwFeature> feature;
  EXPECT_EQ(createExtrusionFeature(body("d0"), &boss, &first, model, type, feature, &multibody), 1);
  EXPECT_FALSE(feature);
  // The type text is set even when no feature was made, so callers must go by the status or the
  // feature, not by the text.
  EXPECT_EQ(swtest::text(type.GetBSTR()), u"Boss");
  EXPECT_EQ(createRevolutionFeature(body("r360"), &cut, &first, model, type, feature, &multibody), 1);
  EXPECT_FALSE(feature);
  EXPECT_EQ(swtest::text(type.GetBSTR()), u"RevCut");
  // A null model.
  EXPECT_THROW(
      createExtrusionFeature(body("d0"), &boss, &first, swPtrC<ISwModelDoc>(), type, feature, &multibody),
      _com_error);
}

// ---- revolutions ----

TEST_F(swFeaturesTest, RevolutionArgumentListsOfBossAndCut) {
  // Angle, reverse flag (k not 0), angle, kind (2 both ways, else 0), 1, then the boss's merge
  // and two true flags or the cut's 0 and true.
  struct caseS {
    const char* body;
    double angle, reverse, kind;
  };
  // Unlike a draft angle, a revolution angle keeps its sign: -90 degrees is passed as -1.5708 in
  // both angle places, along with the reverse flag. The r2 body passes its full 120 degrees,
  // 2.0944, twice and is told apart by kind 2.
  const caseS cases[] = {
      {"r360", 2 * kPi, 0, 0}, {"rneg", -90.0 / 180 * kPi, 1, 0}, {"r2", 120.0 / 180 * kPi, 1, 2}};
  for (const caseS& c : cases) {
    for (const int32_t isCut : {0, 1}) {
      SCOPED_TRACE(std::string(c.body) + (isCut ? " cut" : " boss"));
      swtest::swControl().reset();
      const swPtrC<ISwModelDoc> model = partWithSketch();
      // With multibody at 1 the boss's merge flag is expected as 0. Setting first changes neither
      // the call nor the type here: a revolution has no separate base call, and a cut stays a cut.
      const int32_t first = 1, multibody = 1;
      _bstr_t type;
      swPtrC<ISwFeature> feature;
      EXPECT_EQ(createRevolutionFeature(body(c.body), &isCut, &first, model, type, feature, &multibody), 0);
      ASSERT_TRUE(feature);
      EXPECT_EQ(typeOf(feature), isCut ? u"RevCut" : u"Revolution");
      EXPECT_EQ(swtest::text(type.GetBSTR()), isCut ? u"RevCut" : u"Revolution");
      std::vector<double> expected{c.angle, c.reverse, c.angle, c.kind, 1};
      if (isCut)
        expected.insert(expected.end(), {0, 1});
      else
        expected.insert(expected.end(), {0, 1, 1});
      expectSameNumbers(lastNumbers(isCut ? "FeatureRevolveCut" : "FeatureRevolve"), expected);
    }
  }
}

// ---- holes ----

struct drillingS {
  // The defaults describe a plain flat-bottomed hole, 10 wide and 20 deep. A test sets only the
  // fields that make its case.
  double diameter = 10, depth = 20, sink = 0, countersinkDepth = 0, countersinkAngle = 0,
         counterboreDepth = 0, counterboreDiameter = 0, coneAngle = 0, endCounterboreDiameter = 0,
         endCountersinkDepth = 0;
  int32_t conic = 0;
};

// A drilling node of the values, starting at start downwards; the caller keeps it.
metaObjectC drillingTree(const drillingS& d, const vectorC3d<double>& start = {25, 25, 30}) {
  // The values are written even when they are 0. Callers hold the returned tree in a named
  // variable for as long as they use a view of it.
  metaObjectC tree = metaObjectC::create(mzComStringC("DRILLING"), true);
  const m3dFeatDrillingC drilling(tree.getThis(), false);
  drilling.setDiameter(d.diameter);
  drilling.setDepth(d.depth);
  drilling.setSinkAngle(d.sink);
  drilling.setCountersinkDepth(d.countersinkDepth);
  drilling.setCountersinkAngle(d.countersinkAngle);
  drilling.setCounterboreDepth(d.counterboreDepth);
  drilling.setCounterboreDiameter(d.counterboreDiameter);
  drilling.setConic(d.conic);
  drilling.setConeAngle(d.coneAngle);
  drilling.setEndCounterboreDiameter(d.endCounterboreDiameter);
  drilling.setEndCountersinkDepth(d.endCountersinkDepth);
  drilling.setStartPoint(start);
  // Points down from the start point into the block, whose top face is at z = 30.
  drilling.setDirection(vectorC3d<double>(0, 0, -1));
  return tree;
}

m3dFeatDrillingC viewOf(const metaObjectC& tree) { return m3dFeatDrillingC(tree.getThis(), false); }

// Uses the shorter pi and keeps the sign, unlike rad. Hole expectations must go through this
// function to meet the 1e-12 tolerance.
double drillRad(double degrees) { return degrees * kDrillingPi / 180; }
double sinDeg(double degrees) { return std::sin(drillRad(degrees)); }

class swHoleTest : public swFeaturesTest {
 protected:
  // A part whose block's top face lies at z = 30, below the drillings' start point.
  swPtrC<ISwModelDoc> blockPart() {
    const int32_t position = newPart();
    const double block[] = {50, 50, 30};
    EXPECT_EQ(swtest::swControl().attachSolid(position, "", "block", block, 3), 0);
    heldC<ISwModelDoc> doc;
    document(position, doc);
    doc.p->AddRef();
    return swPtrC<ISwModelDoc>(doc.p);
  }
};

TEST_F(swHoleTest, TheTenKindsPassTheirFourteenValues) {
  drillingS plain, conic, counterbore, countersink, both;
  conic.conic = 1, conic.coneAngle = 10;
  counterbore.counterboreDepth = 3, counterbore.counterboreDiameter = 16;
  countersink.countersinkDepth = 2, countersink.countersinkAngle = 90;
  both.countersinkDepth = 2, both.countersinkAngle = 90, both.counterboreDepth = 3;
  // The countersink widens the hole on both sides by its depth times the tangent of half its
  // angle. With depth 2 and 90 degrees that is 10 + 2 * 2 * 1 = 14. The tangent is written as a
  // quotient of two sines.
  const double sinkDiameter = 10 + 2 * 2 * sinDeg(45) / sinDeg(45);
  // The tip's height is the radius times the tangent of 90 less half the tip angle: 5 * tan(31) =
  // 3.004, which leaves a depth of 16.996.
  const double tipDepth = 20 - 5 * sinDeg(90 - 59) / sinDeg(59);
  // A cone of 10 degrees narrows by 5 degrees on each side. Over the full depth of 20 the bottom
  // diameter is 10 - 2 * 20 * tan(5) = 6.500; over the depth without the tip it is 7.026.
  const double flatBottom = 10 - 2 * sinDeg(5) * (20 / sinDeg(85));
  const double pointedBottom = 10 - 2 * sinDeg(5) * (tipDepth / sinDeg(85));
  struct caseS {
    drillingS drilling;
    double kind, depth;
    std::vector<double> values;  // values 4 on; the rest -1
  };
  // The order of the values changes with the kind and follows no common pattern: a countersink
  // alone passes its angle before its diameter, while the combined kind starts with the diameter.
  // The combined drilling sets no counterbore diameter; the countersink's 14 is expected in that
  // place.
  std::vector<caseS> cases{
      {plain, 0, 20, {}},
      {conic, 1, 20, {flatBottom}},
      {counterbore, 2, 20, {16, 3}},
      {countersink, 3, 20, {drillRad(90), sinkDiameter}},
      {both, 4, 20, {sinkDiameter, 3, drillRad(90)}},
  };
  // The bound is fixed at 5 because the loop appends to the vector it reads. Each flat case is
  // copied first, since push_back may move the elements.
  for (size_t k = 0; k < 5; ++k) {
    caseS pointed = cases[k];
    pointed.drilling.sink = 118;
    // A pointed kind is its flat counterpart plus 5, so the conic 1 becomes 6.
    pointed.kind += 5;
    pointed.depth = tipDepth;
    const double sink = drillRad(118);
    switch (k) {
      case 0:
        pointed.values = {sink};
        break;
      case 1:
        pointed.values = {pointedBottom, sink};
        break;
      case 2:
        pointed.values = {16, 3, sink};
        break;
      case 3:
        pointed.values = {sinkDiameter, drillRad(90), sink};
        break;
      default:
        // The tip angle comes before the countersink angle here, while in the countersink case
        // above it comes last.
        pointed.values = {sinkDiameter, 3, sink, drillRad(90)};
        break;
    }
    cases.push_back(pointed);
  }
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.kind);
    swtest::swControl().reset();
    const metaObjectC tree = drillingTree(c.drilling);
    const swPtrC<ISwFeature> hole = createDrillingHole(blockPart(), viewOf(tree));
    ASSERT_TRUE(hole);
    EXPECT_EQ(typeOf(hole), u"HoleWzd");
    // Eight leading values, with the diameter, depth and kind at indexes 5 to 7. Eleven values
    // that depend on the kind follow at 8 to 18, then seven closing ones, which makes 26.
    std::vector<double> expected{5, -1, -1, kNaN, 0, 10, c.depth, c.kind};
    for (size_t v = 0; v < 11; ++v) expected.push_back(v < c.values.size() ? c.values[v] : -1);
    expected.insert(expected.end(), {kNaN, 0, -1, -1, -1, -1, 0});
    expectSameNumbers(lastNumbers("HoleWizard"), expected);
  }
}

TEST_F(swHoleTest, APointedDrillingOfTenByTwentyLosesItsTip) {
  drillingS d;
  d.sink = 118;
  const swPtrC<ISwModelDoc> model = blockPart();
  swPtrC<ISwFeature> hole;
  const metaObjectC tree = drillingTree(d);
  createDrillingHole(hole, model, viewOf(tree));
  ASSERT_TRUE(hole);
  const std::vector<double> numbers = lastNumbers("HoleWizard");
  ASSERT_EQ(numbers.size(), 26u);
  EXPECT_NEAR(numbers[6], 20 - 5 * std::sin(31 * kDrillingPi / 180) / std::sin(59 * kDrillingPi / 180),
              1e-12);
  // A plain figure to check the formula above by: 16.996 lies within 0.05 of 17.
  EXPECT_NEAR(numbers[6], 17.0, 0.05);
  EXPECT_NEAR(numbers[8], 118 * 3.1415926 / 180, 1e-15);
  // The ray selection before it: the call before, then the start point along the direction.
  const std::vector<double> ray = lastNumbers("SelectByRay");
  expectSameNumbers(ray, {25, 25, 30, 0, 0, -1, 1e-6, 2});
  // The selection is cleared exactly once, so an object selected earlier can't be taken for the
  // face the ray finds.
  EXPECT_EQ(callsOf("ClearSelection2").size(), 1u);
  // The hole stands in the written part on the top face, with its section sketch.
  EXPECT_TRUE(writtenAs(1, "features/hole.sldprt"));
}

TEST_F(swHoleTest, DrillingsThatMakeNoHole) {
  struct caseS {
    const char* what;
    drillingS drilling;
    // Whether the ray meets a face. That face stays selected after the drilling is turned down.
    bool selects;
    vectorC3d<double> start{25, 25, 30};
  };
  std::vector<caseS> cases;
  drillingS d;
  d.endCountersinkDepth = 0.5;
  cases.push_back({"an exit countersink", d, true});
  // Reset between cases so that no field of the previous one takes part in the refusal. Where the
  // reset is left out, the next case builds on the values before it.
  d = {};
  d.endCounterboreDiameter = 12;
  cases.push_back({"an exit counterbore", d, true});
  d = {};
  // The counterbore diameter is what rules this one out: a later test gives a conic drilling a
  // counterbore depth without a diameter and gets its hole.
  d.conic = 1, d.coneAngle = 10, d.counterboreDiameter = 14;
  cases.push_back({"a conic drilling with a counterbore diameter", d, true});
  d = {};
  cases.push_back({"a start point on no face", d, false, {80, 80, 30}});
  d = {};
  // Half of 360 is 180, whose sine is about 0 and is the divisor in the tip formula. Half of 400
  // is 200, where the sine is negative and the tip would lengthen or shorten the hole without
  // meaning.
  d.sink = 360;
  cases.push_back({"a sink angle of 360", d, true});
  d.sink = 400;
  cases.push_back({"a sink angle of 400", d, true});
  d = {};
  // With half the angle at 90 the divisor of the countersink diameter is sin(0) = 0, so no finite
  // diameter exists. A cone of 180 meets the same zero in its bottom diameter.
  d.countersinkDepth = 1, d.countersinkAngle = 180;
  cases.push_back({"a countersink of 180 with a depth", d, true});
  d.sink = 118;
  cases.push_back({"a pointed one of the same", d, true});
  d = {};
  d.conic = 1, d.coneAngle = 180;
  cases.push_back({"a cone of 180", d, true});
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    swtest::swControl().reset();
    const swPtrC<ISwModelDoc> model = blockPart();
    const metaObjectC tree = drillingTree(c.drilling, c.start);
    EXPECT_FALSE(createDrillingHole(model, viewOf(tree)));
    EXPECT_TRUE(callsOf("HoleWizard").empty());
    // The face is selected before the drilling is turned down, so the ray call is in the journal
    // in every case, even though HoleWizard is not.
    ASSERT_EQ(callsOf("SelectByRay").size(), 1u);
    heldC<ISwSelectionManager> selection;
    ASSERT_EQ(model->SelectionManager(selection.out()), S_OK);
    // Starts at a value no count can have, so a call that left it unwritten would not pass for 0.
    LONG count = -1;
    ASSERT_EQ(selection->GetSelectedObjectCount(&count), S_OK);
    EXPECT_EQ(count, c.selects ? 1 : 0);
  }
}

TEST_F(swHoleTest, ConicWinsOverDepthsAndAFlatCountersinkOfOneEightyStaysAPlainHole) {
  drillingS conic;
  conic.conic = 1, conic.coneAngle = 10, conic.counterboreDepth = 3, conic.countersinkDepth = 2;
  conic.countersinkAngle = 90;
  const metaObjectC conicTree = drillingTree(conic);
  const swPtrC<ISwFeature> hole = createDrillingHole(blockPart(), viewOf(conicTree));
  ASSERT_TRUE(hole);
  EXPECT_EQ(lastNumbers("HoleWizard")[7], 1);
  drillingS plain;
  // The countersink depth stays 0, so the 180 degrees that would otherwise rule out a hole are not
  // used, and the first kind-dependent value stays -1.
  plain.countersinkAngle = 180;
  const metaObjectC plainTree = drillingTree(plain);
  const swPtrC<ISwFeature> second = createDrillingHole(blockPart(), viewOf(plainTree));
  ASSERT_TRUE(second);
  const std::vector<double> numbers = lastNumbers("HoleWizard");
  EXPECT_EQ(numbers[7], 0);
  EXPECT_EQ(numbers[8], -1);
  // A negative sink angle is a flat bottom.
  drillingS negative;
  negative.sink = -30;
  const metaObjectC negativeTree = drillingTree(negative);
  ASSERT_TRUE(createDrillingHole(blockPart(), viewOf(negativeTree)));
  const std::vector<double> flat = lastNumbers("HoleWizard");
  // The depth is still the full 20, as nothing is taken off for a tip, and the kind is the plain
  // 0.
  EXPECT_EQ(flat[6], 20);
  EXPECT_EQ(flat[7], 0);
  EXPECT_THROW(createDrillingHole(swPtrC<ISwModelDoc>(), viewOf(plainTree)), _com_error);
}

// ---- cosmetic threads ----

class swThreadTest : public swFeaturesTest {
 protected:
  // A part with a cylinder of radius 4 and height 20 (rims at z = 0 and 20), attached to a base
  // extrusion when onFeature, else to the part; the extrusion in feature.
  int32_t cylinderPart(bool onFeature, swPtrC<ISwFeature>& feature, swPtrC<ISwModelDoc>& model) {
    model = partWithSketch();
    const int32_t isCut = 0, first = 1, multibody = 0;
    _bstr_t type;
    EXPECT_EQ(createExtrusionFeature(body("d0"), &isCut, &first, model, type, feature, &multibody), 0);
    // partWithSketch doesn't return the position, but the part it made is the newest document, so
    // the count gives it.
    const int32_t position = swtest::swControl().documentCount();
    const double cylinder[] = {4, 20};
    EXPECT_EQ(
        swtest::swControl().attachSolid(position, onFeature ? "features.8" : "", "cylinder", cylinder, 2), 0);
    return position;
  }
};

TEST_F(swThreadTest, ThreadsOnTheFeaturesEdgesAtTheStartOrTheEndPoint) {
  swPtrC<ISwFeature> feature;
  swPtrC<ISwModelDoc> model;
  const int32_t position = cylinderPart(true, feature, model);
  ASSERT_EQ(nameOf(feature), u"Extrude1");
  swPartC part(m3dPartC(neutral_.getThis(), false));
  // Must be set before threads are added; without a model the call throws, as the last test shows.
  part.modelDoc = model;
  // Empties the journal of the calls that built the part, so only those for the threads are
  // counted. The document itself stays open and is used below.
  swtest::swControl().reset();
  // The answer counts the annotations, not the threads made: it is 4 although only three
  // insertions follow.
  EXPECT_EQ(part.addCosmeticThreads(threads(), feature), 4);
  // The first on the bottom rim ("M8x1.25 LH"), the second on the top rim, found at its end
  // point; the third meets no edge; the fourth, without length and diameter, on the top rim.
  EXPECT_TRUE(writtenAs(position, "features/threads.sldprt"));
  // Around each insertion: the flag -1 before (true), 0 after, the selection, the operation
  // after the insertion.
  std::vector<std::string> around;
  for (const std::string& member : members())
    if (member == "InsertionFlag" || member == "SelectEntity" || member == "InsertCosmeticThread" ||
        member == "AfterInsertion")
      around.push_back(member);
  const std::vector<std::string> once{"InsertionFlag", "SelectEntity", "InsertCosmeticThread",
                                      "AfterInsertion", "InsertionFlag"};
  std::vector<std::string> expected;
  // Three rounds for four annotations: the one that meets no edge leaves none of these calls
  // behind, not even the flag.
  for (int k = 0; k < 3; ++k) expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(around, expected);
  const std::vector<std::vector<argS>> flags = callsOf("InsertionFlag");
  ASSERT_EQ(flags.size(), 6u);
  // The calls come in pairs, set before an insertion and reset after it. Even indexes therefore
  // hold 1, which is how callsOf shows the -1, and odd ones 0.
  for (size_t k = 0; k < flags.size(); ++k) EXPECT_EQ(flags[k][0].number, k % 2 == 0 ? 1 : 0) << k;
  for (const std::vector<argS>& selection : callsOf("SelectEntity")) EXPECT_EQ(selection[0].number, 0);
  const std::vector<std::vector<argS>> inserted = callsOf("InsertCosmeticThread");
  ASSERT_EQ(inserted.size(), 3u);
  EXPECT_EQ(inserted[0][3].text, "M8x1.25 LH");
  EXPECT_EQ(inserted[1][3].text, "M8x1.25");
  expectSameNumbers({inserted[2][0].number, inserted[2][1].number, inserted[2][2].number}, {0, 0, 0});
}

TEST_F(swThreadTest, WithoutAFeatureTheEdgesOfThePartsBodiesAreSearched) {
  swPtrC<ISwFeature> feature;
  swPtrC<ISwModelDoc> model;
  const int32_t position = cylinderPart(false, feature, model);
  swPartC part(m3dPartC(neutral_.getThis(), false));
  part.modelDoc = model;
  // The null feature makes the search go through the part's bodies. The cylinder was attached to
  // the part here, and the results match those of the test above: 4 answered, three inserted.
  EXPECT_EQ(part.addCosmeticThreads(threads(), swPtrC<ISwFeature>()), 4);
  EXPECT_EQ(callsOf("InsertCosmeticThread").size(), 3u);
  EXPECT_TRUE(writtenAs(position, "features/threads-part.sldprt"));
  // An empty set answers 0 and calls nothing; no model raises E_POINTER.
  swtest::swControl().reset();
  EXPECT_EQ(part.addCosmeticThreads(m3dAnnotationSetThreadC(), feature), 0);
  EXPECT_TRUE(members().empty());
  // Its modelDoc is never set, and the thread set is not empty, so the call can't end early with
  // 0.
  swPartC bare(m3dPartC(neutral_.getThis(), false));
  EXPECT_THROW(bare.addCosmeticThreads(threads(), feature), _com_error);
}

}  // namespace
