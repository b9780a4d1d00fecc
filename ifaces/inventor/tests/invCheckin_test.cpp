// The native check-in against the stand-in's documents in process: parts, design elements,
// assemblies with their members, parameters, properties and family tables, each record tree
// compared with data/checkin.psx (the test's folder written "$DIR", the temporary folder "$TMP",
// and each preview file's made name "preview.<extension>"); the stand-in's journal of the opens
// and closes where the reading of members matters.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "QuilMetaApi/pshell/pShellHeader.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/natCheckin.h"
#include "viewFileReaders.h"

namespace {

namespace fs = std::filesystem;
using namespace invtoolstest;

// Stand-in members the tests reach (MEMBERS.md).
enum : DISPID {
  idLengthUnits = 90050,
  idAddOccurrence = 90701,
  idAddVirtualOccurrence = 90702,
  idPropertyName = 90044,
};

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "checkin.psx");
  return f;
}

class invCheckinTest : public invToolsTest {
 protected:
  // The temporary folder is moved into the test's folder so that previewFiles sees just the files
  // of this test. The old TMPDIR and working folder are kept for TearDown, because both belong to
  // the whole process and would otherwise reach the tests that follow.
  void SetUp() override {
    invToolsTest::SetUp();
    fs::create_directories(dir_ / "temp");
    const char* before = std::getenv("TMPDIR");
    savedTmp_ = before ? before : "";
    // Tells an unset TMPDIR from an empty one, as savedTmp_ is empty for both; TearDown unsets the
    // variable in the first case.
    hadTmp_ = before != nullptr;
    ASSERT_EQ(setenv("TMPDIR", at("temp").c_str(), 1), 0);
    char here[4096] = {};
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    cwd_ = here;
    // Factory folders in the saved files are relative to the documents' folder.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The working folder has changed by now, so the destination is spelled out through dir_, and a
    // relative source path would be looked up in the test's folder.
    for (const char* file : {"factory.ipt", "customfactory.ipt", "ifactory.iam"})
      fs::copy_file(fs::path(QUIL_SOURCE_DIR) / "platform/cad/inventor/tests/data" / file, dir_ / file);
    for (const char* file : {"params.ipt", "twocolumns.ipt"})
      fs::copy_file(fs::path(invlinkDataFolder) / file, dir_ / file);
  }
  // The process's own working folder and TMPDIR are put back before the base class tears down.
  void TearDown() override {
    (void)chdir(cwd_.c_str());
    if (hadTmp_)
      (void)setenv("TMPDIR", savedTmp_.c_str(), 1);
    else
      (void)unsetenv("TMPDIR");
    invToolsTest::TearDown();
  }

