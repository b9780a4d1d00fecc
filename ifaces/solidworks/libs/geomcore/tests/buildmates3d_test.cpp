// The mate primitives against a stand-in assembly (data/mates/Top.sldasm: Part-1, the
// sub-assembly Sub-1 holding Sub-1/Part-1, and Part-2, each part with the reference geometry of a
// connection point CP1): component lookup by member path, single distance and angle mates, the
// placement check that takes a moving mate back, the axis angle tries and the helpers; the
// stand-in's journal, cut to the calls that matter, and the written assembly compared with the
// expected files of data/mates.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "solidworks/buildmates3d.h"
#include "solidworks/swPart.h"
#include "solidworks/swPlacement.h"
#include "swMatesSupport.h"
#include "swPlacementSupport.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;

const std::set<std::string> mateCalls{
    "SelectByNameReplacing", "SelectByNameAdding",        "AddMate3",     "SetFlag",       "ResetSelection",
    "SelectByID2",           "DeleteSelectionWithOption", "PutTransform", "ForceRebuild3", "GetSolveState"};

// A transform array of the stand-in: rotation rows, translation, then 1 0 0 0.
std::vector<double> moved(double x, double y, double z) {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z, 1, 0, 0, 0};
}

class swMatePrimitivesTest : public swlinktest::swPlacementTest {
 protected:
  void SetUp() override {
    swPlacementTest::SetUp();
    neutral_ = metaObjectC::createFromString(mzComStringC("ASSEMBLY( NAME(\"Top\") )"), true, 1);
    ASSERT_TRUE(neutral_.isValidObj());
    openFile(doc_, "mates/Top.sldasm");
    for (int32_t k = 1; k <= swtest::swControl().documentCount(); ++k) {
      heldC<ISwModelDoc> at;
      documentAt(k, at);
      if (same(at.p, doc_.p)) position_ = k;
    }
    ASSERT_GT(position_, 0);
    wrapper_ = std::make_unique<swAssemblyC>(neutral_.getThis(), false, true);
    wrapper_->detached = 1;  // its lists release what the test stored
    doc_->AddRef();
    wrapper_->modelDoc.reset(doc_.p);
    for (const swPtrC<ISwComponent>& component : componentsOf(doc_.p))
      ASSERT_TRUE(wrapper_->components.add(asDispatch(component.get())));
    components_ = componentsOf(doc_.p);
    ASSERT_EQ(components_.size(), 3u);
    assembly_ = swcom::queryAs<ISwAssemblyDoc>(doc_.p);
    for (const swPtrC<ISwComponent>& component : components_)
      initial_.push_back(componentTransform(component.get()));
    swtest::swControl().reset();
  }
  void TearDown() override {
    wrapper_.reset();
    swPlacementTest::TearDown();
  }
  static void placement(int32_t call, const char* component, const std::vector<double>& transform,
                        int32_t state) {
    swtest::swControl().addPlacementRule(call, component, transform.data(),
                                         static_cast<int32_t>(transform.size()), state);
  }
  ::testing::AssertionResult journalIs(const std::string& expected) {
    return swlinktest::journalCutAs(at("cut.journal"), mateCalls, "mates/" + expected);
  }
  size_t calls(const std::string& member) {
    size_t n = 0;
    for (const std::string& called : members()) n += called == member;
    return n;
  }
  swPtrC<IDispatch> distanceMate(double value, double limit1, double limit2, bool flag) {
    return swmates::addMateByNames(doc_.p, assembly_.get(), mzComStringC("CP1 XY@Part-2@Top"),
                                   mzComStringC("PLANE"), mzComStringC("CP1 XY@Part-1@Top"),
                                   mzComStringC("PLANE"), value, limit1, limit2, 5, 1, flag);
  }
  bool verify(IDispatch* mate) {
    return swmates::verifyMatePlacement(mate, components_[0].get(), components_[2].get(), initial_[0],
                                        initial_[2], *wrapper_, initial_);
  }

  metaObjectC neutral_;
  heldC<ISwModelDoc> doc_;
  int32_t position_ = 0;
  std::unique_ptr<swAssemblyC> wrapper_;
  std::vector<swPtrC<ISwComponent>> components_;
  swPtrC<ISwAssemblyDoc> assembly_;
  swmates::transformListT initial_;
};

