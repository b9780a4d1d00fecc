// The Inventor assembly command's member steps through the 3D build driver, with the stand-in and
// the simulated host in process. The rows of the driver's table hold: for "ASSEMBLY" the assembly
// command itself, which records the catalog-parts flag and the pool folder it goes on with after
// each build; for "PART" a command that records the colour it finds, then saves a new stand-in
// part under its "FileName" and appends the name, as the part builder does; for "MATES" one that
// ungrounds and moves occurrences as constraints would. The records, the files built, the journal
// and the saved assemblies (their occurrences: the member files at their placements) are compared
// with the cases of assembly.psx (member matrices in millimetres there, pool folders "@" in the
// test's folder; the commands see centimetres), the test's folder left out of every name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/build3dassembly.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "assembly.psx");
  return f;
}

// What a test sets and the commands read or append to.
std::string folder;             // the test's folder with a trailing "/"
std::string recorded;           // the records of the commands, in the store's text form
double moveBy = 0;              // how far the MATES command moves every occurrence along x
std::vector<int32_t> unground;  // the occurrences (from 1) the MATES command ungrounds

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  std::string written = text;
  if (written.find_first_of(".en") == std::string::npos) written += ".0";
  return written;
}
// A file name as a text, without the test's folder.
std::string fileText(const mzComStringC& file) {
  std::string name = file.toStdString();
  if (name.rfind(folder, 0) == 0) name.erase(0, folder.size());
  return "\"" + name + "\"";
}
mzComStringC setting(const m3dDocumentC& document, const char* name) {
  return document.getCreationOptions().getSetting(mzComStringC(name), 0).getVal();
}
std::string nameOf(const m3dGeomOpBaseC& node) {
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  return "\"" + node.getName(state).toStdString() + "\"";
}
dispPtrT call(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
  return ids::dispatchOf(ids::callById(object, id, DISPATCH_METHOD, arguments));
}

// PART: records its name and the colour it finds, then by its "testEnding": "" a part saved under
// "FileName" and closed; "open" saved and left open; "modified" saved, left open and changed
// after the save; "unsaved" no part, but the name appended; "nothing" nothing at all. A
// "testColour" ("r g b") is reported as the part's colour; without one the colour is left.
class recordingPartC : public metaComC {
 public:
  recordingPartC() : metaComC(mzComStringC("PART")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    EXPECT_EQ(data, nullptr) << "a member is built without data";
    const m3dPartC part(metaops::parentOf(content), false);
    invReaderDataC& build = *static_cast<invReader3dC&>(reader).buildData();
    recorded += "PART( NAME(" + nameOf(part) + ") FOUND(" + number(build.red) + " " + number(build.green) +
                " " + number(build.blue) + ") )\n";
    const std::string ending = setting(part, "testEnding").toStdString();
    if (ending == "nothing") return;
    const std::string file = folder + setting(part, "FileName").toStdString();
    if (ending != "unsaved") {
      IDispatch* application = build.context->application.get();
      const dispPtrT document = call(ids::getObject(application, ids::application::documents).get(),
                                     ids::documents::add, {ids::integer(ids::document::partType)});
      (void)ids::callById(document.get(), ids::document::saveAs, DISPATCH_METHOD,
                          {_variant_t(file.c_str()), ids::vbool(false)});
      if (ending == "modified") {
        const dispPtrT userSet =
            ids::collection::itemOf(ids::getObject(document.get(), ids::document::propertySets).get(), 3);
        (void)call(userSet.get(), ids::propertySet::add,
                   {_variant_t("after the build"), _variant_t("Changed")});
      } else if (ending != "open") {
        (void)ids::callById(document.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
      }
    }
    double colour[3];
    if (std::sscanf(setting(part, "testColour").toStdString().c_str(), "%lf %lf %lf", &colour[0], &colour[1],
                    &colour[2]) == 3) {
      build.red = static_cast<decltype(build.red)>(colour[0]);
      build.green = static_cast<decltype(build.green)>(colour[1]);
      build.blue = static_cast<decltype(build.blue)>(colour[2]);
    }
    EXPECT_TRUE(build.context->createdFileNames.add(mzComStringC(file.c_str())));
  }
};

// ASSEMBLY: the assembly command itself; after each build it records the catalog-parts flag and
// the pool folder it goes on with.
class testAssemblyC : public meta3dComAssC {
 public:
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    meta3dComAssC::execute(reader, content, data);
    const m3dAsmC assembly(metaops::parentOf(content), false);
    recorded += "MEMBERS( NAME(" + nameOf(assembly) + ") CATALOGPARTS(" + std::to_string(catalogParts) +
                ") POOL(" + fileText(poolFolder.toString() + mzComStringC("/")) + ") )\n";
  }
};

