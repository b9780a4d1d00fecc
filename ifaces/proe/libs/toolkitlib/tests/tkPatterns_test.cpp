// Feature patterns and the coordinate-table pattern against the Pro/TOOLKIT stand-in, on the part
// of data/patterns/ (coordinate systems CS0, CSNEG with a negative origin x, CS5 and CS7 with five
// and seven dimensions, datum planes DTM1 and DTM2, an axis A_1, a sketch SK1 and base features,
// GBOSS in the group G). Saved parts are compared as trees with data/patterns/, logs with
// data/log/; the control's live counts show what an operation left allocated.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "proe/tkPatterns.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

class tkPatterns : public queriesFixture {
 protected:
  // The part retrieved from a fresh copy of its file.
  ProMdl part() const {
    std::filesystem::copy_file(testData + "patterns/pattern.prt.1", root_ + "pattern.prt.1",
                               std::filesystem::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"pattern", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // A fresh session over a folder without the versions an earlier case saved.
  void restart() const {
    fresh();
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      std::filesystem::remove_all(entry.path());
  }
  size_t journalLength() const {
    const std::string path = root_ + "length.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content.size();
  }
  ::testing::AssertionResult savedAs(ProMdl model, const std::string& expected) const {
    return savedIn(model, "patterns", expected);
  }
  // Nothing the operations allocated is left: no selection and no element tree.
  static ::testing::AssertionResult nothingLeft() {
    const int32_t selections = quilProeControl()->liveSelections();
    const int32_t trees = quilProeControl()->liveElementTrees();
    if (selections == 0 && trees == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << selections << " selections and " << trees << " trees left";
  }
  static ProGeomitem axisOf(ProMdl model) { return {PRO_AXIS, 26, model}; }
};

matrixC4x4<double> placement(const std::vector<double>& rows) {
  matrixC4x4<double> made = matrixC4x4<double>::identity();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) made.at(r, c) = rows[3 * r + c];
  return made;
}

// The three positions of the coordinate tables: CSNEG's own placement, a translation and a turn of
// 90 degrees about X.
blockListT<matrixC4x4<double>> positions() {
  blockListT<matrixC4x4<double>> list;
  const double c30 = 0.8660254037844386;
  EXPECT_TRUE(list.add(placement({c30, -0.5, 0, 0.5, c30, 0, 0, 0, 1, -10, 5, -3})));
  EXPECT_TRUE(list.add(placement({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3})));
  EXPECT_TRUE(list.add(placement({1, 0, 0, 0, 0, 1, 0, -1, 0, 4, -5, 6})));
  return list;
}

// One table: each row patterns its own base feature of one part, and the saved part holds every
// pattern with its class and tree.
TEST_F(tkPatterns, TreesAreStoredWithTheirClassOnTheBaseFeature) {
  ProMdl model = part();
  const ProGeomitem axis = axisOf(model);
  ProSurface dtm1 = surface(model, 22), dtm2 = surface(model, 24);
  const ProFeature sketch = feature(model, u"SK1");
  struct caseS {
    const char16_t* base;
    ProPatternClass patternClass;
    std::function<ProError(const ProFeature*, ProPattern*)> create;
  };
  const std::vector<caseS> cases = {
      // Group status 0: a feature pattern with row 364 = 0; 1: a group pattern with 364 = 1.
      {u"BOSS", PRO_FEAT_PATTERN,
       [&](const ProFeature* base, ProPattern* out) { return CreateReferencePattern(model, base, out); }},
      {u"GBOSS", PRO_GROUP_PATTERN,
       [&](const ProFeature* base, ProPattern* out) { return CreateReferencePattern(model, base, out); }},
      // Steps 30 and -5 (5 with flag 1), counts 3.9 and 1.0 (3 and 1).
      {u"ROT1", PRO_FEAT_PATTERN,
       [&](const ProFeature* base, ProPattern* out) {
         return CreateRotationalPattern(model, base, &axis, 30, 3.9, -5, 1.0, out);
       }},
      // A count of 0.4 passes and writes 0.
      {u"ROT2", PRO_FEAT_PATTERN,
       [&](const ProFeature* base, ProPattern* out) {
         return CreateRotationalPattern(model, base, &axis, -45, 0.4, 2.5, 2, out);
       }},
      // A second direction of step 0.0 and count 0: flag 1, 0.0, 0.
      {u"LIN1", PRO_FEAT_PATTERN,
       [&](const ProFeature* base, ProPattern* out) {
         return CreateLinearPattern(model, base, dtm1, 12.5, 4, dtm2, 0.0, 0, out);
       }},
      {u"LIN2", PRO_FEAT_PATTERN,
       [&](const ProFeature* base, ProPattern* out) {
         return CreateLinearPattern(model, base, dtm1, -7.0, 2, dtm2, 3.0, 3, out);
       }},
      // The sketch selection at 447/2195.
      {u"CRV1", PRO_FEAT_PATTERN,
       [&](const ProFeature* base, ProPattern* out) { return CreateCurvePattern(base, &sketch, -2.5, out); }},
  };
  for (const caseS& c : cases) {
    const ProFeature base = feature(model, c.base);
    ProPattern made{};
    EXPECT_EQ(c.create(&base, &made), PRO_TK_NO_ERROR) << proetest::narrow(c.base);
    ProPattern stored{};
    EXPECT_EQ(ProFeaturePatternGet(&base, c.patternClass, &stored), PRO_TK_NO_ERROR)
        << proetest::narrow(c.base);
    EXPECT_EQ(made.type, PRO_PATTERN);
    EXPECT_EQ(made.id, stored.id) << proetest::narrow(c.base);
    ProFeature leader{};
    EXPECT_EQ(ProPatternLeaderGet(&made, &leader), PRO_TK_NO_ERROR);
    EXPECT_EQ(leader.id, base.id);
    EXPECT_TRUE(nothingLeft()) << proetest::narrow(c.base);
  }
  EXPECT_TRUE(savedAs(model, "trees.prt.expected"));
}

// Each missing handle and each zero value the checks test: -2 and nothing journaled.
TEST_F(tkPatterns, ArgumentChecksAnswerMinusTwoBeforeAnyToolkitCall) {
  ProMdl model = part();
  const ProGeomitem axis = axisOf(model);
  ProSurface dtm1 = surface(model, 22), dtm2 = surface(model, 24);
  const ProFeature base = feature(model, u"ROT1"), sketch = feature(model, u"SK1"),
                   cs0 = feature(model, u"CS0");
  const blockListT<matrixC4x4<double>> three = positions(), none;
  ProPattern out{};
  const std::vector<std::function<ProError()>> calls = {
      [&] { return CreateReferencePattern(model, nullptr, &out); },
      [&] { return CreateReferencePattern(model, &base, nullptr); },
      [&] { return CreateRotationalPattern(model, nullptr, &axis, 30, 3, 5, 1, &out); },
      [&] { return CreateRotationalPattern(model, &base, nullptr, 30, 3, 5, 1, &out); },
      [&] { return CreateRotationalPattern(model, &base, &axis, 30, 3, 5, 1, nullptr); },
      [&] { return CreateRotationalPattern(model, &base, &axis, 0.0, 3, 5, 1, &out); },
      [&] { return CreateRotationalPattern(model, &base, &axis, 30, 0.0, 5, 1, &out); },
      [&] { return CreateRotationalPattern(model, &base, &axis, 30, 3, 0.0, 1, &out); },
      [&] { return CreateRotationalPattern(model, &base, &axis, 30, 3, 5, 0.0, &out); },
      [&] { return CreateLinearPattern(model, nullptr, dtm1, 10, 2, dtm2, 5, 1, &out); },
      [&] { return CreateLinearPattern(model, &base, nullptr, 10, 2, dtm2, 5, 1, &out); },
      [&] { return CreateLinearPattern(model, &base, dtm1, 10, 2, nullptr, 5, 1, &out); },
      [&] { return CreateLinearPattern(model, &base, dtm1, 10, 2, dtm2, 5, 1, nullptr); },
      [&] { return CreateLinearPattern(model, &base, dtm1, 0.0, 2, dtm2, 5, 1, &out); },
      [&] { return CreateLinearPattern(model, &base, dtm1, 10, 0, dtm2, 5, 1, &out); },
      [&] { return CreateCurvePattern(nullptr, &sketch, 2, &out); },
      [&] { return CreateCurvePattern(&base, nullptr, 2, &out); },
      [&] { return CreateCurvePattern(&base, &sketch, 2, nullptr); },
      [&] { return CreateCurvePattern(&base, &sketch, 0.0, &out); },
      [&] { return CreateCoordinatePattern(model, nullptr, three, &out); },
      [&] { return CreateCoordinatePattern(model, &cs0, three, nullptr); },
      [&] { return CreateCoordinatePattern(model, &cs0, none, &out); },
  };
  const size_t before = journalLength();
  for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k](), PRO_TK_BAD_INPUTS) << k;
  EXPECT_EQ(journalLength(), before);
  EXPECT_TRUE(nothingLeft());
}

