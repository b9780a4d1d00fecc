// The plane members of the model object with the scripted toolkit seam making the datum planes:
// what the members hand the seam (data/construction/seam-*.psx) and what they leave in the model.
#include <gtest/gtest.h>

#include <string>

#include "proe/tkseamScript.h"
#include "wfgenConstructionSupport.h"

namespace {

using namespace wfgenconstructiontest;

class wfgenConstructionScripted : public constructionFixture {
 protected:
  void SetUp() override {
    constructionFixture::SetUp();
    tkseamScript::reset();
  }
  void TearDown() override {
    tkseamScript::reset();
    constructionFixture::TearDown();
  }
  // The seam's record equals data/construction/<name>.
  ::testing::AssertionResult seamCallsAre(const std::string& name) const {
    const std::string written = root_ + "seam.psx";
    if (tkseamScript::writeCalls(mzComStringC(written.c_str())) != 0)
      return ::testing::AssertionFailure() << "the record cannot be written";
    return sameTree(readTree(written).getThis(), readTree(constructionPath(name)).getThis());
  }
  // A datum plane of the name at the end of the model, as the seam's answer.
  static ProFeature datumPlane(ProMdl model, const char16_t* name) {
    ProFeature plane{};
    EXPECT_EQ(quilProeControl()->addFeature(model, 923, &plane), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProModelitemNameSet(&plane, name), PRO_TK_NO_ERROR);
    return plane;
  }
  static mzIDispatchC atTenTwentyThirty() {
    return scriptObject<transformProxyC>(
        std::array<transformProxyC::vectorT, 4>{{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}, {{10, 20, 30}}}});
  }
};

TEST_F(wfgenConstructionScripted, ThePlaneMemberLeavesACoordinateSystemAndTheNamedPlane) {
  const ProMdl model = frame();
  const mzIDispatchC object = scriptObject<ProEModelProxy>(model);
  // The seam's plane is made before the member runs: it stands before the member's coordinate
  // system in the model, which it would follow in a session that builds planes.
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datumPlane(model, u"PLANE_A"));
  const answerS made = callByName(object, "CreateAbsolutePlane", proxyKindMethod,
                                  {mzComVariantC("PLANE_A"), mzComVariantC(atTenTwentyThirty())});
  EXPECT_EQ(shown(made), "object ProEFeatureProxy");
  EXPECT_EQ(shown(getByName(made.result.toDispatch(), "Name")), "string PLANE_A");
  EXPECT_EQ(featuresOf(model), "979 CS0, 923 PLANE_A, 979 FEATURE_4");
  EXPECT_TRUE(seamCallsAre("seam-absolute-plane.psx"));
}

TEST_F(wfgenConstructionScripted, AnOffsetPlaneStandsOnTheAxisOfTheNamedCoordinateSystem) {
  const ProMdl model = frame();
  const mzIDispatchC object = scriptObject<ProEModelProxy>(model);
  const answerS csys = callByName(object, "CreateAbsoluteCsys", proxyKindMethod,
                                  {mzComVariantC("CS_SCRIPT"), mzComVariantC(atTenTwentyThirty())});
  ASSERT_EQ(shown(csys), "object ProEFeatureProxy");
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datumPlane(model, u"PLANE_B"));
  const answerS made = callByName(
      object, "CreateOffsetPlane", proxyKindMethod,
      {mzComVariantC("PLANE_B"), mzComVariantC(csys.result), mzComVariantC(2), mzComVariantC(7.5)});
  EXPECT_EQ(shown(made), "object ProEFeatureProxy");
  EXPECT_EQ(shown(getByName(made.result.toDispatch(), "Name")), "string PLANE_B");
  // A failing plane answers empty.
  const answerS failed = callByName(
      object, "CreateOffsetPlane", proxyKindMethod,
      {mzComVariantC("PLANE_C"), mzComVariantC(csys.result), mzComVariantC(0), mzComVariantC(1.0)});
  EXPECT_EQ(shown(failed), "empty");
  EXPECT_TRUE(seamCallsAre("seam-offset-plane.psx"));
}

}  // namespace