  // A new document of the type in the unit, saved (not as a copy) as the file of the test's folder.
  dispPtrT savedDocument(int32_t type, const std::string& file, int32_t lengthUnit = 11269) {
    // The unit is set before the save, so the file carries it too and an assembly that later reads
    // the closed file finds it. The document stays open until closeAll.
    const dispPtrT document = newDocument(type);
    ids::putProperty(child(document.get(), ids::document::unitsOfMeasure).get(), idLengthUnits,
                     ids::integer(lengthUnit));
    save(document.get(), file);
    return document;
  }
  // Calling it again with the same file writes what was added since, such as occurrences put into
  // an assembly that savedDocument had already saved.
  void save(IDispatch* document, const std::string& file) const {
    (void)ids::callById(document, ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(at(file).c_str()), ids::vbool(false)});
  }
  dispPtrT open(const std::string& file) const {
    return method(documents_.get(), ids::documents::open, {_variant_t(at(file).c_str()), ids::vbool(true)});
  }
  // The member is named by its full path in the test's folder, so it has to be saved there first.
  // It is placed with a fresh matrix that is passed on unchanged.
  void addOccurrence(IDispatch* assembly, const std::string& file) const {
    const dispPtrT occurrences = child(definitionOf(assembly).get(), ids::definition::occurrences);
    const dispPtrT identity = method(geometry_.get(), ids::transientGeometry::createMatrix);
    (void)method(occurrences.get(), idAddOccurrence,
                 {_variant_t(at(file).c_str()), _variant_t(identity.get())});
  }
  void addVirtual(IDispatch* assembly, const char* name) const {
    const dispPtrT occurrences = child(definitionOf(assembly).get(), ids::definition::occurrences);
    const dispPtrT identity = method(geometry_.get(), ids::transientGeometry::createMatrix);
    (void)method(occurrences.get(), idAddVirtualOccurrence, {_variant_t(name), _variant_t(identity.get())});
  }
  // A new assembly of occurrences of the files, saved as the file.
  void savedAssembly(const std::string& file, const std::vector<std::string>& members) {
    // The assembly is saved twice: empty by savedDocument, which gives it its file, and again
    // below once the members are in. It stays open for the check-in that follows.
    const dispPtrT assembly = savedDocument(12291, file);
    for (const std::string& member : members) addOccurrence(assembly.get(), member);
    save(assembly.get(), file);
  }
  // The value goes before the name in the arguments of the property set's add call.
  static void addProperty(IDispatch* document, const char* set, const char* name, const _variant_t& value) {
    const dispPtrT sets = child(document, ids::document::propertySets);
    const dispPtrT held =
        ids::dispatchOf(ids::callById(sets.get(), ids::collection::item, DISPATCH_METHOD, {_variant_t(set)}));
    (void)ids::callById(held.get(), ids::propertySet::add, DISPATCH_METHOD, {value, _variant_t(name)});
  }
  void closeAll() const {
    // The first document is closed each time because the remaining ones move down; closing by a
    // rising index would skip some. The flag closes them without saving.
    while (control().documentCount() > 0)
      (void)ids::callById(item(documents_.get(), 1).get(), ids::document::close, DISPATCH_METHOD,
                          {ids::vbool(true)});
  }

  // The record of the active document, the folders and made preview names written as shown.
  metaObjectC checkIn(int32_t format, const char* folder = "", int32_t releaseYear = 0,
                      bool linear = false) const {
    checkinNativeC checker(app_.get(), format, releaseYear);
    checker.setLinearSearches(linear);
    const pShellHeaderC header = checker.start(mzComStringC(folder));
    // The names have to be compared here, on the raw record: shown writes every made name as
    // preview.<extension>, after which a name given twice could no longer be told.
    EXPECT_TRUE(distinct(usedFiles(header))) << "each preview file its own";
    return shown(header.getThis());
  }
  static std::vector<std::string> usedFiles(const pShellHeaderC& header) {
    std::vector<std::string> texts;
    // The list is read only when the record has it; otherwise the result is empty, which distinct
    // accepts.
    if (!header.getDocument().hasAttr(mzComStringC("USEDFILES"))) return texts;
    const pShellStringListT files = header.getDocument().getUsedFiles();
    for (uint32_t k = 0; k < files.count(); ++k) texts.push_back(files[k].toStdString());
    return texts;
  }
  static bool distinct(std::vector<std::string> texts) {
    // Sorting brings equal texts next to each other, where adjacent_find sees them. The vector is
    // a copy, so the caller's list keeps its order.
    std::sort(texts.begin(), texts.end());
    return std::adjacent_find(texts.begin(), texts.end()) == texts.end();
  }
  metaObjectC shown(metaTreePtrT node) const {
    std::string written = canon(node);
    // The part of the name made anew for each file is dropped: previewA1b.stl becomes preview.stl,
    // which the expected trees can hold.
    written =
        std::regex_replace(written, std::regex("preview[A-Za-z0-9_]*\\.(bmp|stl|sat|step)"), "preview.$1");
    // The temporary folder goes first because it lies inside the test's folder; the other way
    // round its paths would come out as $DIR/temp and never as $TMP.
    for (const auto& [folder, text] : {std::pair{at("temp"), "$TMP"}, std::pair{dir_.string(), "$DIR"}})
      for (size_t found = written.find(folder); found != std::string::npos; found = written.find(folder))
        written.replace(found, folder.size(), text);
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(written, &root), 0u) << written;
    return metaObjectC(root, true);
  }
  ::testing::AssertionResult isCase(const metaObjectC& record, const char* name) const {
    return sameTree(record.getThis(), fixture().expected(name));
  }
  // The preview files made in the temporary folder, by extension.
  std::vector<std::string> previewFiles() const {
    // Extensions are kept with their repeats, so two bitmaps count as two entries, and sorted,
    // since a directory is read in no fixed order.
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "temp"))
      found.push_back(entry.path().extension().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  // The folder is made again at once because TMPDIR still points to it.
  void emptyTemp() const {
    fs::remove_all(dir_ / "temp");
    fs::create_directories(dir_ / "temp");
  }

  std::string cwd_;
  std::string savedTmp_;
  bool hadTmp_ = false;
};

