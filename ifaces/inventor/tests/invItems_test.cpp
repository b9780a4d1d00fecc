// The item builders of a part on stand-in parts (items.psx): a case's part (IN) is built through the
// 3D build driver with the stand-in and the simulated host in process. A test command stands for
// "PART" (a new part document from the template, its origin planes recorded, the part's build
// state handed to its children, the tables recorded afterwards); the driver's own rows build the
// items. The saved part's fields (SAVED), what the build state recorded (RECORD), the journal of
// the classes the case's FILTERS name (JOURNAL) and the build's message (MESSAGE, empty when it
// succeeded) are compared with the case.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/build3d.h"
#include "inventor/build3ditems.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "items.psx");
  return f;
}

enum : DISPID {
  idWorkPlaneName = 90113,
  idSketchName = 90131,
  idFeatureName = 90164,
};

class invItemsTest;
invItemsTest* running = nullptr;

// What the PART command saw: RECORDS( PLANE( NAME FLAG INV ) ... SKETCH( NAME INV ) ...
// FEATURE( NAME INV THREADS( "place" ... ) ) ... CURRENT("sketch's Inventor name") ).
metaObjectC records;

void addText(const metaObjectC& parent, const char* key, const mzComStringC& text) {
  metaObjStrC(parent.addAttr(mzComStringC(key)), false).set(text);
}

mzComStringC nameOf(IDispatch* object, DISPID id) { return QuilCadWin::text(ids::getText(object, id)); }

void recordTables(const invPartC& part) {
  for (uint32_t k = 0; k < part.workPlanes.count(); ++k) {
    const invWorkPlaneEntryS& entry = part.workPlanes[k];
    const metaObjectC plane(records.addAttr(mzComStringC("PLANE")), false);
    addText(plane, "NAME", entry.name);
    metaObjIntC(plane.addAttr(mzComStringC("FLAG")), false).set(entry.fromGeometry);
    addText(plane, "INV", nameOf(entry.plane.get(), idWorkPlaneName));
  }
  for (uint32_t k = 0; k < part.sketches.count(); ++k) {
    const metaObjectC sketch(records.addAttr(mzComStringC("SKETCH")), false);
    addText(sketch, "NAME", part.sketches[k].name);
    addText(sketch, "INV", nameOf(part.sketches[k].sketch.get(), idSketchName));
  }
  for (uint32_t k = 0; k < part.features.count(); ++k) {
    const invFeatureEntryS& entry = part.features[k];
    const metaObjectC feature(records.addAttr(mzComStringC("FEATURE")), false);
    addText(feature, "NAME", entry.name);
    addText(feature, "INV", nameOf(entry.feature.get(), idFeatureName));
    const metaObjectC threads(feature.addAttr(mzComStringC("THREADS")), false);
    for (uint32_t t = 0; t < entry.threadFeatures.count(); ++t)
      addText(threads, "INV", nameOf(entry.threadFeatures[t].get(), idFeatureName));
  }
  if (part.currentSketch) addText(records, "CURRENT", nameOf(part.currentSketch.get(), idSketchName));
}

class invItemsTest : public invToolsTest {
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
  IDispatch* makePart() {
    part_ = newDocument(12290);
    return part_.get();
  }

 protected:
  // The case built through the driver; the build's message ("" when it succeeded).
  std::string buildCase(const char* name) {
    records = metaObjectC::create(mzComStringC("RECORDS"), true);
    creation3dS context = createForLocal();
    EXPECT_TRUE(context.application);
    const metaTreePtrT filters = has(name, "FILTERS") ? fixture().caseNode(name) : nullptr;
    for (metaTreePtrT filter = filters ? fixture().part(name, "FILTERS") : nullptr; filter;
         filter = metaops::nextSibling(filter)) {
      std::string className, member;
      const metaTreePtrT first = metaops::firstChild(filter);
      EXPECT_TRUE(metaops::stringTextInto(first, className));
      (void)metaops::stringTextInto(metaops::nextSibling(first), member);
      classes_.push_back(className);
      members_.push_back(member);
    }
    for (size_t k = 0; k < classes_.size(); ++k)
      control().addJournalFilter(classes_[k].c_str(), members_[k].empty() ? nullptr : members_[k].c_str());
    const metaObjectC document = copyTree(fixture().part(name, "IN"));
    const bool built = build3d(document.getThis(), context, invCommandsWithPart());
    EXPECT_EQ(built, context.errorText.isEmpty());
    return context.errorText.toStdString();
  }
  // Every field of the case's SAVED against the same field of the saved part; RECORD and JOURNAL
  // when the case has them.
  void expectCase(const char* name) {
    SCOPED_TRACE(name);
    const metaObjectC saved_ = saved(part_.get(), std::string(name) + ".ipt");
    for (metaTreePtrT field = has(name, "SAVED") ? fixture().part(name, "SAVED") : nullptr; field;
         field = metaops::nextSibling(field)) {
      std::string key;
      ASSERT_TRUE(metaops::keyTextInto(field, key));
      EXPECT_TRUE(sameTree(childNamed(saved_.getThis(), key.c_str()), field)) << key;
    }
    for (metaTreePtrT field = has(name, "ABSENT") ? fixture().part(name, "ABSENT") : nullptr; field;
         field = metaops::nextSibling(field)) {
      std::string key;
      ASSERT_TRUE(metaops::keyTextInto(field, key));
      EXPECT_EQ(childNamed(saved_.getThis(), key), nullptr) << key;
    }
    if (has(name, "RECORD")) {
      EXPECT_TRUE(sameTree(records.getThis(), fixture().part(name, "RECORD")));
    }
    if (has(name, "JOURNAL")) {
      EXPECT_TRUE(journalIs(fixture(), name));
    }
  }
  // Builds the case and checks it with its message.
  void runCase(const char* name) {
    std::string wanted;
    if (has(name, "MESSAGE")) {
      EXPECT_TRUE(metaops::stringTextInto(fixture().part(name, "MESSAGE"), wanted));
    }
    EXPECT_EQ(buildCase(name), wanted) << name;
    expectCase(name);
  }

