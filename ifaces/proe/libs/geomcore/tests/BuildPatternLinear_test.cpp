// The table-free linear and rotational patterns of the pattern builder on the stand-in
// (data/pattern/pattern.prt.1): their coordinate systems and axis made by the toolkit layer, the
// datum planes YZ_C and XZ_C through (30, 40, 0) handed out by the scripted seam as the planes it
// makes, and the patterns themselves the toolkit layer's own (passed through the seam) where the
// pattern is made; the seam's record, the stand-in's journal of the reorder and group calls and
// the saved model with its pattern compared as trees with data/pattern/.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "patternTestSupport.h"
#include "proe/ProE3dBuilders.h"

namespace {

using namespace proegeomtest;
using strings = std::vector<std::string>;

const strings referenceCalls = {"ProFeatureNumberGet", "ProFeatureReorder", "ProLocalGroupCreate"};

class tableFreePattern : public patternModelC {
 protected:
  // A fresh session and the record of BOSS with its sketch, coordinate system and datum plane.
  void start() {
    restart();
    partNode_ = fixture().input("TRANSLATE");
    const m3dPartC part(partNode_.getThis(), false);
    partData_ = std::make_unique<ProEPartDataC>(part);
    partData_->handle = model_;
    record_ = addRecord(*partData_, part.getItems().findFeatureByName(mzComStringC("BOSS")).getThis(),
                        {"SK_BOSS", "BOSS_CS", "BOSS_DTM"});
  }

 public:
  // The seam's planes: YZ_C and XZ_C, then their surfaces, each answer status 0 unless the
  // position of the answer (0 to 3) is the failing one.
  void answerPlanes(int32_t failing = -1, ProError status = PRO_TK_GENERAL_ERROR, bool sameSurface = false) {
    ProSurface yz = nullptr;
    ProSurface xz = nullptr;
    ASSERT_EQ(ProSurfaceInit(model_, 11, &yz), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSurfaceInit(model_, 13, &xz), PRO_TK_NO_ERROR);
    const auto answerOf = [&](int32_t position) { return position == failing ? status : PRO_TK_NO_ERROR; };
    tkseamScript::answer("CreatePlaneOnCsys", answerOf(0), feature("YZ_C"));
    tkseamScript::answer("CreatePlaneOnCsys", answerOf(1), feature("XZ_C"));
    tkseamScript::answerHandle("GetPlaneFromFeature", answerOf(2), yz);
    tkseamScript::answerHandle("GetPlaneFromFeature", answerOf(3), sameSurface ? yz : xz);
  }

 protected:
  int32_t linear() {
    return ProE3dPatternBuilderC::CreateLinearPattern(partData_.get(), matrixC4x4<double>::identity(),
                                                      {30.0, 40.0}, {1.0, 0.0}, {0.0, 1.0}, 25.0, 35.0, 3, 2,
                                                      record_);
  }
  int32_t rotational(double radius) {
    return ProE3dPatternBuilderC::CreateRotationalPattern(partData_.get(), matrixC4x4<double>::identity(),
                                                          {30.0, 40.0}, radius, 45.0, 8, 10.0, 1, record_);
  }

