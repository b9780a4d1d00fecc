// The Pro/TOOLKIT stand-in's session: models retrieved, saved, copied, renamed and erased, their
// files and units, and the control of the stand-in (failure rules, the journal, the control
// file). Files and journals are compared with the fixtures in data/ through the tree store.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::sameTrees;
using proetest::store;
using proetest::wide;

// A fresh session working in a folder of its own, with fixtures copied in.
class proeSession : public ::testing::Test {
 protected:
  // No working directory is set here. A test that retrieves by bare name first calls fixtures()
  // and workIn(), which lets it choose the folders itself.
  void SetUp() override {
    ASSERT_NE(&store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Copies the fixture folder's files into the folder sub below the test's folder.
  fs::path fixtures(const std::string& folder, const std::string& sub = "") {
    // The copy is flat and copy_file refuses a file that already exists, so a fixture folder may
    // hold only plain files and can be copied into the same target once.
    const fs::path target = sub.empty() ? dir_ : dir_ / sub;
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(data + folder))
      fs::copy_file(entry.path(), target / entry.path().filename());
    return target;
  }
  // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the calling
  // test goes on.
  void workIn(const fs::path& folder) {
    ASSERT_EQ(ProDirectoryChange(wide(folder.string()).c_str()), PRO_TK_NO_ERROR);
  }
  // ASSERT macros can't be used in a function that returns a value, so a failed retrieve is
  // recorded and the test goes on with whatever the call left in model. Tests that can't work
  // without it check the result.
  ProMdl retrieve(const std::string& name, ProMdlType type = PRO_MDL_PART) {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(wide(name).c_str(), type, &model), PRO_TK_NO_ERROR) << name;
    return model;
  }
  // Names come in the order of the session's list, which the tests compare as it is. An empty
  // session answers PRO_TK_E_NOT_FOUND and so gives an empty vector.
  std::vector<std::string> sessionNames() {
    ProMdl* models = nullptr;
    int count = 0;
    std::vector<std::string> names;
    if (ProSessionMdlList(PRO_MDL_UNUSED, &models, &count) != PRO_TK_NO_ERROR) return names;
    for (int i = 0; i < count; ++i) {
      ProName name{};
      EXPECT_EQ(ProMdlNameGet(models[i], name), PRO_TK_NO_ERROR);
      names.push_back(narrow(name));
    }
    // The list is a ProArray the caller frees. ProArrayFree wants the address of a ProArray, and a
    // ProMdl* variable isn't one, hence the copy of the pointer.
    ProArray array = models;
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
    return names;
  }
  fs::path dir_;
};

TEST_F(proeSession, APartRetrievedAndSavedTwiceWritesTheNextVersionsAndReopensEqual) {
  workIn(fixtures("session"));
  ProMdl part = retrieve("bracket");
  ASSERT_NE(part, nullptr);
  ProMdldata before{};
  ASSERT_EQ(ProMdldataGet(part, &before), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(before.name), "bracket");
  EXPECT_EQ(narrow(before.type), "prt");
  // Folders are answered with a final slash, which dir_ lacks.
  EXPECT_EQ(narrow(before.path), dir_.string() + "/");
  EXPECT_EQ(before.version, 1);
  // Saved from another working directory: into the folder it came from.
  fs::create_directory(dir_ / "elsewhere");
  workIn(dir_ / "elsewhere");
  // The two saves go from version 1 to 2 and from 2 to 3.
  ASSERT_EQ(ProMdlSave(part), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(part), PRO_TK_NO_ERROR);
  ProMdldata after{};
  // This call uses the spelling ProMdlDataGet, the others ProMdldataGet; both fill the same
  // structure.
  ASSERT_EQ(ProMdlDataGet(part, &after), PRO_TK_NO_ERROR);
  EXPECT_EQ(after.version, 3);
  // Both versions are compared with one expected tree, so saving again must not change the
  // content.
  for (const char* version : {"2", "3"})
    EXPECT_TRUE(sameTrees((dir_ / ("bracket.prt." + std::string(version))).string(),
                          data + "session/bracket.expected"));
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));

  // Reopened: the highest version unless one is named, equal when saved again.
  ASSERT_EQ(ProMdlErase(part), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProMdlSave(part), PRO_TK_BAD_INPUTS) << "an erased model's handle";
  // The bare name is looked up in the working directory, which is still the empty folder.
  workIn(dir_);
  part = retrieve("bracket");
  ASSERT_EQ(ProMdldataGet(part, &after), PRO_TK_NO_ERROR);
  EXPECT_EQ(after.version, 3);
  ASSERT_EQ(ProMdlErase(part), PRO_TK_NO_ERROR);
  part = retrieve("bracket.prt.2");
  ASSERT_EQ(ProMdldataGet(part, &after), PRO_TK_NO_ERROR);
  EXPECT_EQ(after.version, 2);
  // The model was opened as version 2, but version 3 is in the folder. The save writes 3 + 1 = 4
  // and so overwrites nothing.
  ASSERT_EQ(ProMdlSave(part), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdldataGet(part, &after), PRO_TK_NO_ERROR);
  EXPECT_EQ(after.version, 4) << "past the highest version in the folder";
  EXPECT_TRUE(sameTrees((dir_ / "bracket.prt.4").string(), data + "session/bracket.expected"));
}

