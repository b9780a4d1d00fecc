// The native check-in's document file on the Pro/TOOLKIT stand-in: the bracket of the mapping
// tests (data/checkin/bracket.prt.1), an assembly holding it three times (trio.asm.1) and a sketch
// section (outline.sec.1) written to "%temp%/meta.psx" (TEMP a folder of the test's own), read back
// with the temporary folder written "$TEMP" and the session folder "$ROOT", and compared with the
// cases of data/checkin/model.psx; the settings from a host script on the simulated host in
// process.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuilMetaApi/pshell/pShellHeader.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitFamtable.h"
#include "checkinTestSupport.h"
#include "proe/nativeCheckin.h"
#include "proeTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string checkinData = "ifaces/proe/libs/geomcore/tests/data/checkin";

using checkintest::fileText;
using checkintest::replaceAll;

class checkinModel : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = (fs::path(testing::TempDir()) / ("model_" + name + "-" + std::to_string(getpid()))).string();
    temp_ = root_ + "/temp";
    fs::remove_all(root_);
    fs::create_directories(temp_);
    ASSERT_EQ(setenv("TEMP", temp_.c_str(), 1), 0);
    ASSERT_NO_FATAL_FAILURE(restart());
    for (const char* file : {"bracket.prt.1", "shaft.gph", "trio.asm.1", "outline.sec.1", "plate.prt.1",
                             "bare.prt.1", "pair.asm.1"})
      fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/" + checkinData + "/" + file, root_ + "/" + file);
    metafile_ = temp_ + "/meta.psx";
  }
  // The host with the STL settings (the bracket has no geometry to take a chord height from) and
  // the further "proeiface" settings given (section, key, value).
  // A fresh stand-in session in the test's folder.
  void restart() const {
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "/").c_str()), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    if (hostStarted_) {
      host_.stop();
      host_.unloadModules();
    }
    quilProeControl()->reset();
    unsetenv("TEMP");
    fs::remove_all(root_);
  }
  ProMdl retrieve(const char16_t* name, ProMdlType type) {
    if (!hostStarted_) startHost();
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(name, type, &made), PRO_TK_NO_ERROR);
    return made;
  }
  void startHost(std::vector<std::vector<std::string>> settings = {}) {
    settings.push_back({"NativeCheckin", "PreviewImage3DChoordHeight", "0.05"});
    settings.push_back({"NativeCheckin", "PreviewImage3DAngleControl", "0.5"});
    const std::string script = root_ + "/host.psx";
    std::ofstream out(script);
    out << "OBJECT( NAME(\"app\") RUNNING(\"Zentrova.application\") )\n";
    for (const auto& s : settings)
      out << "OPTION( CONFIG(\"proeiface\") SECTION(\"" << s[0] << "\") KEY(\"" << s[1] << "\") VALUE(\""
          << s[2] << "\") )\n";
    out.close();
    hostStarted_ = true;
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // The written file, the folders masked, equals the case of model.psx.
  ::testing::AssertionResult fileIs(const char* name) const {
    if (!fs::exists(metafile_)) return ::testing::AssertionFailure() << metafile_ << " was not written";
    return textIs(fileText(metafile_), name);
  }
  ::testing::AssertionResult documentIs(const pShellDocCheckinC& doc, const char* name) const {
    return textIs(doc.toText(1, 0).toStdString(), name);
  }
  ::testing::AssertionResult textIs(std::string text, const char* name) const {
    replaceAll(text, temp_, "$TEMP");
    replaceAll(text, root_, "$ROOT");
    const metaObjectC masked = parseTree(text);
    return sameTree(masked.getThis(), cases().expected(name));
  }
  // The number of the stand-in's journal lines of the function.
  size_t callsOf(const std::string& function) const {
    const std::string path = root_ + "/calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    const std::string text = fileText(path);
    size_t count = 0;
    for (size_t at = text.find("\"" + function + "("); at != std::string::npos;
         at = text.find("\"" + function + "(", at + 1))
      ++count;
    return count;
  }
  // The instance model of the plate's table.
  ProMdl instance(const char16_t* name) {
    ProFamtable table{};
    EXPECT_EQ(ProFamtableInit(retrieve(u"plate", PRO_MDL_PART), &table), PRO_TK_NO_ERROR);
    ProFaminstance row{};
    row.owner = table.owner;
    std::copy(name, name + std::char_traits<char16_t>::length(name), row.name);
    ProMdl made = nullptr;
    EXPECT_EQ(ProFaminstanceRetrieve(&row, &made), PRO_TK_NO_ERROR);
    return made;
  }
  ProError write(ProMdl model) const {
    return ProENativeCheckin::WriteModelShellDocFile(model, metafile_.c_str());
  }

  static const metaFixtureC& cases() {
    static const metaFixtureC fixture(checkinData, "model.psx");
    return fixture;
  }
  std::string root_, temp_, metafile_;
  zentrovaHostC host_;
  bool hostStarted_ = false;
};

