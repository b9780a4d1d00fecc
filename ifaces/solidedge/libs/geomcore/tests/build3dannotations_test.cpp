// Face colours through the 3D driver against the Solid Edge stand-in and the simulated host: each
// case of build3dannotations.psx runs the driver over its part (IN, annotation sets on the three
// boxes of "threeboxes part.par") in a folder of its own, some with a failure rule; the run's
// error text (ERROR), the handler's log (LOG) and of the saved document the face styles (STYLES)
// and the styles of each feature's faces (FACES) are compared with the case's trees; a case's
// TEMPLATESTYLES replace the template's face styles. The face
// search is checked on its own against the same model.
#include "solidedge/build3dannotations.h"
#include "solidedge/seOccurrenceWalks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seFaces.h"
#include "solidedge/seModels.h"
#include "solidedge/seSketchProfiles.h"
#include "solidedge/segen3d.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dannotations.psx");
  return f;
}

struct colourCaseS {
  const char* name;  // the case of build3dannotations.psx
  // The call-th call of the member of the class fails with E_FAIL (none when class is null).
  const char* failingClass;
  const char* failingMember;
  int32_t failingCall;
};

void PrintTo(const colourCaseS& c, std::ostream* out) { *out << c.name; }

const colourCaseS colourCases[] = {
    // Only red: green and blue written as 0.
    {"RED_ONLY", nullptr, nullptr, 0},
    // Two faces of one colour share one style.
    {"SAME_COLOUR", nullptr, nullptr, 0},
    // Names in any case; only double properties count; numbers as %.14g writes them.
    {"ANY_CASE", nullptr, nullptr, 0},
    // No face at the point: nothing changes, no error.
    {"MISSES", nullptr, nullptr, 0},
    // A thread set passed over silently; annotations that are no colours.
    {"NOT_FACE_SETS", nullptr, nullptr, 0},
    // The first face's style put fails: logged, the next annotation still coloured.
    {"STYLE_FAILS", "Face", "Style", 1},
    // FACD texts that do not read are no colours.
    {"UNREAD", nullptr, nullptr, 0},
    // Styles of the template: one whose name differs in case only is not the colour's, one of the
    // same name is taken as it is.
    {"TEMPLATE_STYLES", nullptr, nullptr, 0},
    // Components beyond the single-precision range.
    {"OUT_OF_RANGE", nullptr, nullptr, 0},
};

// Of every feature of the saved document's models, in order, FEATURE with its FACESTYLES when it
// has one.
metaObjectC featureFaceStyles(metaTreePtrT saved) {
  metaObjectC faces = metaObjectC::create(mzComStringC("FACES"), true);
  for (metaTreePtrT model = metaops::firstChild(childNamed(saved, "MODELS")); model;
       model = metaops::nextSibling(model))
    for (metaTreePtrT kind = metaops::firstChild(model); kind; kind = metaops::nextSibling(kind))
      for (metaTreePtrT feature = metaops::firstChild(kind); feature;
           feature = metaops::nextSibling(feature)) {
        const metaObjectC seen(faces.addAttr(mzComStringC("FEATURE")), false);
        if (metaTreePtrT styles = childNamed(feature, "FACESTYLES"))
          (void)seen.insertAttr(nullptr, nullptr, styles, 1);
      }
  return faces;
}

class build3dAnnotationsTest : public seCaseFolderTest, public ::testing::WithParamInterface<colourCaseS> {
 protected:
  void SetUp() override {
    enterCaseFolder("build3dannotations", "threeboxes part.par");
    seStandinTest::SetUp();
  }
};

TEST_P(build3dAnnotationsTest, ColoursTheFacesAsTheCaseSays) {
  const colourCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  if (c.failingClass)
    seControl().addRule(c.failingClass, c.failingMember, c.failingCall, static_cast<int32_t>(E_FAIL));
  if (childNamed(fixture().caseNode(c.name), "TEMPLATESTYLES")) {
    // The template's face styles are the case's.
    const std::string path = (dir_ / "threeboxes part.par").string();
    const metaObjectC templ = readTree(path);
    metaObjectC(childNamed(templ.getThis(), "FACESTYLES"), false)
        .replaceAttrs(fixture().part(c.name, "TEMPLATESTYLES"), 1);
    ASSERT_EQ(templ.saveToFile(mzComStringC(path.c_str()), 1, 1), 1);
  }

  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  runCase(fixture(), c.name, seGen3dHandlers());

  EXPECT_EQ(log.messages("build3dannotations.cpp"), textsOf(childNamed(fixture().caseNode(c.name), "LOG")));
  const metaObjectC saved = readTree(dir_ / "out" / "plate.par");
  EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "FACESTYLES"), fixture().part(c.name, "STYLES")));
  EXPECT_TRUE(sameTree(featureFaceStyles(saved.getThis()).getThis(), fixture().part(c.name, "FACES")));
}

INSTANTIATE_TEST_SUITE_P(cases, build3dAnnotationsTest, ::testing::ValuesIn(colourCases),
                         [](const ::testing::TestParamInfo<colourCaseS>& info) {
                           return std::string(info.param.name);
                         });

