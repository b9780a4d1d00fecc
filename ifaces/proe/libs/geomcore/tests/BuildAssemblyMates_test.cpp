// The assembly builder placing members by their mates through the toolkit layer's own placements
// (the plain seam), on the simulated host in process and the Pro/TOOLKIT stand-in. Per case the
// builder builds a case of samples/proe/mates/mates.psx ("useasmmates" 2 and 1; three pins on
// bushes, one of them inside a sub-assembly member), with the stand-in's control set up to make
// one placement miss its position or one of its calls fail. The build's stop text, its messages
// and the assemblies it saved are compared (compareTrees) with samples/proe/mates/<case>.expected,
// and the traced log of the builder and the placements (with the flush lines of failed calls) with
// <case>.log. Wildfire 3 has no joints: its mode 1 places with mode-2 mates, so its mode-1 cases
// expect the files of the matching mode-2 cases.
// QUIL_RECORD_EXPECTED set: the expected files are written from what the test sees (to be read
// over before they are committed).

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/BuildAssembly.h"
#include "proe/ProE3dBuilders.h"
#include "proe/build3d.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;

const std::string matesData = std::string(QUIL_SOURCE_DIR) + "/samples/proe/mates/";

std::string& memberFolder() {
  static std::string folder;
  return folder;
}

// Members are built by opening the part file their "filename" names from the test's parts folder.
class memberFromFileC : public ProE3dBuilderC {
 public:
  memberFromFileC() : ProE3dBuilderC(mzComStringC("PART")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void*) override {
    const metaTreePtrT part = content ? metaTreeApiC::seek_par(content) : nullptr;
    const std::string name =
        metaops::utf8(mDocumentCreationOptionsC::findSettingValue(part, mzComStringC("filename")));
    ProMdl model = nullptr;
    if (OpenDocumentFromFile(mzComStringC((memberFolder() + name).c_str()), PRO_MDL_PART, &model) == 0)
      globalDataOf(reader).currentModel = model;
  }
};

// The stand-in's control before a build: the rules that make its placements miss or fail.
using controlF = void (*)();

struct caseS {
  const char* name;   // the expected files, <name>.expected and <name>.log
  const char* input;  // the case of mates.psx built
  controlF control = [] {};
  // Wildfire 3's expected files where they differ: its mode 1 is mode 2 with the mates that target
  // the member, so its mode-1 cases expect what their mode-2 cases do.
  const char* wildfire3 = nullptr;
};

void PrintTo(const caseS& c, std::ostream* out) { *out << c.name; }

// The component features made before the first pin's placement by its mates: a coordinate system
// and a component for each member placed by position (the sub-assembly's bush, then the assembly's).
constexpr int32_t kFirstPinCreate = 5;

const caseS cases[] = {
    {"MODE2", "MODE2"},
    {"MODE1", "MODE1", [] {}, "MODE2"},
    // The first pin placed by its mates lands 2e-6 off along Z: the component is deleted and
    // inserted by position.
    {"MODE2_SHIFTED", "MODE2", [] { quilProeControl()->offsetNextPlacement(3, 2, 2e-6); }},
    {"MODE1_SHIFTED", "MODE1", [] { quilProeControl()->offsetNextPlacement(3, 2, 2e-5); }, "MODE2_SHIFTED"},
    // The first pin's joint feature is not created: the failed call's flush line, then the
    // insertion by position.
    {"MODE1_NOT_CREATED", "MODE1",
     [] { quilProeControl()->addRule("ProFeatureCreate", kFirstPinCreate, PRO_TK_GENERAL_ERROR); },
     "MODE2_NOT_CREATED"},
    // The first pin's component feature is not created in mode 2: the placement fails at once, the
    // builder writes the flush line after it and stops.
    {"MODE2_NOT_CREATED", "MODE2",
     [] { quilProeControl()->addRule("ProFeatureCreate", kFirstPinCreate, PRO_TK_GENERAL_ERROR); }},
    // The first pin misses its position and the component of its insertion by position is not
    // created: the placement fails with the insertion's status and the builder stops.
    {"MODE2_INSERTION_FAILS", "MODE2",
     [] {
       quilProeControl()->offsetNextPlacement(3, 2, 2e-6);
       quilProeControl()->addRule("ProFeatureCreate", kFirstPinCreate + 2, PRO_TK_GENERAL_ERROR);
     }},
};

