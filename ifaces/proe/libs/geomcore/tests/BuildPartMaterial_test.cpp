// The material and the colour of a part on the simulated host in process (its global option
// "MaterialDirectories" of "proeiface" from a host script of the test's own) and the Pro/TOOLKIT
// stand-in (the block with a bore, material files in folders of the test's own), with the scripted
// seam recording the mass-property parameters. Saved models, the seam's record and the stand-in's
// journal are compared as trees with data/material/.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitData.h"
#include "geomcoreTestSupport.h"
#include "proe/BuildPartMaterial.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;

// The file is loaded once, on the first call, and shared by the tests as the source of expected
// records. Its paths still hold the literal "$ROOT/"; part() reads the same file again as text to
// put the real folder in.
const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolder, "material/parts.psx");
  return f;
}

const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";
const std::string materialData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/material/";

class partMaterial : public ::testing::Test {
 protected:
  void SetUp() override {
    // A short folder: the CAD material folder is a configuration option of at most 80 characters.
    char pattern[] = "/tmp/quil-pm-XXXXXX";
    // mkdtemp writes the unique name into the pattern itself, so this has to be a writable array
    // and root_ can only be taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::string(pattern) + "/";
    fs::create_directories(root_ + "work");
    // "a", "b" and "cad" start empty and only "lib" gets a material file; a test copies into the
    // others what its cases need.
    for (const char* folder : {"lib", "a", "b", "cad"}) fs::create_directories(root_ + folder);
    fs::copy_file(templates / "steel.mtl", root_ + "lib/steel.mtl");
    // The bore goes in as version 1, so the first save of a test writes bore.prt.2 and the next
    // bore.prt.3, the versions savedIs() is given.
    fs::copy_file(proetest::data + "geometry/bore.prt.1", root_ + "work/bore.prt.1");
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    tkseamScript::reset();
    // The working directory has to be set before the retrieval, which names the model without a
    // folder.
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    reader_.setUserData(&global_);
  }
  // The host is stopped and its modules unloaded before the folder goes, since its script and the
  // configured material folders lie in it.
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    tkseamScript::reset();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  // The host with the material folders configured (none: no option).
  void startHost(const char* materialDirectories) {
    // A null argument leaves the OPTION line out altogether, which is a different case from an
    // empty value. "$ROOT/a,$ROOT/b" becomes two absolute folders under root_.
    const std::string script = root_ + "host.psx";
    std::ofstream out(script);
    out << "OBJECT( NAME(\"app\") RUNNING(\"Zentrova.application\") )\n";
    if (materialDirectories) {
      std::string value = materialDirectories;
      replaceAll(value, "$ROOT/", root_);
      out << "OPTION( CONFIG(\"proeiface\") SECTION(\"Interface\") KEY(\"MaterialDirectories\") VALUE(\""
          << value << "\") )\n";
    }
    // The script must be closed, and so fully written, before the host reads it. The assertions
    // below end only this helper, not the test that called it.
    out.close();
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // The PART of a case of data/material/parts.psx (its IN), "$ROOT/" standing for the test's folder.
  m3dPartC part(const char* name) {
    // The text is wrapped in CASES( ) so that the cases become attributes of one root and can be
    // looked up by name. Each call replaces parts_, so the tests are done with one part before
    // they ask for the next.
    std::string text = textOf(materialData + "parts.psx");
    replaceAll(text, "$ROOT/", root_);
    parts_ = metaObjectC::createFromString(mzComStringC(("CASES( " + text + " )").c_str()), true, 0);
    const metaTreePtrT found = parts_.isValidObj() ? parts_.findAttr(mzComStringC(name)) : nullptr;
    const metaTreePtrT in = found ? metaObjectC(found, false).findAttr(mzComStringC("IN")) : nullptr;
    EXPECT_NE(in, nullptr) << name;
    return m3dPartC(in ? metaops::firstChild(in) : nullptr, false);
  }
  // Puts "$ROOT/" back in place of the test's folder, the reverse of startHost(), so that the
  // expected lists can be fixed text. Empty entries stay as empty strings.
  std::vector<std::string> folders() {
    std::vector<std::string> out;
    for (const mzComStringC& folder : ProEMaterialFolders()) {
      std::string text = metaops::utf8(folder);
      replaceAll(text, root_, "$ROOT/");
      out.push_back(text);
    }
    return out;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < global_.messages.count(); ++i) out.push_back(metaops::utf8(global_.messages[i]));
    return out;
  }
  // The model saved as its next version and equal to the file.
  ::testing::AssertionResult savedIs(const std::string& version, const std::string& expected) {
    // Every call saves again, even an unchanged model, so the version passed must be the one this
    // save will produce.
    if (ProMdlSave(model_) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    return proetest::sameTrees(root_ + "work/bore.prt." + version, expected);
  }
  // The stand-in's journal lines that name a function.
  std::vector<std::string> journalOf(const std::string& function) {
    const std::string path = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    std::string text = textOf(path);
    // Escaped quotes have to go before the search, because the next double quote after the opening
    // one is taken as the end of the entry; an escaped one inside would cut the line short.
    replaceAll(text, "\\\"", "'");
    std::vector<std::string> lines;
    // The opening quote and the bracket are part of the search text, so a function whose name is
    // only the beginning of another's does not match it.
    for (size_t at = text.find("\"" + function + "("); at != std::string::npos;
         at = text.find("\"" + function + "(", at + 1)) {
      std::string line = text.substr(at + 1, text.find('"', at + 1) - at - 1);
      replaceAll(line, root_, "$ROOT/");
      lines.push_back(line);
    }
    return lines;
  }
  // Any status but success reads as "(none)", so a failed query and a model without a material
  // look alike here.
  std::string currentMaterial() const {
    ProMaterial material{};
    if (ProMaterialCurrentGet(model_, &material) != PRO_TK_NO_ERROR) return "(none)";
    return proetest::narrow(material.matl_name);
  }

  // Ends with a slash; file and folder names are appended without a separator.
  std::string root_;
  zentrovaHostC host_;
  ProEGlobalDataC global_;
  ProEReaderC reader_;
  metaObjectC parts_;
  ProMdl model_ = nullptr;
};

using strings = std::vector<std::string>;

TEST_F(partMaterial, TheFolderListFollowsTheConfiguredTextAndTheCadMaterialFolder) {
  struct caseS {
    const char* label;
    const char* option;
    strings folders;
  };
  // The option is split at commas without trimming: " $ROOT/a,,b " gives " $ROOT/a", "" and "b ".
  // A comma at the end adds no entry, one at the start does. The leading "" of each list is there
  // even without an option.
  for (const caseS& c : {
           caseS{"no option", nullptr, {""}},
           caseS{"one folder", "$ROOT/a", {"", "$ROOT/a"}},
           caseS{"two folders", "$ROOT/a,$ROOT/b", {"", "$ROOT/a", "$ROOT/b"}},
           caseS{"a trailing comma adds nothing", "$ROOT/a,$ROOT/b,", {"", "$ROOT/a", "$ROOT/b"}},
           caseS{"a leading comma adds an empty entry", ",$ROOT/a", {"", "", "$ROOT/a"}},
           caseS{
               "blanks stay and two commas give an empty entry", " $ROOT/a,,b ", {"", " $ROOT/a", "", "b "}},
       }) {
    // The option comes from the script given at the start, so each case needs a host of its own,
    // stopped before the next one starts.
    startHost(c.option);
    EXPECT_EQ(folders(), c.folders) << c.label;
    host_.stop();
    host_.unloadModules();
  }
  // The CAD material folder comes second when it exists.
  ASSERT_EQ(ProConfigoptSet(u"pro_material_dir", proetest::wide(root_ + "cad").c_str()), PRO_TK_NO_ERROR);
  startHost("$ROOT/a");
  EXPECT_EQ(folders(), (strings{"", "$ROOT/cad", "$ROOT/a"}));
  // Changed while the host keeps running: the folder is looked up anew on each call, and "nothere"
  // is never created, so its entry drops out.
  ASSERT_EQ(ProConfigoptSet(u"pro_material_dir", proetest::wide(root_ + "nothere").c_str()), PRO_TK_NO_ERROR);
  EXPECT_EQ(folders(), (strings{"", "$ROOT/a"}));
}

TEST_F(partMaterial, AMaterialFileIsFoundAsNamedOrInAFolderWithItsExtension) {
  // "lib" now holds only the .mtl, "a" only the .mat and "b" both. All are copies of one material,
  // so the result cannot tell them apart; the journal of parsed names does.
  fs::copy_file(root_ + "lib/steel.mtl", root_ + "a/steel.mat");
  fs::copy_file(root_ + "lib/steel.mtl", root_ + "b/steel.mtl");
  fs::copy_file(root_ + "lib/steel.mtl", root_ + "b/steel.mat");
  struct caseS {
    const char* label;
    const char* option;
    const char* part;
    const char* parsed;
  };
  for (const caseS& c : {
           caseS{"an absolute file, whatever the folders", "$ROOT/b", "ABSOLUTE", "$ROOT/lib/steel.mtl"},
           caseS{"only name.mat", "$ROOT/a", "BY_NAME", "$ROOT/a/steel.mat"},
           caseS{"only name.mtl", "$ROOT/lib", "BY_NAME", "$ROOT/lib/steel.mtl"},
           caseS{"both: mtl wins", "$ROOT/b", "BY_NAME", "$ROOT/b/steel.mtl"},
           caseS{"the first folder that has it", "$ROOT/cad,$ROOT/a,$ROOT/b", "BY_NAME", "$ROOT/a/steel.mat"},
       }) {
    // The reset clears the journal, so the check below sees only the calls of this case. The root,
    // the working directory and the model have to be set up again after it.
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    startHost(c.option);
    m3dPartC node = part(c.part);
    ProEPartDataC data(node);
    // The conversion is called directly and not through a build, so the test supplies the model
    // handle itself.
    data.handle = model_;
    EXPECT_EQ(ProE3dPartBuilderC::ConvertMaterialProperties(reader_, node, data), 0) << c.label;
    // For "$ROOT/a/steel.mat" the expected line is ProFilenameParse('$ROOT/a/steel.mat') = 0 ->
    // '$ROOT/a/' 'steel' 'mat' 0. Exactly one line is expected, so candidates that were passed
    // over are not parsed.
    EXPECT_EQ(journalOf("ProFilenameParse"),
              (strings{std::string("ProFilenameParse('") + c.parsed + "') = 0 -> '" +
                       fs::path(c.parsed).parent_path().string() + "/' 'steel' '" +
                       fs::path(c.parsed).extension().string().substr(1) + "' 0"}))
        << c.label;
    EXPECT_EQ(currentMaterial(), "steel") << c.label;
    EXPECT_EQ(messages(), strings{}) << c.label;
    host_.stop();
    host_.unloadModules();
  }
  // This is the only save of the test, made on the model of the last case, hence version 2.
  EXPECT_TRUE(savedIs("2", materialData + "steel.expected"));
}

TEST_F(partMaterial, NoFileFoundReadsNoMaterialAndStillWritesTheMassProperties) {
  startHost("$ROOT/a,$ROOT/b");
  m3dPartC node = part("CLASSIFIED");
  ProEPartDataC data(node);
  data.handle = model_;
  for (int i = 0; i < 4; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
  // A material that is not found is no error: the result is 0 without a message, no read is tried,
  // and the mass properties are still computed once.
  EXPECT_EQ(ProE3dPartBuilderC::ConvertMaterialProperties(reader_, node, data), 0);
  EXPECT_EQ(messages(), strings{});
  EXPECT_EQ(currentMaterial(), "(none)");
  EXPECT_EQ(journalOf("ProMaterialfileRead"), strings{});
  EXPECT_EQ(journalOf("ProSolidMassPropertyGet").size(), 1u);
  EXPECT_TRUE(sameTreeWithin(tkseamScript::calls(), fixture().part("CLASSIFIED", "RECORD"), 1e-6));
  // The part's node is as it was: no attributes or options were added.
  EXPECT_TRUE(sameTree(node.getThis(), fixture().part("CLASSIFIED", "IN")));
}

TEST_F(partMaterial, AFailedReadOrAssignmentEndsBeforeTheClassification) {
  // The temporary stream closes at the end of the statement, so the file is complete when it is
  // read. It exists and is therefore found; only reading it fails.
  std::ofstream(root_ + "a/broken.mtl") << "PROEMATERIAL( NAME(\"broken\") )";
  startHost("$ROOT/a");
  struct caseS {
    const char* label;
    const char* part;
    const char* rule;
    const char* message;
  };
  for (const caseS& c : {
           caseS{"a file that cannot be read", "BROKEN", nullptr,
                 "Error: PartBuilder: Couldn't Read Material File"},
           caseS{"an assignment that fails", "CLASSIFIED_WITH_FILE", "ProMaterialCurrentSet",
                 "Error: PartBuilder: Couldn't Assign Material File"},
       }) {
    global_.messages = {};
    tkseamScript::reset();
    if (c.rule) quilProeControl()->addRule(c.rule, 0, PRO_TK_GENERAL_ERROR);
    m3dPartC node = part(c.part);
    ProEPartDataC data(node);
    data.handle = model_;
    // What the failing conversion writes to stderr is caught and dropped. Only one capture can be
    // open at a time, so it is closed again within the same pass.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ProE3dPartBuilderC::ConvertMaterialProperties(reader_, node, data), -1) << c.label;
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages(), strings{c.message}) << c.label;
    EXPECT_TRUE(sameTree(tkseamScript::calls(), fixture().part("NONE", "RECORD"))) << c.label;
  }
  EXPECT_EQ(journalOf("ProMdlToModelitem"), strings{});
  EXPECT_EQ(journalOf("ProSolidMassPropertyGet"), strings{});
}

TEST_F(partMaterial, AFailingClassificationIsReportedAndEndsTheOperation) {
  startHost(nullptr);
  struct caseS {
    const char* label;
    const char* part;
    int answers;
  };
  for (const caseS& c : {
           // The classification's -23 is a failure of the material conversion as any other status.
           caseS{"no classification", "UNCOLOURED", 0},
           caseS{"a parameter that cannot be set", "CLASSIFIED", 1},
       }) {
    global_.messages = {};
    tkseamScript::reset();
    // The first case queues no answer, as it fails without reaching the seam; the second queues
    // one error for the first parameter set.
    for (int i = 0; i < c.answers; ++i)
      tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_GENERAL_ERROR);
    m3dPartC node = part(c.part);
    ProEPartDataC data(node);
    data.handle = model_;
    EXPECT_EQ(ProE3dPartBuilderC::ConvertMaterialProperties(reader_, node, data), -1) << c.label;
    EXPECT_EQ(messages(), strings{"Error: PartBuilder: Couldn't Assign Material Density"}) << c.label;
    // Nothing left pending shows that the queued error was really used, so the failure came from
    // the parameter call and not from an earlier step.
    EXPECT_EQ(tkseamScript::pending("SetOrCreateParameterValue"), 0) << c.label;
  }
  EXPECT_EQ(journalOf("ProSolidMassPropertyGet"), strings{});
}