TEST_F(checkinModel, APartIsOneDocumentWithItsVariablesAndPreviews) {
  EXPECT_EQ(write(retrieve(u"bracket", PRO_MDL_PART)), 0);
  EXPECT_TRUE(fileIs("PART"));
}

TEST_F(checkinModel, ARepeatedComponentIsDescribedOnceAndCopied) {
  EXPECT_EQ(write(retrieve(u"trio", PRO_MDL_ASSEMBLY)), 0);
  EXPECT_TRUE(fileIs("TRIO"));
  // The assembly's and the bracket's images, each once.
  EXPECT_EQ(callsOf("ProRasterFileWrite"), 4u);
  EXPECT_EQ(callsOf("ProIntfSliceFileExport"), 2u);
}

TEST_F(checkinModel, AComponentWhoseModelCannotBeReachedLeavesAnEmptyMember) {
  const ProMdl trio = retrieve(u"trio", PRO_MDL_ASSEMBLY);
  // The collection reads each component's model once (calls 1 to 3); the walk's first read fails.
  quilProeControl()->addRule("ProAsmcompMdlGet", 4, PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(write(trio), 0);
  EXPECT_TRUE(fileIs("TRIO_FIRST_UNREACHED"));
}

TEST_F(checkinModel, WithoutNativeFilesOnlyThePreviewsAreListed) {
  startHost({{"Interface", "CopyNativeFiles", "0"}, {"INTERFACE", "NativeCheckinKey", "PROE"}});
  EXPECT_EQ(write(retrieve(u"bracket", PRO_MDL_PART)), 0);
  EXPECT_TRUE(fileIs("PART_NO_NATIVE"));
}

TEST_F(checkinModel, FailuresWriteNoFile) {
  struct caseS {
    const char* what;
    const char* function;
    ProError injected;
    ProError expected;
  };
  const caseS rows[] = {
      {"type query", "ProMdlTypeGet", PRO_TK_E_NOT_FOUND, PRO_TK_E_NOT_FOUND},
      {"model data", "ProMdlDataGet", PRO_TK_BAD_INPUTS, PRO_TK_BAD_INPUTS},
      {"unit", "ProMdlPrincipalunitsystemGet", PRO_TK_GENERAL_ERROR, PRO_TK_GENERAL_ERROR},
      {"3D preview", "ProIntfSliceFileExport", PRO_TK_GENERAL_ERROR, PRO_TK_GENERAL_ERROR},
      {"family table", "ProFamtableInit", PRO_TK_BAD_INPUTS, PRO_TK_GENERAL_ERROR},
  };
  for (const caseS& row : rows) {
    // A reset ends the session's models: the part is retrieved again for each row.
    ASSERT_NO_FATAL_FAILURE(restart());
    const ProMdl bracket = retrieve(u"bracket", PRO_MDL_PART);
    quilProeControl()->addRule(row.function, 1, row.injected);
    EXPECT_EQ(write(bracket), row.expected) << row.what;
    EXPECT_FALSE(fs::exists(metafile_)) << row.what;
  }
}

TEST_F(checkinModel, ADrawingAndAnUnwritableTargetGiveMinusOne) {
  std::ofstream(root_ + "/sheet.drw.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
  EXPECT_EQ(write(retrieve(u"sheet", PRO_MDL_DRAWING)), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(fs::exists(metafile_));
  metafile_ = root_ + "/missing/meta.psx";
  EXPECT_EQ(write(retrieve(u"bracket", PRO_MDL_PART)), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(fs::exists(metafile_));
}

TEST_F(checkinModel, ASectionIsDescribedWithoutPreviewsOrVariables) {
  const ProMdl outline = retrieve(u"outline", PRO_MDL_2DSECTION);
  EXPECT_EQ(write(outline), 0);
  EXPECT_TRUE(fileIs("SECTION"));
  EXPECT_EQ(callsOf("ProRasterFileWrite"), 0u);
  // A failing data or unit call: -1 and nothing written, neither into the document nor a file.
  for (const char* failing : {"ProMdlDataGet", "ProMdlPrincipalunitsystemGet"}) {
    fs::remove(metafile_);
    ASSERT_NO_FATAL_FAILURE(restart());
    const ProMdl section = retrieve(u"outline", PRO_MDL_2DSECTION);
    quilProeControl()->addRule(failing, 0, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(write(section), PRO_TK_GENERAL_ERROR) << failing;
    EXPECT_FALSE(fs::exists(metafile_)) << failing;
    const pShellHeaderC header = pShellHeaderC::create(true);
    const pShellDocCheckinC doc = header.getDocument();
    EXPECT_EQ(ProENativeCheckin::ProcessSection(doc, section), -1) << failing;
    EXPECT_EQ(doc.toText(1, 0).toStdString(), "DOCUMENT") << failing;
  }
}

TEST_F(checkinModel, ASectionWithoutNativeFilesCarriesItsPathHidden) {
  startHost({{"Interface", "CopyNativeFiles", "0"}, {"INTERFACE", "NativeCheckinKey", "PROE"}});
  EXPECT_EQ(write(retrieve(u"outline", PRO_MDL_2DSECTION)), 0);
  EXPECT_TRUE(fileIs("SECTION_HIDDEN_PATH"));
}

TEST_F(checkinModel, AFamilyTableBecomesTheVariableTableOfItsDocument) {
  const ProMdl plate = retrieve(u"plate", PRO_MDL_PART);
  const pShellHeaderC header = pShellHeaderC::create(true);
  const pShellDocCheckinC doc = header.getDocument();
  doc.setCadIdent("plate.prt");
  // The variables first, as the model's description takes them.
  const pShellVariableSetC varSet = doc.getVariableSet();
  const pShellCurVarSetC values = doc.getCurVarSet();
  EXPECT_EQ(ProENativeCheckin::PerformReverseDimensionMapping(plate, varSet, values), 0);
  EXPECT_EQ(ProENativeCheckin::PerformReverseParameterMapping(plate, varSet, values), 0);
  EXPECT_EQ(ProENativeCheckin::ProcessFamilyTable(doc, doc, plate), 0);
  EXPECT_TRUE(documentIs(doc, "FAMILY_TABLE"));
  // One image and one STL for each instance.
  EXPECT_EQ(callsOf("ProRasterFileWrite"), 2u);
  EXPECT_EQ(callsOf("ProIntfSliceFileExport"), 2u);
}

TEST_F(checkinModel, FamilyTableFailures) {
  struct caseS {
    const char* what;
    const char16_t* generic;
    const char* function;
    int call;
    ProError injected;
    int expected;
    // The document afterwards; null: not compared.
    const char* expectedCase;
  };
  const caseS rows[] = {
      {"no instances", u"bare", nullptr, 0, 0, 0, "FAMILY_NO_INSTANCES"},
      {"an instance not loaded", u"plate", "ProFaminstanceRetrieve", 1, PRO_TK_GENERAL_ERROR, 0,
       "FAMILY_FIRST_NOT_LOADED"},
      {"a cell not read", u"plate", "ProFaminstanceValueGet", 2, PRO_TK_BAD_INPUTS, -1, nullptr},
      {"the instance visit", u"plate", "ProFamtableInstanceVisit", 1, PRO_TK_E_NOT_FOUND, PRO_TK_E_NOT_FOUND,
       "FAMILY_COLUMNS_ONLY"},
      {"the column visit", u"plate", "ProFamtableItemVisit", 1, PRO_TK_E_NOT_FOUND, -1, nullptr},
      {"the initialisation", u"plate", "ProFamtableInit", 1, PRO_TK_BAD_INPUTS, -1, nullptr},
  };
  for (const caseS& row : rows) {
    ASSERT_NO_FATAL_FAILURE(restart());
    const ProMdl generic = retrieve(row.generic, PRO_MDL_PART);
    if (row.function) quilProeControl()->addRule(row.function, row.call, row.injected);
    const pShellHeaderC header = pShellHeaderC::create(true);
    const pShellDocCheckinC doc = header.getDocument();
    doc.setCadIdent("plate.prt");
    EXPECT_EQ(ProENativeCheckin::ProcessFamilyTable(doc, doc, generic), row.expected) << row.what;
    if (row.expectedCase) {
      EXPECT_TRUE(documentIs(doc, row.expectedCase)) << row.what;
    }
  }
}

TEST_F(checkinModel, AnInstanceIsCheckedInAsItsGenericWithTheWholeTable) {
  EXPECT_EQ(write(instance(u"PLATE-20")), 0);
  EXPECT_TRUE(fileIs("FAMILY"));
  fs::remove(metafile_);
  EXPECT_EQ(write(retrieve(u"plate", PRO_MDL_PART)), 0);
  EXPECT_TRUE(fileIs("FAMILY"));
}

TEST_F(checkinModel, TwoInstancesInAnAssemblyDescribeTheGenericOnce) {
  // The components name the instance models, which are in session before the assembly is.
  (void)instance(u"PLATE-10");
  (void)instance(u"PLATE-20");
  EXPECT_EQ(write(retrieve(u"pair", PRO_MDL_ASSEMBLY)), 0);
  EXPECT_TRUE(fileIs("PAIR"));
}

}  // namespace
