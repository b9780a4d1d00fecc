// The part builder on the simulated host in process (a host script of each case's own answering
// the document call-backs) and the Pro/TOOLKIT stand-in (a template of its fixtures, a folder of
// the test's own), with the scripted seam recording the attribute calls. The call-backs are read
// back from the host's journal, the toolkit calls from the stand-in's journal, saved models
// through the tree store.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitData.h"
#include "cad/proe/proetoolkitSections.h"
#include "geomcoreTestSupport.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;
using strings = std::vector<std::string>;

const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";
// Ends with a slash, so that file names can be appended directly.
const std::string partData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/part/";

// What the feature test handler does; set by a test.
std::function<void()>& widgetAction() {
  // Tests set lambdas that capture their locals by reference. SetUp and TearDown therefore clear
  // the action, so that none is left to run after its test has ended.
  static std::function<void()> action;
  return action;
}
constexpr char kWidget[] = "WIDGET";
// Takes the place of a real feature in the build, so that a test can look at or change the session
// while the features run. An exception from the action leaves through the reader like that of a
// real builder.
class widgetC : public ProE3dBuilderC {
 public:
  widgetC() : ProE3dBuilderC(mzComStringC(kWidget)) {}
  void execute(metaReaderC& reader, metaTreePtrT, void* data) override {
    records().add(getName(), reader, nullptr, data);
    // Runs after the record is made, so the call is on record even when the action throws.
    if (widgetAction()) widgetAction()();
  }
};
constexpr char kFaceSet[] = "ANNOTATIONSETFACE";
constexpr char kThreadSet[] = "ANNOTATIONSETTHREAD";
constexpr char kConnect[] = "CONNECT";

// The driver's table with the test handler in the foreign-feature row and recorders for the
// annotation sets and the connection points.
ProE3dHandlerTableT partHandlers() {
  // Only the rows replaced below differ from the driver's table, so the part builder and the other
  // handlers are the real ones. Rows are chosen by index: a change in the order of the driver's
  // table has to be followed here.
  ProE3dHandlerTableT table = ProE3dHandlers();
  table[8] = make<widgetC>;
  table[12] = make<recorderT<kFaceSet>>;
  table[13] = make<recorderT<kThreadSet>>;
  table[14] = make<recorderT<kConnect>>;
  return table;
}