class assemblyByMates : public ::testing::TestWithParam<caseS> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quil-abm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::string(pattern) + "/";
    for (const char* folder : {"work", "templates", "parts"}) fs::create_directories(root_ + folder);
    fs::copy_file(matesData + "tmpl.asm.1", root_ + "templates/tmpl.asm.1");
    for (const char* part : {"bush", "pin"})
      fs::copy_file(matesData + part + ".prt.1", root_ + "parts/" + part + ".prt.1");
    memberFolder() = root_ + "parts/";
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << "METAOBJECT( KEY(\"ASSEMBLY\") OBJECT(\"document\") )\n"
                          << "OBJECT( NAME(\"document\") INTERFACE(\"prxMetaBaseI\") )\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  static void addText(const metaObjectC& element, const std::string& text) {
    metaTreePtrT node = nullptr;
    if (proetest::store().newStringNode(text, &node) == 0 && node &&
        !metaops::appendChild(node, element.getThis()))
      metaops::release(node);
  }
  std::string unrooted(std::string text) const {
    replaceAll(text, root_, "$ROOT/");
    return text;
  }
  // Builds the case's assembly through the reader; the stop text, empty when none.
  std::string build(const char* name) {
    ProE3dHandlerTableT table = ProE3dHandlers();
    table[0] = make<memberFromFileC>;
    ProEReaderC reader(table);
    reader.setUserData(&global_);
    try {
      reader.exeNode(caseChild(cases_, matesData + "mates.psx", root_, name), nullptr, 1);
    } catch (const build3dErrorC& error) {
      return unrooted(metaops::utf8(error.message));
    }
    return std::string();
  }

  std::string root_;
  zentrovaHostC host_;
  ProEGlobalDataC global_;
  metaObjectC cases_;
};

// The expected files' path without its ending: the case's, or Wildfire 3's where it has its own.
std::string expectedBase(const caseS& c) {
  return matesData + (wildfireVersion < 4 && c.wildfire3 ? c.wildfire3 : c.name);
}

TEST_P(assemblyByMates, SavesTheAssemblyItsMatesPlace) {
  const caseS& c = GetParam();
  c.control();
  std::string error;
  std::vector<tkproetest::entryS> entries = tkproetest::logOf(true, [&] { error = build(c.input); });
  metaObjectC actual = metaObjectC::create(mzComStringC("OUT"), true);
  addText(metaObjectC(actual.addAttr(mzComStringC("ERROR")), false), error);
  const metaObjectC messages(actual.addAttr(mzComStringC("MESSAGES")), false);
  for (uint32_t i = 0; i < global_.messages.count(); ++i)
    addText(messages, unrooted(metaops::utf8(global_.messages[i])));
  // The sub-assembly, then the assembly, as far as they were saved.
  const metaObjectC saved(actual.addAttr(mzComStringC("SAVED")), false);
  for (const char* file : {"pool/sub.asm.1", "pool/top.asm.1"})
    if (fs::exists(root_ + file)) (void)saved.appendAttr(readTree(root_ + file).dup(1, 0));
  const std::string expected = expectedBase(c) + ".expected";
  if (std::getenv("QUIL_RECORD_EXPECTED")) (void)actual.saveToFile(mzComStringC(expected.c_str()), 1, 1);
  EXPECT_TRUE(sameTree(actual.getThis(), readTree(expected).getThis()));
  // The builder's and the placements' traced log: their call texts, in order, and the flush line
  // (a message and an exception entry of the call logging) right after a status of theirs.
  std::vector<tkproetest::entryS> ours;
  bool afterOurs = false;
  for (const tkproetest::entryS& e : entries) {
    const bool own = e.place.file == "BuildAssembly.cpp" || e.place.file == "tkMates.cpp" ||
                     e.place.file == "tkMatesJoints.cpp";
    const bool flush = e.place.file == "tkproe.cpp" && e.kind.rfind("[trace]", 0) != 0;
    if (own || (flush && afterOurs)) ours.push_back(e);
    afterOurs = (own && e.kind == "[trace] 1") || (flush && afterOurs && e.kind == "[message]");
  }
  const std::string log = unrooted(tkproetest::joined(tkproetest::normalised(ours)));
  const std::string logPath = expectedBase(c) + ".log";
  if (std::getenv("QUIL_RECORD_EXPECTED")) std::ofstream(logPath) << log;
  EXPECT_EQ(log, tkproetest::joined(tkproetest::readLines(logPath)));
}

INSTANTIATE_TEST_SUITE_P(cases, assemblyByMates, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<caseS>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
