// The native check-out of SolidWorks documents, with its tests as its caller: the stand-in and the
// simulated host in process (data/checkout/host*.psx answer the document events and "SetupObject"),
// the records of data/checkout/records.psx (or one the check-in made) written into the test's own
// pool. Saved documents are read back with the tree store and compared with the expected files in
// data/checkout; the host's journal and the stand-in's (its calls that touch files, documents and
// configurations, the test's folder written "$DIR") likewise. QUIL_RECORD_EXPECTED set writes the
// expected files, to be read over.
#include "solidworks/natCheckout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/natCheckin.h"
#include "solidworks/swDimensionWalk.h"
#include "solidworks/swGeometry.h"
#include "swLinkTestSupport.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using swtest::heldC;

const std::string dataFolder =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/checkout";

const metaFixtureC& records() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/checkout", "records.psx");
  return f;
}

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The stand-in's calls a check-out's journal keeps: those that open, close, save and copy
// documents, set values and change configurations.
const std::set<std::string> keptMembers{"OpenDocument",
                                        "ActivateDocument",
                                        "GetOpenDocumentByName",
                                        "CloseDocument",
                                        "SaveAsCopy",
                                        "Save3",
                                        "DocumentCall945",
                                        "SetSystemValue",
                                        "ShowConfiguration",
                                        "AddConfiguration3",
                                        "DeleteConfiguration2",
                                        "SetConfigurationParams",
                                        "DesignTableCall",
                                        "AddRow",
                                        "UpdateTable"};

class swCheckoutTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    pool_ = at("pool");
    fs::create_directories(pool_);
    fs::create_directories(at("temp"));
    for (const char* file : {"bracket.sldprt", "configured.sldprt", "designed.sldprt", "angles.sldprt",
                             "clamp.sldasm", "jaw.sldprt", "pin.sldprt"})
      fs::copy_file(fs::path(dataFolder) / file, fs::path(pool_) / file);
    ASSERT_EQ(setenv("QUIL_CHECKOUT_POOL", pool_.c_str(), 1), 0);
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) ASSERT_EQ(setenv(name, at("temp").c_str(), 1), 0);
  }
  void TearDown() override {
    swCheckoutC::set2007Form(false);
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_CHECKOUT_POOL");
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) (void)unsetenv(name);
    swtest::solidWorksTest::TearDown();
  }
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + script));
  }
  std::string inPool(const std::string& name) const { return (fs::path(pool_) / name).string(); }
  // The case's record written as a file of the test's folder; its path.
  std::string recordFile(const std::string& name) const {
    const std::string file = at(name + ".psx");
    EXPECT_EQ(metaObjectC(records().part(name, "IN"), false).saveToFile(mzComStringC(file.c_str()), 1, 1), 1);
    return file;
  }
  // The document file opened in the stand-in.
  void open(const std::string& path, LONG type, heldC<ISwModelDoc>& doc) {
    LONG errors = -1, warnings = -1;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(path.c_str()).GetBSTR(), type, 1, _bstr_t(u"").GetBSTR(), &errors,
                                 &warnings, doc.out()),
              S_OK);
    ASSERT_TRUE(doc) << path;
  }

  // The file read back with the tree store against the expected file (written from it when
  // recording).
  ::testing::AssertionResult savedAs(const std::string& file, const std::string& expected) const {
    const std::string expectedFile = dataFolder + "/" + expected;
    if (recording()) fs::copy_file(file, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(file, expectedFile);
  }
  ::testing::AssertionResult hostJournalIs(const std::string& expected) {
    const std::string expectedFile = dataFolder + "/" + expected;
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    const std::string written = at("host.journal");
    if (journal.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "journal not written";
    const std::string text = masked(readAll(written));
    std::ofstream(written) << text;
    if (recording()) fs::copy_file(written, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(written, expectedFile);
  }
  // The text with the test's folder as "$DIR" and the random part of a preview's name as "#".
  std::string masked(std::string text) const {
    for (size_t at = text.find(dir_.string()); at != std::string::npos; at = text.find(dir_.string(), at))
      text.replace(at, dir_.string().size(), "$DIR");
    return std::regex_replace(text, std::regex("preview[A-Za-z0-9]{6}\\."), "preview#.");
  }
  // The stand-in's journal of the kept members (their MEMBER and ARGS, the test's folder "$DIR")
  // against the expected file.
  ::testing::AssertionResult standinJournalIs(const std::string& expected) {
    const std::string raw = at("raw.journal");
    if (swtest::swControl().writeJournal(raw.c_str()) != 0)
      return ::testing::AssertionFailure() << "no journal";
    const std::string text = masked(readAll(raw));
    IMetaTreeApi& store = swtest::store();
    metaTreePtrT root = nullptr;
    if (store.parseString(text, &root) != 0) return ::testing::AssertionFailure() << "journal unread";
    std::string kept = "JOURNAL(";
    metaTreePtrT entry = nullptr;
    for ((void)store.getFirstChild(root, &entry); entry; (void)store.getNextSibling(entry, &entry)) {
      std::string member, args;
      metaTreePtrT field = nullptr;
      for ((void)store.getFirstChild(entry, &field); field; (void)store.getNextSibling(field, &field)) {
        std::string key;
        (void)store.getKeyText(field, &key);
        metaTreePtrT value = nullptr;
        if (key == "MEMBER" && store.getFirstChild(field, &value) == 0)
          (void)store.getStringText(value, &member);
        if (key == "ARGS") (void)store.writeString(field, &args, 1, 0);
      }
      if (keptMembers.count(member)) kept += " CALL( MEMBER(\"" + member + "\") " + args + " )";
    }
    (void)store.releaseNode(root);
    const std::string written = at("kept.journal");
    std::ofstream(written) << kept << " )\n";
    const std::string expectedFile = dataFolder + "/" + expected;
    if (recording()) fs::copy_file(written, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(written, expectedFile);
  }
  // The call-back names the host was asked to run, in order.
  std::vector<std::string> callbacks() {
    std::vector<std::string> names;
    IMetaTreeApi& store = swtest::store();
    metaTreePtrT journal = host_.simulation()->journalTree();
    metaTreePtrT call = nullptr;
    for ((void)store.getFirstChild(journal, &call); call; (void)store.getNextSibling(call, &call)) {
      std::string member, first;
      metaTreePtrT field = nullptr;
      for ((void)store.getFirstChild(call, &field); field; (void)store.getNextSibling(field, &field)) {
        std::string key;
        (void)store.getKeyText(field, &key);
        metaTreePtrT value = nullptr;
        if (store.getFirstChild(field, &value) != 0 || !value) continue;
        if (key == "MEMBER") (void)store.getStringText(value, &member);
        if (key == "ARGS") (void)store.getStringText(value, &first);
      }
      if (member == "ExecuteCallback") names.push_back(first);
    }
    (void)store.releaseNode(journal);
    return names;
  }
  // The journal names of the objects member was called on, in order.
  std::vector<std::string> objectsOf(const std::string& member) {
    std::vector<std::string> objects;
    const std::string path = at("objects.journal");
    EXPECT_EQ(swtest::swControl().writeJournal(path.c_str()), 0);
    IMetaTreeApi& store = swtest::store();
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store.readFile(path.c_str(), &root), 0u);
    metaTreePtrT entry = nullptr;
    for ((void)store.getFirstChild(root, &entry); entry; (void)store.getNextSibling(entry, &entry)) {
      std::string name, object;
      metaTreePtrT field = nullptr;
      for ((void)store.getFirstChild(entry, &field); field; (void)store.getNextSibling(field, &field)) {
        std::string key;
        (void)store.getKeyText(field, &key);
        metaTreePtrT value = nullptr;
        if (store.getFirstChild(field, &value) != 0 || !value) continue;
        if (key == "MEMBER") (void)store.getStringText(value, &name);
        if (key == "OBJECT") (void)store.getStringText(value, &object);
      }
      if (name == member) objects.push_back(object);
    }
    (void)store.releaseNode(root);
    return objects;
  }
  std::vector<std::string> firstArguments(const std::string& member) {
    return swlinktest::journalArguments(at("args.journal"), member, 0);
  }

  std::string pool_;
  zentrovaHostC host_;
};

// ---- the round trip ----

// The check-in's record of the bracket with D1 = "12,5" and creation options: the pool, the
// target's name, the five document events and a catalog attribute.
void prepareForCheckout(const pShellHeaderC& record, const std::string& pool) {
  const pShellDocBaseC entry = record.getDocument();
  const pShellCurVarSetC values = entry.getCurVarSet();
  values.findVar(mzComStringC("D1")).setVarValue(mzComStringC("12,5"));
  const std::string options =
      "CREAOPTS( CREAOPTSETS( CREAOPTSET( KEY(\"poolpath\") VAL(\"" + pool +
      "\") ) CREAOPTSET( KEY(\"filename\") VAL(\"target.sldprt\") ) CREAOPTSET( KEY(\"docbeforecreate\") "
      "VAL(\"beforeCreate\") ) CREAOPTSET( KEY(\"docaftercreate\") VAL(\"afterCreate\") ) CREAOPTSET( "
      "KEY(\"docbeforesafe\") VAL(\"beforeSave\") ) CREAOPTSET( KEY(\"doconsave\") VAL(\"onSave\") ) "
      "CREAOPTSET( KEY(\"docaftersave\") VAL(\"afterSave\") ) ) CREAOPTATTRMAP( PAIR( "
      "CREAOPTATTRMAPKEY(\"DEFAULTATTR\") EXTATTRLIST( EXTATTRSTR( NAME(\"Material\") VALUE(\"Bronze\") ) ) "
      ") "
      ") )";
  const metaObjectC made = metaObjectC::createFromString(mzComStringC(options.c_str()), false, 0);
  (void)entry.appendAttr(made.getThis(), 0);
}

TEST_F(swCheckoutTest, ACheckedInPartComesBackWithTheCatalogsValueAndAttributesAndIsSavedOnlyOnce) {
  std::string file;
  {
    heldC<ISwModelDoc> doc;
    open(inPool("bracket.sldprt"), 1, doc);
    swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
    const pShellHeaderC record = checkin.start(doc.p, mzComStringC());
    prepareForCheckout(record, pool_);
    file = at("record.psx");
    ASSERT_EQ(record.saveToFile(mzComStringC(file.c_str()), 1, 1), 1);
  }
  swtest::swControl().closeDocuments();
  swtest::swControl().reset();
  startHost("host.psx");
  {
    swCheckoutC checkout(app_.p);
    EXPECT_EQ(checkout.start(mzComStringC(file.c_str())).toStdString(), inPool("target.sldprt"));
  }
  EXPECT_TRUE(savedAs(inPool("target.sldprt"), "roundtrip-target.sldprt")) << "D1 12.5, Material Bronze";
  EXPECT_TRUE(cadtest::sameTreeAsFile(inPool("bracket.sldprt"), dataFolder + "/bracket.sldprt"))
      << "the source is not changed";
  EXPECT_TRUE(hostJournalIs("roundtrip.host.journal"));
  EXPECT_TRUE(standinJournalIs("roundtrip.journal"));
  EXPECT_EQ(swtest::swControl().documentCount(), 0) << "target and source closed";

  // Again: the target on disk already holds the values and the attribute.
  host_.stop();
  host_.unloadModules();
  swtest::swControl().reset();
  startHost("host.psx");
  {
    swCheckoutC checkout(app_.p);
    EXPECT_EQ(checkout.start(mzComStringC(file.c_str())).toStdString(), inPool("target.sldprt"));
  }
  EXPECT_TRUE(callbacks().empty());
  EXPECT_TRUE(firstArguments("Save3").empty());
  EXPECT_TRUE(firstArguments("SaveAsCopy").empty());
  EXPECT_EQ(firstArguments("CloseDocument"), std::vector<std::string>{inPool("target.sldprt")});
}

// ---- the roads of one entry ----

enum class setupE { none, targetOpen, targetOnDisk, targetUnreadable, openElsewhere };

struct roadS {
  const char* name;
  const char* record;  // the case of records.psx
  const char* script;
  setupE setup;
  const char* answer;  // the file in the pool start answers ("" for "")
  const char* error;   // the errorC text ("" none)
  const char* logged;  // a log line ("" none)
  std::vector<std::string> callbacks;
  size_t saves;                     // Save3 calls
  std::vector<std::string> opened;  // OpenDocument's paths, by file name
  std::vector<std::string> copies;  // SaveAsCopy's paths, by file name
  int32_t leftOpen;
  const char* expected;  // the answer's file against this expected file ("" none)
  bool form2007 = false;
};

void PrintTo(const roadS& road, std::ostream* out) { *out << road.name; }

const std::vector<std::string> allSaveEvents{"beforeSave", "onSave", "afterSave"};

const roadS roads[] = {
    {"targetOpen",
     "PART",
     "host.psx",
     setupE::targetOpen,
     "target.sldprt",
     "",
     "filetarget.sldprthas already been loaded",
     allSaveEvents,
     1,
     {},
     {},
     1,
     "target-d1.sldprt"},
    {"targetOnDisk",
     "PART",
     "host.psx",
     setupE::targetOnDisk,
     "target.sldprt",
     "",
     "file exist, open$DIR/pool/target.sldprt",
     allSaveEvents,
     1,
     {"target.sldprt"},
     {},
     0,
     "target-d1.sldprt"},
    {"targetMissing",
     "PART",
     "host.psx",
     setupE::none,
     "target.sldprt",
     "",
     "",
     {"beforeCreate", "afterCreate", "beforeSave", "onSave", "afterSave"},
     1,
     {"bracket.sldprt", "target.sldprt"},
     {"target.sldprt"},
     0,
     "target-d1.sldprt"},
    // SolidWorks cannot open the existing target: it is made again from the source
    {"targetUnreadable",
     "PART",
     "host.psx",
     setupE::targetUnreadable,
     "target.sldprt",
     "",
     "",
     {"beforeCreate", "afterCreate", "beforeSave", "onSave", "afterSave"},
     1,
     {"target.sldprt", "bracket.sldprt", "target.sldprt"},
     {"target.sldprt"},
     0,
     "target-d1.sldprt"},
    // a document of the target's file name open from another folder is taken as the target
    {"openElsewhere",
     "PART",
     "host.psx",
     setupE::openElsewhere,
     "other/target.sldprt",
     "",
     "filetarget.sldprthas already been loaded",
     allSaveEvents,
     1,
     {},
     {},
     1,
     ""},
    // the existing target is left as it was: no save, no copy over it
    {"onSaveRefuses",
     "ONSAVE",
     "host-onsave-refuses.psx",
     setupE::none,
     "",
     "Stop in DocOnSave",
     "",
     {"beforeSave", "onSave"},
     0,
     {"bracket.sldprt"},
     {},
     1,
     ""},
    {"nothingChanged",
     "SAME",
     "host.psx",
     setupE::none,
     "bracket.sldprt",
     "",
     "file exist, open",
     {},
     0,
     {"bracket.sldprt"},
     {},
     0,
     ""},
    // members first; the stand-in keeps the members' documents its assembly read open with it
    {"assembly",
     "CLAMP",
     "host.psx",
     setupE::none,
     "clamp.sldasm",
     "",
     "",
     {"beforeSave", "beforeSave", "beforeSave"},
     3,
     {"jaw.sldprt", "pin.sldprt", "clamp.sldasm"},
     {},
     2,
     "clamp-checkedout.sldasm"},
    // the configuration set and saved, the others deleted, then saved again (unsaved changes)
    {"configured",
     "CONFIGURED",
     "host.psx",
     setupE::none,
     "configured-b.sldprt",
     "",
     "",
     {},
     2,
     {"configured.sldprt", "configured-b.sldprt"},
     {"configured-b.sldprt"},
     0,
     "configured-b.sldprt"},
    {"notARecord", "NOTRECORD", "host.psx", setupE::none, "", "", "", {}, 0, {}, {}, 0, ""},
    // the 2007 form: loaded only when open under the target's full path
    {"targetOpen2007",
     "PART",
     "host.psx",
     setupE::targetOpen,
     "target.sldprt",
     "",
     "filetarget.sldprthas already been loaded",
     allSaveEvents,
     1,
     {},
     {},
     1,
     "target-d1.sldprt",
     true},
    {"openElsewhere2007",
     "PART",
     "host.psx",
     setupE::openElsewhere,
     "target.sldprt",
     "",
     "",
     {"beforeCreate", "afterCreate", "beforeSave", "onSave", "afterSave"},
     1,
     {"bracket.sldprt", "target.sldprt"},
     {"target.sldprt"},
     1,
     "target-d1.sldprt",
     true},
    {"assembly2007",
     "CLAMP",
     "host.psx",
     setupE::none,
     "clamp.sldasm",
     "",
     "",
     {"beforeSave", "beforeSave", "beforeSave"},
     3,
     {"jaw.sldprt", "pin.sldprt", "clamp.sldasm"},
     {},
     2,
     "clamp-checkedout.sldasm",
     true},
};

class swCheckoutRoadTest : public swCheckoutTest, public ::testing::WithParamInterface<roadS> {};

std::vector<std::string> fileNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(fs::path(path).filename().string());
  return names;
}

TEST_P(swCheckoutRoadTest, TheEntryIsCheckedOutAsItsRoadSays) {
  const roadS& road = GetParam();
  const std::string target = inPool("target.sldprt");
  heldC<ISwModelDoc> before;
  if (road.setup == setupE::targetOpen || road.setup == setupE::targetOnDisk)
    fs::copy_file(inPool("bracket.sldprt"), target);
  if (road.setup == setupE::targetOpen) open(target, 1, before);
  if (road.setup == setupE::targetUnreadable) std::ofstream(target) << "not a document (\n";
  if (road.setup == setupE::openElsewhere) {
    fs::create_directories(inPool("other"));
    fs::copy_file(inPool("bracket.sldprt"), inPool("other/target.sldprt"));
    open(inPool("other/target.sldprt"), 1, before);
  }
  const std::string unchanged = readAll(inPool("bracket.sldprt"));
  const std::string file = recordFile(road.record);
  swtest::swControl().reset();
  startHost(road.script);
  const swlinktest::logCaptureC log(std::string("checkout-") + road.name, true, true);
  swCheckoutC::set2007Form(road.form2007);
  std::string answer = "-";
  std::string error;
  {
    swCheckoutC checkout(app_.p);
    try {
      answer = checkout.start(mzComStringC(file.c_str())).toStdString();
    } catch (const swlink::errorC& stopped) {
      error = stopped.text().toStdString();
    }
  }
  EXPECT_EQ(error, road.error);
  if (road.error[0] == 0) {
    EXPECT_EQ(answer, road.answer[0] ? inPool(road.answer) : "");
  }
  if (road.logged[0]) {
    std::string line = road.logged;
    if (const size_t at = line.find("$DIR"); at != std::string::npos) line.replace(at, 4, dir_.string());
    EXPECT_EQ(log.linesWith({line}), 1u) << line;
  }
  EXPECT_EQ(callbacks(), road.callbacks);
  EXPECT_EQ(objectsOf("Save3").size(), road.saves);
  EXPECT_EQ(fileNames(firstArguments("OpenDocument")), road.opened);
  EXPECT_EQ(fileNames(firstArguments("SaveAsCopy")), road.copies);
  EXPECT_EQ(swtest::swControl().documentCount(), road.leftOpen);
  if (road.expected[0]) {
    EXPECT_TRUE(savedAs(inPool(road.answer), road.expected));
  }
  if (road.form2007 || std::string(road.record) == "CLAMP") {
    // the assembly's values go through setAsmData in the 2007 form only (the members are parts)
    const bool assembly = std::string(road.record) == "CLAMP";
    EXPECT_EQ(log.linesWith({"[trace]", "swCheckoutC::setAsmData"}) > 0, assembly && road.form2007);
    EXPECT_EQ(log.linesWith({"[trace]", "swCheckoutC::setPartData"}),
              assembly ? (road.form2007 ? 2u : 3u) : 1u);
  }
  if (road.name == std::string("openElsewhere2007")) {
    EXPECT_EQ(log.linesWith({"has already been loaded"}), 0u);
    EXPECT_TRUE(cadtest::sameTreeAsFile(inPool("other/target.sldprt"), dataFolder + "/bracket.sldprt"))
        << "the document open elsewhere is not used";
  }
  if (std::string(road.name) == "onSaveRefuses" || std::string(road.name) == "nothingChanged") {
    EXPECT_EQ(readAll(inPool("bracket.sldprt")), unchanged) << "the target file is as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(roads, swCheckoutRoadTest, ::testing::ValuesIn(roads),
                         [](const ::testing::TestParamInfo<roadS>& info) {
                           return std::string(info.param.name);
                         });

// ---- the configuration of an entry ----

struct variablesS {
  const char* name;
  const char* document;  // in the pool
  const char* entry;     // the case of records.psx
  int32_t deleteOthers;
  std::vector<std::string> configurations;  // the document's afterwards, in order
  const char* shown;
};

void PrintTo(const variablesS& c, std::ostream* out) { *out << c.name; }

const variablesS variableCases[] = {
    // set, shown and saved
    {"existing", "configured.sldprt", "EXISTING", 0, {"A", "B", "C"}, "B"},
    // a new configuration with the parameters, not saved
    {"missingWithoutTable", "configured.sldprt", "MISSING", 0, {"A", "B", "C", "D"}, "D"},
    // a row of the values in their order, made a configuration by the update; none added by name
    {"missingWithTable", "designed.sldprt", "MISSING", 0, {"A", "B", "C", "D"}, "D"},
    {"deleteOthers", "configured.sldprt", "EXISTING", 1, {"B"}, "B"},
};

class swApplyVariablesTest : public swCheckoutTest, public ::testing::WithParamInterface<variablesS> {};

TEST_P(swApplyVariablesTest, TheNamedConfigurationIsBroughtInAndShown) {
  const variablesS& c = GetParam();
  heldC<ISwModelDoc> doc;
  open(inPool(c.document), 1, doc);
  swtest::swControl().reset();
  swCheckoutC checkout(app_.p);
  checkout.applyVariables(doc.p, pShellDocBaseC(records().part(c.entry, "IN"), false), c.deleteOthers);
  _variant_t names;
  ASSERT_EQ(doc->GetConfigurationNames(&names), S_OK);
  std::vector<std::string> configurations;
  for (const mzComStringC& name : swcom::textsOf(names)) configurations.push_back(name.toStdString());
  EXPECT_EQ(configurations, c.configurations);
  heldC<ISwConfiguration> active;
  ASSERT_EQ(doc->GetActiveConfiguration(active.out()), S_OK);
  BSTR shown = nullptr;
  ASSERT_EQ(active->GetName(&shown), S_OK);
  EXPECT_EQ(swtest::text(shown), std::u16string(_bstr_t(c.shown)));
  SysFreeString(shown);
  EXPECT_TRUE(standinJournalIs(std::string("variables-") + c.name + ".journal"));
  const std::string written = at("written.sldprt");
  ASSERT_EQ(swtest::swControl().writeDocument(1, written.c_str()), 0);
  EXPECT_TRUE(savedAs(written, std::string("variables-") + c.name + ".sldprt")) << "the parameters";
}

INSTANTIATE_TEST_SUITE_P(configurations, swApplyVariablesTest, ::testing::ValuesIn(variableCases),
                         [](const ::testing::TestParamInfo<variablesS>& info) {
                           return std::string(info.param.name);
                         });

// ---- one dimension ----

struct dimensionS {
  const char* name;
  const char* values;  // the case of records.psx
  int dimension;       // of Revolve1 in angles.sldprt: 0 A1 (angular), 1 L1
  bool setFails;
  int32_t answer;
  double after;  // the dimension's value afterwards
  size_t sets;   // SetSystemValue calls
};

void PrintTo(const dimensionS& c, std::ostream* out) { *out << c.name; }

const dimensionS dimensionCases[] = {
    {"withinTolerance", "NEAR", 1, false, 0, 0.02, 0},
    {"angleByPreference", "ANGLE", 0, false, 1, 3.141592653589793 / 2, 1},
    // the first variable of the name; its comma read as a point
    {"comma", "COMMA", 1, false, 1, 0.03, 1},
    // names compared exactly, after the dimension's own is cut at its "@"
    {"noVariable", "NOVARIABLE", 1, false, 0, 0.02, 0},
    {"failingSetCounts", "COMMA", 1, true, 1, 0.02, 1},
};

class swDimensionValueTest : public swCheckoutTest, public ::testing::WithParamInterface<dimensionS> {};

TEST_P(swDimensionValueTest, TheVariableOfTheDimensionsNameIsWrittenWhenItDiffers) {
  const dimensionS& c = GetParam();
  heldC<ISwModelDoc> doc;
  open(inPool("angles.sldprt"), 1, doc);
  const swcom::swPtrC<ISwFeature> feature = swlinktest::featureWhere(
      doc.p, [](const std::u16string& name, const std::u16string&) { return name == u"Revolve1"; });
  ASSERT_TRUE(feature);
  std::vector<swcom::swPtrC<ISwDimension>> dimensions;
  swcom::forEachDimension(feature.get(), [&](ISwDimension* dimension) {
    dimension->AddRef();
    dimensions.emplace_back(dimension);
  });
  ASSERT_EQ(dimensions.size(), 2u);
  swtest::swControl().reset();
  if (c.setFails)
    swtest::swControl().addRule("SwDisplayDimension", "SetSystemValue", 0, static_cast<int32_t>(E_FAIL));
  swCheckoutC checkout(app_.p);
  const pShellVarValueSetBaseC values(records().part(c.values, "IN"), false);
  EXPECT_EQ(checkout.setDimensionValue(doc.p, dimensions[static_cast<size_t>(c.dimension)].get(), values),
            c.answer);
  EXPECT_EQ(firstArguments("SetSystemValue").size(), c.sets);
  swtest::swControl().reset();
  double after = 0;
  ASSERT_EQ(dimensions[static_cast<size_t>(c.dimension)]->GetSystemValue(&after), S_OK);
  EXPECT_NEAR(after, c.after, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(dimensions, swDimensionValueTest, ::testing::ValuesIn(dimensionCases),
                         [](const ::testing::TestParamInfo<dimensionS>& info) {
                           return std::string(info.param.name);
                         });

// ---- traces and the save ----

TEST_F(swCheckoutTest, TheCheckoutTracesItsOperationsUnderItsSource) {
  const std::string file = recordFile("PART");
  startHost("host.psx");
  const swlinktest::logCaptureC log("checkout-traces", true, false);
  {
    swCheckoutC checkout(app_.p);
    (void)checkout.start(mzComStringC(file.c_str()));
    heldC<ISwModelDoc> doc;
    open(inPool("clamp.sldasm"), 2, doc);
    checkout.setAsmData(doc.p, pShellDocBaseC(records().part("EXISTING", "IN"), false));
  }
  for (const char* signature : {"swCheckoutC::swCheckoutC", "swCheckoutC::start", "swCheckoutC::setPartData",
                                "swCheckoutC::setParameter", "swCheckoutC::setAsmData"})
    EXPECT_GE(log.linesWith({"[trace]", signature, "natCheckout"}), 1u) << signature;
}

// A save SolidWorks reports as not done ends the check-out; it is not reported as checked out.
TEST_F(swCheckoutTest, ASaveThatIsNotDoneIsAnError) {
  const std::string file = recordFile("ONSAVE");
  startHost("host.psx");
  swtest::swControl().addResultRule("SwPart", "Save3", 0, 0);
  swCheckoutC checkout(app_.p);
  try {
    (void)checkout.start(mzComStringC(file.c_str()));
    ADD_FAILURE() << "no error";
  } catch (const _com_error& failed) {
    EXPECT_EQ(failed.Error(), E_FAIL);
  }
  EXPECT_EQ(callbacks(), (std::vector<std::string>{"beforeSave", "onSave"}));
}

}  // namespace