// MATES: every occurrence of the assembly moved by moveBy along x, those in unground ungrounded
// first.
class movingMatesC : public metaComC {
 public:
  movingMatesC() : metaComC(mzComStringC("MATES")) {}
  void execute(metaReaderC& reader, metaTreePtrT /*content*/, void* data) override {
    const auto& assembly = *static_cast<invAsmC*>(data);
    IDispatch* application = static_cast<invReader3dC&>(reader).application();
    const dispPtrT geometry = ids::getObject(application, ids::application::transientGeometry);
    const dispPtrT occurrences =
        ids::getObject(ids::getObject(assembly.document.get(), ids::document::componentDefinition).get(),
                       ids::definition::occurrences);
    for (int32_t k = 1; k <= ids::collection::countOf(occurrences.get()); ++k) {
      const dispPtrT occurrence = ids::collection::itemOf(occurrences.get(), k);
      for (int32_t position : unground)
        if (position == k) ids::putProperty(occurrence.get(), ids::assembly::grounded, ids::vbool(false));
      matrixC4x4<double> placement;
      invMatrixToMeta(placement, ids::getObject(occurrence.get(), ids::assembly::transformation).get());
      placement[12] += moveBy;
      dispPtrT moved;
      metaMatrixToInv(moved, placement, geometry.get());
      ids::putProperty(occurrence.get(), ids::assembly::transformation, _variant_t(moved.get()));
    }
  }
};

template <class Command>
metaComC* make() {
  return new Command();
}

class invAssemblyTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    // The journal from here: without the calls of the set-up.
    control().reset();
    folder = dir_.string() + "/";
    recorded.clear();
    moveBy = 0;
    unground.clear();
    control().setRoot(dir_.string().c_str());
    startHost("host.psx");
  }

  // The case's IN built through the driver with the test commands; the driver's answer.
  bool build(const char* name) {
    invCommandTableT commands = invCommands();
    EXPECT_STREQ(commands[0].element, "ASSEMBLY");
    EXPECT_STREQ(commands[1].element, "PART");
    EXPECT_STREQ(commands[11].element, "MATES");
    commands[0].make = make<testAssemblyC>;
    commands[1].make = make<recordingPartC>;
    commands[11].make = make<movingMatesC>;
    context_ = createForLocal();
    // Assemblies of an earlier build would be reused.
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(dir_))
      if (entry.path().extension() == ".iam") std::filesystem::remove(entry.path());
    // The pool folders ("@") in the test's folder.
    std::string text = canon(fixture().part(name, "IN"));
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir_.string().size()))
      text.replace(at, 1, dir_.string());
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(text, &root), 0u) << text;
    const metaObjectC document(root, true);
    return build3d(document.getThis(), context_, commands);
  }
  // The records against the case's RECORDS.
  ::testing::AssertionResult recordsAre(const char* name) const {
    metaTreePtrT root = nullptr;
    const std::string text = "RECORDS(\n" + recorded + ")";
    if (store().parseString(text, &root) != 0) return ::testing::AssertionFailure() << text;
    const metaObjectC records(root, true);
    return sameTree(records.getThis(), fixture().part(name, "RECORDS"));
  }
  // The files built against the case's BUILT.
  ::testing::AssertionResult builtAre(const char* name) const {
    std::string text = "BUILT(";
    for (uint32_t k = 0; k < context_.createdFileNames.count(); ++k)
      text += " " + fileText(context_.createdFileNames[k]);
    metaTreePtrT root = nullptr;
    if (store().parseString(text + " )", &root) != 0) return ::testing::AssertionFailure() << text;
    const metaObjectC built(root, true);
    return sameTree(built.getThis(), fixture().part(name, "BUILT"));
  }
  // The occurrences of the saved assembly against the case's OCCURRENCES.
  ::testing::AssertionResult savedOccurrencesAre(const char* file, const char* name) const {
    const metaObjectC saved = readTree(at(file));
    return sameTree(childNamed(saved.getThis(), "OCCURRENCES"), fixture().part(name, "OCCURRENCES"));
  }
  // Only the calls the member steps make on members and occurrences are journaled.
  void watchMemberCalls() const {
    control().addJournalFilter("Documents", "Open");
    control().addJournalFilter("PartDocument", "Dirty");
    control().addJournalFilter("PartDocument", "Save");
    control().addJournalFilter("PartDocument", "Close");
    control().addJournalFilter("Application", "SilentOperation");
  }
  void watchOccurrences() const {
    control().addJournalFilter("ComponentOccurrences", "Add");
    control().addJournalFilter("ComponentOccurrence", nullptr);
  }

  creation3dS context_;
};