TEST_F(swMatePrimitivesTest, MemberPathsNameComponentsByLevelAndAnIndexOutOfRangeNamesNone) {
  struct caseS {
    const char* path;
    const char16_t* name;  // the component's own name; empty: none found
    const char* selection;
  };
  const caseS cases[] = {
      {"1", u"Part-1", "Part-1@Top"},
      {"2", u"Sub-1", "Sub-1@Top"},
      {"3", u"Part-2", "Part-2@Top"},
      {"1@2", u"Sub-1/Part-1", "Sub-1@Top/Part-1@Sub"},
      {"0", u"", ""},
      {"9", u"", ""},
      {"4", u"", ""},
      {"2@2", u"", ""},
      {"1@1", u"", ""},
      {"", u"", ""},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.path);
    swPtrC<ISwComponent> component;
    mzComStringC selection("left over");
    swmates::findMateComponent(assembly_.get(), memberPath(mzComStringC(c.path)), mzComStringC("Top"),
                               component, selection);
    EXPECT_EQ(selection, mzComStringC(c.selection));
    ASSERT_EQ(static_cast<bool>(component), *c.name != 0);
    if (!component) continue;
    BSTR name = nullptr;
    ASSERT_EQ(component->GetName(&name), S_OK);
    EXPECT_EQ(swtest::text(name), c.name);
    SysFreeString(name);
  }
}

TEST_F(swMatePrimitivesTest, ComponentFeaturesAreTheReferenceFeaturesInOrder) {
  for (int32_t n = 0; n < 4; ++n) {
    const swPtrC<ISwComponent> component = swmates::findComponentFeature(doc_.p, n);
    ASSERT_EQ(static_cast<bool>(component), n < 3) << n;
    if (component) {
      EXPECT_TRUE(same(component.get(), components_[static_cast<size_t>(n)].get())) << n;
    }
  }
}

TEST_F(swMatePrimitivesTest, DistanceMatesTakeTheMagnitudeAndOrderTheirLimits) {
  struct caseS {
    const char* name;
    double value, limit1, limit2;
    bool flag;
  };
  // -5: mated as 5 with the flag false; limits 7 and 3 passed as upper 7 and lower 3; equal limits
  // 4 and 4 become the value; -0.00005 is not negative enough to change anything.
  const caseS cases[] = {{"negative", -5, -5, -5, true},
                         {"limits", 6, 7, 3, true},
                         {"equal", 6, 4, 4, false},
                         {"small", -0.00005, -0.00005, -0.00005, true}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().reset();
    EXPECT_TRUE(distanceMate(c.value, c.limit1, c.limit2, c.flag));
    EXPECT_TRUE(journalIs(std::string("distance-") + c.name + ".journal"));
  }
  EXPECT_TRUE(writtenAs(position_, "mates/distances.sldasm"));
}

TEST_F(swMatePrimitivesTest, AngleMatesAreMadeInRadiansFromTheirDifferenceTo180) {
  struct caseS {
    const char* name;
    double angle, limit1, limit2;
  };
  // 180 is 0 radians, 179.99995 the radians of 0.00005 degrees, 90 half pi; limits 120 and 60 in
  // radians, upper first; equal limits the radian angle.
  const caseS cases[] = {{"180", 180, 180, 180},
                         {"179.99995", 179.99995, 179.99995, 179.99995},
                         {"90", 90, 120, 60},
                         {"190", 190, 5, 5}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().reset();
    const swPtrC<IDispatch> mate = swmates::addAngleMate(
        doc_.p, assembly_.get(), mzComStringC("CP1 YZ@Part-2@Top"), mzComStringC("PLANE"),
        mzComStringC("CP1 YZ@Part-1@Top"), mzComStringC("PLANE"), c.angle, c.limit1, c.limit2, 1, false);
    EXPECT_TRUE(mate);
    EXPECT_TRUE(journalIs(std::string("angle-") + c.name + ".journal"));
  }
}

