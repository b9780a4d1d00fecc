// Hole features and the drilling builders on stand-in parts (holes.psx): a case's part (IN) is
// built through the 3D build driver with the stand-in and the simulated host in process; test
// commands stand for "PART" (a new part document with a block or a shaft, the part's build state
// handed to its children), "ITEMS" (every child to the reader) and the history's "SKETCH" and
// "CUT" (each recorded), while the driver's own rows build "DRILLING", "HISTORY" and the
// history's "PLANE" (BORE_REFUSED's "hp" among the saved work planes). The journal
// of the hole calls (JOURNAL), the saved part's hole features (HOLES) and what the commands
// recorded (RECORD) are compared with the case; refusals are also asked of the hole builder
// directly for their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObjValue.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/build3d.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;
namespace holing = ids::holing;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "holes.psx");
  return f;
}

enum : DISPID {
  idSketchCircles = 90136,
  idAddCircleByCenterRadius = 90148,
  idOccurrences = 90700,
  idAddOccurrence = 90701,
  idSetCoordinateSystem = 90085,
  idOccurrenceDefinition = 90707,
  idDefinitionDocument = 90712,
};

// The part a PART command builds on.
enum class shapeE { block, shaft };

class invHolesTest;
invHolesTest* running = nullptr;

// What the commands saw: RECORDS( SEEN(ELEMENT NAME) ... FEATURE(NAME HOLE FOUND) ... ).
metaObjectC records;

void record(const char* element, metaTreePtrT content) {
  const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
  metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(mzComStringC(element));
  // The reader hands the element's first child; its name is the element's.
  const metaObjectC element_(metaops::parentOf(content), false);
  const metaTreePtrT name = childNamed(element_.getThis(), "NAME");
  if (name) seen.addAttr(mzComStringC("NAME"), metaops::firstChild(name), 1);
}

class invHolesTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    running = this;
    records = metaObjectC::create(mzComStringC("RECORDS"), true);
    startHost("host.psx");
  }
  void TearDown() override {
    running = nullptr;
    part_.reset();
    invToolsTest::TearDown();
  }

 public:
  // A new part document with the shape: a block 4 x 4 x 2 on XY about the origin, or a shaft of
  // radius 0.5 and length 2 along Z.
  void makePart() {
    part_ = newDocument(12290);
    if (shape_ == shapeE::block) {
      (void)extrudedPolygon(part_.get(), {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, 2);
      return;
    }
    const dispPtrT sketch = sketchOnXY(part_.get());
    const dispPtrT flat = method(geometry_.get(), idCreatePoint2d, {_variant_t(0.0), _variant_t(0.0)});
    const dispPtrT centre = method(child(sketch.get(), ids::sketch::sketchPoints).get(),
                                   ids::sketch::addPoint, {_variant_t(flat.get()), ids::vbool(false)});
    (void)method(child(sketch.get(), idSketchCircles).get(), idAddCircleByCenterRadius,
                 {_variant_t(centre.get()), _variant_t(0.5)});
    (void)extrudeSketch(part_.get(), sketch.get(), 2);
  }
  IDispatch* part() const { return part_.get(); }

 protected:
  // The case's part built through the driver; true when the build succeeded.
  bool buildCase(const char* name) {
    creation3dS context = createForLocal();
    EXPECT_TRUE(context.application);
    control().reset();
    for (const char* member : refusedAdds_) control().refuseHoleAdd(member);
    control().addJournalFilter("HoleFeatures", nullptr);
    const metaObjectC document = copyTree(fixture().part(name, "IN"));
    const bool built = build3d(document.getThis(), context, commands());
    EXPECT_EQ(context.errorText.toStdString(), "");
    return built;
  }
  ::testing::AssertionResult holesAre(const char* name) const {
    const metaObjectC saved_ = saved(part_.get(), std::string(name) + ".ipt");
    return sameTree(childNamed(saved_.getThis(), "HOLEFEATURES"), fixture().part(name, "HOLES"));
  }
  ::testing::AssertionResult recorded(const char* name) const {
    return sameTree(records.getThis(), fixture().part(name, "RECORD"));
  }
  // The hole builder asked directly for the case's drilling on the part made now.
  dispPtrT askDirectly(const char* name, mzComStringC& message) {
    makePart();
    const metaObjectC document = copyTree(fixture().part(name, "IN"));
    const m3dPartC partView(document.getThis(), false);
    const metaTreePtrT items = childNamed(document.getThis(), "ITEMS");
    const m3dFeatDrillingC drilling(childNamed(items, "DRILLING"), false);
    dispPtrT result;
    const dispPtrT answered = invCreateHoleFeature(result, app_.get(), part_.get(), drilling,
                                                   partView.getCreationOptions(), 10, message);
    EXPECT_EQ(answered.get(), result.get());
    return result;
  }

  static invCommandTableT commands();

  shapeE shape_ = shapeE::block;
  std::vector<const char*> refusedAdds_;
  dispPtrT part_;
};

