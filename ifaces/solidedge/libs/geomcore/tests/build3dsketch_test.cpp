// Reference planes, sketches and their profiles through the 3D driver against the Solid Edge
// stand-in and the simulated host: each case of build3dsketch.psx runs the driver over its part
// (IN, on the three boxes of "threeboxes part.par") in a folder of its own, with a handler in the row of
// bases that writes out the part's plane and sketch records; the run's error text (ERROR), the
// records (RECORD), the handlers' log (LOG), the Solid Edge journal of relations, axes and derived
// planes (SOLIDEDGE) and the saved document (SAVED) are compared with the case's trees. The
// profile gathering and the plane orientation are checked on their own.
#include "solidedge/build3dsketch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seRecorderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/seProfiles.h"
#include "solidedge/seSketchProfiles.h"
#include "solidedge/segen3d.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

// The same object: the same identity (IUnknown).
bool sameIdentity(IDispatch* a, IDispatch* b) {
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  const bool same = a && b && SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first))) &&
                    SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second))) &&
                    first == second;
  if (first) first->Release();
  if (second) second->Release();
  return same;
}

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dsketch.psx");
  return f;
}

// Writes the part's records into records: PLANES( PLANE( NAME REVERSED NORMAL ) ... )
// SKETCHES( SKETCH( NAME PLANE PROFILES AXIS REVERSED ) ... ); PROFILES is the count of the
// record's profile collection, AXIS 1 when it has a revolution axis.
class recordsWriterC : public myMetaComC {
 public:
  recordsWriterC() : myMetaComC(mzComStringC("BASE")) {}
  void execute(metaReaderC&, metaTreePtrT, void* data) override {
    auto* part = static_cast<gen3dPartC*>(data);
    const metaObjectC planes(records.addAttr(mzComStringC("PLANES")), false);
    for (uint32_t k = 0; k < part->planes.count(); ++k) {
      const sePlaneDataC& plane = part->planes[k];
      const metaObjectC seen(planes.addAttr(mzComStringC("PLANE")), false);
      metaObjStrC(seen.addAttr(mzComStringC("NAME")), false)
          .set(plane.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
      metaObjIntC(seen.addAttr(mzComStringC("REVERSED")), false).set(plane.isReversed());
      metaObjIntC(seen.addAttr(mzComStringC("BUILT")), false).set(plane.refPlane ? 1 : 0);
    }
    const metaObjectC sketches(records.addAttr(mzComStringC("SKETCHES")), false);
    for (uint32_t k = 0; k < part->sketches.count(); ++k) {
      const seSketchDataC& sketch = part->sketches[k];
      const metaObjectC seen(sketches.addAttr(mzComStringC("SKETCH")), false);
      metaObjStrC(seen.addAttr(mzComStringC("NAME")), false)
          .set(sketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
      metaObjStrC(seen.addAttr(mzComStringC("PLANE")), false)
          .set(sketch.plane ? sketch.plane->getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)
                            : mzComStringC());
      metaObjIntC(seen.addAttr(mzComStringC("PROFILES")), false)
          .set(sketch.profiles ? static_cast<LONG>(callById(sketch.profiles.get(), 5, DISPATCH_PROPERTYGET))
                               : -1);
      metaObjIntC(seen.addAttr(mzComStringC("AXIS")), false).set(sketch.revolveAxis ? 1 : 0);
      metaObjIntC(seen.addAttr(mzComStringC("REVERSED")), false).set(sketch.isPlaneReversed());
    }
    metaObjIntC(records.addAttr(mzComStringC("CURRENT")), false).set(part->currentSketch ? 1 : 0);
  }
};

seGen3dHandlerTableT recordingHandlers() {
  seGen3dHandlerTableT table = seGen3dHandlers();
  table[13] = []() -> myMetaComC* { return new recordsWriterC(); };
  return table;
}

const char* const sketchCases[] = {
    // Profiles: four lines (four keypoint relations, the last on closing); one circle (none); a
    // line then an arc (1 to 1) and on closing the arc then the line (2 to 0).
    "FOUR_LINES",
    "CIRCLE",
    "LINE_ARC",
    // fixSketches 1: every line, arc and circle grounded, the centre line before it is the axis.
    "FIXED",
    // No loops: the container (a sketch, useFeatSketches 1) without profile, still recorded; two
    // loops: two profiles in one container.
    "NO_LOOPS",
    "TWO_LOOPS",
    // Planes: the base planes; offsets of 0 and 5e-7 (the named plane itself), of -5 with the flag
    // 0 (side 1) and 1 (side 2), and on a reversed plane (swapped again); a plane by its frame.
    "BASE_PLANES",
    "OFFSETS",
    // An offset plane whose parameters do not read, or whose reference was not built.
    "OFFSET_TWO_PARAMS",
    "OFFSET_UNBUILT",
    // Sketch planes: a face along the direction (also with the point on the range's edge), against
    // it (the placement instead), neither plane nor face (the placement), a plane not built.
    "FACE_ALONG",
    "FACE_AGAINST",
    "NO_PLACEMENT",
    "PLANE_UNBUILT",
    // Elements outside a sketch.
    "LINE_OUTSIDE",
    "LOOP_OUTSIDE",
};

const char* const journalFilters[][2] = {
    {"Relations2d", nullptr},
    {"Profile", "SetAxisOfRevolution"},
    {"RefPlanes", "AddParallelByDistance"},
    {"RefPlanes", "AddNormalToCurve"},
};

class build3dSketchTest : public seCaseFolderTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    enterCaseFolder("build3dsketch", "threeboxes part.par");
    seStandinTest::SetUp();
  }
};