// Three positions under 369/560/891: instances 1 to 3, values a, b, c, x, y, z. CS0's values are
// all 0 or above, so its lines hold the positions' own; CSNEG's origin x (-10), y (5), z (-3) and
// angle 3 (-30) negate the lines' x, z and angle 3, and its own placement gives 0, 0, 30, 10, 5, 3.
TEST_F(tkPatterns, CoordinateTablesHoldOneLinePerPosition) {
  ProMdl model = part();
  for (const char16_t* name : {u"CS0", u"CSNEG"}) {
    const ProFeature cs = feature(model, name);
    ProPattern out{};
    EXPECT_EQ(CreateCoordinatePattern(model, &cs, positions(), &out), PRO_TK_NO_ERROR)
        << proetest::narrow(name);
    EXPECT_EQ(out.type, PRO_PATTERN);
    EXPECT_TRUE(nothingLeft()) << proetest::narrow(name);
  }
  // Five or seven dimensions: -1 and no pattern.
  for (const char16_t* name : {u"CS5", u"CS7"}) {
    const ProFeature cs = feature(model, name);
    ProPattern out{};
    EXPECT_EQ(CreateCoordinatePattern(model, &cs, positions(), &out), PRO_TK_GENERAL_ERROR)
        << proetest::narrow(name);
    EXPECT_EQ(ProFeaturePatternGet(&cs, PRO_FEAT_PATTERN, &out), PRO_TK_E_NOT_FOUND);
    EXPECT_TRUE(nothingLeft()) << proetest::narrow(name);
  }
  EXPECT_TRUE(savedAs(model, "coordinate.prt.expected"));
}