// PART: a new part document with the test's shape; its build state goes to the children. Records
// the feature table afterwards: each entry's name, the Inventor feature's name, and whether the
// first name is found again by name.
class partCommandC : public metaComC {
 public:
  partCommandC() : metaComC(mzComStringC("PART")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void*) override {
    running->makePart();
    invPartC part(metaops::parentOf(content));
    part.partDocument = dispPtrT(running->part());
    part.partDocument->AddRef();
    part.componentDefinition = ids::getObject(running->part(), ids::document::componentDefinition);
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      reader.exeNode(child, &part, 0);
    for (uint32_t k = 0; k < part.features.count(); ++k) {
      const metaObjectC feature(records.addAttr(mzComStringC("FEATURE")), false);
      metaObjStrC(feature.addAttr(mzComStringC("NAME")), false).set(part.features[k].name);
      metaObjStrC(feature.addAttr(mzComStringC("HOLE")), false)
          .set(QuilCadWin::text(ids::getText(part.features[k].feature.get(), holing::feature::name)));
      invFeatureEntryS entry;
      metaObjIntC(feature.addAttr(mzComStringC("FOUND")), false)
          .set(part.findFeatureByName(mzComStringC("BOHRUNG 1"), entry) &&
                       entry.feature.get() == part.features[k].feature.get()
                   ? 1
                   : 0);
      metaObjIntC(feature.addAttr(mzComStringC("THREADS")), false)
          .set(static_cast<int32_t>(part.features[k].threadFeatures.count()));
    }
  }
};

class itemsCommandC : public metaComC {
 public:
  itemsCommandC() : metaComC(mzComStringC("ITEMS")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      reader.exeNode(child, data, 0);
  }
};

template <const char* Element>
class recordingCommandC : public metaComC {
 public:
  recordingCommandC() : metaComC(mzComStringC(Element)) {}
  void execute(metaReaderC&, metaTreePtrT content, void* data) override {
    EXPECT_NE(data, nullptr) << "the part's state reaches the history's items";
    record(Element, content);
  }
};
constexpr char kSketch[] = "SKETCH";
constexpr char kCut[] = "CUT";

