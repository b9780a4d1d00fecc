// The part-builder harness of the item builders' tests: a case's part (IN) of a fixture is built
// through the 3D build driver with the stand-in and the simulated host in process. A test command
// stands for "PART" (a new part document from the template, its origin planes recorded, the part's
// build state handed to its children in document order, "ANNOTATIONSETS" only with the creation
// option "faceAttributes" set, as the part builder does, the tables recorded afterwards); the
// driver's own rows build the rest. The saved part's fields (SAVED), fields it must not have
// (ABSENT), what the build state recorded (RECORD), the journal of the classes the case's FILTERS
// name (JOURNAL) and the build's message (MESSAGE, empty when it succeeded) are compared with the
// case.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/metaObjValue.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/build3d.h"
#include "inventor/build3ditems.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

namespace invitemstest {

using namespace invtoolstest;

using namespace invtoolstest;

enum : DISPID {
  idWorkPlaneName = 90113,
  idSketchName = 90131,
  idFeatureName = 90164,
};

class invItemsTest;
inline invItemsTest* running = nullptr;

// What the PART command saw: RECORDS( PLANE( NAME FLAG INV ) ... SKETCH( NAME INV ) ...
// FEATURE( NAME INV THREADS( "place" ... ) ) ... CURRENT("sketch's Inventor name") ).
inline metaObjectC records;

inline void addText(const metaObjectC& parent, const char* key, const mzComStringC& text) {
  metaObjStrC(parent.addAttr(mzComStringC(key)), false).set(text);
}

inline mzComStringC nameOf(IDispatch* object, DISPID id) {
  return QuilCadWin::text(ids::getText(object, id));
}

inline void recordTables(const invPartC& part) {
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
  explicit invItemsTest(const metaFixtureC& cases) : fixture_(cases) {}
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
    if (partReady_) partReady_(part_.get());
    return part_.get();
  }
  // The part's document from now on (a foreign feature may replace the one made).
  void partReplaced(const dispPtrT& document) {
    if (document) part_ = document;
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
    metaObjectC saved_ = saved(part_.get(), std::string(name) + ".ipt");
    if (shown_) saved_ = parseTree(shown_(canon(saved_.getThis())));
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
  // The build's message the case expects (MESSAGE; none: the empty text).
  std::string expectedMessage(const char* name) const {
    std::string wanted;
    if (has(name, "MESSAGE")) {
      EXPECT_TRUE(metaops::stringTextInto(fixture().part(name, "MESSAGE"), wanted));
    }
    return wanted;
  }

  bool has(const char* name, const char* partName) const {
    return childNamed(fixture().caseNode(name), partName) != nullptr;
  }
  const metaFixtureC& fixture() const { return fixture_; }
  static invCommandTableT invCommandsWithPart();

  const metaFixtureC& fixture_;
  // The saved part's text as the case shows it (none: as it is).
  std::function<std::string(std::string)> shown_;
  // Run on the new part document before its children are built (none: nothing).
  std::function<void(IDispatch*)> partReady_;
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
      ~recordOnLeaveS() {
        recordTables(part);
        running->partReplaced(part.partDocument);
      }
    } recordOnLeave{part};
    const bool faceAttributes =
        part.getCreationOptions().getSetting(mzComStringC("faceAttributes"), 0).getValueInt() != 0;
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child)) {
      if (!faceAttributes && keyOf(child) == "ANNOTATIONSETS") continue;
      reader.exeNode(child, &part, 0);
    }
  }
};

inline invCommandTableT invItemsTest::invCommandsWithPart() {
  invCommandTableT table = invCommands();
  table[1].make = [] { return static_cast<metaComC*>(new partCommandC()); };
  return table;
}

}  // namespace invitemstest