// A coordinate system made in session has its three angle dimensions, then its three offsets,
// the same on every visit.
TEST_F(tkPatterns, ACoordinateSystemVisitsItsSixDimensionsInAStableOrder) {
  ProMdl model = part();
  const ProFeature cs = feature(model, u"CS0");
  std::vector<std::vector<int>> visits;
  for (int k = 0; k < 2; ++k) {
    blockListT<ProDimension> dims;
    EXPECT_EQ(ProFeatureDimensionVisit(&cs, GetFeatureDimsCallback, nullptr, &dims), PRO_TK_NO_ERROR);
    visits.push_back(itemIds(dims));
  }
  EXPECT_EQ(visits[0], (std::vector<int>{36, 37, 38, 39, 40, 41}));
  EXPECT_EQ(visits[1], visits[0]);
  blockListT<ProDimension> five;
  const ProFeature cs5 = feature(model, u"CS5");
  EXPECT_EQ(ProFeatureDimensionVisit(&cs5, GetFeatureDimsCallback, nullptr, &five), PRO_TK_NO_ERROR);
  EXPECT_EQ(itemIds(five), (std::vector<int>{7, 8, 9, 10, 11}));
}

// The first failing toolkit status is returned unchanged, and nothing is left allocated.
TEST_F(tkPatterns, TheFirstFailingStatusIsReturnedAndEverythingIsFreed) {
  struct caseS {
    const char* operation;
    const char* function;
    int32_t call;
  };
  const std::vector<caseS> cases = {
      {"reference", "ProFeatureGroupStatusGet", 1},
      {"reference", "ProUtilElemtreeCreate", 1},
      {"reference", "ProPatternCreate", 1},
      {"reference", "ProFeaturePatternGet", 1},
      {"reference", "ProElementFree", 1},
      {"rotational", "ProMdlToModelitem", 1},
      {"rotational", "ProSelectionAlloc", 2},
      {"rotational", "ProFeatureGroupStatusGet", 1},
      {"rotational", "ProPatternCreate", 1},
      {"rotational", "ProFeaturePatternGet", 1},
      {"rotational", "ProSelectionFree", 1},
      {"linear", "ProSurfaceToGeomitem", 2},
      {"linear", "ProSelectionAlloc", 2},
      {"linear", "ProPatternCreate", 1},
      {"linear", "ProSelectionFree", 2},
      {"curve", "ProFeatureSelectionGet", 1},
      {"curve", "ProPatternCreate", 1},
      {"coordinate", "ProFeatureDimensionVisit", 1},
      {"coordinate", "ProSelectionAlloc", 4},
      {"coordinate", "ProUtilCollectFeatureGeomitems", 1},
      {"coordinate", "ProUtilElemtreeCreate", 1},
      {"coordinate", "ProUtilElemtreeElementGet", 1},
      {"coordinate", "ProUtilElemtreeCreate", 3},
      {"coordinate", "ProPatternCreate", 1},
      {"coordinate", "ProFeaturePatternGet", 1},
      {"coordinate", "ProSelectionFree", 5},
      {"coordinate", "ProElementFree", 1},
  };
  for (const caseS& c : cases) {
    const std::string name = std::string(c.operation) + " " + c.function + " " + std::to_string(c.call);
    restart();
    ProMdl model = part();
    const ProGeomitem axis = axisOf(model);
    ProSurface dtm1 = surface(model, 22), dtm2 = surface(model, 24);
    const ProFeature boss = feature(model, u"BOSS"), sketch = feature(model, u"SK1"),
                     cs = feature(model, u"CSNEG");
    quilProeControl()->addRule(c.function, c.call, PRO_TK_NOT_VALID);
    ProPattern out{};
    const std::string op = c.operation;
    ProError status = PRO_TK_NO_ERROR;
    if (op == "reference") status = CreateReferencePattern(model, &boss, &out);
    if (op == "rotational") status = CreateRotationalPattern(model, &boss, &axis, 30, 3, 5, 1, &out);
    if (op == "linear") status = CreateLinearPattern(model, &boss, dtm1, 10, 2, dtm2, 5, 1, &out);
    if (op == "curve") status = CreateCurvePattern(&boss, &sketch, 2, &out);
    if (op == "coordinate") status = CreateCoordinatePattern(model, &cs, positions(), &out);
    // A failing coordinate-system query (ProUtilCollectFeatureGeomitems) comes back through
    // GetCoordSystemFromFeature.
    EXPECT_NE(status, PRO_TK_NO_ERROR) << name;
    if (std::string(c.function) != "ProUtilCollectFeatureGeomitems") {
      EXPECT_EQ(status, PRO_TK_NOT_VALID) << name;
    }
    EXPECT_TRUE(nothingLeft()) << name;
    const bool created = std::string(c.function) == "ProFeaturePatternGet" ||
                         std::string(c.function) == "ProElementFree" ||
                         std::string(c.function) == "ProSelectionFree";
    const ProFeature& base = op == "coordinate" ? cs : boss;
    EXPECT_EQ(ProFeaturePatternGet(&base, PRO_FEAT_PATTERN, &out),
              created ? PRO_TK_NO_ERROR : PRO_TK_E_NOT_FOUND)
        << name;
  }
}

