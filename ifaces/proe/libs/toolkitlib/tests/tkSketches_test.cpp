// Sketch features, their sections and datum planes against the Pro/TOOLKIT stand-in, on the
// session's template part (CS0 and the planes XY, YZ, ZX): saved models compared as trees with
// data/sketches/, journals with data/journal/, the section's epsilons read from the journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "proe/tkPlanes.h"
#include "proe/tkSketches.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;
using vec2 = vectorC2d<double>;

// Ids of the geometry items, not of the features that make them: the template's four features have
// the odd ids 1, 3, 5 and 7 (CS0 is feature 1 with item 2). Passing one kind where the other is
// wanted names a different object or none.
constexpr int csysItem = 2, planeXY = 4, planeYZ = 6, planeZX = 8;

class tkSketches : public queriesFixture {
 protected:
  ProMdl part() const {
    // A test may call this again after fresh(); without overwrite_existing the second copy would
    // throw, because the file is already in the folder.
    std::filesystem::copy_file(std::string(QUIL_SOURCE_DIR) + "/platform/cad/proe/templates/part.prt.1",
                               root_ + "part.prt.1", std::filesystem::copy_options::overwrite_existing);
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"part", PRO_MDL_PART, &made), PRO_TK_NO_ERROR);
    return made;
  }
  static ProCsys csys(ProMdl model) {
    ProCsys found = nullptr;
    EXPECT_EQ(ProCsysInit(model, csysItem, &found), PRO_TK_NO_ERROR);
    return found;
  }
  // A sketch feature on XY, oriented by YZ.
  static ProFeature sketch(ProMdl model) {
    ProFeature made{};
    // One handle after the other, so that the journal's order does not hang on the compiler's.
    const ProSurface sketchPlane = surface(model, planeXY);
    const ProSurface directionPlane = surface(model, planeYZ);
    EXPECT_EQ(CreateEmptySketchOnPlane(nullptr, model, sketchPlane, directionPlane, &made), PRO_TK_NO_ERROR);
    return made;
  }
  // The journal so far as text.
  std::string journal() const {
    const std::string written = root_ + "calls.journal";
    // The whole journal is written and read back on each call, so two results can be compared to
    // show that nothing was called between them.
    EXPECT_EQ(quilProeControl()->writeJournal(written.c_str()), 0);
    std::ifstream in(written);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The epsilons the section was given, in order.
  std::vector<double> epsilons() const {
    std::vector<double> out;
    // The match iterators point into this string, so it has to be a named local that outlives the
    // loop.
    const std::string text = journal();
    // Skips the first argument up to its comma and the whole number after it, and captures the
    // third: "(s, 0, 1e-06)" gives 1e-06. The class admits signs and exponents, since small
    // accuracies may be written that way.
    const std::regex set(R"(ProSectionEpsilonSet\([^,]*, [0-9]+, ([-0-9.e+]+)\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), set); it != std::sregex_iterator(); ++it)
      out.push_back(std::strtod((*it)[1].str().c_str(), nullptr));
    return out;
  }
  // Callers pass the name with its opening parenthesis, so that a longer name beginning the same
  // way is not counted.
  int occurrences(const std::string& call) const {
    const std::string text = journal();
    int count = 0;
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) ++count;
    return count;
  }
};

// The creation options of the last feature created or redefined.
std::vector<int32_t> lastOptions() {
  int32_t options[8]{};
  const int32_t count = quilProeControl()->lastCreationOptions(options, 8);
  // The cap keeps the copied range inside the eight slots if more options are reported than fit.
  return std::vector<int32_t>(options, options + std::min(count, 8));
}

std::vector<int32_t> idsOf(const SketchSectionC& section) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; i < section.ids().count(); ++i) out.push_back(section.ids()[i]);
  return out;
}