invCommandTableT invHolesTest::commands() {
  invCommandTableT table = invCommands();
  table[1].make = [] { return static_cast<metaComC*>(new partCommandC()); };
  table[2].make = [] { return static_cast<metaComC*>(new itemsCommandC()); };
  table[4].make = [] { return static_cast<metaComC*>(new recordingCommandC<kSketch>()); };
  table[7].make = [] { return static_cast<metaComC*>(new recordingCommandC<kCut>()); };
  return table;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// ---- the hole kinds ----

TEST_F(invHolesTest, EachKindIsItsHoleCallWithItsArgumentsNamedLikeTheDrilling) {
  // SIMPLE_TIP: depth 3, diameter 1, tip 90: the cylindrical depth 2.5 (within the precision of
  // the π used), the tip angle in radians, the flat bottom false.
  for (const char* name : {"SIMPLE_TIP", "SIMPLE", "BORE", "BORE_TIP", "SINK", "SINK_TIP"}) {
    SCOPED_TRACE(name);
    records = metaObjectC::create(mzComStringC("RECORDS"), true);
    ASSERT_TRUE(buildCase(name));
    EXPECT_TRUE(journalIs(fixture(), name));
    EXPECT_TRUE(holesAre(name));
    EXPECT_TRUE(recorded(name)) << "no history item is built";
  }
}

TEST_F(invHolesTest, AThreadedDrillingPassesItsTapInformationInPlaceOfTheDiameter) {
  control().addThread("ISO Metric profile", "M8x1.25", "6H");
  for (const char* name : {"THREADED", "THREAD_NO_CLASS"}) {
    SCOPED_TRACE(name);
    records = metaObjectC::create(mzComStringC("RECORDS"), true);
    ASSERT_TRUE(buildCase(name));
    EXPECT_TRUE(journalIs(fixture(), name));
    EXPECT_TRUE(holesAre(name));
  }
}

// ---- refusals ----

struct refusalS {
  const char* name;
  shapeE shape;
  const char* logLine;  // empty: no line
  const char* message;  // the untranslated message; empty: untouched
};

const char* const holeType = "Inventor does not support this holetype.";
const char* const noFace = "Planar sketch for hole feature was not found.";
const refusalS refusals[] = {
    {"CONIC", shapeE::block, holeType, "Inentor unterst\xfctzt diese Bohrungstype nicht."},
    {"BORE_AND_SINK", shapeE::block, holeType, "Inentor unterst\xfctzt diese Bohrungstype nicht."},
    {"NO_HIT", shapeE::block, noFace,
     "Eine planare Fl\xe4"
     "che f\xfcr Bohrung wurde nicht gefunden."},
    {"ABOVE_FACE", shapeE::block, noFace,
     "Eine planare Fl\xe4"
     "che f\xfcr Bohrung wurde nicht gefunden."},
    {"CYLINDER", shapeE::shaft, "", ""},
    {"ALONG_NORMAL", shapeE::block, "", ""},
};

void PrintTo(const refusalS& c, std::ostream* out) { *out << c.name; }

class invHoleRefusalTest : public invHolesTest, public ::testing::WithParamInterface<refusalS> {};

TEST_P(invHoleRefusalTest, GivesNoHoleAndTheHistoryIsBuiltInstead) {
  const refusalS& c = GetParam();
  shape_ = c.shape;
  {
    const logCaptureC log;
    mzComStringC message("untouched");
    EXPECT_FALSE(askDirectly(c.name, message));
    EXPECT_EQ(message.toStdString(),
              *c.message ? mzComStringC(c.message).toStdString() : std::string("untouched"));
    const std::vector<std::string> lines = log.messages();
    if (*c.logLine)
      EXPECT_TRUE(hasLine(lines, c.logLine));
    else
      EXPECT_FALSE(hasLine(lines, holeType) || hasLine(lines, noFace));
  }
  ASSERT_TRUE(buildCase(c.name));
  EXPECT_TRUE(journalIs(fixture(), "NO_HOLE"));
  EXPECT_TRUE(recorded("HISTORY_BUILT")) << "the history's sketch and cut are built, nothing recorded";
}

TEST_F(invHolesTest, TheRefusalMessagesAreTranslatedInTheModulesContext) {
  ASSERT_EQ(::setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  (void)host_.stop();
  startHost("host.psx");
  ASSERT_TRUE(host_.loadModules({"invlink2012.so"}));
  mzComStringC message;
  EXPECT_FALSE(askDirectly("CONIC", message));
  EXPECT_EQ(message.toStdString(), "Inventor does not support this hole type.");
  EXPECT_FALSE(askDirectly("NO_HIT", message));
  EXPECT_EQ(message.toStdString(), "No planar face was found for the hole.");
  ::unsetenv("TAVORIN_LANGUAGE");
}

INSTANTIATE_TEST_SUITE_P(cases, invHoleRefusalTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<refusalS>& info) { return info.param.name; });

TEST_F(invHolesTest, AHoleInventorDoesNotGivePlacesAWorkPlaneAtTheHistorysSketchPlane) {
  refusedAdds_ = {"AddCBoreByDistanceExtent"};
  ASSERT_TRUE(buildCase("BORE_REFUSED"));
  EXPECT_TRUE(journalIs(fixture(), "BORE_REFUSED"));
  EXPECT_TRUE(recorded("HISTORY_BUILT"));
  const metaObjectC saved_ = saved(part_.get(), "refused.ipt");
  EXPECT_TRUE(sameTree(childNamed(saved_.getThis(), "WORKPLANES"), fixture().part("BORE_REFUSED", "PLANES")));
  EXPECT_EQ(childNamed(saved_.getThis(), "HOLEFEATURES"), nullptr) << "no hole";
}

TEST_F(invHolesTest, AHistoryRunsEveryChildSkipsUnknownOnesAndBuildsANestedDrilling) {
  ASSERT_TRUE(buildCase("NESTED"));
  EXPECT_TRUE(journalIs(fixture(), "NESTED"));
  EXPECT_TRUE(recorded("NESTED"));
}

// ---- assemblies ----

struct placementS {
  const char* name;  // the case of holes.psx: the drilling in the assembly's space
  double origin[3], x[3], y[3], z[3];
};

const placementS placements[] = {
    // The block turned a quarter about Z and moved by (10, 0, 0): (9, 1, 2) is (1, 1, 2) in it.
    {"ASSEMBLY", {10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    // Turned upside down and moved by (10, 0, 0): (11, -1, -2) is (1, 1, 2), and the drilling up
    // along Z goes down into the block, against the top face's normal in the block's space.
    {"FLIPPED", {10, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};

void PrintTo(const placementS& c, std::ostream* out) { *out << c.name; }

class invAssemblyHoleTest : public invHolesTest, public ::testing::WithParamInterface<placementS> {};

TEST_P(invAssemblyHoleTest, TheHoleGoesIntoTheHitOccurrencesPartAtTheMappedStart) {
  const placementS& c = GetParam();
  makePart();
  (void)ids::callById(part_.get(), ids::document::saveAs, DISPATCH_METHOD,
                      {_variant_t(at("block.ipt").c_str()), ids::vbool(false)});
  const dispPtrT assembly = newDocument(12291);
  const dispPtrT placement = method(geometry_.get(), ids::transientGeometry::createMatrix);
  (void)ids::callById(
      placement.get(), idSetCoordinateSystem, DISPATCH_METHOD,
      {_variant_t(point(c.origin[0], c.origin[1], c.origin[2]).get()),
       _variant_t(vector(c.x[0], c.x[1], c.x[2]).get()), _variant_t(vector(c.y[0], c.y[1], c.y[2]).get()),
       _variant_t(vector(c.z[0], c.z[1], c.z[2]).get())});
  const dispPtrT occurrences = child(definitionOf(assembly.get()).get(), idOccurrences);
  (void)method(occurrences.get(), idAddOccurrence,
               {_variant_t(at("block.ipt").c_str()), _variant_t(placement.get())});
  control().reset();
  control().addJournalFilter("HoleFeatures", nullptr);
  const metaObjectC document = copyTree(fixture().part(c.name, "IN"));
  const m3dFeatDrillingC drilling(document.getThis(), false);
  dispPtrT result;
  mzComStringC message;
  (void)invCreateHoleFeature(result, app_.get(), assembly.get(), drilling,
                             mDocumentCreationOptionsC(fixture().part("ASSEMBLY", "OPTIONS"), false), 10,
                             message);
  EXPECT_TRUE(result);
  EXPECT_TRUE(message.isEmpty());
  EXPECT_TRUE(journalIs(fixture(), "ASSEMBLY"));
  // The hole's sketch lies on the block's top face with its centre at the mapped point.
  const dispPtrT shown =
      child(child(item(occurrences.get(), 1).get(), idOccurrenceDefinition).get(), idDefinitionDocument);
  const metaObjectC member = saved(shown.get(), "member.ipt");
  EXPECT_TRUE(sameTree(childNamed(member.getThis(), "SKETCHES"), fixture().part("ASSEMBLY", "SKETCHES")));
}

INSTANTIATE_TEST_SUITE_P(placements, invAssemblyHoleTest, ::testing::ValuesIn(placements),
                         [](const ::testing::TestParamInfo<placementS>& info) { return info.param.name; });

// ---- the sketch environment ----

TEST_F(invHolesTest, LeavingTheSketchEnvironmentEndsTheEditOnlyThere) {
  const dispPtrT environment = child(app_.get(), holing::application::activeEnvironment);
  const auto environmentName = [&] {
    return QuilCadWin::text(ids::getText(environment.get(), holing::environment::internalName)).toStdString();
  };
  part_ = newDocument(12290);
  const dispPtrT sketch = sketchOnXY(part_.get());
  ASSERT_EQ(environmentName(), "PMxPartSketchEnvironment");
  // The exit failing is ignored; the sketch stays in edit.
  control().addRule("PlanarSketch", "ExitEdit", 1, E_FAIL);
  leavePartSketchEnvironment(app_.get());
  EXPECT_EQ(environmentName(), "PMxPartSketchEnvironment");
  // A "Type" that fails matches no sketch: nothing is exited.
  control().reset();
  control().addRule("PlanarSketch", "Type", 0, E_FAIL);
  EXPECT_EQ(getDispatchType(sketch.get()), 0);
  leavePartSketchEnvironment(app_.get());
  EXPECT_EQ(environmentName(), "PMxPartSketchEnvironment");
  control().reset();
  control().addJournalFilter("PlanarSketch", "ExitEdit");
  leavePartSketchEnvironment(app_.get());
  EXPECT_EQ(environmentName(), "PartEnvironment");
  EXPECT_TRUE(journalIs(fixture(), "EXIT_EDIT"));
  // In the part environment nothing is called.
  control().reset();
  control().addJournalFilter("PlanarSketch", nullptr);
  control().addJournalFilter("Application", "ActiveEditObject");
  leavePartSketchEnvironment(app_.get());
  EXPECT_TRUE(journalIs(fixture(), "NOTHING"));
}

}  // namespace
