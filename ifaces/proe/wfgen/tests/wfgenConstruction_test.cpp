// The model object's construction members called by name as a host script calls them, on the
// Pro/TOOLKIT stand-in with the toolkit seam the generator programs link: coordinate systems at a
// script's transform, the plane member's unnamed coordinate system and its plane, offset planes and
// user-defined features.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLastError.h"
#include "proe/tkCsys.h"
#include "wfgenConstructionSupport.h"

namespace {

using namespace wfgenconstructiontest;

// Wraps a model or four vectors in script objects, so that the tests reach the construction
// members by name only.
class wfgenConstruction : public constructionFixture {
 protected:
  static mzIDispatchC modelObject(ProMdl model) { return scriptObject<ProEModelProxy>(model); }
  static mzIDispatchC transform(const std::array<transformProxyC::vectorT, 4>& vectors) {
    return scriptObject<transformProxyC>(vectors);
  }
  // The transform of the axes (1, 0, 0), (0, 1, 0), (0, 0, 1) at (10, 20, 30).
  static mzIDispatchC atTenTwentyThirty() {
    return transform({{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}, {{10, 20, 30}}}});
  }
};

// The placement of the coordinate-system feature a member answered, as text rows.
std::string placementOf(const mzIDispatchC& featureObject) {
  // Asks the script object for its native pointer to reach the C++ feature behind it. Each step
  // that can fail answers a text of its own, so a failed comparison shows how far it came.
  mzComPtrC native;
  if (!featureObject.isValid() || featureObject->queryInterface(mzIComNativePointer::iid(), native) != 0)
    return "no feature";
  void* pointer = nullptr;
  // The class name is passed because the answer is an untyped pointer, and the cast below is right
  // only for a ProEFeatureProxy. Both the status and the pointer are checked before it is used.
  if (static_cast<mzIComNativePointer*>(native.iface())
              ->getNativePointer(mzComStringC("ProEFeatureProxy"), proxyModuleMarker(), pointer) != 0 ||
      !pointer)
    return "not a feature";
  const auto* proxy = static_cast<const ProEFeatureProxy*>(pointer);
  ProMatrix matrix{};
  if (GetCsysFeatureMatrix(proxy->feature(), matrix) != PRO_TK_NO_ERROR) return "no placement";
  std::string text;
  for (const auto& row : matrix) {
    text += "(";
    for (int column = 0; column < 4; ++column) {
      // Values closer to zero than 1e-9 are written as 0, which also turns a negative zero into
      // "0" and keeps the text stable.
      const double value = std::abs(row[column]) < 1e-9 ? 0.0 : row[column];
      text += (column ? " " : "") + mzComStringC::number(value, 'g', 12).toStdString();
    }
    text += ")";
  }
  return text;
}

// The vectors x, y, z and t become the four rows of the matrix, with 0, 0, 0 and 1 in the last
// column. For the quarter turn x is (0, 1, 0) and gives the row "(0 1 0 0)", and the origin (1, 2,
// 3) gives "(1 2 3 1)".
TEST_F(wfgenConstruction, ACoordinateSystemIsPlacedByTheTransformsAxesAndOrigin) {
  struct caseS {
    const char* label;
    std::array<transformProxyC::vectorT, 4> vectors;
    const char* placement;
  };
  const caseS cases[] = {
      {"the axes at (10, 20, 30)",
       {{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}, {{10, 20, 30}}}},
       "(1 0 0 0)(0 1 0 0)(0 0 1 0)(10 20 30 1)"},
      {"turned a quarter about Z",
       {{{{0, 1, 0}}, {{-1, 0, 0}}, {{0, 0, 1}}, {{1, 2, 3}}}},
       "(0 1 0 0)(-1 0 0 0)(0 0 1 0)(1 2 3 1)"},
  };
  for (const caseS& c : cases) {
    // Every case needs a model without the feature of the case before, as the feature list below
    // allows just CS0 and one CS_SCRIPT.
    fresh();
    const ProMdl model = frame();
    const answerS made = callByName(modelObject(model), "CreateAbsoluteCsys", proxyKindMethod,
                                    {mzComVariantC("CS_SCRIPT"), mzComVariantC(transform(c.vectors))});
    EXPECT_EQ(shown(made), "object ProEFeatureProxy") << c.label;
    EXPECT_EQ(placementOf(made.result.toDispatch()), c.placement) << c.label;
    EXPECT_EQ(shown(getByName(made.result.toDispatch(), "Name")), "string CS_SCRIPT") << c.label;
    EXPECT_EQ(featuresOf(model), "979 CS0, 979 CS_SCRIPT") << c.label;
  }
}

// The call still makes a coordinate system when y is left out. Its second row is then the
// identity's (0 1 0 0), so the placement looks like that of a complete transform and only the last
// error tells the difference.
TEST_F(wfgenConstruction, AVectorThatCannotBeReadKeepsTheIdentityRowAndLeavesItsError) {
  const ProMdl model = frame();
  const mzIDispatchC withoutY = transform({{{{1, 0, 0}}, std::nullopt, {{0, 0, 1}}, {{10, 20, 30}}}});
  // An error left by earlier code must not be mistaken for the one expected here.
  mzComGetLastErrorSlot()->detach();
  const answerS made = callByName(modelObject(model), "CreateAbsoluteCsys", proxyKindMethod,
                                  {mzComVariantC("CS_Y"), mzComVariantC(withoutY)});
  const mzComPtrT<mzIException> error = mzComGetLastError();
  ASSERT_TRUE(error.isValid());
  mzComStringC source, description;
  (void)error->getSource(source);
  (void)error->getDescription(description);
  EXPECT_EQ(source.toStdString(), "Invoke");
  EXPECT_EQ(description.toStdString(), "Call on NULL object");
  EXPECT_EQ(placementOf(made.result.toDispatch()), "(1 0 0 0)(0 1 0 0)(0 0 1 0)(10 20 30 1)");
  // Clears the error again so that it does not reach later tests.
  mzComGetLastErrorSlot()->detach();
}