// Each test gets a folder with a template part, a material file and two mass UDFs. The host is
// left to the test, since its answers decide which way the build goes.
class partBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quil-pb-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::string(pattern) + "/";
    // The pool folder is not made here, so its existence later shows that the builder got as far
    // as creating it.
    for (const char* folder : {"work", "templates", "lib", "udf/file", "udf/pdm"})
      fs::create_directories(root_ + folder);
    fs::copy_file(proetest::data + "geometry/block.prt.1", root_ + "templates/tmpl.prt.1");
    fs::copy_file(templates / "steel.mtl", root_ + "lib/steel.mtl");
    // The same UDF lies in two folders, so the result would be equal either way; the working
    // directory at the time of placing tells which one was used.
    fs::copy_file(templates / "mass.gph", root_ + "udf/file/mass.gph");
    fs::copy_file(templates / "mass.gph", root_ + "udf/pdm/mass.gph");
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    tkseamScript::reset();
    // Queued after the reset above so that they are in place when a build makes its attribute
    // calls.
    for (const char* operation : {"AddExternalParameter", "AddExternalParameterList", "AddParameters"})
      tkseamScript::answer(operation, PRO_TK_NO_ERROR);
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    widgetAction() = nullptr;
  }
  void TearDown() override {
    // Dropped first, so that no lambda of the finished test outlives it during the rest of the
    // clean-up.
    widgetAction() = nullptr;
    host_.stop();
    host_.unloadModules();
    tkseamScript::reset();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  // The host whose call-backs give these answers in turn (the last one from then on).
  void startHost(const std::string& answers) {
    // With "ANSWER(BOOL(1)) ANSWER(1) ANSWER(BOOL(1))" the first call-back gets true, the second
    // the number 1, and the third and all later ones true. The stream is a temporary, so the
    // script is closed before the host starts.
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << "METAOBJECT( KEY(\"PART\") OBJECT(\"document\") )\n"
                          << "OBJECT( NAME(\"document\") INTERFACE(\"prxMetaBaseI\") )\n"
                          << "OBJECT( NAME(\"xchg\") RUNNING(\"iface.xchgservice\")\n"
                          << "  MEMBER( NAME(\"ExecuteCallback\") ARGS(2) " << answers << " ) )\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // A child of the case of data/part/parts.psx, "$ROOT/" standing for the test's folder.
  metaTreePtrT partOf(const char* name, const char* child = "IN") {
    // Besides the default IN, a case can hold other children, such as SEAM with the expected
    // attribute calls. Each call parses the file again and replaces cases_, the tree that the
    // returned node belongs to.
    std::string text = textOf(partData + "parts.psx");
    replaceAll(text, "$ROOT/", root_);
    cases_ = metaObjectC::createFromString(mzComStringC(("CASES( " + text + " )").c_str()), true, 0);
    const metaTreePtrT found = cases_.isValidObj() ? cases_.findAttr(mzComStringC(name)) : nullptr;
    const metaTreePtrT in = found ? metaObjectC(found, false).findAttr(mzComStringC(child)) : nullptr;
    EXPECT_NE(in, nullptr) << name;
    return in ? metaops::firstChild(in) : nullptr;
  }
  // Builds the part of the case through the generator's reader, as a build hands it to the part
  // builder; the message of the error that stopped it, empty when none.
  std::string build(const char* name) {
    const metaTreePtrT part = partOf(name);
    // Cleared for each build, so the records hold only what the latest one ran.
    records().reset(nullptr, &global_);
    ProEReaderC reader(partHandlers());
    reader.setUserData(&global_);
    // Only build3dErrorC is turned into text; any other exception leaves this helper and fails the
    // test.
    try {
      reader.exeNode(part, nullptr, 1);
    } catch (const build3dErrorC& error) {
      // The test's folder is replaced so that messages with a path can be compared with fixed
      // text, such as "PartBuilder: Invalid File Name: $ROOT/x.prt".
      std::string text = metaops::utf8(error.message);
      replaceAll(text, root_, "$ROOT/");
      return text;
    }
    return std::string();
  }
  // The host's document call-backs in order: EVENTS( EVENT(name sysobj) ... ).
  metaObjectC events() {
    // Walks the journal once and pairs each ExecuteCallback with the "sysobj" last added before
    // it. An add of "sysobj" with #E followed by a call with "OnOpen" gives EVENT("OnOpen" #E).
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    metaObjectC out = metaObjectC::create(mzComStringC("EVENTS"), true);
    metaTreePtrT sysobj = nullptr;
    for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call;
         call = metaops::nextSibling(call)) {
      const metaObjectC view(call, false);
      std::string member;
      (void)metaops::stringTextInto(metaops::firstChild(view.findAttr(mzComStringC("MEMBER"))), member);
      const metaTreePtrT args = metaops::firstChild(view.findAttr(mzComStringC("ARGS")));
      std::string first;
      (void)metaops::stringTextInto(args, first);
      // Kept until the next add, so a call-back with no add of its own is paired with the previous
      // value; before the first add the event has its name only.
      if (member == "add" && first == "sysobj") sysobj = metaops::nextSibling(args);
      if (member != "ExecuteCallback") continue;
      const metaObjectC event(out.addAttr(mzComStringC("EVENT")), false);
      (void)event.appendAttr(metaObjectC(args, false).dup(1, 0));
      if (sysobj) (void)event.appendAttr(metaObjectC(sysobj, false).dup(1, 0));
    }
    return out;
  }
  metaObjectC expectedEvents(const std::string& text) {
    // An empty text gives EVENTS without children, which is what events() returns when no
    // call-back was made.
    return metaObjectC::createFromString(mzComStringC(("EVENTS( " + text + " )").c_str()), true, 0);
  }
  // The stand-in's journal lines of a function.
  strings journalOf(const std::string& function) {
    const std::string path = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    std::string text = textOf(path);
    // Turns escaped quotes into apostrophes first, so that the next double quote is the end of the
    // entry. That is why the expected lines read like ProMdlErase('tmpl', 2) = 0.
    replaceAll(text, "\\\"", "'");
    strings lines;
    for (size_t at = text.find("\"" + function + "("); at != std::string::npos;
         at = text.find("\"" + function + "(", at + 1)) {
      std::string line = text.substr(at + 1, text.find('"', at + 1) - at - 1);
      replaceAll(line, root_, "$ROOT/");
      lines.push_back(line);
    }
    return lines;
  }
  // The model of the name in session; null when it is not.
  static ProMdl inSession(const char16_t* name) {
    // Goes through ProMdlInit, the same function a test may give a rule to, so a rule still in
    // force would affect this look-up as well.
    ProMdl model = nullptr;
    return ProMdlInit(name, PRO_MDL_PART, &model) == PRO_TK_NO_ERROR ? model : nullptr;
  }
  // The template in session as "gear" (a file of that name retrieved).
  ProMdl gearInSession(const std::string& folder) {
    // The file is put in a folder other than the pool, and the working directory is changed only
    // for the retrieval. Copying throws if the file is already there, so a repeated call needs the
    // folder removed first.
    fs::create_directories(root_ + folder);
    fs::copy_file(root_ + "templates/tmpl.prt.1", root_ + folder + "/gear.prt.1");
    ProMdl model = nullptr;
    EXPECT_EQ(ProDirectoryChange(proetest::wide(root_ + folder).c_str()), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProMdlRetrieve(u"gear", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    return model;
  }
  // Whether a UDF was placed with the folder (below the test's folder) as working directory.
  bool placedFrom(const std::string& folder) {
    // Looks for one successful change to the folder and at least one UDF created; the order of the
    // two is not checked. The folder is compared relative to the test's root, as the journal gives
    // it.
    const strings changes = journalOf("ProDirectoryChange");
    const strings udfs = journalOf("ProUdfCreate");
    return !udfs.empty() && std::find(changes.begin(), changes.end(),
                                      "ProDirectoryChange('" + folder + "') = 0") != changes.end();
  }
  std::string configOption(const char16_t* name) {
    ProLine value{};
    if (ProConfigoptGet(name, value) != PRO_TK_NO_ERROR) return "(none)";
    return proetest::narrow(value);
  }

  std::string root_;
  zentrovaHostC host_;
  // Lives for the whole test, so a test that builds several times clears currentModel between the
  // builds.
  ProEGlobalDataC global_;
  metaObjectC cases_;
};

// The ways out before a part is built: a model in session or in the pool, a host that provides
// it, names that would leave the pool.
TEST_F(partBuilder, APartThatIsThereIsTakenAndABadOneStopsTheBuild) {
  // These are the places where the part can be before the build. For inSessionOnSecondLook it is
  // in session, but the first look-up is made to fail, so the builder asks the host and finds the
  // part afterwards.
  enum prepE { nothing, inSessionAlready, inSessionOnSecondLook, inPool };
  struct caseS {
    const char* label;
    const char* part;
    prepE prep;
    const char* answers;
    const char* error;
    const char* events;
    bool modelSet;
  };
  // The kind of answer matters as much as its value: a number says the host provided the part,
  // true lets the build go on, and false stops it. Empty error and event texts mean that none is
  // expected.
  const caseS cases[] = {
      {"in session: no event, no file read", "PLAIN", inSessionAlready, "ANSWER(5)", "", "", true},
      {"the host says it provided the part, which is not in session", "PLAIN", nothing, "ANSWER(5)",
       "PartBuilder: Document was not in session", R"(EVENT("OnOpen" #E))", false},
      {"the host provided the part", "PLAIN", inSessionOnSecondLook, "ANSWER(5)", "", R"(EVENT("OnOpen" #E))",
       true},
      {"a file in the pool is opened, no later event", "FULL", inPool, "ANSWER(BOOL(1))", "",
       R"(EVENT("OnOpen" #E))", true},
      {"a true answer is no number: the build goes on to the template", "PLAIN", nothing, "ANSWER(BOOL(1))",
       "", R"(EVENT("OnOpen" #E))", true},
      {"DocOnOpen answering false", "PLAIN", nothing, "ANSWER(BOOL(0))", "PartBuilder: Stop in DocOnOpen",
       R"(EVENT("OnOpen" #E))", false},
      {"a file name that leaves the pool", "OUTSIDE", nothing, "ANSWER(BOOL(1))",
       "PartBuilder: Invalid File Name: ../x.prt", "", false},
      {"an absolute file name", "ABSOLUTE", nothing, "ANSWER(BOOL(1))",
       "PartBuilder: Invalid File Name: $ROOT/x.prt", "", false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    fs::remove_all(root_ + "pool");
    fs::remove_all(root_ + "session");
    global_.currentModel = nullptr;
    ProMdl model = nullptr;
    if (c.prep == inSessionAlready || c.prep == inSessionOnSecondLook) model = gearInSession("session");
    // Makes the builder's first ProMdlInit report the part as not found, although it was loaded
    // just before.
    if (c.prep == inSessionOnSecondLook) quilProeControl()->addRule("ProMdlInit", 1, PRO_TK_E_NOT_FOUND);
    if (c.prep == inPool) {
      fs::create_directories(root_ + "pool");
      fs::copy_file(root_ + "templates/tmpl.prt.1", root_ + "pool/gear.prt.1");
    }
    // Taken after the preparation, because gearInSession() retrieves a file itself; only the
    // difference belongs to the build.
    const size_t retrievesBefore = journalOf("ProMdlRetrieve").size();
    startHost(c.answers);
    EXPECT_EQ(build(c.part), c.error);
    EXPECT_TRUE(sameTree(events().getThis(), expectedEvents(c.events).getThis()));
    if (c.prep == inPool) {
      EXPECT_EQ(journalOf("ProMdlRetrieve").size(), retrievesBefore + 1) << "the pool's file is opened";
      // Here the build loads the model, so the handle to compare with can only be fetched
      // afterwards.
      model = inSession(u"gear");
      EXPECT_TRUE(journalOf("ProMdlCopy").empty()) << "no template is copied";
    }
    if (c.prep == inSessionAlready || c.prep == inSessionOnSecondLook) {
      EXPECT_EQ(journalOf("ProMdlRetrieve").size(), retrievesBefore) << "no file is read";
    }
    // Without preparation there is no handle known beforehand, so a part made from the template is
    // checked only for being set, by the expectation that follows.
    if (c.modelSet && c.prep != nothing) {
      EXPECT_EQ(global_.currentModel, model);
    }
    EXPECT_EQ(global_.currentModel != nullptr, c.modelSet);
    // Both names are refused before anything is written, so not even the folder may exist.
    if (std::string(c.part) == "OUTSIDE" || std::string(c.part) == "ABSOLUTE") {
      EXPECT_FALSE(fs::exists(root_ + "pool")) << "stopped before the pool folder is made";
    }
    host_.stop();
    host_.unloadModules();
  }
}

TEST_F(partBuilder, AnEmptyPoolPathMakesNoFolder) {
  startHost("ANSWER(BOOL(1))");
  // Listed after the host script is written. journalOf() must not be called before the second
  // listing, since it writes calls.journal into the same folder.
  strings before;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) before.push_back(entry.path().string());
  // Finding the text at position 0 makes this a test of the beginning only; what follows it in the
  // message is left open.
  EXPECT_EQ(build("NO_POOL").rfind("PartBuilder: Couldn't Load Part Template: ", 0), 0u);
  strings after;
  for (const auto& entry : fs::recursive_directory_iterator(root_))
    if (entry.path().filename() != "host.psx") after.push_back(entry.path().string());
  std::erase(before, root_ + "host.psx");
  // A directory iterator promises no order, so both lists are sorted before they are compared.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(global_.currentModel, nullptr);
}

TEST_F(partBuilder, ANewPartIsMadeFromTheTemplateBuiltAndSaved) {
  // Starts from a value other than the one the build uses, so that both the change and the way
  // back show up in the journal.
  ASSERT_EQ(ProConfigoptSet(u"regen_failure_handling", u"no_resolve_mode"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProLayerDefLayerSet(0, u"DEFLAYER"), PRO_TK_NO_ERROR);
  startHost("ANSWER(BOOL(1))");
  // The single true answer serves all six call-backs of this build.
  EXPECT_EQ(build("FULL"), "");
  EXPECT_TRUE(
      sameTree(events().getThis(), expectedEvents(R"(EVENT("OnOpen" #E) EVENT("OnBeforeCreate" OBJECT(""))
      EVENT("OnAfterCreate" OBJECT("")) EVENT("OnBeforeSave" OBJECT("")) EVENT("OnSave" OBJECT(""))
      EVENT("OnAfterSave" OBJECT("")))")
                                       .getThis()));
  const ProMdl gear = inSession(u"gear");
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(global_.currentModel, gear);
  // The attribute calls, in order.
  EXPECT_TRUE(sameTree(tkseamScript::calls(), partOf("FULL", "SEAM")));
  // The configuration option set for the build and set back.
  EXPECT_EQ(journalOf("ProConfigoptSet"),
            (strings{"ProConfigoptSet('regen_failure_handling', 'no_resolve_mode') = 0",
                     "ProConfigoptSet('regen_failure_handling', 'resolve_mode') = 0",
                     "ProConfigoptSet('regen_failure_handling', 'no_resolve_mode') = 0"}));
  EXPECT_EQ(configOption(u"regen_failure_handling"), "no_resolve_mode");
  // The default layer emptied and given back after the save.
  const strings layerSets = journalOf("ProLayerDefLayerSet");
  // The first entry is the test's own call above; the other two are the build clearing the layer
  // and giving it back.
  EXPECT_EQ(layerSets, (strings{"ProLayerDefLayerSet(0, 'DEFLAYER') = 0", "ProLayerDefLayerSet(0, '') = 0",
                                "ProLayerDefLayerSet(0, 'DEFLAYER') = 0"}));
  // ...and set back only after the save.
  const strings saves = journalOf("ProMdlSave");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0], "ProMdlSave('gear', 2) = 0 -> 'pool/gear.prt.1'");
  ProName layer{};
  ASSERT_EQ(ProLayerDefLayerGet(0, layer), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(layer), "DEFLAYER");
  // Material, colour and the mass feature from the PDM file (the part has an exact mass).
  ProMaterial material{};
  ASSERT_EQ(ProMaterialCurrentGet(gear, &material), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(material.matl_name), "steel");
  EXPECT_TRUE(placedFrom("udf/pdm")) << "the mass UDF is placed from MassUdfPDM";
  EXPECT_FALSE(placedFrom("udf/file"));
  // Every feature read-only, the connection points and both annotation sets run.
  EXPECT_FALSE(journalOf("ProFeatureReadonlySet").empty());
  EXPECT_TRUE(
      sameTree(records().tree.getThis(),
               metaObjectC::createFromString(
                   mzComStringC("RECORDS( SEEN( ELEMENT(\"ANNOTATIONSETFACE\") DATA(-1) USERDATA(1) ) "
                                "SEEN( ELEMENT(\"ANNOTATIONSETTHREAD\") DATA(-1) USERDATA(1) ) SEEN( "
                                "ELEMENT(\"CONNECT\") CONTENT( CONNPOINT( NAME(\"c1\") MAT(1 0 "
                                "0 0 0 1 0 0 0 0 1 0 0 0 0 1) ) ) DATA(-1) USERDATA(1) ) )"),
                   true, 0)
                   .getThis()));
  // Saved as the pool's first version.
  EXPECT_TRUE(proetest::sameTrees(root_ + "pool/gear.prt.1", partData + "gear.expected"));
}

TEST_F(partBuilder, TheHostCanSaveAndAStopAfterTheSaveLeavesTheModelUnset) {
  struct caseS {
    const char* label;
    const char* answers;  // OnOpen, OnSave, OnAfterSave
    const char* error;
    bool saved;
    bool modelSet;
    bool massFromFile;
  };
  for (const caseS& c : {
           // For OnSave the number 1 means that the host has saved the document, so the builder
           // writes no file itself; true leaves the saving to the builder.
           caseS{"the host saved the document", "ANSWER(BOOL(1)) ANSWER(1) ANSWER(BOOL(1))", "", false, true,
                 true},
           caseS{"DocAfterSave answering false after the save",
                 "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))", "PartBuilder: Stop in DocAfterSave", true,
                 false, true},
       }) {
    SCOPED_TRACE(c.label);
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    // The pool and currentModel would otherwise carry over from the previous case and hide a build
    // that saved nothing or set no model.
    fs::remove_all(root_ + "pool");
    global_.currentModel = nullptr;
    startHost(c.answers);
    EXPECT_EQ(build("NO_EXACT_MASS"), c.error);
    EXPECT_TRUE(sameTree(
        events().getThis(),
        expectedEvents(R"(EVENT("OnOpen" #E) EVENT("OnSave" OBJECT("")) EVENT("OnAfterSave" OBJECT("")))")
            .getThis()))
        << "DocAfterSave is raised either way";
    // In the second case the file is there although the build ends with an error, because the stop
    // comes only after the save; the model is then not made current.
    EXPECT_EQ(fs::exists(root_ + "pool/gear.prt.1"), c.saved);
    EXPECT_EQ(journalOf("ProMdlSave").empty(), !c.saved);
    EXPECT_EQ(global_.currentModel != nullptr, c.modelSet);
    EXPECT_EQ(placedFrom("udf/file"), c.massFromFile) << "without an exact mass the UDF of MassUdfFile";
    EXPECT_FALSE(placedFrom("udf/pdm"));
    host_.stop();
    host_.unloadModules();
  }
}

TEST_F(partBuilder, AFailingFeatureRestoresOptionsAndLayersAndPassesItsError) {
  ASSERT_EQ(ProConfigoptSet(u"regen_failure_handling", u"no_resolve_mode"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProLayerDefLayerSet(0, u"DEFLAYER"), PRO_TK_NO_ERROR);
  startHost("ANSWER(BOOL(1))");
  // Filled by the action while the feature runs. By the time build() returns the option has been
  // set back, so its value during the build could not be read afterwards.
  std::string during;
  widgetAction() = [&] {
    during = configOption(u"regen_failure_handling");
    throw build3dErrorC(mzComStringC("WidgetBuilder: failed"));
  };
  EXPECT_EQ(build("ITEMS_HANDLER"), "WidgetBuilder: failed");
  EXPECT_EQ(during, "resolve_mode");
  EXPECT_EQ(configOption(u"regen_failure_handling"), "no_resolve_mode");
  ProName layer{};
  ASSERT_EQ(ProLayerDefLayerGet(0, layer), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(layer), "DEFLAYER");
  EXPECT_EQ(global_.currentModel, nullptr);
  EXPECT_NE(inSession(u"gear"), nullptr) << "the new model stays in session, unsaved";
  EXPECT_FALSE(fs::exists(root_ + "pool/gear.prt.1"));
}

// A section model of the name in session.
ProMdl section(const char16_t* name) {
  // Allocating and naming is enough for the section to be listed in the session, where
  // sectionNames() finds it by this name.
  ProSection made = nullptr;
  EXPECT_EQ(ProSection2DAlloc(&made), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSectionNameSet(made, name), PRO_TK_NO_ERROR);
  return static_cast<ProMdl>(made);
}
strings sectionNames() {
  ProMdl* models = nullptr;
  int count = 0;
  strings names;
  // A failed listing returns an empty list, the same as a session without sections.
  if (ProSessionMdlList(PRO_MDL_2DSECTION, &models, &count) != PRO_TK_NO_ERROR) return names;
  for (int i = 0; i < count; ++i) {
    // Cleared on each pass, so a name that cannot be read comes out empty instead of repeating the
    // previous one.
    ProName name{};
    (void)ProMdlNameGet(models[i], name);
    names.push_back(proetest::narrow(name));
  }
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&models));
  return names;
}

