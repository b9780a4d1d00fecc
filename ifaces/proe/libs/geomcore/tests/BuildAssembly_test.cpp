// The assembly builder through the generator's reader, on the simulated host in process (a host
// script of each case's own answering the document call-backs and giving the global options) and
// the Pro/TOOLKIT stand-in (a template and member parts in a folder of the test's own), with the
// scripted seam answering and recording the attribute, external-data and mate calls. Per case of
// data/assembly/assemblies.psx, everything the build left is put into one tree and compared with
// data/assembly/<case>.expected: the stop text, the host's call-backs and option reads, the seam's
// record, the stand-in's journal of the model, component and option calls, the build's messages,
// its built files and model, the member parts built and the saved assembly.
// QUIL_RECORD_EXPECTED set: the expected files are written from what the test sees (for a new
// case, to be read over before it is committed).

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/BuildAssembly.h"
#include "proe/ProE3dBuilders.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;
using strings = std::vector<std::string>;

const std::string assemblyData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/assembly/";

bool recordingExpected() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

// The member parts the test's part handler was given, in order.
strings& builtParts() {
  static strings parts;
  return parts;
}
std::string& partsFolder() {
  static std::string folder;
  return folder;
}

// The part handler of the tests: opens the part its "filename" names from the test's parts folder
// and leaves it as the build's model.
class partFromFileC : public ProE3dBuilderC {
 public:
  partFromFileC() : ProE3dBuilderC(mzComStringC("PART")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void*) override {
    const metaTreePtrT part = content ? metaTreeApiC::seek_par(content) : nullptr;
    const std::string name =
        metaops::utf8(mDocumentCreationOptionsC::findSettingValue(part, mzComStringC("filename")));
    builtParts().push_back(name);
    ProMdl model = nullptr;
    if (OpenDocumentFromFile(mzComStringC((partsFolder() + name).c_str()), PRO_MDL_PART, &model) == 0)
      globalDataOf(reader).currentModel = model;
  }
};

// The driver's table with the test's part handler, or without any.
ProE3dHandlerTableT assemblyHandlers(bool partHandler) {
  ProE3dHandlerTableT table = ProE3dHandlers();
  table[0] = partHandler ? make<partFromFileC> : nullptr;
  return table;
}

// What the case prepares beside the host script.
enum prepE { nothing, inSession, inPool };

struct caseS {
  const char* name;
  const char* answers;  // the host's answers to ExecuteCallback, in turn
  const char* options = "";
  prepE prep = nothing;
  bool partHandler = true;
  const char* failing = "";  // the seam operation whose failingCall-th call (from 0) fails
  int failingCall = 0;
  // Members placed in mode 1: the Wildfire 3 build (no joint placement) has expected files of its
  // own.
  bool mode1 = false;
  // The traced log of the builder compared too.
  bool logged = false;
};

void PrintTo(const caseS& c, std::ostream* out) { *out << c.name; }

constexpr const char* kYes = "ANSWER(BOOL(1))";

const caseS cases[] = {
    {"IN_SESSION", kYes, "", inSession},
    {"IN_POOL", kYes, "", inPool},
    {"NO_MEMBERS", kYes},
    {"MODE1", kYes, "", nothing, true, "", 0, true, true},
    {"MODE2", kYes},
    {"SWIVEL_STILL", kYes, "", nothing, true, "", 0, true},
    {"SWIVEL_FREE", kYes},
    {"NEGATIVE_MODE_JOINT", kYes},
    {"NEGATIVE_MODE", kYes},
    // OnOpen, OnBeforeCreate, OnAfterCreate and OnBeforeSave go on; OnSave says it saved.
    {"HOST_SAVES",
     "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(7) ANSWER(BOOL(1))"},
    {"HOST_OPENED", "ANSWER(5)"},
    {"OPEN_REFUSED", "ANSWER(BOOL(0))"},
    {"BAD_TEMPLATE", kYes},
    {"OUTSIDE", kYes},
    {"NO_BUILDER", kYes, "", nothing, false},
    {"PLACEMENT_FAILS", kYes, "", nothing, true, "PlaceComponentWithMode2Mates", 0},
    {"SUB_ASSEMBLY", kYes},
    {"UNITS", kYes},
    {"NEGATIVES", kYes},
    {"NEGATIVES_RENAMED", kYes,
     R"(OPTION( SECTION("INTERFACE") KEY("NegativePartTransformName") VALUE("DrillTrans") ))"},
    // The calls: GENERAL, NegPart_0, NegTrans_0, NegPart_1, ...
    {"NEGATIVE_WRITE_FAILS", kYes, "", nothing, true, "AddExternalParameter", 3},
};