TEST_F(tkSketches, TheEmptySketchHasItsNineRowsAndItsSection) {
  ProMdl model = part();
  const ProFeature made = sketch(model);
  EXPECT_GT(made.id, 0);
  EXPECT_EQ(lastOptions(), (std::vector<int32_t>{2, 4}));
  blockListT<ProFeature> sketches, others;
  EXPECT_EQ(CollectSketchFeatures(model, sketches), PRO_TK_NO_ERROR);
  EXPECT_EQ(CollectOtherFeatures(model, others), PRO_TK_NO_ERROR);
  // The two collections must split the part's features between them: the new sketch alone in the
  // first, the template's four in the second.
  EXPECT_EQ(itemIds(sketches), std::vector<int>{made.id});
  EXPECT_EQ(itemIds(others), (std::vector<int>{1, 3, 5, 7}));
  SketchSectionC section(model, &made);
  EXPECT_NE(section.section(), nullptr);
  EXPECT_NE(section.elementTree(), nullptr);
  EXPECT_EQ(section.BeginInit(), PRO_TK_NO_ERROR);
  EXPECT_TRUE(journalAs("sketch-empty.journal"));
  EXPECT_TRUE(savedAs(model, "../sketches/sketch-empty.prt.expected"));
}

TEST_F(tkSketches, EntitiesKeepTheirIdsInOrderAndAFailureLeavesNone) {
  ProMdl model = part();
  const ProFeature made = sketch(model);
  SketchSectionC section(model, &made);
  const ProCsys reference = csys(model);
  const ProSurface dirPlane = surface(model, planeYZ);
  const ProSurface refPlane = surface(model, planeZX);
  ASSERT_EQ(section.SetReferences(reference, dirPlane, refPlane), 0);
  EXPECT_EQ(section.dimRefHori(), 1);
  EXPECT_EQ(section.dimRefVert(), 2);
  EXPECT_EQ(section.addCoord(vec2(1, 2)), PRO_TK_NO_ERROR);
  EXPECT_EQ(section.coordId(), 3);
  EXPECT_EQ(section.addSectionLine(vec2(0, 0), vec2(10, 0)), PRO_TK_NO_ERROR);
  // The next add fails: nothing is kept, and the next entity takes its place in the list.
  quilProeControl()->addRule("ProSectionEntityAdd", 3, PRO_TK_GENERAL_ERROR);
  // The rule counts the adds of the whole session: the coordinate point was the first, the line
  // before this the second, so this is the third. The references do not count as adds.
  EXPECT_EQ(section.addSectionLine(vec2(10, 0), vec2(10, 10)), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(idsOf(section), std::vector<int32_t>{4});
  // The failed add used up no section id, so the same line now gets 5, and the arc and the circle
  // follow with 6 and 7.
  EXPECT_EQ(section.addSectionLine(vec2(10, 0), vec2(10, 10)), PRO_TK_NO_ERROR);
  EXPECT_EQ(section.addSectionArc(vec2(5, 10), 5, 0, std::numbers::pi / 2), PRO_TK_NO_ERROR);
  EXPECT_EQ(section.addSectionCircle(vec2(3, 3), 1), PRO_TK_NO_ERROR);
  // A failing centre line leaves no placeholder.
  quilProeControl()->addRule("ProSectionEntityAdd", 7, PRO_TK_GENERAL_ERROR);
  // Failed adds count for the rule as well: after the third came the repeated line, the arc and
  // the circle as fourth to sixth, which makes this the seventh.
  EXPECT_EQ(section.addSectionCenterLine(vec2(0, -1), vec2(0, 11)), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(idsOf(section), (std::vector<int32_t>{4, 5, 6, 7}));
  EXPECT_TRUE(section.hasCenterLine());
  EXPECT_EQ(section.addSectionCenterLine(vec2(0, -1), vec2(0, 11)), PRO_TK_NO_ERROR);
  EXPECT_EQ(section.addSectionPoint(vec2(2, 2)), PRO_TK_NO_ERROR);
  // The centre line and the point together bring only one new id, 8. The coordinate point's 3 is
  // not in the list either; it is had from coordId() alone.
  EXPECT_EQ(idsOf(section), (std::vector<int32_t>{4, 5, 6, 7, 8}));
  // Construction marks: the coordinate point and the centre line, in the Wildfire 5 build only.
  EXPECT_EQ(occurrences("ProSectionEntityConstructionSet("), wildfireVersion >= 5 ? 2 : 0);
  EXPECT_TRUE(journalAs(wildfireVersion >= 5 ? "sketch-entities.journal" : "sketch-entities-wf4.journal"));
}

// The section of one closed chain (a line, a half circle, a line back) whose last end misses the
// first by gap; open: without the line back, so the ends never meet.
void fillChain(SketchSectionC& section, double gap, bool open = false) {
  ASSERT_EQ(section.addSectionLine(vec2(0, 0), vec2(10, 0)), 0);
  // Centre (10, 5) and radius 5, from -90 to 90 degrees: the arc starts at (10, 0), where the line
  // ends, and stops at (10, 10), where the line back begins.
  ASSERT_EQ(section.addSectionArc(vec2(10, 5), 5, -std::numbers::pi / 2, std::numbers::pi / 2), 0);
  // Left open, the loose ends (0, 0) and (10, 10) lie about 14 apart, far beyond the loosest
  // accuracy of 0.01, so no attempt can close the chain.
  if (!open) {
    ASSERT_EQ(section.addSectionLine(vec2(10, 10), vec2(0, gap)), 0);
  }
}

// EndInit starts at the default accuracy and tightens towards maxAccuracy, the smaller number; if
// nothing solves, it starts again at the default and loosens towards minAccuracy, the larger one.
// The epsilons in the journal show each attempt in order.
TEST_F(tkSketches, EndInitSearchesTheAccuracyInTwoPhases) {
  struct caseS {
    const char* name;
    double gap;
    bool open;
    double defaultAccuracy, minAccuracy, maxAccuracy;
    ProError status;
    size_t attempts;  // 0: not checked
  };
  const caseS cases[] = {
      {"solves at once", 0, false, 0.0001, 0.01, 1e-6, 0, 1},
      {"never with the defaults", 0, true, 0.0001, 0.01, 1e-6, PRO_TK_GENERAL_ERROR, 31 + 23},
      {"only while loosening", 0.0003, false, 0.0001, 0.01, 1e-6, 0, 0},
      {"all three 0.0001", 0, true, 0.0001, 0.0001, 0.0001, PRO_TK_GENERAL_ERROR, 2},
      {"maxAccuracy 0.00001", 0, true, 0.0001, 0.01, 0.00001, PRO_TK_GENERAL_ERROR, 0},
      {"maxAccuracy 0", 0, true, 0.0001, 0.01, 0, PRO_TK_GENERAL_ERROR, 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the journal, so that the attempts and redefinitions counted below belong to this
    // case alone.
    fresh();
    ProMdl model = part();
    const ProFeature made = sketch(model);
    SketchSectionC section(model, &made);
    fillChain(section, c.gap, c.open);
    EXPECT_EQ(section.EndInit(&made, c.defaultAccuracy, c.minAccuracy, c.maxAccuracy), c.status);
    const std::vector<double> tried = epsilons();
    if (c.attempts) {
      EXPECT_EQ(tried.size(), c.attempts);
    }
    // Stops the test here because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(tried.empty());
    EXPECT_EQ(tried.front(), c.defaultAccuracy);
    // Only a solved section is written back into its feature; after a failure the feature stays as
    // sketch() made it.
    EXPECT_EQ(occurrences("ProFeatureRedefine("), c.status == 0 ? 1 : 0);
    // Holds either way: on failure these are still the options of the creation in sketch(), on
    // success those of the redefinition.
    EXPECT_EQ(lastOptions(), (std::vector<int32_t>{2, 4}));
    // Success gives up the element tree, while a failed search leaves it with the object.
    EXPECT_EQ(section.elementTree() == nullptr, c.status == 0);
    // Compared as std::string, since == on two char pointers would compare addresses. Indices 0 to
    // 30 are the tightening phase, 31 to 53 the loosening one.
    if (std::string(c.name) == "never with the defaults") {
      // 31 tightening attempts from 0.0001 to the last not below 1e-6, then 23 loosening ones.
      EXPECT_GE(tried[30], 1e-6);
      // The second phase tries the default once more before its first looser step, so 0.0001
      // appears twice.
      EXPECT_EQ(tried[31], 0.0001);
      EXPECT_NEAR(tried[32], 0.0001366921, 1e-10);
      EXPECT_LE(tried.back(), 0.01);
    }
    if (std::string(c.name) == "only while loosening") {
      // The chain closes only when the accuracy reaches the gap of 0.0003. Tightening from 0.0001
      // moves away from it, and the first looser step, about 0.000137, is still too small.
      EXPECT_GE(tried.back(), c.gap);
      EXPECT_GE(tried.back(), 0.0001);
      EXPECT_GT(tried.size(), 2u);
    }
    if (std::string(c.name) == "all three 0.0001") {
      // With both limits equal to the default neither phase has room for a step, so each makes its
      // one attempt at the start value.
      EXPECT_EQ(tried, (std::vector<double>{0.0001, 0.0001}));
    }
  }
}

TEST_F(tkSketches, ABareSectionSolvesWithoutRedefinition) {
  ProMdl model = part();
  ProSection bare = nullptr;
  ASSERT_EQ(ProSection2DAlloc(&bare), PRO_TK_NO_ERROR);
  SketchSectionC section(model, bare);
  fillChain(section, 0);
  // The section belongs to no feature, so the feature may be null here and solving it is the whole
  // task.
  EXPECT_EQ(section.EndInit(nullptr, 0.0001, 0.01, 1e-6), PRO_TK_NO_ERROR);
  EXPECT_EQ(occurrences("ProFeatureRedefine("), 0);
}

TEST_F(tkSketches, AnObjectWithoutSectionAnswersMinusOneWithoutCalls) {
  ProMdl model = part();
  // No feature of the template part has the id 99, so the object is left without a section.
  const ProFeature missing{PRO_FEATURE, 99, model};
  SketchSectionC section(model, &missing);
  // Taken after the constructor, whose own look-up may leave calls in the journal; only the
  // methods below must add none.
  const std::string before = journal();
  // A braced list is evaluated from left to right, so the calls run in the order written.
  const std::vector<ProError> statuses = {section.BeginInit(),
                                          section.SetReferences(nullptr, nullptr, nullptr),
                                          section.addCoord(vec2(0, 0)),
                                          section.addSectionLine(vec2(0, 0), vec2(1, 0)),
                                          section.addSectionCircle(vec2(0, 0), 1),
                                          section.addSectionArc(vec2(0, 0), 1, 0, 1),
                                          section.addSectionCenterLine(vec2(0, 0), vec2(0, 1)),
                                          section.addSectionPoint(vec2(0, 0)),
                                          section.EndInit(&missing, 0.0001, 0.01, 1e-6)};
  EXPECT_EQ(statuses, std::vector<ProError>(statuses.size(), PRO_TK_GENERAL_ERROR));
  EXPECT_EQ(journal(), before);
  EXPECT_EQ(section.ids().count(), 0u);
  // The cast picks the constructor taking a section; a bare nullptr would fit the one taking a
  // feature pointer as well.
  SketchSectionC none(model, static_cast<ProSection>(nullptr));
  EXPECT_EQ(none.EndInit(nullptr, 0.0001, 0.01, 1e-6), PRO_TK_GENERAL_ERROR);
}

TEST_F(tkSketches, PlanesOnTheCoordinateSystemAndOnAPlane) {
  ProMdl model = part();
  ProFeature onZ{}, onX{}, named{}, onPlane{};
  EXPECT_EQ(CreatePlaneOnCsys(nullptr, model, csys(model), 2, 30.0, &onZ, 0), PRO_TK_NO_ERROR);
  EXPECT_EQ(lastOptions(), std::vector<int32_t>{4});
  EXPECT_EQ(CreatePlaneOnCsys(nullptr, model, csys(model), 0, -5.0, &onX, 1), PRO_TK_NO_ERROR);
  const std::string log = logText([&] {
    // The name has 40 characters, but a ProName holds 31 and its terminator. It is cut and the cut
    // is logged, and the plane is still created.
    EXPECT_EQ(CreatePlaneOnCsys(nullptr, model, csys(model), 1, 15.0,
                                mzComStringC("A_PLANE_NAME_OF_FORTY_CHARACTERS_LONG_XX"), &named, 0),
              PRO_TK_NO_ERROR);
  });
  EXPECT_NE(log.find("truncate ProName:"), std::string::npos) << log;
  ProSurface top = nullptr;
  EXPECT_EQ(GetPlaneFromFeature(&onZ, &top), PRO_TK_NO_ERROR);
  ProGeomitem topItem{};
  ASSERT_EQ(ProSurfaceToGeomitem(model, top, &topItem), PRO_TK_NO_ERROR);
  ProSelection topSelection = nullptr;
  // No component path, because the surface lies in the part itself and not in a member of an
  // assembly.
  ASSERT_EQ(ProSelectionAlloc(nullptr, &topItem, &topSelection), PRO_TK_NO_ERROR);
  EXPECT_EQ(CreatePlaneOnPlane(model, topSelection, 10.0, 0, &onPlane), PRO_TK_NO_ERROR);
  EXPECT_EQ(lastOptions(), (std::vector<int32_t>{4, 2}));
  // The selection stays the caller's after CreatePlaneOnPlane and has to be freed here.
  ProSelectionFree(&topSelection);
  EXPECT_TRUE(journalAs("planes.journal"));
  EXPECT_TRUE(savedAs(model, "../sketches/planes.prt.expected"));
}

TEST_F(tkSketches, PlaneFailures) {
  ProMdl model = part();
  ProFeature made{};
  const std::string before = journal();
  // A null coordinate system is refused before the first toolkit call, as the unchanged journal
  // shows.
  EXPECT_EQ(CreatePlaneOnCsys(nullptr, model, nullptr, 2, 0.0, &made, 0), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(journal(), before);
  // Any failing call of the plane on a plane answers -1.
  for (const char* call : {"ProMdlToModelitem", "ProSelectionAlloc", "ProUtilElemtreeCreate",
                           "ProFeatureCreate", "ProElementFree", "ProSelectionFree"}) {
    SCOPED_TRACE(call);
    ProGeomitem item{PRO_SURFACE, planeXY, model};
    ProSelection plane = nullptr;
    // Allocated before the rule is set, because ProSelectionAlloc is itself one of the calls made
    // to fail.
    ASSERT_EQ(ProSelectionAlloc(nullptr, &item, &plane), PRO_TK_NO_ERROR);
    quilProeControl()->addRule(call, 0, PRO_TK_BAD_INPUTS);
    // The injected error is PRO_TK_BAD_INPUTS, so the answer shows that the cause is replaced by
    // the general error and not passed on.
    EXPECT_EQ(CreatePlaneOnPlane(model, plane, 1.0, 0, &made), PRO_TK_GENERAL_ERROR);
    // Drops the rule together with the session, so the model must be retrieved again before the
    // next call is tried.
    fresh();
    model = part();
  }
  // No surfaces, none of type 34, and two planes: the first.
  ProFeature csysFeature{PRO_FEATURE, 1, model};
  ProSurface found = nullptr;
  // Feature 1 is the template's coordinate system, which owns no surface at all; the cylinder
  // below has surfaces but no plane. Both give the same answer.
  EXPECT_EQ(GetPlaneFromFeature(&csysFeature, &found), PRO_TK_NOT_EXIST);
  ProMdl bore = open("bore", PRO_MDL_PART);
  const ProFeature cylinderOnly = feature(bore, u"BORE");
  EXPECT_EQ(GetPlaneFromFeature(&cylinderOnly, &found), PRO_TK_NOT_EXIST);
  const ProFeature block = feature(bore, u"BLOCK");
  EXPECT_EQ(GetPlaneFromFeature(&block, &found), PRO_TK_NO_ERROR);
  EXPECT_EQ(idOf(found), 4);
}

}  // namespace