TEST_F(swMatePrimitivesTest, APlacementCheckKeepsAMateThatMovesNothingAndTakesBackOneThatDoes) {
  struct caseS {
    const char* name;
    const char* component;  // the component the mate's rule names, with its state
    int32_t state;
    bool moves;  // Part-2 moved by 0.001 in x and Sub-1 by 2 in z
    bool accepted;
  };
  const caseS cases[] = {{"still", "", 2, false, true},
                         {"state3", "components.3", 3, false, true},
                         {"moved", "components.3", 2, true, false},
                         {"state4", "components.1", 4, false, false},
                         {"state1", "components.3", 1, false, false}};
  // Part-2's own rotation, its origin moved from x 2 to 2.001.
  const std::vector<double> partMoved{0, 1, 0, -1, 0, 0, 0, 0, 1, 2.001, 0, 0, 1, 0, 0, 0};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().reset();
    // Sub-1 moves too, so that every component is put back, not only the two of the mate.
    placement(1, c.component, c.moves ? partMoved : std::vector<double>(), c.state);
    if (c.moves) placement(1, "components.2", moved(0, 0, 7), 2);
    const swPtrC<IDispatch> mate = distanceMate(1, 1, 1, true);
    ASSERT_TRUE(mate);
    EXPECT_EQ(verify(mate.get()), c.accepted);
    EXPECT_TRUE(journalIs(std::string("verify-") + c.name + ".journal"));
    EXPECT_TRUE(writtenAs(position_, std::string("mates/verify-") + c.name + ".sldasm"));
    // Each case starts from the assembly without mates.
    if (c.accepted) swmates::deleteMateByName(doc_.p, mate.get());
  }
}

TEST_F(swMatePrimitivesTest, APlacementCheckWithoutAMateAnswersFalseAndCallsNothing) {
  EXPECT_FALSE(verify(nullptr));
  EXPECT_TRUE(members().empty());
}

TEST_F(swMatePrimitivesTest, AxisAngleMatesAreTriedWhileTheSecondComponentIsSolved) {
  // Part-2 reports state 3 before any mate: no mate at all.
  swtest::swControl().addResultRule("SwComponent", "GetSolveState", 0, 3);
  EXPECT_FALSE(swmates::addAxisAngleMate(mzComStringC("CP1 X@Part-2@Top"), mzComStringC("CP1 X@Part-1@Top"),
                                         30, components_[0].get(), components_[2].get(), initial_[0],
                                         initial_[2], *wrapper_, initial_));
  EXPECT_EQ(calls("AddMate3"), 0u);
  // Rejected twice (Part-2 moved), then accepted: options 0, 0, 1 with the flags false, true, false.
  swtest::swControl().reset();
  placement(1, "components.3", moved(3, 0, 0), 2);
  placement(2, "components.3", moved(3, 0, 0), 2);
  EXPECT_TRUE(swmates::addAxisAngleMate(mzComStringC("CP1 X@Part-2@Top"), mzComStringC("CP1 X@Part-1@Top"),
                                        30, components_[0].get(), components_[2].get(), initial_[0],
                                        initial_[2], *wrapper_, initial_));
  EXPECT_TRUE(journalIs("axis-angle.journal"));
  EXPECT_TRUE(writtenAs(position_, "mates/axis-angle.sldasm"));
}