class assemblyBuilder : public ::testing::TestWithParam<caseS> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quil-ab-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::string(pattern) + "/";
    for (const char* folder : {"work", "templates", "parts"}) fs::create_directories(root_ + folder);
    fs::copy_file(assemblyData + "tmpl.asm.1", root_ + "templates/tmpl.asm.1");
    for (const char* part : {"block", "slot", "split"})
      fs::copy_file(proetest::data + "geometry/" + part + ".prt.1", root_ + "parts/" + part + ".prt.1");
    partsFolder() = root_ + "parts/";
    builtParts().clear();
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProConfigoptSet(u"regen_failure_handling", u"no_resolve_mode"), PRO_TK_NO_ERROR);
    tkseamScript::reset();
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    tkseamScript::reset();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  // Every seam operation of the builder answers 0, but the failing call of the case.
  void queueAnswers(const caseS& c) {
    for (const char* operation : {"AddExternalParameter", "AddExternalParameterList", "AddParameters",
                                  "PlaceComponentWithMode1Mates", "PlaceComponentWithMode2Mates"})
      for (int k = 0; k < 16; ++k)
        tkseamScript::answer(operation, operation == std::string(c.failing) && k == c.failingCall
                                            ? PRO_TK_GENERAL_ERROR
                                            : PRO_TK_NO_ERROR);
  }
  void startHost(const caseS& c) {
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << "METAOBJECT( KEY(\"ASSEMBLY\") OBJECT(\"document\") )\n"
                          << "OBJECT( NAME(\"document\") INTERFACE(\"prxMetaBaseI\") )\n"
                          << "OBJECT( NAME(\"xchg\") RUNNING(\"iface.xchgservice\")\n"
                          << "  MEMBER( NAME(\"ExecuteCallback\") ARGS(2) " << c.answers << " ) )\n"
                          << c.options << "\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // The case's ASSEMBLY node, "$ROOT/" standing for the test's folder.
  metaTreePtrT assemblyOf(const char* name) {
    return caseChild(cases_, assemblyData + "assemblies.psx", root_, name);
  }
  std::string unrooted(std::string text) const {
    replaceAll(text, root_, "$ROOT/");
    return text;
  }
  static void addText(const metaObjectC& element, const std::string& text) {
    metaTreePtrT node = nullptr;
    if (proetest::store().newStringNode(text, &node) == 0 && node &&
        !metaops::appendChild(node, element.getThis()))
      metaops::release(node);
  }
  // Builds the case's assembly through the reader as a build hands it over; the stop text, empty
  // when none.
  std::string build(const caseS& c) {
    ProEReaderC reader(assemblyHandlers(c.partHandler));
    reader.setUserData(&global_);
    try {
      reader.exeNode(assemblyOf(c.name), nullptr, 1);
    } catch (const build3dErrorC& error) {
      return unrooted(metaops::utf8(error.message));
    }
    return std::string();
  }
  // The host's call-backs and option reads: EVENT(name sysobj) and OPTION(section key).
  void addHostCalls(const metaObjectC& out) {
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    const metaObjectC host(out.addAttr(mzComStringC("HOST")), false);
    metaTreePtrT sysobj = nullptr;
    for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call;
         call = metaops::nextSibling(call)) {
      const metaObjectC view(call, false);
      std::string member;
      (void)metaops::stringTextInto(metaops::firstChild(view.findAttr(mzComStringC("MEMBER"))), member);
      const metaTreePtrT args = metaops::firstChild(view.findAttr(mzComStringC("ARGS")));
      std::string first;
      (void)metaops::stringTextInto(args, first);
      if (member == "add" && first == "sysobj") sysobj = metaops::nextSibling(args);
      if (member != "ExecuteCallback" && member != "GetGlobalOption") continue;
      const metaObjectC entry(host.addAttr(mzComStringC(member == "ExecuteCallback" ? "EVENT" : "OPTION")),
                              false);
      for (metaTreePtrT arg = args; arg; arg = metaops::nextSibling(arg))
        (void)entry.appendAttr(metaObjectC(arg, false).dup(1, 0));
      if (member == "ExecuteCallback" && sysobj) (void)entry.appendAttr(metaObjectC(sysobj, false).dup(1, 0));
    }
  }
  // The stand-in's journal lines of the model, component, read-only and option calls.
  void addToolkitCalls(const metaObjectC& out) {
    const std::string path = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    const metaObjectC toolkit(out.addAttr(mzComStringC("TOOLKIT")), false);
    for (const std::string& line : textsOf(readTree(path).getThis()))
      for (const char* function : {"ProMdlRetrieve(", "ProMdlSave(", "ProFeatureCreate(",
                                   "ProFeatureReadonlySet(", "ProConfigoptSet("})
        if (line.rfind(function, 0) == 0) addText(toolkit, unrooted(line));
  }
  // Everything the build left, as one tree.
  metaObjectC outcome(const std::string& error) {
    metaObjectC out = metaObjectC::create(mzComStringC("OUT"), true);
    addText(metaObjectC(out.addAttr(mzComStringC("ERROR")), false), error);
    addHostCalls(out);
    (void)metaObjectC(out.addAttr(mzComStringC("SEAM")), false)
        .appendAttr(copyTree(tkseamScript::calls()).dup(1, 0));
    addToolkitCalls(out);
    const metaObjectC messages(out.addAttr(mzComStringC("MESSAGES")), false);
    for (uint32_t i = 0; i < global_.messages.count(); ++i)
      addText(messages, metaops::utf8(global_.messages[i]));
    const metaObjectC files(out.addAttr(mzComStringC("FILES")), false);
    for (uint32_t i = 0; i < global_.modelFiles.count(); ++i)
      addText(files, unrooted(metaops::utf8(global_.modelFiles[i])));
    ProName name{};
    addText(metaObjectC(out.addAttr(mzComStringC("MODEL")), false),
            global_.currentModel && ProMdlNameGet(global_.currentModel, name) == PRO_TK_NO_ERROR
                ? proetest::narrow(name)
                : std::string());
    const metaObjectC parts(out.addAttr(mzComStringC("PARTS")), false);
    for (const std::string& part : builtParts()) addText(parts, part);
    ProLine option{};
    addText(metaObjectC(out.addAttr(mzComStringC("OPTION_AFTER")), false),
            ProConfigoptGet(u"regen_failure_handling", option) == PRO_TK_NO_ERROR ? proetest::narrow(option)
                                                                                  : "(none)");
    const metaObjectC saved(out.addAttr(mzComStringC("SAVED")), false);
    for (const char* file : {"pool/sub.asm.1", "pool/top.asm.1"})
      if (fs::exists(root_ + file) && c_->prep != inPool)
        (void)saved.appendAttr(readTree(root_ + file).dup(1, 0));
    return out;
  }

  std::string root_;
  zentrovaHostC host_;
  ProEGlobalDataC global_;
  metaObjectC cases_;
  const caseS* c_ = nullptr;
};