  metaObjectC partNode_;
  std::unique_ptr<ProEPartDataC> partData_;
  ProEBuiltFeatureC* record_ = nullptr;
};

// direction1 (1, 0) in an identity placement: the first coordinate system at (30, 40, 0) with the
// part's axes, its plane normal to X (the YZ plane); the second turned onto direction2. The four
// references come in front of SK_BOSS in the order they were made, the group holds the sub-features
// and then BOSS.
TEST_F(tableFreePattern, ALinearPatternStandsOnReferencesInFrontOfItsFirstSubFeature) {
  start();
  answerPlanes();
  tkseamScript::passThrough("CreateLinearPattern");
  EXPECT_EQ(linear(), 0);
  EXPECT_TRUE(sameTree(tkseamScript::calls(), fixture().part("LINEAR", "SEAM")));
  EXPECT_TRUE(journalIs(referenceCalls, "linear.journal"));
  EXPECT_TRUE(savedIs("linear.prt.expected"));
}

// The centre's coordinate system, its YZ and XZ planes and the axis where they meet (along Z
// through (30, 40, 0)); the radius changes nothing. The toolkit layer refuses an orthogonal step
// of 0.0, so the pattern has a step of 10.0 along the axis with a count of 1.
TEST_F(tableFreePattern, ARotationalPatternTurnsAboutTheAxisThroughTheCentreWhateverTheRadius) {
  start();
  answerPlanes();
  tkseamScript::passThrough("CreateRotationalPattern");
  EXPECT_EQ(rotational(5.0), 0);
  const metaObjectC firstCalls = copyTree(tkseamScript::calls());
  EXPECT_TRUE(sameTree(firstCalls.getThis(), fixture().part("ROTATIONAL", "SEAM")));
  EXPECT_TRUE(journalIs(referenceCalls, "rotational.journal"));
  EXPECT_TRUE(savedIs("rotational.prt.expected"));

  start();
  answerPlanes();
  tkseamScript::passThrough("CreateRotationalPattern");
  EXPECT_EQ(rotational(500.0), 0);
  EXPECT_TRUE(sameTree(tkseamScript::calls(), firstCalls.getThis()));
  EXPECT_TRUE(journalIs(referenceCalls, "rotational.journal"));
  EXPECT_TRUE(savedIs("rotational.prt.expected"));
}

// A failing step ends the operation with its status; no later step is called, what was made stays.
TEST_F(tableFreePattern, AFailingStepEndsThePatternWithItsStatus) {
  struct caseS {
    const char* label;
    bool rotationalPattern;
    std::function<void(tableFreePattern&)> arrange;
    ProError status;
    strings seamCalls;
    strings journal;
  };
  const auto rule = [](const char* function, int32_t call, ProError status) {
    return [=](tableFreePattern& t) {
      t.answerPlanes();
      quilProeControl()->addRule(function, call, status);
    };
  };
  const auto plane = [](int32_t failing, ProError status) {
    return [=](tableFreePattern& t) { t.answerPlanes(failing, status); };
  };
  const auto pattern = [](const char* operation, ProError status) {
    return [=](tableFreePattern& t) {
      t.answerPlanes();
      tkseamScript::answer(operation, status);
    };
  };
  const strings planes = {"CreatePlaneOnCsys", "CreatePlaneOnCsys"};
  const strings surfaces = {"CreatePlaneOnCsys", "CreatePlaneOnCsys", "GetPlaneFromFeature",
                            "GetPlaneFromFeature"};
  const strings firstSurface = {"CreatePlaneOnCsys", "CreatePlaneOnCsys", "GetPlaneFromFeature"};
  const strings reordered = {"ProFeatureNumberGet", "ProFeatureReorder"};
  for (const caseS& c : {
           caseS{"linear: the first coordinate system", false, rule("ProFeatureCreate", 1, -17), -17, {}, {}},
           caseS{
               "linear: the second coordinate system", false, rule("ProFeatureCreate", 2, -17), -17, {}, {}},
           caseS{"linear: the second plane", false, plane(1, PRO_TK_NOT_EXIST), PRO_TK_NOT_EXIST, planes, {}},
           caseS{"linear: the reorder", false, rule("ProFeatureReorder", 1, -17), -17, planes, reordered},
           caseS{"linear: the group", false, rule("ProLocalGroupCreate", 1, -17), -17, planes,
                 referenceCalls},
           caseS{"linear: the first plane's surface", false, plane(2, PRO_TK_NOT_EXIST), PRO_TK_NOT_EXIST,
                 firstSurface, referenceCalls},
           caseS{"linear: the pattern",
                 false,
                 pattern("CreateLinearPattern", -5),
                 -5,
                 {"CreatePlaneOnCsys", "CreatePlaneOnCsys", "GetPlaneFromFeature", "GetPlaneFromFeature",
                  "CreateLinearPattern"},
                 referenceCalls},
           caseS{"rotational: the coordinate system", true, rule("ProFeatureCreate", 1, -17), -17, {}, {}},
           caseS{"rotational: the second surface", true, plane(3, -17), -17, surfaces, {}},
           caseS{"rotational: the axis of two equal planes",
                 true,
                 [](tableFreePattern& t) { t.answerPlanes(-1, PRO_TK_NO_ERROR, true); },
                 PRO_TK_GENERAL_ERROR,
                 surfaces,
                 {}},
           caseS{"rotational: the group", true, rule("ProLocalGroupCreate", 1, -17), -17, surfaces,
                 referenceCalls},
           caseS{"rotational: the pattern",
                 true,
                 pattern("CreateRotationalPattern", -5),
                 -5,
                 {"CreatePlaneOnCsys", "CreatePlaneOnCsys", "GetPlaneFromFeature", "GetPlaneFromFeature",
                  "CreateRotationalPattern"},
                 referenceCalls},
       }) {
    SCOPED_TRACE(c.label);
    start();
    c.arrange(*this);
    EXPECT_EQ(c.rotationalPattern ? rotational(5.0) : linear(), c.status);
    EXPECT_EQ(seamCallNames(), c.seamCalls);
    EXPECT_EQ(journalNames(referenceCalls), c.journal);
  }
  // Nothing to put the references in front of: no call at all.
  start();
  record_->childFeatureIdList.removeAll();
  EXPECT_EQ(linear(), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(rotational(5.0), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(seamCallNames(), strings{});
  EXPECT_EQ(journalNames({"ProFeatureCreate"}), strings{});
}

}  // namespace
