// The assembly builder placing members by their mates through the toolkit layer's own placements
// (the plain seam), on the simulated host in process and the Pro/TOOLKIT stand-in. Per case of
// samples/proe/mates/mates.psx ("useasmmates" 2 and 1), the build's stop text, its messages and the
// assembly it saved are compared (compareTrees) with samples/proe/mates/<case>.expected, and the
// traced log of the builder and the placements with <case>.log. Wildfire 3 has no joints: its
// mode 1 places with mode-2 mates, so its MODE1 expects what MODE2 does.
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

class assemblyByMates : public ::testing::TestWithParam<const char*> {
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

TEST_P(assemblyByMates, SavesTheAssemblyItsMatesPlace) {
  std::string error;
  std::vector<tkproetest::entryS> entries = tkproetest::logOf(true, [&] { error = build(GetParam()); });
  metaObjectC actual = metaObjectC::create(mzComStringC("OUT"), true);
  addText(metaObjectC(actual.addAttr(mzComStringC("ERROR")), false), error);
  const metaObjectC messages(actual.addAttr(mzComStringC("MESSAGES")), false);
  for (uint32_t i = 0; i < global_.messages.count(); ++i)
    addText(messages, unrooted(metaops::utf8(global_.messages[i])));
  const metaObjectC saved(actual.addAttr(mzComStringC("SAVED")), false);
  if (fs::exists(root_ + "pool/top.asm.1"))
    (void)saved.appendAttr(readTree(root_ + "pool/top.asm.1").dup(1, 0));
  const bool mode1 = std::string(GetParam()) == "MODE1";
  const std::string expected =
      matesData + (mode1 && wildfireVersion < 4 ? "MODE2" : GetParam()) + ".expected";
  if (std::getenv("QUIL_RECORD_EXPECTED")) (void)actual.saveToFile(mzComStringC(expected.c_str()), 1, 1);
  EXPECT_TRUE(sameTree(actual.getThis(), readTree(expected).getThis()));
  // The builder's and the placements' traced log: their call texts, in order.
  std::erase_if(entries, [](const tkproetest::entryS& e) {
    return e.place.file != "BuildAssembly.cpp" && e.place.file != "tkMates.cpp" &&
           e.place.file != "tkMatesJoints.cpp";
  });
  const std::string log = unrooted(tkproetest::joined(tkproetest::normalised(entries)));
  const std::string logPath = expected.substr(0, expected.size() - std::string(".expected").size()) + ".log";
  if (std::getenv("QUIL_RECORD_EXPECTED")) std::ofstream(logPath) << log;
  EXPECT_EQ(log, tkproetest::joined(tkproetest::readLines(logPath)));
}

INSTANTIATE_TEST_SUITE_P(cases, assemblyByMates, ::testing::Values("MODE2", "MODE1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