TEST_P(assemblyBuilder, LeavesWhatItsCaseExpects) {
  const caseS& c = GetParam();
  c_ = &c;
  if (c.prep == inSession) {
    fs::create_directories(root_ + "session");
    fs::copy_file(root_ + "templates/tmpl.asm.1", root_ + "session/top.asm.1");
    ProMdl model = nullptr;
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "session").c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"top", PRO_MDL_ASSEMBLY, &model), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
  }
  if (c.prep == inPool) {
    fs::create_directories(root_ + "pool");
    fs::copy_file(root_ + "templates/tmpl.asm.1", root_ + "pool/top.asm.1");
  }
  queueAnswers(c);
  startHost(c);
  const std::string expectedName = std::string(c.name) + (c.mode1 && wildfireVersion < 4 ? ".wf3" : "");
  std::string error;
  std::vector<tkproetest::entryS> entries = tkproetest::logOf(c.logged, [&] { error = build(c); });
  const metaObjectC actual = outcome(error);
  const std::string expectedPath = assemblyData + expectedName + ".expected";
  if (recordingExpected()) (void)actual.saveToFile(mzComStringC(expectedPath.c_str()), 1, 1);
  EXPECT_TRUE(sameTree(actual.getThis(), readTree(expectedPath).getThis()));
  if (c.logged) {
    std::erase_if(entries, [](const tkproetest::entryS& e) { return e.place.file != "BuildAssembly.cpp"; });
    const std::string log = unrooted(tkproetest::joined(tkproetest::normalised(entries)));
    const std::string logPath = assemblyData + expectedName + ".log";
    if (recordingExpected()) std::ofstream(logPath) << log;
    EXPECT_EQ(log, tkproetest::joined(tkproetest::readLines(logPath)));
  }
  if (std::string(c.name) == "OUTSIDE") {
    EXPECT_FALSE(fs::exists(root_ + "pool")) << "stopped before the pool folder is made";
  }
}

INSTANTIATE_TEST_SUITE_P(cases, assemblyBuilder, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<caseS>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