// The call texts, statuses and signature traces of each operation, and of a coordinate pattern
// whose creation fails.
TEST_F(tkPatterns, CallTextsAndTracesFollowTheToolkitConvention) {
  ProMdl model = part();
  const ProGeomitem axis = axisOf(model);
  ProSurface dtm1 = surface(model, 22), dtm2 = surface(model, 24);
  const ProFeature sketch = feature(model, u"SK1");
  ProPattern out{};
  const auto base = [&](const char16_t* name) { return feature(model, name); };
  struct caseS {
    const char* log;
    std::function<ProError()> run;
  };
  const std::vector<caseS> cases = {
      {"patterns-reference.log",
       [&] {
         const ProFeature f = base(u"GBOSS");
         return CreateReferencePattern(model, &f, &out);
       }},
      {"patterns-rotational.log",
       [&] {
         const ProFeature f = base(u"ROT1");
         return CreateRotationalPattern(model, &f, &axis, 30, 3.9, -5, 1.0, &out);
       }},
      {"patterns-linear.log",
       [&] {
         const ProFeature f = base(u"LIN1");
         return CreateLinearPattern(model, &f, dtm1, 12.5, 4, dtm2, 0.0, 0, &out);
       }},
      {"patterns-curve.log",
       [&] {
         const ProFeature f = base(u"CRV1");
         return CreateCurvePattern(&f, &sketch, -2.5, &out);
       }},
      {"patterns-coordinate.log",
       [&] {
         const ProFeature f = base(u"CS0");
         return CreateCoordinatePattern(model, &f, positions(), &out);
       }},
      {"patterns-coordinate-create-fails.log",
       [&] {
         const ProFeature f = base(u"CSNEG");
         quilProeControl()->addRule("ProPatternCreate", 0, PRO_TK_GENERAL_ERROR);
         return CreateCoordinatePattern(model, &f, positions(), &out);
       }},
  };
  for (const caseS& c : cases) {
    ProError status = PRO_TK_NO_ERROR;
    const std::string log = logText([&] { status = c.run(); });
    EXPECT_TRUE(logIs(c.log, log));
    EXPECT_TRUE(nothingLeft()) << c.log;
  }
}

}  // namespace