TEST_F(partBuilder, SectionModelsMadeDuringTheFeaturesAreErased) {
  startHost("ANSWER(BOOL(1))");
  (void)section(u"KEEP");
  // KEEP exists before the build and the two sections made here do not, so only these two count as
  // temporary.
  widgetAction() = [&] {
    (void)section(u"TMP1");
    (void)section(u"TMP2");
  };
  EXPECT_EQ(build("ITEMS_HANDLER"), "");
  EXPECT_EQ(sectionNames(), strings{"KEEP"});
  EXPECT_EQ(journalOf("ProMdlErase"), (strings{"ProMdlErase('tmpl', 2) = 0", "ProMdlErase('TMP1', 11) = 0",
                                               "ProMdlErase('TMP2', 11) = 0"}))
      << "the template copied from, then the two section models";
}

TEST_F(partBuilder, EqualSectionCountsSkipTheRemovalEvenWhenTheSetsDiffer) {
  const ProMdl a = section(u"A");
  const ProMdl b = section(u"B");
  ProMdl before[] = {a, b};
  EXPECT_EQ(ProE3dPartBuilderC::RemoveTemporarySketches(2, 2, before, before), 0);
  const ProMdl c = section(u"C");
  // C is new and B is gone, but the counts are still 2 and 2, so nothing is compared and C stays.
  ProMdl after[] = {a, c};
  EXPECT_EQ(ProE3dPartBuilderC::RemoveTemporarySketches(2, 2, before, after), 0);
  EXPECT_EQ(sectionNames(), (strings{"A", "B", "C"}));
  ProMdl more[] = {a, b, c};
  // With 2 before and 3 after, the lists are compared: A and B were there before, C was not, and
  // only C is erased.
  EXPECT_EQ(ProE3dPartBuilderC::RemoveTemporarySketches(2, 3, before, more), 0);
  EXPECT_EQ(sectionNames(), (strings{"A", "B"}));
}

}  // namespace