TEST_F(partMaterial, TheColourAndTheOptionsFactorsBecomeTheModelsSurfaceProperties) {
  startHost(nullptr);
  // Without a colour nothing happens: the saved model is the fixture.
  m3dPartC plain = part("UNCOLOURED");
  ProEPartDataC plainData(plain);
  plainData.handle = model_;
  // Having no colour has a status of its own, distinct from 0 for success and -1 for a failure.
  EXPECT_EQ(ProE3dPartBuilderC::ConvertColorProperties(reader_, plain, plainData), PRO_TK_NOT_EXIST);
  EXPECT_EQ(journalOf("prodb_get_surface_props"), strings{});
  // This save takes version 2, which is why the coloured model below is compared as version 3.
  EXPECT_TRUE(savedIs("2", proetest::data + "geometry/bore.prt.1"));

  m3dPartC coloured = part("COLOURED");
  ProEPartDataC data(coloured);
  data.handle = model_;
  EXPECT_EQ(ProE3dPartBuilderC::ConvertColorProperties(reader_, coloured, data), 0);
  EXPECT_EQ(messages(), strings{});
  EXPECT_TRUE(savedIs("3", materialData + "coloured.expected"));

  // Added only after the good conversion, so the same part now fails in the setter alone. The
  // message list was empty until here, so exactly one message is expected.
  quilProeControl()->addRule("prodb_set_surface_props", 0, PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProE3dPartBuilderC::ConvertColorProperties(reader_, coloured, data), -1);
  EXPECT_EQ(messages(), strings{"Error: PartBuilder: Couldn't Assign Color Properties"});
}

}  // namespace