// findFace against the three boxes: face k of the body's faces in build order (0: none), each box's
// six faces in the order bottom, top, then the sides at y 0, at its larger x, at y 1 and at its
// smaller x; some with a failure rule of the ray's face list.
enum class listRuleE { none, countFails, itemFails, itemAnswersNothing };

struct findCaseS {
  const char* what;
  vectorC3d<double> point;
  vectorC3d<double> direction;
  listRuleE rule;
  int32_t face;  // the face found, 0 none; -1 when E_POINTER is raised
};

const findCaseS findCases[] = {
    {"on the top face, the ray out of the box", {1, 0.5, 1}, {0, 0, 1}, listRuleE::none, 2},
    {"on the top face, the ray through the box", {1, 0.5, 1}, {0, 0, -1}, listRuleE::none, 2},
    // Three faces meet the ray at its origin: the first in build order.
    {"on the corner of three faces", {2, 1, 1}, {1, 1, 1}, listRuleE::none, 2},
    {"on the second box's end, the ray on to the third box", {5, 0.5, 0.5}, {1, 0, 0}, listRuleE::none, 10},
    {"within 1e-6 of the top face", {1, 0.5, 1 + 5e-7}, {0, 0, -1}, listRuleE::none, 2},
    {"above the top face, the ray through the box", {1, 0.5, 2}, {0, 0, -1}, listRuleE::none, 0},
    {"2e-6 above the top face", {1, 0.5, 1 + 2e-6}, {0, 0, -1}, listRuleE::none, 0},
    {"beside the boxes, the ray away from them", {1, 5, 0.5}, {0, 1, 0}, listRuleE::none, 0},
    {"the list's count does not read", {1, 0.5, 1}, {0, 0, 1}, listRuleE::countFails, 0},
    {"the list's item fails", {1, 0.5, 1}, {0, 0, 1}, listRuleE::itemFails, -1},
    {"the list's item answers nothing", {1, 0.5, 1}, {0, 0, 1}, listRuleE::itemAnswersNothing, -1},
};

// The three boxes opened, with their model and the body's faces in build order.
class seFindFaceTest : public seStandinTest {
 protected:
  void SetUp() override {
    seStandinTest::SetUp();
    part_ = documents::open(documents_.get(), _bstr_t((dataFolder + "/threeboxes part.par").c_str()));
    ASSERT_TRUE(part_);
    model_ = collection::item(document::models(part_.get()).get(), 1);
    all_ = body::faces(model::body(model_.get()).get(), 1);
  }
  void TearDown() override {
    seControl().reset();
    all_.reset();
    model_.reset();
    if (part_) document::close(part_.get());
    part_.reset();
    seStandinTest::TearDown();
  }

  dispPtrT part_;
  dispPtrT model_;
  dispPtrT all_;
};

TEST_F(seFindFaceTest, FindsTheFirstFaceTheRayMeetsAtThePoint) {
  for (const findCaseS& c : findCases) {
    seControl().reset();
    if (c.rule == listRuleE::countFails)
      seControl().addRule("FaceList", "Count", 0, static_cast<int32_t>(E_FAIL));
    if (c.rule == listRuleE::itemFails)
      seControl().addRule("FaceList", "Item", 0, static_cast<int32_t>(E_FAIL));
    if (c.rule == listRuleE::itemAnswersNothing) seControl().addNullResultRule("FaceList", "Item", 0);
    if (c.face < 0) {
      try {
        (void)meta3dComAnnotationSetsC::findFace(model_.get(), c.point, c.direction);
        ADD_FAILURE() << c.what << ": no exception";
      } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER) << c.what;
      }
      continue;
    }
    const dispPtrT found = meta3dComAnnotationSetsC::findFace(model_.get(), c.point, c.direction);
    if (c.face == 0) {
      EXPECT_FALSE(found) << c.what;
    } else {
      EXPECT_TRUE(isSameObject(found.get(), faces::item(all_.get(), c.face).get())) << c.what;
    }
  }
}

// The face item by name: the face interface of the result; a result without it is an empty face
// and success, an unknown member 1.
TEST_F(seFindFaceTest, CallsTheFaceItemByName) {
  const _variant_t third(3L);
  dispPtrT face;
  EXPECT_EQ(dispatchCallC().callFaceItem(all_.get(), _bstr_t(u"Item"), third, face), 0);
  EXPECT_TRUE(isSameObject(face.get(), faces::item(all_.get(), 3).get()));
  // The reference planes' items are no faces.
  dispPtrT plane;
  EXPECT_EQ(
      dispatchCallC().callFaceItem(document::refPlanes(part_.get()).get(), _bstr_t(u"Item"), third, plane),
      0);
  EXPECT_FALSE(plane);
  EXPECT_EQ(dispatchCallC().callFaceItem(all_.get(), _bstr_t(u"NoSuchMember"), third, face), 1);
  EXPECT_TRUE(face) << "a failed call leaves the result";
  EXPECT_EQ(dispatchCallC().callFaceItem(nullptr, _bstr_t(u"Item"), third, face), 1);
}

}  // namespace