TEST_F(swMatePrimitivesTest, AMissingComponentDocumentOrAssemblyInterfaceRaisesEPointer) {
  const auto status = [](auto&& body) {
    try {
      body();
    } catch (const _com_error& error) {
      return error.Error();
    }
    return S_OK;
  };
  EXPECT_EQ(status([&] {
              swPtrC<ISwComponent> component;
              mzComStringC selection;
              swmates::findMateComponent(nullptr, memberPath(mzComStringC("1")), mzComStringC("Top"),
                                         component, selection);
            }),
            E_POINTER);
  EXPECT_EQ(status([&] { (void)swmates::findComponentFeature(nullptr, 0); }), E_POINTER);
  EXPECT_EQ(status([&] {
              (void)swmates::addMateByNames(nullptr, assembly_.get(), mzComStringC("a"),
                                            mzComStringC("PLANE"), mzComStringC("b"), mzComStringC("PLANE"),
                                            0, 0, 0, 5, 0, true);
            }),
            E_POINTER);
  EXPECT_EQ(status([&] {
              (void)swmates::addAngleMate(doc_.p, nullptr, mzComStringC("CP1 YZ@Part-2@Top"),
                                          mzComStringC("PLANE"), mzComStringC("CP1 YZ@Part-1@Top"),
                                          mzComStringC("PLANE"), 10, 10, 10, 0, false);
            }),
            E_POINTER);
  // A wrapper component that is missing, and a mate checked without a document.
  wrapper_->components[1] = swPtrC<IDispatch>();
  EXPECT_EQ(status([&] { swmates::restoreComponentTransforms(*wrapper_, initial_); }), E_POINTER);
  EXPECT_EQ(status([&] {
              (void)swmates::verifyMatePlacement(nullptr, nullptr, components_[2].get(), initial_[0],
                                                 initial_[2], *wrapper_, initial_);
            }),
            S_OK)
      << "no mate: nothing is looked at";
  EXPECT_EQ(status([&] {
              const swPtrC<IDispatch> mate = distanceMate(1, 1, 1, true);
              (void)swmates::verifyMatePlacement(mate.get(), nullptr, components_[2].get(), initial_[0],
                                                 initial_[2], *wrapper_, initial_);
            }),
            E_POINTER);
  wrapper_->modelDoc = swPtrC<ISwModelDoc>();
  EXPECT_EQ(status([&] {
              (void)swmates::addAxisAngleMate(mzComStringC("a"), mzComStringC("b"), 0, components_[0].get(),
                                              components_[2].get(), initial_[0], initial_[2], *wrapper_,
                                              initial_);
            }),
            E_POINTER);
}

// The extension's selection reached late-bound with eight arguments (the option left out) and
// with nine: the same member selects the same plane.
TEST_F(swMatePrimitivesTest, TheExtensionSelectionTakesItsOptionAsOptional) {
  heldC<ISwModelDocExtension> extension;
  ASSERT_EQ(doc_->Extension(extension.out()), S_OK);
  OLECHAR* name = const_cast<OLECHAR*>(u"SelectByID2");
  DISPID id = 0;
  ASSERT_EQ(extension->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  for (const bool withOption : {false, true}) {
    SCOPED_TRACE(withOption);
    _variant_t result;
    const _variant_t plane(u"CP1 XY@Part-1@Top"), type(u"PLANE"), zero(0.0), replace(false), mark(1L),
        callout(static_cast<IDispatch*>(nullptr)), option(0L);
    const HRESULT status =
        withOption
            ? QuilCadWin::callByIdStatus(extension.p, id, DISPATCH_METHOD,
                                         {plane, type, zero, zero, zero, replace, mark, callout, option},
                                         result)
            : QuilCadWin::callByIdStatus(extension.p, id, DISPATCH_METHOD,
                                         {plane, type, zero, zero, zero, replace, mark, callout}, result);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_NE(result.boolVal, VARIANT_FALSE);
  }
}

TEST(swMateHelpers, VectorAnglesAndTransformComparisons) {
  struct angleS {
    vectorC3d<double> a, b;
    double degrees;
  };
  const double c = 0.99995, s = std::sqrt(1 - c * c);
  const angleS angles[] = {
      {{1, 0, 0}, {c, s, 0}, 0},  {{1, 0, 0}, {-c, s, 0}, 180}, {{1, 0, 0}, {0.5, std::sqrt(0.75), 0}, 60},
      {{0, 0, 1}, {0, 1, 0}, 90}, {{1, 0, 0}, {-1, 0, 0}, 180}, {{0, 1, 0}, {0, 1, 0}, 0}};
  for (const angleS& a : angles)
    EXPECT_NEAR(swmates::vectorAngleDegrees(a.a, a.b), a.degrees, 1e-9) << a.degrees;

  struct equalS {
    int32_t element;  // changed element (row * 4 + column)
    double by;
    bool equal;
  };
  // Within 0.0001 in the first three columns of each row; the fourth column is not compared.
  const equalS equals[] = {{0, 0.0001, true}, {0, 0.00011, false}, {7, 0.5, true},     {13, -0.0002, false},
                           {3, 9.0, true},    {15, 9.0, true},     {6, 0.00009, true}, {10, 0.001, false}};
  const matrixC4x4<double> base = matrixC4x4<double>::identity();
  for (const equalS& e : equals) {
    matrixC4x4<double> other = base;
    other[e.element] += e.by;
    EXPECT_EQ(swmates::transformsEqual(base, other), e.equal) << e.element << " " << e.by;
  }
}

}  // namespace