TEST_P(build3dSketchTest, BuildsThePlanesAndSketchesAsTheCaseSays) {
  const char* name = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  for (const char* const* filter : journalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  records = metaObjectC::create(mzComStringC("RECORDS"), true);

  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  runCase(fixture(), name, recordingHandlers());

  EXPECT_TRUE(sameTree(records.getThis(), fixture().part(name, "RECORD")));
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(name, "SOLIDEDGE")));
  EXPECT_EQ(log.messages("build3dsketch.cpp"), textsOf(childNamed(fixture().caseNode(name), "LOG")));
  if (textsOf(childNamed(fixture().caseNode(name), "ERROR")).at(0).empty()) {
    const metaObjectC saved = readTree(dir_ / "out" / "plate.par");
    EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "REFPLANES"), fixture().part(name, "SAVED")));
    EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "PROFILESETS"), fixture().part(name, "PROFILESETS")));
    EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "SKETCHES"), fixture().part(name, "SKETCHES")));
  }
}

INSTANTIATE_TEST_SUITE_P(cases, build3dSketchTest, ::testing::ValuesIn(sketchCases),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// collectProfiles appends the collection's profiles; a collection of count 0 leaves an array that
// was never made unmade.
using seCollectProfilesTest = seStandinTest;

TEST_F(seCollectProfilesTest, AppendsEveryProfileAndNothingForNone) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  const dispPtrT plane = collection::item(document::refPlanes(part.get()).get(), 1);
  const dispPtrT empty =
      profileSet::profiles(profileSets::add(document::profileSets(part.get()).get()).get());
  SAFEARRAY* array = nullptr;
  collectProfiles(empty.get(), array);
  EXPECT_EQ(array, nullptr);

  const dispPtrT two = profileSet::profiles(profileSets::add(document::profileSets(part.get()).get()).get());
  (void)profiles::add(two.get(), plane.get());
  (void)profiles::add(two.get(), plane.get());
  const dispPtrT one = profileSet::profiles(profileSets::add(document::profileSets(part.get()).get()).get());
  (void)profiles::add(one.get(), plane.get());
  collectProfiles(two.get(), array);
  collectProfiles(one.get(), array);
  ASSERT_NE(array, nullptr);
  LONG lower = -1, upper = -1;
  (void)SafeArrayGetLBound(array, 1, &lower);
  (void)SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2);
  const dispPtrT expected[] = {collection::item(two.get(), 1), collection::item(two.get(), 2),
                               collection::item(one.get(), 1)};
  for (LONG k = 0; k <= upper; ++k) {
    IDispatch* got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &k, &got), S_OK);
    EXPECT_TRUE(sameIdentity(got, expected[k].get())) << k;
    if (got) got->Release();
  }
  (void)SafeArrayDestroy(array);
  // A null collection is the use of an empty pointer.
  EXPECT_THROW(collectProfiles(nullptr, array), _com_error);
  document::close(part.get());
}

// A plane record is reversed when its normal faces against the placement's Z axis.
TEST(sePlaneDataTest, IsReversedWhenTheNormalFacesAgainstTheZAxis) {
  const struct {
    vectorC3d<double> normal;
    int32_t reversed;
  } cases[] = {{{0, 0, -1}, 1}, {{0, 0, 1}, 0}, {{1, 0, 0}, 0}};
  const m3dPlaneC neutral = m3dPlaneC::create(true);
  neutral.setPlaneMatrix(matrixC4x4<double>::identity());
  for (const auto& c : cases) {
    sePlaneDataC plane;
    plane.ovrThis(neutral.getThis(), false);
    plane.normal = c.normal;
    EXPECT_EQ(plane.isReversed(), c.reversed) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    seSketchDataC sketch;
    EXPECT_EQ(sketch.isPlaneReversed(), 0);
    sketch.plane = &plane;
    EXPECT_EQ(sketch.isPlaneReversed(), c.reversed);
  }
}

}  // namespace