TEST_F(invCheckinTest, PartsAndDesignElementsWithTheirPreviewsPropertiesAndUnits) {
  struct caseS {
    const char* name;
    int32_t format;
    std::vector<std::string> files;  // extensions in the temporary folder
  };
  // The format selects the 3D file: 1 gives .stl, 2 .sat, 3 .step and 0 none. The bitmap is
  // expected with each of them.
  const caseS cases[] = {
      {"PART_STL", 1, {".bmp", ".stl"}},
      {"PART_SAT", 2, {".bmp", ".sat"}},
      {"PART_STEP", 3, {".bmp", ".step"}},
      {"PART_NO3D", 0, {".bmp"}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const dispPtrT bolt = savedDocument(12290, "bolt.ipt");
    // The properties collide on purpose: Material stands in both sets with different values, and
    // IDNR and idnr differ in set and spelling, their values naming the expected outcome. Weight
    // adds a number among the texts.
    addProperty(bolt.get(), "Inventor User Defined Properties", "Material", _variant_t("Steel"));
    addProperty(bolt.get(), "Inventor User Defined Properties", "IDNR", _variant_t("skipped"));
    addProperty(bolt.get(), "Design Tracking Properties", "idnr", _variant_t("kept"));
    addProperty(bolt.get(), "Inventor User Defined Properties", "Weight", _variant_t(2.5));
    addProperty(bolt.get(), "Design Tracking Properties", "Material", _variant_t("Iron"));
    const metaObjectC record = checkIn(c.format);
    EXPECT_TRUE(isCase(record, c.name));
    EXPECT_EQ(previewFiles(), c.files);
    // Each turn saves bolt.ipt anew and counts the files in the temporary folder, so neither
    // documents nor previews may be left over from the turn before.
    closeAll();
    emptyTemp();
  }
  // The bitmap is the first view's 300 × 300 picture.
  (void)savedDocument(12290, "bolt.ipt");
  // The checker is used directly, since checkIn returns a tree in which the real path of the
  // bitmap has been replaced.
  checkinNativeC checker(app_.get(), 1);
  const pShellHeaderC header = checker.start(mzComStringC());
  // The used files begin with the document itself; the bitmap follows at index 1 and the 3D file
  // after it.
  const std::string bitmap = usedFiles(header)[1];
  EXPECT_EQ(stltest::identify("%m %w %h", bitmap), "BMP3 300 300");
  closeAll();
  emptyTemp();

  // Without a view no bitmap is written: the name made for it leaves no file behind, and none is listed.
  const dispPtrT viewless = savedDocument(12290, "bolt.ipt");
  const dispPtrT views = child(viewless.get(), ids::document::views);
  // The first view is removed until none is left; the count is asked again each time because the
  // collection shrinks.
  while (ids::collection::countOf(views.get()) > 0)
    (void)ids::callById(item(views.get(), 1).get(), 90034, DISPATCH_METHOD);
  EXPECT_TRUE(isCase(checkIn(1), "PART_NO_VIEW"));
  EXPECT_EQ(previewFiles(), std::vector<std::string>{".stl"});
  closeAll();
  emptyTemp();

  // A design element: no preview is attempted.
  (void)savedDocument(12294, "element.ide");
  // Format 1 is asked for, the one that gives a part both a bitmap and an .stl file, so the empty
  // folder is due to the document's type.
  EXPECT_TRUE(isCase(checkIn(1), "ELEMENT"));
  EXPECT_TRUE(previewFiles().empty());
  closeAll();

  // Millimetres per unit of each document's own length unit; an unknown unit gives 1.
  struct unitS {
    int32_t unit;
    double base;
  };
  // The inch gives 25.4, the metre 1000, the centimetre 10 and the foot 304.8. 11269 is the
  // millimetre and gives 1 by its own right, 11271 as the unit that is not known.
  for (const unitS& u : {unitS{11272, 25.4}, unitS{11270, 1000}, unitS{11269, 1}, unitS{11268, 10},
                         unitS{11273, 304.8}, unitS{11271, 1}}) {
    (void)savedDocument(12290, "unit.ipt", u.unit);
    checkinNativeC unitChecker(app_.get(), 0);
    EXPECT_DOUBLE_EQ(unitChecker.start(mzComStringC()).getDocument().getUnitBase(), u.base) << u.unit;
    closeAll();
  }
  emptyTemp();
}

TEST_F(invCheckinTest, ParametersAsTextsAndNumbersWithPointsAndNoUnit) {
  (void)open("params.ipt");
  EXPECT_TRUE(isCase(checkIn(0), "PARAMETERS"));
  closeAll();
  // The 2009 form reads the value as a double: the same record.
  ASSERT_EQ(control().setVersion(2009), 0);
  (void)open("params.ipt");
  EXPECT_TRUE(isCase(checkIn(0, "", 2009), "PARAMETERS"));
}

TEST_F(invCheckinTest, DrawingsFoldersAndTheCheckInKey) {
  (void)newDocument(12292);
  EXPECT_TRUE(isCase(checkIn(1), "DRAWING"));
  // The same open drawing is checked in again; only the folder argument differs from the call
  // before.
  EXPECT_TRUE(isCase(checkIn(1, "/work/project"), "DRAWING_FOLDER"));
  closeAll();
  // The host is started only now, so the two drawing records above are made without it and this
  // one with it.
  startHost("checkinHost.psx");
  (void)newDocument(12292);
  (void)savedDocument(12294, "element.ide");
  // The element was made after the drawing and is therefore the active document that is checked
  // in.
  EXPECT_TRUE(isCase(checkIn(1), "ELEMENT_KEY"));
}

TEST_F(invCheckinTest, AssembliesReadEachMemberOnceAndKeepTheirOwnUnitBase) {
  control().setJournalOn(1);
  // An assembly in inches holding a millimetre part three times.
  (void)savedDocument(12290, "bolt.ipt");
  // The part is closed so that the check-in has to open it itself, which the journal then shows.
  closeAll();
  const dispPtrT pump = savedDocument(12291, "pump.iam", 11272);
  for (int k = 0; k < 3; ++k) addOccurrence(pump.get(), "bolt.ipt");
  save(pump.get(), "pump.iam");
  // Reset after the set-up, so that the compared journal holds the calls of the check-in alone.
  control().reset();
  control().addJournalFilter("Documents", "Open");
  control().addJournalFilter("PartDocument", "Close");
  EXPECT_TRUE(isCase(checkIn(1), "ASSEMBLY_INCH"));
  EXPECT_TRUE(journalIs(fixture(), "ASSEMBLY_INCH")) << "the part opened and closed once";
  closeAll();

  // The part, then a sub-assembly with the same part: the sub-assembly's search covers its own
  // record only, so the part is read twice. The other way round it is read once and copied.
  const dispPtrT sub = savedDocument(12291, "sub.iam");
  // The sub-assembly holds the same bolt.ipt that the top assembly also holds directly, which
  // makes the order of the two members matter.
  addOccurrence(sub.get(), "bolt.ipt");
  save(sub.get(), "sub.iam");
  closeAll();
  struct orderS {
    const char* name;
    std::vector<std::string> files;
  };
  for (const orderS& o :
       {orderS{"PART_THEN_SUB", {"bolt.ipt", "sub.iam"}}, orderS{"SUB_THEN_PART", {"sub.iam", "bolt.ipt"}}}) {
    SCOPED_TRACE(o.name);
    savedAssembly("top.iam", o.files);
    control().reset();
    control().addJournalFilter("Documents", "Open");
    EXPECT_TRUE(isCase(checkIn(0), o.name));
    EXPECT_TRUE(journalIs(fixture(), o.name));
    closeAll();
  }
  // The walks over MEMBERS and VARIABLES answer as the indexes do.
  for (const orderS& o :
       {orderS{"PART_THEN_SUB", {"bolt.ipt", "sub.iam"}}, orderS{"SUB_THEN_PART", {"sub.iam", "bolt.ipt"}}}) {
    SCOPED_TRACE(o.name);
    savedAssembly("top.iam", o.files);
    // The last argument turns on the linear searches; the empty folder and the year 0 are the
    // defaults, written out to reach it. The expected trees are those of the indexed run.
    EXPECT_TRUE(isCase(checkIn(0, "", 0, true), o.name));
    closeAll();
  }

  // Virtual components: no member record, no bodies, the bitmap only.
  const dispPtrT frame = savedDocument(12291, "frame.iam");
  addVirtual(frame.get(), "paint");
  addVirtual(frame.get(), "glue");
  save(frame.get(), "frame.iam");
  // The check-in of the inch assembly left previews behind that would be counted below.
  emptyTemp();
  EXPECT_TRUE(isCase(checkIn(1), "VIRTUAL"));
  EXPECT_EQ(previewFiles(), std::vector<std::string>{".bmp"});
  addOccurrence(frame.get(), "bolt.ipt");
  save(frame.get(), "frame.iam");
  // The same assembly with one real member added to the two virtual ones: the record has its own
  // expected tree.
  EXPECT_TRUE(isCase(checkIn(1), "VIRTUAL_AND_PART"));
  closeAll();
}

TEST_F(invCheckinTest, AMemberOpenBeforeTheCheckInStaysOpenWithItsChanges) {
  (void)savedDocument(12290, "bolt.ipt");
  closeAll();
  const dispPtrT pump = savedDocument(12291, "pump.iam");
  addOccurrence(pump.get(), "bolt.ipt");
  save(pump.get(), "pump.iam");
  const dispPtrT bolt = open("bolt.ipt");
  addProperty(bolt.get(), "Inventor User Defined Properties", "Unsaved", _variant_t("work"));
  // The rest of the test means something only if the added property has really made the document
  // dirty.
  ASSERT_TRUE(ids::getProperty(bolt.get(), ids::document::dirty).boolVal);
  (void)ids::callById(pump.get(), ids::document::activate, DISPATCH_METHOD);
  // Counted after the part and the assembly are both open, as the number the check-in has to leave
  // behind.
  const int32_t open = control().documentCount();
  EXPECT_TRUE(isCase(checkIn(0), "OPEN_BEFORE"));
  EXPECT_EQ(control().documentCount(), open);
  // The count alone would not show a part that was closed and opened again; that would lose the
  // unsaved property and with it the dirty flag.
  EXPECT_TRUE(ids::getProperty(bolt.get(), ids::document::dirty).boolVal) << "still modified";
  EXPECT_EQ(QuilCadWin::text(ids::getText(ids::getObject(app_.get(), ids::application::activeDocument).get(),
                                          ids::document::fullFileName))
                .toStdString(),
            at("pump.iam"))
      << "the assembly active again";
}

TEST_F(invCheckinTest, FamilyTablesAsVariableTablesWithTheirMembersVariants) {
  struct caseS {
    const char* name;
    const char* file;
    int32_t version;
  };
  const caseS cases[] = {
      {"IPART", "factory.ipt", 2012},
      {"IPART_CUSTOM", "customfactory.ipt", 2012},
      {"IPART_TWO_COLUMNS", "twocolumns.ipt", 2012},
      {"IASSEMBLY_2012", "ifactory.iam", 2012},
      {"IASSEMBLY_2009", "ifactory.iam", 2009},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // The version is switched while no document is open, as closeAll ends each turn. ifactory.iam
    // runs under 2012 and 2009 with an expected tree for each.
    ASSERT_EQ(control().setVersion(c.version), 0);
    const dispPtrT factory = open(c.file);
    EXPECT_TRUE(isCase(checkIn(1, "", c.version), c.name));
    // The members were the active documents last.
    (void)ids::callById(factory.get(), ids::document::activate, DISPATCH_METHOD);
    EXPECT_TRUE(isCase(checkIn(1, "", c.version, true), c.name)) << "the linear searches";
    closeAll();
    emptyTemp();
  }
  // SetUp makes no such folder, so it comes from the check-ins above, and it lies in dir_ because
  // that is the working folder.
  EXPECT_TRUE(fs::is_regular_file(dir_ / "custom" / "bolt-03.ipt")) << "the custom folder made";
}

TEST_F(invCheckinTest, TwoCheckInsInTwoProcessesGetDistinctPreviewFiles) {
  (void)savedDocument(12290, "bolt.ipt");
  // After the fork the two processes share no memory, so the child hands over its list of files in
  // this file.
  const std::string listed = at("child.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 1;
    // The stream is closed at the end of this block, which writes its buffer out; _exit below
    // would not do that. An exception leaves the status at 1, which the parent reports as a
    // failure.
    try {
      checkinNativeC checker(app_.get(), 1);
      std::ofstream out(listed);
      for (const std::string& file : usedFiles(checker.start(mzComStringC()))) out << file << "\n";
      status = out ? 0 : 1;
    } catch (...) {
    }
    // The child ends here without returning into the test runner, where it would go on with
    // TearDown and the tests that follow.
    _exit(status);
  }
  // The parent checks in before it waits, so both processes may be making names in the same
  // temporary folder at the same time.
  checkinNativeC checker(app_.get(), 1);
  std::vector<std::string> files = usedFiles(checker.start(mzComStringC()));
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(listed);
  std::vector<std::string> childFiles;
  for (std::string line; std::getline(in, line);) childFiles.push_back(line);
  // The document, the bitmap and the .stl file; the sizes are asserted because the lines below
  // index and skip into both lists.
  ASSERT_EQ(files.size(), 3u);
  ASSERT_EQ(childFiles.size(), 3u);
  // Both list the document first, then previews of their own.
  EXPECT_EQ(files[0], childFiles[0]);
  // The document's path is in both lists and would count as a repeat, so it is left out of the
  // child's part here and erased from the parent's next. Two previews from each process remain,
  // four names in all.
  files.insert(files.end(), childFiles.begin() + 1, childFiles.end());
  files.erase(files.begin());
  EXPECT_TRUE(distinct(files));
  EXPECT_EQ(previewFiles(), (std::vector<std::string>{".bmp", ".bmp", ".stl", ".stl"}));
}

TEST_F(invCheckinTest, APartWithoutBodiesGetsItsBitmapOnlyInEveryFormat) {
  fs::copy_file(fs::path(QUIL_SOURCE_DIR) / "platform/cad/inventor/tests/data/sketchonly.ipt",
                dir_ / "sketchonly.ipt");
  // Format 0 is left out because it gives a bitmap only for any part; with 1, 2 and 3 it is the
  // lack of bodies that keeps the 3D file away, and one expected tree serves all three.
  for (const int32_t format : {1, 2, 3}) {
    SCOPED_TRACE(format);
    (void)open("sketchonly.ipt");
    EXPECT_TRUE(isCase(checkIn(format), "PART_NO_BODY"));
    EXPECT_EQ(previewFiles(), std::vector<std::string>{".bmp"});
    closeAll();
    emptyTemp();
  }
}

}  // namespace