TEST_F(proeSession, ARefusedFileIsNamedAndLeavesNoModel) {
  workIn(fixtures("session"));
  ::testing::internal::CaptureStderr();
  // The handle starts as a bogus non-null value, so the null found later was written by the
  // failing call.
  ProMdl model = reinterpret_cast<ProMdl>(1);
  EXPECT_EQ(ProMdlRetrieve(u"truncated", PRO_MDL_PART, &model), PRO_TK_BAD_FILE);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(model, nullptr);
  // rfind from position 0 tests only the start of the message, which leaves the line number and
  // the reason open.
  EXPECT_EQ(message.rfind("proe: " + (dir_ / "truncated.prt.1").string() + ": line ", 0), 0u) << message;
  // A file that can't be read, a model not in session and a file that isn't there have three
  // different statuses.
  EXPECT_EQ(ProMdlInit(u"truncated", PRO_MDL_PART, &model), PRO_TK_NOT_EXIST);
  EXPECT_EQ(ProMdlRetrieve(u"missing", PRO_MDL_PART, &model), PRO_TK_E_NOT_FOUND);
}

TEST_F(proeSession, ModelsAreFoundInSessionByNameAndType) {
  workIn(fixtures("session"));
  ProMdl part = retrieve("bracket");
  ProMdl found = nullptr;
  // Names in session match without regard to case.
  EXPECT_EQ(ProMdlInit(u"BRACKET", PRO_MDL_PART, &found), PRO_TK_NO_ERROR);
  EXPECT_EQ(found, part);
  // The type is part of the search, and a miss sets the output to null: found still held the part
  // from the call before.
  EXPECT_EQ(ProMdlInit(u"bracket", PRO_MDL_ASSEMBLY, &found), PRO_TK_NOT_EXIST);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(retrieve("bracket"), part) << "a model in session is not read again";
  ProMdlType type = PRO_MDL_UNUSED;
  ASSERT_EQ(ProMdlTypeGet(part, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, PRO_MDL_PART);
  ProModelitem item{};
  ASSERT_EQ(ProMdlToModelitem(part, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(item.owner, part);
  EXPECT_EQ(item.type, PRO_MDL_PART);
  EXPECT_EQ(ProDirectoryChange(wide((dir_ / "no such folder").string()).c_str()), PRO_TK_GENERAL_ERROR);
  ProPath current{};
  ASSERT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(current), dir_.string() + "/") << "unchanged by the refused change";
}

TEST_F(proeSession, AnAssemblysSkeletonIsAPartOfItsOwnSavedAsOne) {
  const fs::path folder = fixtures("session");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the assembly is retrieved.
  std::ofstream(folder / "frame.asm.1") << "PROEMODEL( UNITS(\"inlbs\") )\n";
  workIn(folder);
  ProMdl assembly = retrieve("frame", PRO_MDL_ASSEMBLY);
  ProMdl part = retrieve("bracket");
  ProMdl skeleton = nullptr;
  EXPECT_EQ(ProAsmSkeletonCreate(part, u"frame_skel", nullptr, &skeleton), PRO_TK_BAD_INPUTS) << "a part";
  // The name is given with its extension, and the saved file is frame_skel.prt.1: the extension
  // isn't added twice. An assembly takes one skeleton, so the next call is refused under another
  // name too.
  ASSERT_EQ(ProAsmSkeletonCreate(assembly, u"frame_skel.prt", part, &skeleton), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProAsmSkeletonCreate(assembly, u"other", part, &skeleton), PRO_TK_GENERAL_ERROR) << "one already";
  ProMdl found = nullptr;
  ASSERT_EQ(ProAsmSkeletonGet(assembly, &found), PRO_TK_NO_ERROR);
  ProBoolean isSkeleton = PRO_B_FALSE;
  ASSERT_EQ(ProMdlIsSkeleton(found, &isSkeleton), PRO_TK_NO_ERROR);
  EXPECT_EQ(isSkeleton, PRO_B_TRUE);
  ASSERT_EQ(ProMdlIsSkeleton(part, &isSkeleton), PRO_TK_NO_ERROR);
  EXPECT_EQ(isSkeleton, PRO_B_FALSE);
  EXPECT_EQ(ProSolidRegenerate(assembly, 16), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(found), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((folder / "frame_skel.prt.1").string(), data + "session/skeleton.expected"))
      << "the template part's units, marked a skeleton";
  // Erasing the assembly this way takes its skeleton along. The bracket was only the template for
  // it and stays.
  ASSERT_EQ(ProMdlEraseAll(assembly), PRO_TK_NO_ERROR);
  EXPECT_EQ(sessionNames(), (std::vector<std::string>{"bracket"})) << "with its skeleton";
  // The assembly is gone by now, so the mark has to come from the saved part file itself.
  ASSERT_EQ(ProMdlRetrieve(u"frame_skel", PRO_MDL_PART, &found), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlIsSkeleton(found, &isSkeleton), PRO_TK_NO_ERROR);
  EXPECT_EQ(isSkeleton, PRO_B_TRUE) << "read back";
}

TEST_F(proeSession, FileNamesParseIntoFolderNameExtensionAndVersion) {
  struct caseS {
    const char16_t* full;
    const char *dir, *name, *extension;
    // A version of 0 is a name without one.
    int version;
  };
  const caseS cases[] = {
      {u"dir/name.prt.3", "dir/", "name", "prt", 3},
      {u"/a/b/housing.asm", "/a/b/", "housing", "asm", 0},
      {u"name.drw.12", "", "name", "drw", 12},
      {u"bare", "", "bare", "", 0},
  };
  for (const caseS& one : cases) {
    ProPath dir{};
    ProName name{}, extension{};
    // Starting at -1 shows that a name without a version has 0 written to the output, not left
    // alone.
    int version = -1;
    ASSERT_EQ(ProFilenameParse(one.full, dir, name, extension, &version), PRO_TK_NO_ERROR) << one.name;
    EXPECT_EQ(narrow(dir), one.dir);
    EXPECT_EQ(narrow(name), one.name);
    EXPECT_EQ(narrow(extension), one.extension);
    EXPECT_EQ(version, one.version) << one.name;
  }
  ProPath dir{};
  ProName name{}, extension{};
  int version = 0;
  // A folder with nothing after its slash has no name to answer.
  EXPECT_EQ(ProFilenameParse(u"dir/", dir, name, extension, &version), PRO_TK_BAD_INPUTS);
  // Forty letters don't fit a ProName. The whole path is short, so the length of the name alone
  // causes the refusal.
  const std::u16string tooLong = u"d/" + std::u16string(40, u'n') + u".prt.1";
  EXPECT_EQ(ProFilenameParse(tooLong.c_str(), dir, name, extension, &version), PRO_TK_LINE_TOO_LONG);
  // Without the extension and the version outputs: the folder and the name alone.
  ASSERT_EQ(ProFilenameParse(u"lib/steel.mtl", dir, name, nullptr, nullptr), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(dir), "lib/");
  EXPECT_EQ(narrow(name), "steel");
  // The folder output is required, unlike the extension and the version.
  EXPECT_EQ(ProFilenameParse(u"lib/steel.mtl", nullptr, name, nullptr, nullptr), PRO_TK_BAD_INPUTS);
}

TEST_F(proeSession, ATemplateCopiedWithoutAServerGoesToTheWorkingDirectoryRenamedAndErased) {
  // The template and the working directory are separate folders, so the test can tell which of
  // them a copy lands in.
  const fs::path templates = fixtures("templates", "templates");
  fs::create_directory(dir_ / "work");
  workIn(templates);
  ProMdl source = retrieve("template");
  // The directory changes between the retrieve and the copy: the copy follows the working
  // directory of the moment, not the folder of its source.
  workIn(dir_ / "work");
  ProMdl copy = nullptr;
  ASSERT_EQ(ProMdlCopy(source, u"__ZKT__TMP__", &copy), PRO_TK_NO_ERROR);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(sameTrees((dir_ / "work" / "__ZKT__TMP__.prt.1").string(), data + "templates/copy.expected"));
  ProMdldata copied{};
  ASSERT_EQ(ProMdldataGet(copy, &copied), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(copied.path), (dir_ / "work").string() + "/");
  EXPECT_EQ(copied.version, 1);
  ProMdl refused = nullptr;
  // The name is compared with the models in session; the list checked below shows that the refused
  // copy added none.
  EXPECT_EQ(ProMdlCopy(source, u"template", &refused), PRO_TK_GENERAL_ERROR) << "a name in session";
  EXPECT_EQ(sessionNames(), (std::vector<std::string>{"template", "__ZKT__TMP__"}));

  // The handle stays good through the rename, and the model keeps its place in the list.
  ASSERT_EQ(ProMdlRename(copy, u"housing"), PRO_TK_NO_ERROR);
  // A clash is found without regard to case: TEMPLATE is refused while template is in session.
  EXPECT_EQ(ProMdlRename(copy, u"TEMPLATE"), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(sessionNames(), (std::vector<std::string>{"template", "housing"}));
  ASSERT_EQ(ProMdlErase(source), PRO_TK_NO_ERROR);
  EXPECT_EQ(sessionNames(), (std::vector<std::string>{"housing"}));
  // The copy was version 1 under its first name, and the count goes over to the new one: 1 + 1 =
  // 2.
  ASSERT_EQ(ProMdlSave(copy), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "work" / "housing.prt.2").string(), data + "templates/copy.expected"))
      << "a renamed model's versions go on";
  // Nothing was displayed in this test, so this empties the session.
  ASSERT_EQ(ProMdlEraseNotDisplayed(), PRO_TK_NO_ERROR);
  ProMdl* models = nullptr;
  // The count starts at -1 to show that it is set to 0 even though the call answers an error
  // status.
  int count = -1;
  EXPECT_EQ(ProSessionMdlList(PRO_MDL_UNUSED, &models, &count), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(count, 0);
}

TEST_F(proeSession, UnitChainsEndAtInchesAndPoundsLinkByLink) {
  workIn(fixtures("units"));
  struct caseS {
    const char* model;
    ProUnitType type;
    std::vector<std::string> chain;  // the units from the model's to the reference
    double factor;                   // the model's unit in reference units
  };
  // The factors multiply along the chain: 1 mm is 0.1 cm, 1 cm is 0.01 m and 1 m is 1 / 0.0254 in,
  // together 1 / 25.4. A gram is 0.001 kg and a kilogram 1 / 0.45359237 lbm. Inches are the
  // reference already, so that chain has one unit and a factor of 1.
  const caseS cases[] = {
      {"mmKs", PRO_UNITTYPE_LENGTH, {"mm", "cm", "m", "in"}, 1 / 25.4},
      {"inlbs", PRO_UNITTYPE_LENGTH, {"in"}, 1.0},
      {"mmKs", PRO_UNITTYPE_MASS, {"kg", "lbm"}, 1 / 0.45359237},
      {"cgs", PRO_UNITTYPE_MASS, {"g", "kg", "lbm"}, 0.001 / 0.45359237},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.model);
    ProMdl model = retrieve(one.model);
    ProUnitsystem system{};
    ASSERT_EQ(ProMdlPrincipalunitsystemGet(model, &system), PRO_TK_NO_ERROR);
    EXPECT_EQ(narrow(system.name), one.model);
    ProUnititem unit{};
    ASSERT_EQ(ProUnitsystemUnitGet(&system, one.type, &unit), PRO_TK_NO_ERROR);
    std::vector<std::string> chain{narrow(unit.name)};
    double factor = 1.0;
    const std::string end = one.type == PRO_UNITTYPE_LENGTH ? "in" : "lbm";
    // The limit of 10 units stops the walk if a conversion leads in a circle; the chain comparison
    // below then fails instead of the test hanging.
    while (chain.back() != end && chain.size() < 10) {
      ProUnitConversion conversion{};
      ProUnititem reference{};
      ASSERT_EQ(ProUnitConversionGet(&unit, &conversion, &reference), PRO_TK_NO_ERROR);
      EXPECT_EQ(reference.type, one.type);
      factor *= conversion.scale;
      unit = reference;
      chain.push_back(narrow(unit.name));
    }
    EXPECT_EQ(chain, one.chain);
    // The tolerance is relative to the expected factor, because the product of several scales
    // carries rounding errors.
    EXPECT_NEAR(factor, one.factor, 1e-12 * one.factor);
  }
  // A chain broken at its second link by a rule, which counts the calls since the reset.
  quilProeControl()->reset();
  workIn(dir_);
  quilProeControl()->addRule("ProUnitConversionGet", 2, PRO_TK_GENERAL_ERROR);
  ProUnititem unit{retrieve("mmKs"), u"mm", PRO_UNITTYPE_LENGTH};
  ProUnitConversion conversion{};
  ProUnititem reference{};
  EXPECT_EQ(ProUnitConversionGet(&unit, &conversion, &reference), PRO_TK_NO_ERROR);
  // reference is both input and output here. The failing call leaves it alone, so it still holds
  // cm and the call after it can go on from there.
  EXPECT_EQ(ProUnitConversionGet(&reference, &conversion, &reference), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(narrow(reference.name), "cm") << "a failing call answers nothing";
  // The rule fails the call of its number only; the third one works again.
  EXPECT_EQ(ProUnitConversionGet(&reference, &conversion, &reference), PRO_TK_NO_ERROR);
}

TEST_F(proeSession, ArraysGrowShrinkAndMatricesTakeRows) {
  ProArray array = nullptr;
  ASSERT_EQ(ProArrayAlloc(0, sizeof(int), 2, &array), PRO_TK_NO_ERROR);
  // Index -1 appends. The address of the array is passed because growing may move it, so a pointer
  // kept from before an add can't be relied on.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(ProArrayObjectAdd(&array, -1, 1, &i), PRO_TK_NO_ERROR);
  const int front[] = {7, 8};
  // Inserting at the front gives 7 8 0 1 2 3 4; removing three from index 2 leaves 7 8 3 4.
  ASSERT_EQ(ProArrayObjectAdd(&array, 0, 2, front), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProArrayObjectRemove(&array, 2, 3), PRO_TK_NO_ERROR);
  // Two from index 3 would need indexes 3 and 4, but only 3 is there. The call removes nothing, as
  // the size of 4 below shows.
  EXPECT_EQ(ProArrayObjectRemove(&array, 3, 2), PRO_TK_BAD_INPUTS) << "past the end";
  int size = 0;
  ASSERT_EQ(ProArraySizeGet(array, &size), PRO_TK_NO_ERROR);
  ASSERT_EQ(size, 4);
  EXPECT_EQ(std::vector<int>(static_cast<int*>(array), static_cast<int*>(array) + size),
            (std::vector<int>{7, 8, 3, 4}));
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  EXPECT_EQ(array, nullptr);

  const ProVector x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
  const ProPoint3d origin{5, 6, 7};
  ProMatrix matrix{};
  // The three axes become the first rows and the origin the last, with 0 0 0 1 as the fourth
  // column. The values are copied, not computed, so exact comparison holds.
  ASSERT_EQ(ProMatrixInit(x, y, z, origin, matrix), PRO_TK_NO_ERROR);
  const double expected[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) EXPECT_EQ(matrix[row][column], expected[row][column]);
}

TEST_F(proeSession, ARefusedControlFileIsNamedAndChangesNothing) {
  ::testing::internal::CaptureStderr();
  const std::string control = data + "control/refused.control";
  EXPECT_EQ(quilProeControl()->readControlFile(control.c_str()), 1);
  const std::string message = ::testing::internal::GetCapturedStderr();
  // The whole text is compared, including the upper limit, the largest value of a 32-bit signed
  // int.
  EXPECT_EQ(message,
            "proe: control file " + control + ": RULE: CALL holds an integer from 1 to 2147483647\n");
  workIn(fixtures("session"));
  ProMdl part = retrieve("bracket");
  EXPECT_EQ(ProMdlSave(part), PRO_TK_NO_ERROR) << "no rule of the refused file";
}

// In the child: the control file read at the first call fails the second save; the journal is
// written at exit.
TEST(proeChild, RunsAsTheControlFileSays) {
  // In an ordinary run of all tests the variable isn't set, and this test is skipped instead of
  // failing. It is a plain TEST because the SetUp of proeSession would reset the control and
  // choose another folder.
  const char* control = std::getenv("QUIL_PROE_CONTROL");
  if (!control) GTEST_SKIP() << "runs in the child of proeControlFile";
  const std::string folder = fs::path(control).parent_path().string();
  ASSERT_EQ(ProDirectoryChange(wide(folder).c_str()), PRO_TK_NO_ERROR);
  ProMdl part = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part), PRO_TK_NO_ERROR);
  // The first save writes version 2, the second fails without writing, and the third writes
  // version 3. The parent checks for just that: a version 3 and no version 4.
  EXPECT_EQ(ProMdlSave(part), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProMdlSave(part), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(ProMdlSave(part), PRO_TK_NO_ERROR);
}

TEST(proeControlFile, FailsTheSecondSaveAndWritesTheJournalAtExit) {
  char pattern[] = "/tmp/quil-proe-control-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // Removed however the case ends.
  const std::unique_ptr<const fs::path, void (*)(const fs::path*)> removal(&dir, [](const fs::path* folder) {
    // The pointer owns nothing on the heap: its deleter removes the folder on disk. It is declared
    // after dir, so it runs while dir still exists.
    std::error_code ignored;
    fs::remove_all(*folder, ignored);
  });
  fs::copy_file(data + "control/proe.control", dir / "proe.control");
  fs::copy_file(data + "session/bracket.prt.1", dir / "bracket.prt.1");
  childRunS run;
  // The link leads to the running test program, so the child is this same binary.
  run.program = fs::read_symlink("/proc/self/exe").string();
  // The filter leaves out this test, so the child starts no child of its own. Without colour the
  // result line holds no escape codes that would break the search below.
  run.arguments = {"--gtest_filter=proeChild.*", "--gtest_color=no"};
  run.settings = {{"QUIL_PROE_CONTROL", (dir / "proe.control").string()}};
  // A separate process is needed because the control file is read at the first call and the
  // journal written at exit.
  const childResultS child = runChildProcess(run);
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  // An exit code of 0 isn't enough: a skipped test or a filter that matches nothing gives it too,
  // but then no test counts as passed.
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  EXPECT_TRUE(sameTrees((dir / "calls.journal").string(), data + "control/calls.expected"));
  EXPECT_TRUE(fs::exists(dir / "bracket.prt.3"));
  EXPECT_FALSE(fs::exists(dir / "bracket.prt.4"));
}

}  // namespace