// The member takes an object as its second argument, and 5 is none. The unchanged feature list
// shows that nothing was made before the call failed.
TEST_F(wfgenConstruction, ANumberForTheTransformFailsTheCallBeforeTheMemberRuns) {
  const ProMdl model = frame();
  const answerS made = callByName(modelObject(model), "CreateAbsoluteCsys", proxyKindMethod,
                                  {mzComVariantC("CS_N"), mzComVariantC(5)});
  EXPECT_NE(made.status, 0u);
  // Only the start of the message is compared, which leaves open how the parameter is named.
  EXPECT_NE(descriptionOf(made.exception).find("type mismatch on parameter "), std::string::npos)
      << descriptionOf(made.exception);
  EXPECT_EQ(featuresOf(model), "979 CS0");
}

// The coordinate system comes before the plane in the feature list because the plane is built on
// it. The member answers one object, though it adds two features to the model.
TEST_F(wfgenConstruction, ThePlaneMemberMakesItsCoordinateSystemAndTheNamedPlaneOnIt) {
  const ProMdl model = frame();
  const answerS made = callByName(modelObject(model), "CreateAbsolutePlane", proxyKindMethod,
                                  {mzComVariantC("PLANE_A"), mzComVariantC(atTenTwentyThirty())});
  EXPECT_EQ(shown(made), "object ProEFeatureProxy");
  // The new coordinate system has the session's default name, the plane the member's.
  EXPECT_EQ(featuresOf(model), "979 CS0, 979 FEATURE_3, 923 PLANE_A");
}

// The object passed for the coordinate system offers nothing but a "Name", and no feature of the
// model is called CS_ELSEWHERE. The member answers the empty value and leaves the model as it was.
TEST_F(wfgenConstruction, AnOffsetPlaneOnACoordinateSystemTheModelDoesNotHaveIsEmpty) {
  const ProMdl model = frame();
  const answerS made =
      callByName(modelObject(model), "CreateOffsetPlane", proxyKindMethod,
                 {mzComVariantC("PLANE_B"), mzComVariantC(scriptObject<namedProxyC>("CS_ELSEWHERE")),
                  mzComVariantC(2), mzComVariantC(5.0)});
  EXPECT_EQ(shown(made), "empty");
  EXPECT_EQ(featuresOf(model), "979 CS0");
}

// The same template is copied to two places, so that one case gives a full path into a subfolder
// and another a bare file name. A placed feature answers 0, and a file that does not exist answers
// 1.
TEST_F(wfgenConstruction, AUserDefinedFeatureIsPlacedFromItsFolderAndUngrouped) {
  const std::string templates = std::string(QUIL_INST_DIR) + "/cad/proe/templates/";
  fs::create_directories(root_ + "udf");
  fs::copy_file(templates + "mass.gph", root_ + "udf/mass.gph");
  fs::copy_file(templates + "mass.gph", root_ + "mass.gph");
  struct caseS {
    const char* name;  // the case of journals.psx
    std::string file;
    const char* answer;
  };
  const caseS cases[] = {
      {"UDF_FOLDER", root_ + "udf/mass.gph", "int 0"},
      {"UDF_HERE", "mass.gph", "int 0"},
      {"UDF_MISSING", root_ + "udf/missing.gph", "int 1"},
  };
  for (const caseS& c : cases) {
    // Names the case in a failure of either check below.
    SCOPED_TRACE(c.name);
    fresh();
    const ProMdl model = frame();
    EXPECT_EQ(
        shown(callByName(modelObject(model), "InsertUDF", proxyKindMethod, {mzComVariantC(c.file.c_str())})),
        c.answer);
    // The recorded calls are compared as well, since the answer alone would not show how the
    // feature was placed and ungrouped.
    EXPECT_TRUE(journalIs(journals(), c.name));
  }
}

}  // namespace

namespace {

// The model object's own entries, in table order: calls with their argument counts and types
// (the feature results are named by the machinery's C++ type, left out here).
TEST(wfgenConstructionTable, TheModelObjectAddsFourCallsInOrder) {
  std::vector<std::string> rows;
  // The table has no stored length; an entry without an invoker ends it.
  for (const proxyMemberDescS* m = ProEModelProxy::descriptor.members; m->invoker; ++m) {
    const proxyTypeC* types = nullptr;
    proxyArgListC none;
    proxyArgEntryS result;
    // Called without an object or arguments, the invoker serves only to hand out its list of
    // types, which the loop below reads.
    m->invoker(nullptr, none, result, &types, 0);
    std::string row =
        std::string(m->name) + " " + std::to_string(m->kind) + " " + std::to_string(m->argumentCount) + " (";
    // The first type is the result's and is skipped. The argument types follow it up to an entry
    // without a type, with a comma before each but the first.
    for (const proxyTypeC* t = types + 1; t->type; ++t)
      row += (t == types + 1 ? "" : ",") + t->getName().toStdString();
    rows.push_back(row + ")");
  }
  // A row holds the name, kind, argument count and argument types, so "CreateOffsetPlane 1 4" is
  // an entry of kind 1 with four arguments. Reordering the table or changing a signature fails
  // here.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "CreateAbsoluteCsys 1 2 (string,object)", "CreateAbsolutePlane 1 2 (string,object)",
                      "CreateOffsetPlane 1 4 (string,object,int,double)", "InsertUDF 1 1 (string)"}));
}

}  // namespace