TEST_F(invAssemblyTest, MembersAreBuiltInOrderWithoutTheNegativeOneAndTheirColoursAreTakenOver) {
  // The second member is negative: neither built nor inserted. The first part reports red, which
  // is taken over and reset; the third reports none and so is taken over as the reset -1.
  watchOccurrences();
  std::vector<std::string> traces;
  {
    const logCaptureC log(true);
    ASSERT_TRUE(build("MEMBERS")) << context_.errorText.toStdString();
    traces = log.traces();
  }
  // Each member step is traced under its name; an insertion for each member.
  const auto traced = [&](const std::string& text) {
    return std::count_if(traces.begin(), traces.end(), [&](const std::string& line) {
      return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0 &&
             line.rfind("0 ", 0) == 0;
    });
  };
  EXPECT_EQ(traced("meta3dComAssC::createAssemblyMembers"), 1);
  EXPECT_EQ(traced("meta3dComAssC::placeAssemblyMembers"), 1);
  EXPECT_EQ(traced("meta3dComAssC::insertAssemblyMember"), 2);
  EXPECT_TRUE(recordsAre("MEMBERS"));
  EXPECT_TRUE(builtAre("MEMBERS"));
  EXPECT_TRUE(journalIs(fixture(), "MEMBERS"));
  EXPECT_TRUE(savedOccurrencesAre("frame.iam", "MEMBERS"));
  // The colours taken over: the derived part's occurrence 1 (bolt) red, 2 (nut, none) untouched.
  const metaObjectC derived = readTree(at("frame.ipt"));
  EXPECT_TRUE(
      sameTree(childNamed(derived.getThis(), "DERIVEDASSEMBLIES"), fixture().part("MEMBERS", "DERIVED")));
}

TEST_F(invAssemblyTest, CatalogPartsAreReopenedAndSavedSilentlyAndClosedOnlyWhenModified) {
  struct caseS {
    const char* name;        // also the PROPERTYSETS of the modified member's file afterwards
    int32_t openAfterwards;  // documents open after the build
  };
  // CATALOG: the modified member is saved (its change is in its file) and closed, the unmodified
  // one stays open; CATALOG_OFF: the same members without the flag are not reopened.
  const caseS cases[] = {{"CATALOG", 1}, {"CATALOG_OFF", 2}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    control().reset();
    control().setRoot(dir_.string().c_str());
    watchMemberCalls();
    recorded.clear();
    ASSERT_TRUE(build(c.name)) << context_.errorText.toStdString();
    EXPECT_TRUE(recordsAre(c.name));
    EXPECT_TRUE(journalIs(fixture(), c.name));
    EXPECT_EQ(control().documentCount(), c.openAfterwards);
    const metaObjectC saved = readTree(at("bolt.ipt"));
    EXPECT_TRUE(
        sameTree(childNamed(saved.getThis(), "PROPERTYSETS"), fixture().part(c.name, "PROPERTYSETS")));
    const dispPtrT documents = ids::getObject(app_.get(), ids::application::documents);
    while (ids::collection::countOf(documents.get()) > 0)
      (void)ids::callById(item(documents.get(), 1).get(), ids::document::close, DISPATCH_METHOD,
                          {ids::vbool(true)});
  }
}

TEST_F(invAssemblyTest, AFailingSilentSaveTurnsTheSilentOperationOffAgain) {
  watchMemberCalls();
  control().addRule("PartDocument", "Save", 1, static_cast<int32_t>(E_FAIL));
  EXPECT_FALSE(build("CATALOG"));
  EXPECT_EQ(context_.errorText.toStdString(), "Beim Erzeugen ist ein Fehler aufgetreten.");
  EXPECT_TRUE(journalIs(fixture(), "CATALOG_SAVE_FAILS"));
  EXPECT_FALSE(std::filesystem::exists(at("catalog.iam")));
}

