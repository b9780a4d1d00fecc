// The features of a part against the Solid Edge stand-in.
//
// Threads: each case of build3dfeatures.psx holds a neutral part (IN) whose thread annotations are
// tried on extruded cylinders the test makes through the automation interface (one feature record
// each, threads tried after each as the feature handlers do); the journal of the thread step's
// calls (SOLIDEDGE) and the threads each record keeps (RECORD) are compared with the case's trees.
#include "geomcore/build3dfeatures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "geomcore/seFeatureMembers.h"
#include "geomcore/seHoleFeature.h"
#include "geomcore/sePartMembers.h"
#include "geomcore/seSketchProfiles.h"
#include "seStandinTestSupport.h"

namespace {

using namespace secomtools;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dfeatures.psx");
  return f;
}

// A cylinder about (x, y) on the XY plane, extruded along Z.
struct cylinderS {
  double x, y, radius, depth;
};

// The cylinder as the part's next extruded protrusion (the first one makes the part's model).
dispPtrT extrudedCylinder(gen3dPartC& part, const cylinderS& c) {
  IDispatch* doc = part.document.get();
  const dispPtrT plane = collection::item(document::refPlanes(doc).get(), 1);
  const dispPtrT profiles = profileSet::profiles(profileSets::add(document::profileSets(doc).get()).get());
  const dispPtrT profile = profiles::add(profiles.get(), plane.get());
  (void)elements2d::addCircle(profile::circles2d(profile.get()).get(), c.x, c.y, c.radius);
  (void)profile::end(profile.get(), 1);
  SAFEARRAY* array = nullptr;
  collectProfiles(profiles.get(), array);
  const featureProfilesS given{1, &array, 1};
  featureExtentS first;
  first.type = 13;
  first.side = 2;
  first.extent = c.depth;
  dispPtrT made;
  if (!part.model) {
    part.model =
        models::addFiniteExtrudedProtrusion(document::models(doc).get(), given, first, featureExtentS());
    made = collection::item(model::extrudedProtrusions(part.model.get()).get(), 1);
  } else {
    made = extrudedFeatures::addFinite(model::extrudedProtrusions(part.model.get()).get(), given, first,
                                       featureExtentS());
  }
  (void)SafeArrayDestroy(array);
  return made;
}

enum class injectE { none, twoParams, unsound, planarFace };

struct threadCaseS {
  const char* name;  // the case of build3dfeatures.psx; its items are the features, in order
  std::vector<cylinderS> cylinders;
  injectE inject;
};

void PrintTo(const threadCaseS& c, std::ostream* out) { *out << c.name; }

const cylinderS kCylinder{0.0, 0.0, 0.005, 0.02};

const threadCaseS threadCases[] = {
    // The thread along the cylinder's side from its bottom to its top: the top edge.
    {"END_EDGE", {kCylinder}, injectE::none},
    // The end point on no edge: the bottom edge of the start point.
    {"START_EDGE", {kCylinder}, injectE::none},
    // The midpoint at the angle 0, on the bound of the face's parameter range.
    {"RANGE_BOUNDARY", {kCylinder}, injectE::none},
    // The midpoint off the cylinder, on a planar face attached after it: its type is read, no more.
    {"PLANAR_FACE", {kCylinder}, injectE::planarFace},
    // The top edge answers two parameters for the end point: the bottom edge of the start point.
    {"TWO_PARAMETERS", {kCylinder}, injectE::twoParams},
    // The thread's status is not sound: deleted again, not kept.
    {"UNSOUND", {kCylinder}, injectE::unsound},
    // A part without thread annotations: no hole data.
    {"NO_ANNOTATIONS", {kCylinder}, injectE::none},
    // A part without features: nothing, not even hole data.
    {"NO_FEATURES", {}, injectE::none},
    // Two annotations over two cylinders: each tried after each feature, each landing on its own.
    {"TWO_BY_TWO", {kCylinder, {0.02, 0.0, 0.003, 0.01}}, injectE::none},
};

const char* const journalFilters[][2] = {
    {"HoleDataCollection", nullptr},
    {"HoleData", "ThreadDescription"},
    {"ExtrudedProtrusion", "Faces"},
    {"ExtrudedProtrusion", "Edges"},
    {"Faces", nullptr},
    {"Face", nullptr},
    {"Edges", nullptr},
    {"Edge", nullptr},
    {"CylinderGeometry", nullptr},
    {"PlaneGeometry", nullptr},
    {"CurveGeometry", nullptr},
    {"Model", "Threads"},
    {"Threads", nullptr},
    {"Thread", nullptr},
    {"ThreadData", nullptr},
};

