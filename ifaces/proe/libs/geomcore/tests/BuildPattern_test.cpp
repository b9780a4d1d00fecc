// The pattern builder through the generator's reader with a part's build data, on the Pro/TOOLKIT
// stand-in (data/pattern/pattern.prt.1: a feature BOSS made with a sketch, a coordinate system and
// a datum plane, a later feature and two datum planes through (30, 40, 0)) and the scripted seam,
// which passes the coordinate and reference patterns through to the toolkit layer's own where a
// build succeeds. The seam's record (the placements handed to the coordinate pattern, within 1e-9
// of the matrices worked out by hand in data/pattern/patterns.psx), the stand-in's journal of the
// group and reorder calls and the saved model with its patterns are compared as trees with
// data/pattern/.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "patternTestSupport.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"

namespace {

using namespace proegeomtest;

class patternBuilder : public patternModelC {
 protected:
  // The case's part with a built-feature record for the pattern's base feature (unless without),
  // the record holding BOSS with its sketch, a child that is no feature of the model, its
  // coordinate system and its datum plane.
  void prepare(const char* name, bool withRecord = true) {
    partNode_ = fixture().input(name);
    const m3dPartC part(partNode_.getThis(), false);
    partData_ = std::make_unique<ProEPartDataC>(part);
    partData_->handle = model_;
    if (!withRecord) return;
    const m3dFeatPatternC pattern(part.getItems().findFeatureByName(mzComStringC("P")).getThis(), false);
    const mzComStringC baseName = pattern.getBaseFeature().getName();
    const m3dFeatGenC base = part.getItems().findFeatureByName(baseName);
    ASSERT_TRUE(base.isValidObj()) << name;
    addRecord(*partData_, base.getThis(), {"SK_BOSS", nullptr, "BOSS_CS", "BOSS_DTM"});
  }
  // The pattern node run by the generator's reader; the stop text when the build stopped.
  std::string run() {
    const m3dPartC part(partNode_.getThis(), false);
    const metaTreePtrT pattern = part.getItems().findFeatureByName(mzComStringC("P")).getThis();
    try {
      reader_.exeNode(pattern, partData_.get(), 0);
    } catch (const build3dErrorC& error) {
      return metaops::utf8(error.message);
    }
    return "";
  }

  metaObjectC partNode_;
  std::unique_ptr<ProEPartDataC> partData_;
};

// The placements of each pattern sketch, handed to the coordinate pattern of BOSS_CS, and the
// reference pattern of BOSS; the group "Item" of the sketch, the plane and BOSS moved behind LATER.
TEST_F(patternBuilder, EachSketchPointGetsThePlacementWorkedOutByHand) {
  for (const char* name :
       {"TRANSLATE", "ROTATE", "ROTATE_TILTED", "ON_CENTRE", "NEAR_FULL_TURN", "DRILLING_BASE"}) {
    SCOPED_TRACE(name);
    restart();
    tkseamScript::passThrough("CreateCoordinatePattern");
    tkseamScript::passThrough("CreateReferencePattern");
    prepare(name);
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(sameTreeWithin(tkseamScript::calls(), fixture().part(name, "SEAM"), 1e-9));
    EXPECT_TRUE(journalIs(
        {"ProLocalGroupCreate", "ProGroupFeaturesCollect", "ProFeatureNumberGet", "ProFeatureReorder"},
        "group.journal"));
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
  // The coordinate system stays in its place; the group follows the last feature.
  EXPECT_TRUE(savedIs("moved.prt.expected"));
}

// A failing group, coordinate pattern or reference pattern stops the build with the one text, and
// nothing after it is called; so does a base feature that was never built, which names it.
TEST_F(patternBuilder, AFailingStepOrAMissingBaseRecordStopsTheBuild) {
  struct caseS {
    const char* label;
    const char* groupRule;  // a failing ProLocalGroupCreate
    ProError coordinate;    // the answers of the two patterns
    ProError reference;
    bool withRecord;
    std::vector<std::string> seamCalls;
    std::vector<std::string> groupCalls;
    std::vector<std::string> messages;
  };
  const std::string stopText = "Error during coordinate pattern creation.";
  for (const caseS& c : {
           caseS{"group", "ProLocalGroupCreate", 0, 0, true, {}, {"ProLocalGroupCreate"}, {}},
           caseS{"coordinate pattern",
                 nullptr,
                 PRO_TK_GENERAL_ERROR,
                 0,
                 true,
                 {"CreateCoordinatePattern"},
                 {"ProLocalGroupCreate", "ProFeatureReorder"},
                 {}},
           caseS{"reference pattern",
                 nullptr,
                 0,
                 PRO_TK_NOT_EXIST,
                 true,
                 {"CreateCoordinatePattern", "CreateReferencePattern"},
                 {"ProLocalGroupCreate", "ProFeatureReorder"},
                 {}},
           caseS{"no built record",
                 nullptr,
                 0,
                 0,
                 false,
                 {},
                 {},
                 {"Error: PatternBuilder: base feature not built: BOSS"}},
       }) {
    SCOPED_TRACE(c.label);
    restart();
    if (c.groupRule) quilProeControl()->addRule(c.groupRule, 1, PRO_TK_GENERAL_ERROR);
    tkseamScript::answer("CreateCoordinatePattern", c.coordinate);
    tkseamScript::answer("CreateReferencePattern", c.reference);
    prepare("TRANSLATE", c.withRecord);
    EXPECT_EQ(run(), stopText);
    EXPECT_EQ(seamCallNames(), c.seamCalls);
    EXPECT_EQ(journalNames({"ProLocalGroupCreate", "ProFeatureReorder"}), c.groupCalls);
    EXPECT_EQ(messages(), c.messages);
  }
}

// The type query of BOSS_CS fails: it is grouped with the others, and the coordinate pattern gets
// the work coordinate system as it started (id -1), there being no other coordinate-system child.
TEST_F(patternBuilder, AChildOfUnknownTypeIsGroupedAndNoCoordinateSystemIsFound) {
  restart();
  quilProeControl()->addRule("ProFeatureTypeGet", 2, PRO_TK_GENERAL_ERROR);
  tkseamScript::answer("CreateCoordinatePattern", PRO_TK_NO_ERROR);
  tkseamScript::answer("CreateReferencePattern", PRO_TK_NO_ERROR);
  prepare("TRANSLATE");
  EXPECT_EQ(run(), "");
  EXPECT_TRUE(sameTreeWithin(tkseamScript::calls(), fixture().part("TYPE_QUERY_FAILS", "SEAM"), 1e-9));
  EXPECT_TRUE(journalIs({"ProLocalGroupCreate"}, "group-type-fails.journal"));
}

// Tracing is on for the whole build: the builder's entry and exit, with the calls it logs between.
TEST_F(patternBuilder, TheBuilderIsTracedWithItsLoggedCalls) {
  restart();
  tkseamScript::passThrough("CreateCoordinatePattern");
  tkseamScript::passThrough("CreateReferencePattern");
  prepare("TRANSLATE");
  EXPECT_TRUE(logIs(
      "BuildPattern.cpp", [&] { EXPECT_EQ(run(), ""); }, "pattern-traced.log"));
}

}  // namespace