TEST_F(invAssemblyTest, ARefusedPlacementGoesInCleanedAndOrthonormalisedAndIsRecordedSo) {
  // bolt goes in at once; nut (an x axis of length 2) and washer (values of 1e-6) are refused
  // once and go in after the retry, recorded with the changed matrices.
  watchOccurrences();
  ASSERT_TRUE(build("RETRY")) << context_.errorText.toStdString();
  EXPECT_TRUE(recordsAre("RETRY"));
  EXPECT_TRUE(journalIs(fixture(), "RETRY"));
  EXPECT_TRUE(savedOccurrencesAre("retry.iam", "RETRY"));
}

TEST_F(invAssemblyTest, AMemberRefusedTwiceEndsTheBuild) {
  // REFUSED_TWICE: nut's axes are not perpendicular, which the retry does not mend; NOT_BELOW: they
  // are off by 1e-5, which is not below the values the retry zeroes; UNSAVED: ghost's file holds
  // no document. Either way the assembly is not saved without it.
  for (const char* name : {"REFUSED_TWICE", "NOT_BELOW", "UNSAVED"}) {
    SCOPED_TRACE(name);
    control().reset();
    watchOccurrences();
    recorded.clear();
    std::vector<std::string> lines;
    {
      const logCaptureC log;
      EXPECT_FALSE(build(name));
      lines = log.messages();
    }
    EXPECT_EQ(context_.errorText.toStdString(), "Error while adding components to assembly");
    const std::string file = std::string(name) == "UNSAVED" ? "ghost.ipt" : "nut.ipt";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error while adding component " + folder + file),
              lines.end());
    EXPECT_TRUE(recordsAre(name));
    EXPECT_TRUE(journalIs(fixture(), name));
    EXPECT_FALSE(std::filesystem::exists(at("refused.iam")));
  }
}

TEST_F(invAssemblyTest, AMemberWhoseBuildLeavesNoFileEndsTheBuild) {
  // NO_FILE: the second member's command appends nothing; NO_DOCUMENT: the second member holds no
  // document. The third member is not built, and no assembly is made.
  watchOccurrences();
  for (const char* name : {"NO_FILE", "NO_DOCUMENT"}) {
    SCOPED_TRACE(name);
    recorded.clear();
    EXPECT_FALSE(build(name));
    EXPECT_EQ(context_.errorText.toStdString(), "build error");
    EXPECT_TRUE(recordsAre(name));
    EXPECT_TRUE(builtAre(name));
    EXPECT_TRUE(journalIs(fixture(), "NOTHING_INSERTED"));
  }
}

TEST_F(invAssemblyTest, OnlyMovedOccurrencesAfterTheFirstThatAreNotGroundedArePutBack) {
  struct caseS {
    const char* name;  // the case: IN, JOURNAL and OCCURRENCES
    const char* in;    // the case whose IN is built
    double moveBy;
    std::vector<int32_t> unground;
  };
  const caseS cases[] = {
      // 1 and 2 ungrounded, 3 grounded, all moved by 0.5: only 2 is put back.
      {"RESTORE", "RESTORE", 0.5, {1, 2}},
      // A move of 0.0001 is no move: nothing is put back.
      {"RESTORE_WITHIN", "RESTORE", 0.0001, {1, 2}},
      // 2 went in after a retry and is not moved: the changed matrix is its placement.
      {"RESTORE_RETRIED", "RESTORE_RETRIED", 0.0, {2}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    control().reset();
    control().setRoot(dir_.string().c_str());
    control().addJournalFilter("ComponentOccurrence", "Transformation");
    moveBy = c.moveBy;
    unground = c.unground;
    ASSERT_TRUE(build(c.in)) << context_.errorText.toStdString();
    EXPECT_TRUE(journalIs(fixture(), c.name));
    EXPECT_TRUE(savedOccurrencesAre("restore.iam", c.name));
  }
}

TEST_F(invAssemblyTest, ANestedAssemblyLeavesItsFlagAndPoolFolderToTheOuterOne) {
  // The inner assembly sets "catalogParts" 1 and its pool folder; the outer assembly (0) goes on
  // with them after the inner build returns, so its later member is reopened, saved and closed.
  watchMemberCalls();
  ASSERT_TRUE(build("NESTED")) << context_.errorText.toStdString();
  EXPECT_TRUE(recordsAre("NESTED"));
  EXPECT_TRUE(builtAre("NESTED"));
  EXPECT_TRUE(journalIs(fixture(), "NESTED"));
  EXPECT_TRUE(savedOccurrencesAre("outer/outer.iam", "NESTED"));
}

}  // namespace