void inject(injectE what) {
  switch (what) {
    case injectE::none:
      break;
    case injectE::twoParams: {
      // The second parameter query, the top edge's for the end point.
      const double two[] = {0.0, 1.0};
      seControl().addOutRule("Edge", "GetParamAtPoint", 2, 2, two, 2);
      break;
    }
    case injectE::unsound:
      seControl().addResultRule("Thread", "Status", 0, 1216476311);
      break;
    case injectE::planarFace: {
      // The plane x = 0.01, its frame's X along Y and Y along Z.
      const double face[] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0.01, 0, 0, 1, -1, -1, 1, 1};
      ASSERT_EQ(seControl().attachFace("doc1.models.1.extrudedProtrusions.1", face, 20), 0);
      break;
    }
  }
}

// RECORDS( FEATURE( EXTRA(n) ) ... ): the threads each feature record keeps.
metaObjectC threadRecords(const gen3dPartC& part) {
  metaObjectC records = metaObjectC::create(mzComStringC("RECORDS"), true);
  for (uint32_t k = 0; k < part.features.count(); ++k) {
    const metaObjectC feature(records.addAttr(mzComStringC("FEATURE")), false);
    metaObjIntC(feature.addAttr(mzComStringC("EXTRA")), false)
        .set(static_cast<int32_t>(part.features[k].extraFeatures.count()));
  }
  return records;
}

class build3dThreadsTest : public seStandinTest, public ::testing::WithParamInterface<threadCaseS> {};

TEST_P(build3dThreadsTest, PutsTheThreadsAsTheCaseSays) {
  const threadCaseS& c = GetParam();
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  const metaObjectC neutral = fixture().input(c.name);
  gen3dPartC part(m3dPartC(neutral.getThis(), false), doc.get());
  const m3dPartItemsC items = part.getItems();
  ASSERT_EQ(static_cast<size_t>(items.countItems()), c.cylinders.size());
  seControl().reset();
  for (const char* const* filter : journalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  for (size_t k = 0; k < c.cylinders.size(); ++k) {
    const m3dFeatGenC feature(items.getItemNode(static_cast<int32_t>(k)), false);
    const dispPtrT made = extrudedCylinder(part, c.cylinders[k]);
    ASSERT_TRUE(made);
    part.appendFeature(feature)->feature = made;
    if (k == 0) inject(c.inject);
    createFeatureThreads(part, feature);
  }
  if (c.cylinders.empty()) createFeatureThreads(part, m3dFeatGenC());

  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "SOLIDEDGE")));
  EXPECT_TRUE(sameTree(threadRecords(part).getThis(), fixture().part(c.name, "RECORD")));
  document::close(doc.get());
}

INSTANTIATE_TEST_SUITE_P(cases, build3dThreadsTest, ::testing::ValuesIn(threadCases),
                         [](const ::testing::TestParamInfo<threadCaseS>& info) { return info.param.name; });

// One thread answers 1 when it is made and kept, 0 when its status is not sound, and 0 without a
// feature to put it on.
using build3dThreadAnswerTest = seStandinTest;

TEST_F(build3dThreadAnswerTest, AnswersWhetherTheThreadWasKept) {
  const metaObjectC neutral = fixture().input("END_EDGE");
  const m3dAnnotationThreadC thread(
      metaops::firstChild(metaops::firstChild(childNamed(neutral.getThis(), "ANNOTATIONSETS"))), false);
  ASSERT_TRUE(m3dAnnotationThreadC::isValidClass(thread));
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  gen3dPartC part(m3dPartC(neutral.getThis(), false), doc.get());
  EXPECT_EQ(createThreadOnFeature(part, thread), 0);
  part.appendFeature(m3dFeatGenC(part.getItems().getItemNode(0), false))->feature =
      extrudedCylinder(part, kCylinder);
  EXPECT_EQ(createThreadOnFeature(part, thread), 1);
  seControl().addResultRule("Thread", "Status", 0, 1216476311);
  EXPECT_EQ(createThreadOnFeature(part, thread), 0);
  EXPECT_EQ(part.lastFeature()->extraFeatures.count(), 1u);
  document::close(doc.get());
}

}  // namespace