  static bool has(const char* name, const char* partName) {
    return childNamed(fixture().caseNode(name), partName) != nullptr;
  }
  static invCommandTableT invCommandsWithPart();

  std::vector<std::string> classes_, members_;
  dispPtrT part_;
};

// PART: a new part document from the template with its origin planes recorded; its build state
// goes to the children, and its tables are recorded afterwards (also when a child failed).
class partCommandC : public metaComC {
 public:
  partCommandC() : metaComC(mzComStringC("PART")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void*) override {
    IDispatch* document = running->makePart();
    invPartC part(metaops::parentOf(content));
    part.partDocument = ids::referenceTo(document);
    part.componentDefinition = ids::getObject(document, ids::document::componentDefinition);
    part.collectWorkPlanes();
    struct recordOnLeaveS {
      const invPartC& part;
      ~recordOnLeaveS() { recordTables(part); }
    } recordOnLeave{part};
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      reader.exeNode(child, &part, 0);
  }
};

invCommandTableT invItemsTest::invCommandsWithPart() {
  invCommandTableT table = invCommands();
  table[1].make = [] { return static_cast<metaComC*>(new partCommandC()); };
  return table;
}

// ---- the cases ----

struct caseS {
  const char* name;
  // The stand-in's set-up beyond its reset.
  void (*setUp)(const invControlS& control);
};

void PrintTo(const caseS& c, std::ostream* out) { *out << c.name; }

void noSetUp(const invControlS&) {}
void addThreadRow(const invControlS& control) { control.addThread("ISO Metric profile", "M10x1.5", "6g"); }

const caseS cases[] = {
    // Items, planes, sketches and loops.
    {"PLANES", noSetUp},
    {"SKETCH_PLACES", noSetUp},
    {"CENTER_AND_LOOPS", noSetUp},
    {"ITEMS_SKIPPED", noSetUp},
    {"FIXED", [](const invControlS& c) { c.addRule("GeometricConstraints", "AddGround", 5, E_FAIL); }},
    {"UNPLACEABLE", [](const invControlS& c) { c.addNullResultRule("WorkPlanes", "AddFixed", 0); }},
    // Base and cut features.
    {"FEATURES", noSetUp},
    {"BOTH_KINDS", noSetUp},
    {"REFUSED_CUT",
     [](const invControlS& c) { c.addNullResultRule("ExtrudeFeatures", "AddByDistanceExtent", 0); }},
    {"SHAPELESS", noSetUp},
    {"THREADED", addThreadRow},
    // Feature patterns.
    {"GRID", noSetUp},
    {"GRID_GAP", noSetUp},
    {"CIRCLE_GAP", noSetUp},
    {"THREADS_REPEATED", addThreadRow},
    {"COMPUTE_NONE", [](const invControlS& c) { c.refuseComputeType(47361); }},
    {"COMPUTE_RAISES",
     [](const invControlS& c) { c.addRule("RectangularPatternFeatures", "Add", 1, E_FAIL); }},
    {"HISTORY_BASE", noSetUp},
};

class invItemsCaseTest : public invItemsTest, public ::testing::WithParamInterface<caseS> {};

TEST_P(invItemsCaseTest, BuildsAsTheCaseSays) {
  GetParam().setUp(control());
  runCase(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(cases, invItemsCaseTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<caseS>& info) { return info.param.name; });

// ---- without application ----

// Each item builder run by the reader of a build without application raises E_POINTER before it
// reads anything.
TEST(invItemsNoApplicationTest, EveryBuilderRaisesEPointer) {
  const metaObjectC document = copyTree(fixture().part("NO_APPLICATION", "IN"));
  invPartC part(document.getThis());
  creation3dS context;
  invReaderDataC data{&context, 0, 0, 0};
  invReader3dC reader;
  reader.setUserData(&data);
  for (const invCommandRowS& row : invCommands())
    if (row.make) reader.addCom(row.make());
  const metaTreePtrT items = childNamed(document.getThis(), "ITEMS");
  int32_t seen = 0;
  for (metaTreePtrT item = metaops::firstChild(items); item; item = metaops::nextSibling(item), ++seen) {
    SCOPED_TRACE(keyOf(item));
    try {
      reader.exeNode(item, &part, 0);
      ADD_FAILURE() << "no error";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_POINTER);
    }
  }
  EXPECT_EQ(seen, 7);
  // The items list itself, with a sketch in it that it would hand on.
  try {
    reader.exeNode(items, &part, 0);
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

}  // namespace
