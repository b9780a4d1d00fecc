// The U3D plug-in as the host's format manager holds it: the module of the build's installation
// tree loaded into a host of the test's own, in-process, with the geometry library's journal of
// post actions, the SDK core library's failure injection and the mesh assembly variants of the
// import at hand.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "geomcore/geomcoreAssemblyVariant.h"
#include "geomcore/geomcoreFixture.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translatorJobOptions.h"
#include "translatorTestSupport.h"
#include "u3dTranslatorTest.h"

namespace {

namespace fs = std::filesystem;
using u3dtranslatortest::exportedS;
using u3dtranslatortest::readExport;

const std::string bracket = QUIL_SOURCE_DIR "/samples/geomcore/bracket.gca";
const std::string jobs = QUIL_SOURCE_DIR "/samples/jobs/";
const std::string data = U3D_EXPORTER_TEST_DATA;
// The library in the installation tree, not the one beside the test program that sdkControl() of
// the shared header looks for. Cases here therefore reach the control table through the fixture's
// control().
const std::string coreLibrary = QUIL_INST_DIR "/bin/x86/64/IFXCore.so";
// Lies outside the cases' own folders, so a case that writes it would change the next one's
// plug-in; TearDown removes it.
const fs::path pluginConfig = fs::path(QUIL_INST_DIR) / "bin/x86/64/u3dout.cfg";

fs::path freshFolder(const std::string& name) {
  return freshTestFolder(QUIL_TEST_BIN_DIR, "u3doutPlugin", name);
}

// The test's TEMP (set by the test's environment), below which every "U3DMETA" export makes its
// folder.
std::string temp() { return std::getenv("TEMP"); }

// The metadata exports' folders below TEMP.
std::vector<std::string> metaFolders() {
  std::vector<std::string> folders;
  // A search from the end that may start only at position 0 matches a prefix: a name with
  // "u3dmeta" further on is left out.
  for (const std::string& name : namesIn(temp()))
    if (name.rfind("u3dmeta", 0) == 0) folders.push_back(name);
  return folders;
}

// The file the metadata in OUTPUTDATA names; empty without one.
std::string metaFileOf(const metaObjectC& tree) {
  // The metadata is the first child of OUTPUTDATA, the same node the table test compares as a
  // whole. Without it the name is not looked up and the result is empty, which is how a job
  // without metadata is told apart.
  const metaTreePtrT output = metaops::firstChild(childNamed(tree.getThis(), "OUTPUTDATA"));
  const metaTreePtrT name = output ? childNamed(output, "FILENAME") : nullptr;
  return name ? textsOf(name).at(0) : std::string();
}

bool coreLoaded() {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so the question does
  // not load it. The handle still counts as a reference and must be closed, or the probe itself
  // would keep the library loaded.
  void* core = dlopen(coreLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (core) dlclose(core);
  return core != nullptr;
}

// The faces of each model resource named by the file's model nodes, in node order.
std::vector<size_t> facesPerPart(const fs::path& path) {
  const exportedS file = readExport(path.string());
  std::vector<size_t> faces;
  for (const u3dread::nodeT& node : file.models) {
    const auto mesh = file.meshes.find(node.resource);
    // A node whose resource is missing or has no base mesh counts as 0 instead of being skipped,
    // so the result keeps one entry per model node and its positions still match the parts.
    faces.push_back(mesh == file.meshes.end() || !mesh->second.base ? 0 : mesh->second.base->faces.size());
  }
  return faces;
}

using optionS = jobOptionS;

// Loads the plug-in afresh for each case and reaches the SDK core library only on demand: until a
// case calls control(), core_ is null and the library is held by the plug-in alone, if at all.
class u3doutHostTest : public translatorPluginHostTest {
 protected:
  void SetUp() override {
    translatorPluginHostTest::SetUp();
    fs::create_directories(temp());
    loadPlugin("u3dout.so", "Pu3dPlugin");
    (void)geomcoreTakePostActionJournal();
  }
  void TearDown() override {
    // Failures still injected are cleared while the library is certainly loaded; if the plug-in
    // holds it too, it survives this dlclose and would keep them. A case that gave up its handle
    // has set core_ to null and skips this.
    if (core_) {
      control()->clearFailures();
      dlclose(core_);
    }
    fs::remove(pluginConfig);
    translatorPluginHostTest::TearDown();
  }

  // The SDK core library's control table; the case holds the library loaded from then on.
  const u3dCoreControlS* control() {
    // Opened at the first call only, so that the single dlclose in TearDown balances it. Opening a
    // library that is already loaded gives the same instance, so failures set through this table
    // reach the plug-in's calls.
    if (!core_) core_ = dlopen(coreLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(core_, nullptr) << dlerror();
    auto entry = core_ ? reinterpret_cast<IFXCoreControlF>(dlsym(core_, "IFXCoreControl")) : nullptr;
    return entry ? entry() : nullptr;
  }

  // A sample job with the changes, the bracket as its assembly unless there is to be none.
  static metaObjectC job(const std::string& sample, const std::vector<optionS>& changes, bool withAssembly) {
    metaObjectC tree = readTree(jobs + sample);
    changeJobOptions(tree.getThis(), changes);
    // Without an assembly the sample's own INPUTDATA stays as it is; the import case relies on
    // that and fills in the NAME of its FILE node.
    if (withAssembly) {
      std::string message;
      const refHandle<AssMainC> assembly = geomcoreReadAssemblyFile(bracket.c_str(), message);
      EXPECT_FALSE(assembly.isNull()) << message;
      (void)tree.setAttr(mzComStringC("INPUTDATA"), geomcoreAssemblyVariantNode(assembly));
    }
    return tree;
  }
  static void setText(const metaObjectC& tree, const char* key, const std::string& text) {
    // The const reference protects the handle, not the tree: the text is changed in the tree that
    // the caller goes on using.
    metaObjStrC(tree.getSafeAttr(mzComStringC(key)), false).set(mzComStringC(text.c_str()));
  }

  unsigned convert(const metaObjectC& tree) {
    // Runs without a progress object. The answer is 0 for success; the other results, OUTPUTDATA
    // and RESTEXT, are written into the same tree, so the caller has to keep it to look at them.
    return plugin_->convertMetaTree(tree.getThis(), mzComPtrT<mzITranslatorProgress>());
  }

  void* core_ = nullptr;
};

// The expected metadata of the bracket's export, its FILENAME the file written.
metaObjectC expectedMeta(const std::string& file) {
  metaObjectC expected = readTree(data + "/bracketMeta.psx");
  // The export's folder is known only after the run, so the file actually written is put in before
  // the trees are compared as a whole.
  metaObjStrC(expected.findAttr(mzComStringC("FILENAME")), false).set(mzComStringC(file.c_str()));
  return expected;
}

std::string responseText(const metaObjectC& tree) {
  // A missing RESTEXT and an empty one give the same result, so the cases cannot tell them apart.
  const metaTreePtrT text = childNamed(tree.getThis(), "RESTEXT");
  return text ? textsOf(text).at(0) : std::string();
}

}  // namespace

// Every row runs through the same loaded plug-in, one after the other, so what an export leaves
// below TEMP is still there for the next row. The order matters: the failing metadata export comes
// after a successful one and so also shows that the earlier folder goes.
TEST_F(u3doutHostTest, ConversionsThroughTheStandInsGiveTheirFilesOutputsAndAnswers) {
  enum class fileE { location, meta, none };
  enum class outputE { none, meta };
  struct caseS {
    const char* name;
    const char* sample;
    std::vector<optionS> changes;
    std::vector<std::pair<const char*, const char*>> texts;  // NAME and others; "@" the case's file
    bool withAssembly;
    const char* failingOperation;  // of the SDK, or null
    unsigned answer;
    std::string journal;
    fileE file;
    std::vector<size_t> faces;  // per part of the written file
    outputE output;
    std::string response;
  };
  // The first cut keeps the sample's axis and is expected at (0 0 10); the second, with the axis
  // 0.7, at (20 0 0). The journal gives each cut as two points one unit apart, here along z and
  // along x.
  const std::vector<optionS> bothCuts = {{"CUTPAGE", "useCut1", 1},
                                         {"CUTPAGE", "moveAxis1", 10},
                                         {"CUTPAGE", "useCut2", 1},
                                         {"CUTPAGE", "cutAxis2", 0.7},
                                         {"CUTPAGE", "moveAxis2", 20}};
  std::vector<optionS> thread29 = bothCuts;
  // 2.9 is expected in the journal as "thread 2": the fraction is dropped, not rounded up to 3.
  thread29.push_back({"THREADPAGE", "threadModus", 2.9});
  std::vector<optionS> noThreadPage = bothCuts;
  // A null option name addresses the page rather than one of its options. The row expects the same
  // as thread 0: without a thread mode the cuts stay out of the journal although both are switched
  // on, and both parts keep their 4 faces.
  noThreadPage.push_back({"THREADPAGE", nullptr, 0});
  const std::vector<caseS> cases = {
      {"thread 0, both cuts on: no post actions",
       "u3dout.psx",
       bothCuts,
       {{"OUTPUTLOCATION", "@"}},
       true,
       nullptr,
       0,
       "",
       fileE::location,
       {4, 4},
       outputE::none,
       ""},
      {"no thread page, both cuts on: no post actions",
       "u3dout.psx",
       noThreadPage,
       {{"OUTPUTLOCATION", "@"}},
       true,
       nullptr,
       0,
       "",
       fileE::location,
       {4, 4},
       outputE::none,
       ""},
      {"thread 2.9: thread 2 and both cuts",
       "u3dout.psx",
       thread29,
       {{"OUTPUTLOCATION", "@"}},
       true,
       nullptr,
       0,
       "thread 2\ncut (0 0 10) (0 0 11)\ncut (20 0 0) (21 0 0)\n",
       fileE::location,
       {1, 0},
       outputE::none,
       ""},
      {"U3DMETA: the temporary file and the metadata",
       "u3dout-meta.psx",
       {},
       {{"OUTPUTLOCATION", "@"}},
       true,
       nullptr,
       0,
       "",
       fileE::meta,
       {4, 4},
       outputE::meta,
       ""},
      {"u3d in lower case: an empty destination",
       "u3dout.psx",
       {},
       {{"NAME", "u3d"}, {"OUTPUTLOCATION", "@"}},
       true,
       nullptr,
       1,
       "",
       fileE::none,
       {},
       outputE::none,
       "the U3D file  could not be written: the export ended with "},
      {"a failed SDK call: no metadata, and no folder left",
       "u3dout-meta.psx",
       {},
       {},
       true,
       "IFXAuthorCLODMesh::SetFaceMaterial",
       1,
       "",
       fileE::none,
       {},
       outputE::none,
       "the U3D file " + temp() + "/u3dmeta"},
      {"no assembly",
       "u3dout.psx",
       {},
       {{"OUTPUTLOCATION", "@"}},
       false,
       nullptr,
       1,
       "",
       fileE::none,
       {},
       outputE::none,
       "Die Eingabe enthaelt keine Baugruppe"},
      {"an exception of the mesh retrieval (a cut without plane)",
       "u3dout.psx",
       {{"THREADPAGE", "threadModus", 1}, {"CUTPAGE", "useCut1", 1}, {"CUTPAGE", "cutAxis1", 7}},
       {{"OUTPUTLOCATION", "@"}},
       true,
       nullptr,
       1,
       "thread 1\ncut (0 0 0) (0 0 0)\n",
       fileE::none,
       {},
       outputE::none,
       "unknown exception"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = freshFolder("table");
    const fs::path location = folder / "bracket.u3d";
    // Taken before the conversion, because an export to a location must leave the folders exactly
    // as it found them, including one from an earlier metadata row.
    const std::vector<std::string> foldersBefore = metaFolders();
    const metaObjectC tree = job(c.sample, c.changes, c.withAssembly);
    // The comparison goes through std::string because two char pointers would be compared by
    // address.
    for (const auto& [key, text] : c.texts)
      setText(tree, key, std::string(text) == "@" ? location.string() : std::string(text));
    // Set right before the conversion and cleared right after it, so that neither the set-up nor a
    // later row meets the failure. Rows without a failing operation do not call control() and
    // leave loading the library to the plug-in.
    if (c.failingOperation) control()->failOperation(c.failingOperation, IFX_E_WRITE_FAILED);
    EXPECT_EQ(convert(tree), c.answer);
    if (c.failingOperation) control()->clearFailures();
    // Taking the journal has to empty it as well, since each row expects just its own post
    // actions. It is checked for failed rows too: the cut without plane is journaled before its
    // exception.
    EXPECT_EQ(geomcoreTakePostActionJournal(), c.journal);
    // Also holds for the metadata rows: the U3DMETA row sets a location, yet no file may appear
    // there.
    EXPECT_EQ(fs::exists(location), c.file == fileE::location);
    // A metadata export's file in its own folder below TEMP, which replaces the folder of the one
    // before: the only one left there, none after a failure. Other exports leave them alone.
    const std::string meta = metaFileOf(tree);
    // In the failing row one folder from the U3DMETA row exists beforehand and 0 are expected
    // afterwards.
    if (std::string(c.sample) == "u3dout-meta.psx") {
      EXPECT_EQ(metaFolders().size(), c.file == fileE::meta ? 1u : 0u);
    } else {
      EXPECT_EQ(metaFolders(), foldersBefore);
    }
    if (c.file == fileE::meta) {
      // Ends the test here, since the checks below would otherwise read a file with an empty path.
      ASSERT_FALSE(meta.empty());
      EXPECT_EQ(fs::path(meta).filename(), "temp.u3d");
      EXPECT_EQ(fs::path(meta).parent_path(), fs::path(temp()) / metaFolders().at(0));
    }
    if (c.file != fileE::none) {
      EXPECT_EQ(facesPerPart(c.file == fileE::meta ? fs::path(meta) : location), c.faces);
    }
    const metaTreePtrT output = metaops::firstChild(childNamed(tree.getThis(), "OUTPUTDATA"));
    if (c.output == outputE::meta) {
      EXPECT_TRUE(sameTree(output, expectedMeta(meta).getThis()));
    } else {
      // The text after the check is built only when it fails, that is when there is an output to
      // print.
      EXPECT_EQ(output, nullptr) << canon(output);
    }
    // The response, or its beginning.
    if (c.response.empty()) {
      // Needs a check of its own: comparing the first 0 characters with an empty text would accept
      // any response.
      EXPECT_EQ(responseText(tree), "");
    } else {
      // Only the beginning is fixed; what follows, such as the rest of the folder's name, differs
      // between runs or is not laid down here.
      EXPECT_EQ(responseText(tree).substr(0, c.response.size()), c.response) << responseText(tree);
    }
  }
}

TEST_F(u3doutHostTest, TheImportStoresAMeshAssemblyAlsoForAFileThatCannotBeRead) {
  const fs::path folder = freshFolder("import");
  const metaObjectC exported = job("u3dout.psx", {}, true);
  setText(exported, "OUTPUTLOCATION", (folder / "bracket.u3d").string());
  // The import's good file is made by the plug-in itself, so a failed export ends the test before
  // the import is judged.
  ASSERT_EQ(convert(exported), 0u);
  // The temporary stream is closed at the end of the statement, so the three bytes are on disk
  // before the import opens the file.
  std::ofstream(folder / "damaged.u3d") << "U3D";
  struct caseS {
    const char* name;
    const char* file;
    unsigned answer;
    int parts;
    bool response;
  };
  const std::vector<caseS> cases = {
      {"the exported bracket", "bracket.u3d", 0, 2, false},
      {"a missing file", "missing.u3d", 1, 0, true},
      {"a damaged file", "damaged.u3d", 1, 0, true},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const metaObjectC tree = job("u3dout-import.psx", {}, false);
    const std::string path = (folder / c.file).string();
    setText(metaObjectC(childNamed(childNamed(tree.getThis(), "INPUTDATA"), "FILE"), false), "NAME", path);
    EXPECT_EQ(convert(tree), c.answer);
    const refHandle<FEMeshAssemblyC> assembly =
        geomcoreMeshAssemblyOfVariantNode(metaops::firstChild(childNamed(tree.getThis(), "OUTPUTDATA")));
    // Asserted for the failing files as well: they answer 1 and still store an assembly, one with
    // 0 parts, which the next check reads.
    ASSERT_FALSE(assembly.isNull());
    EXPECT_EQ(assembly->GetParts().size(), c.parts);
    EXPECT_EQ(responseText(tree).empty(), !c.response) << responseText(tree);
    if (c.response) {
      // The message has to name the file that could not be read, by its full path.
      EXPECT_NE(responseText(tree).find(path), std::string::npos) << responseText(tree);
    }
  }
}

TEST_F(u3doutHostTest, DescribesTheTwoExportsAndTheImport) {
  // The whole description is compared with a stored tree, so the one value that changes with every
  // build is blanked first; the stored tree has to hold it empty too.
  metaObjectC description = caps();
  // DATE is the build's date and time joined by a colon (checked through the host program).
  metaObjStrC(metaObjectC(description.findAttr(mzComStringC("INFO")), false).findAttr(mzComStringC("DATE")),
              false)
      .set(mzComStringC(""));
  EXPECT_TRUE(sameTree(description.getThis(), readTree(data + "/caps.psx").getThis()));
  int ok = 0;
  metaTreePtrT none = nullptr;
  // The precondition is asked with a null tree. ok starts at 0, so the 1 can only come from the
  // call.
  EXPECT_EQ(plugin_->testPrecondition(none, ok), 0u);
  EXPECT_EQ(ok, 1);
}

TEST_F(u3doutHostTest, TheThreadPageFollowsTheLibrarysConfigurationFile) {
  struct caseS {
    const char* name;
    std::optional<std::string> config;
    int threadPages;
  };
  const std::vector<caseS> cases = {
      {"no file", std::nullopt, 0},
      {"0", "[Custom]\nThreadInDialog=0\n", 0},
      {"1", "[Custom]\nThreadInDialog=1\n", 1},
  };
  // The dialog interface is asked of the loaded plug-in object; an object without it gives an
  // invalid pointer, and the test ends here.
  const mzComPtrT<mzITranslatorDialogExt> dialog(object_.iface());
  ASSERT_TRUE(dialog.isValid());
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // The plug-in stays loaded over all rows while the file changes, so a setting read once at
    // load and kept would fail the last row.
    fs::remove(pluginConfig);
    if (c.config) std::ofstream(pluginConfig) << *c.config;
    // The pages start with a thread page; a second call changes nothing.
    const metaObjectC pages = metaObjectC::create(mzComStringC("TRANSFEROPTPAGES"), true);
    // The list works on the pages node itself, so hasPage below sees what the plug-in changed
    // through that node.
    const mDllIfaceOptionPageListBaseC list(pages.getThis(), false);
    (void)list.addPage(mzComStringC("THREADPAGE"), mzComStringC(""));
    (void)list.addPage(mzComStringC("CUTPAGE"), mzComStringC(""));
    // With ThreadInDialog=1 the page must stay single after the second call, neither doubled nor
    // lost; with 0 or no file it is gone after the first.
    for (int call = 1; call <= 2; ++call) {
      EXPECT_EQ(dialog->updateOptionPages(mzComStringC("ASM3D"), 3, mzComStringC("U3D"), 0, pages.getThis(),
                                          mzComPtrC()),
                0u);
      EXPECT_EQ(pagesWithId(pages.getThis(), "THREADPAGE"), c.threadPages) << "call " << call;
      // The cut page is there in every row, whatever becomes of the thread page beside it.
      EXPECT_TRUE(list.hasPage(mzComStringC("CUTPAGE")));
    }
  }
}

TEST_F(u3doutHostTest, TheUnloadReleasesTheSdkCoreThatAFailedExportLeftStarted) {
  // A failed scene leaves the SDK started in the plug-in's start routines.
  control()->failOperation("IFXCreateComponent", IFX_E_WRITE_FAILED);
  EXPECT_EQ(convert(job("u3dout-meta.psx", {}, true)), 1u);
  control()->clearFailures();
  // The case's own handle has to go before coreLoaded() is asked, or the answer would show this
  // reference instead of the plug-in's. The null below keeps TearDown from closing it a second
  // time.
  dlclose(core_);
  core_ = nullptr;
  EXPECT_TRUE(coreLoaded()) << "the plug-in holds the core";
  // Both pointers lead into the plug-in's module, so they are released while it is still loaded;
  // after unloadModules their release would run code that is gone.
  plugin_ = mzComPtrT<mzITranslatorPluginV1>();
  object_ = mzComPtrT<mzIUnknown>();
  ASSERT_TRUE(host_.stop());
  ASSERT_TRUE(host_.unloadModules());
  EXPECT_FALSE(coreLoaded());
}

TEST_F(u3doutHostTest, ConversionsOfTwoThreadsRunOneAtATimeWithTheFourProgressTexts) {
  const std::string logPath = std::string(QUIL_TEST_BIN_DIR) + "/u3doutThreads.log";
  fs::remove(logPath);
  // The environment is changed and the log reset before the threads start, and put back after they
  // are joined, because setenv is not safe while other threads read the environment.
  setenv("QUILCORE_LOG_FILE", logPath.c_str(), 1);
  setenv("QUILCORE_LOG_CHANNELS", "tavorin.libs.Translators.u3d=5000", 1);
  ASSERT_NE(u3dtranslatortest::logControl(), nullptr);
  u3dtranslatortest::logControl()->reset();
  constexpr int perThread = 3;
  // Filled with 99, so a conversion that never stored its answer is not mistaken for a success.
  // Each thread writes elements of its own, 0 to 2 and 3 to 5, and needs no lock for them.
  std::vector<unsigned> answers(2 * perThread, 99);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
      threads.emplace_back([&, t] {
        for (int n = 0; n < perThread; ++n)
          answers[t * perThread + n] = convert(job("u3dout-meta.psx", {}, true));
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  // Unset before the reset that follows, so that the log no longer takes its settings from this
  // case and later ones do not write to its file.
  for (const char* name : {"QUILCORE_LOG_FILE", "QUILCORE_LOG_CHANNELS"}) unsetenv(name);
  u3dtranslatortest::logControl()->reset();
  EXPECT_EQ(answers, std::vector<unsigned>(2 * perThread, 0));
  // Each export replaced the folder of the one before.
  ASSERT_EQ(metaFolders().size(), 1u);
  // The one remaining file must be complete, with both parts of the bracket.
  EXPECT_EQ(readExport((fs::path(temp()) / metaFolders().at(0) / "temp.u3d").string()).models.size(), 2u);
  // The plug-in's own texts: each conversion's four before the next one's.
  std::vector<std::string> texts;
  // These are matched as whole texts, so they must be spelled exactly as the plug-in logs them;
  // other entries of the same level are passed over.
  const std::vector<std::string> own = {"convtert to U3D", "begin exportToFile", "end exportToFile",
                                        "end convert"};
  for (const std::string& text : u3dtranslatortest::readLog(logPath).textsAt(5000)) {
    if (std::find(own.begin(), own.end(), text) != own.end()) texts.push_back(text);
  }
  std::vector<std::string> expected;
  // Six conversions give 24 texts. If two overlapped, a second "convtert to U3D" would come before
  // the first one's "end convert" and the order would differ.
  for (int n = 0; n < 2 * perThread; ++n) expected.insert(expected.end(), own.begin(), own.end());
  EXPECT_EQ(texts, expected);
}
