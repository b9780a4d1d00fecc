// The native check-out on the Pro/TOOLKIT stand-in: the mappings of variables, attributes and
// feature switches over data/checkout/bolt.prt.1, the family-table check-out over plate.prt.1 and
// the document road from a pool folder, with the simulated host in process answering the document
// call-backs. Documents are the cases of data/checkout/documents.psx; models are saved and their
// files compared as trees with the expected files beside them; calls are read back from the
// stand-in's journal, call-backs from the host's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitDrawingTables.h"
#include "cad/proe/proetoolkitFamtable.h"
#include "cad/proe/proetoolkitUdf.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"
#include "checkinTestSupport.h"
#include "checkoutTestSupport.h"
#include "proe/nativeCheckout.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;
using checkintest::fileText;
using checkintest::replaceAll;

const std::string checkoutData =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/libs/geomcore/tests/data/checkout/";

class nativeCheckout : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ =
        (fs::path(testing::TempDir()) / ("checkout_" + name + "-" + std::to_string(getpid()))).string() + "/";
    freshSession();
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  // A session with nothing in it, working in the folder below the test's, and the folders "pool"
  // and "work" holding the fixtures' first versions only.
  void freshSession(const char* folder = "pool") {
    for (const char* made : {"pool", "work", "new"}) fs::remove_all(root_ + made);
    for (const char* made : {"pool", "work"}) {
      fs::create_directories(root_ + made);
      for (const char* file : {"bolt.prt.1", "plate.prt.1"})
        fs::copy_file(checkoutData + file, root_ + made + "/" + file);
    }
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + folder).c_str()), PRO_TK_NO_ERROR);
  }
  static ProMdl retrieve(const char16_t* name) {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(name, PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  static ProMdl inSession(const char16_t* name) {
    ProMdl model = nullptr;
    return ProMdlInit(name, PRO_MDL_PART, &model) == PRO_TK_NO_ERROR ? model : nullptr;
  }
  // The header of the case, "$ROOT/" standing for the test's folder.
  pShellHeaderC header(const char* name, const char* cases = "documents.psx") {
    std::string text = fileText(checkoutData + cases);
    replaceAll(text, "$ROOT/", root_);
    cases_ = metaObjectC::createFromString(mzComStringC(("CASES( " + text + " )").c_str()), true, 0);
    const metaTreePtrT found = cases_.isValidObj() ? cases_.findAttr(mzComStringC(name)) : nullptr;
    const metaTreePtrT in = found ? metaObjectC(found, false).findAttr(mzComStringC("IN")) : nullptr;
    EXPECT_NE(in, nullptr) << name;
    return pShellHeaderC(in ? metaops::firstChild(in) : nullptr, false);
  }
  pShellDocCheckoutC document(const char* name, const char* cases = "documents.psx") {
    return pShellDocCheckoutC(header(name, cases).getDocument().getThis(), false);
  }
  // The model saved (its next version) and compared as a tree with the expected file.
  static ::testing::AssertionResult savedAs(ProMdl model, const std::string& expected) {
    if (ProMdlSave(model) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    return proetest::sameTrees(GetModelFilePath(model, true).toStdString(), checkoutData + expected);
  }
  // The stand-in's journal lines of a function.
  strings journalOf(const std::string& function) {
    return checkouttest::journalOf(root_ + "calls.journal", function);
  }
  // The host whose call-backs give these answers in turn (the last one from then on).
  void startHost(const std::string& answers, const std::string& more = "") {
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << more << "METAOBJECT( KEY(\"DOCUMENT\") OBJECT(\"document\") )\n"
                          << "OBJECT( NAME(\"document\") INTERFACE(\"prxMetaBaseI\") )\n"
                          << "OBJECT( NAME(\"xchg\") RUNNING(\"iface.xchgservice\")\n"
                          << "  MEMBER( NAME(\"ExecuteCallback\") ARGS(2) " << answers << " ) )\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // The names of the call-backs the host ran, in order.
  strings events() { return checkouttest::callbacks(host_); }

  std::string root_;
  metaObjectC cases_;
  zentrovaHostC host_;
};

TEST_F(nativeCheckout, VariablesSetParametersAndDimensions) {
  struct caseS {
    const char* label;
    const char* document;
    const char* ruleFunction;  // a failure rule of the stand-in, or null
    int ruleCall;
    int status;
    bool changedBefore;
    bool changedAfter;
    const char* expected;  // the saved part
    // Symbols read: each dimension's once per call, and only when a dimension variable needs them.
    size_t symbolReads;
  };
  const caseS cases[] = {
      {"parameter before dimension, comma, tolerance, case", "MAPPED", nullptr, 0, 0, false, true,
       "mapped.prt", 6},
      {"nothing to write leaves changed false", "UNCHANGED", nullptr, 0, 0, false, false, "bolt.prt.1", 6},
      {"nothing to write leaves changed true", "UNCHANGED", nullptr, 0, 0, true, true, "bolt.prt.1", 6},
      {"an empty set", "EMPTY", nullptr, 0, 0, false, false, "bolt.prt.1", 0},
      {"an empty set keeps the caller's true", "EMPTY", nullptr, 0, 0, true, true, "bolt.prt.1", 0},
      // The first LEN refuses the value: the second one of the symbol takes it.
      {"a refused dimension", "LOOKUP", "ProDimensionValueSet", 1, 0, false, true, "second.prt", 6},
      // The third symbol read (the first LEN) fails: the parameter set before stays.
      {"an unreadable symbol", "LOOKUP", "ProDimensionSymbolGet", 3, -1, false, false, "parameter.prt", 3},
      {"no model item", "MAPPED", "ProMdlToModelitem", 1, -17, false, false, "bolt.prt.1", 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession();
    const ProMdl model = retrieve(u"bolt");
    if (c.ruleFunction) quilProeControl()->addRule(c.ruleFunction, c.ruleCall, c.status ? c.status : -1);
    bool changed = c.changedBefore;
    EXPECT_EQ(ProENativeCheckout::SetupParameters(model, document(c.document), changed), c.status);
    EXPECT_EQ(changed, c.changedAfter);
    EXPECT_EQ(journalOf("ProDimensionSymbolGet").size(), c.symbolReads);
    EXPECT_TRUE(savedAs(model, c.expected));
  }
}

TEST_F(nativeCheckout, AnUnreadableSymbolIsMetWhereTheScanWouldMeetIt) {
  const ProMdl model = retrieve(u"bolt");
  // The symbol of TAILLEN, the last dimension, cannot be read: a variable whose dimension comes
  // first and takes the value never meets it; one that finds no dimension to set does.
  quilProeControl()->addRule("ProDimensionSymbolGet", 6, PRO_TK_E_NOT_FOUND);
  bool changed = false;
  const std::vector<tkproetest::entryS> entries = tkproetest::logOf(
      true, [&] { EXPECT_EQ(ProENativeCheckout::SetupParameters(model, document("MAPPED"), changed), -1); });
  EXPECT_FALSE(changed);
  strings texts;
  for (const tkproetest::entryS& entry : entries) texts.push_back(entry.text);
  // d0 is within the tolerance and finds no other dimension: the scan meets the unreadable symbol.
  const auto flush = std::find(texts.begin(), texts.end(), "*** flush because of error state ***");
  ASSERT_NE(flush, texts.end());
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "error = ProDimensionValueSet(&dimension, var.getValueAsDouble())"),
            0);
  EXPECT_EQ(std::count(texts.begin(), flush, "ProDimensionValueGet(&dimension, &currentValue)"), 1);
  // The parameter before it stays set.
  EXPECT_TRUE(savedAs(model, "parameter.prt"));
}

TEST_F(nativeCheckout, AttributesBecomeParameters) {
  struct caseS {
    const char* label;
    const char* document;
    const char* ruleFunction;
    int status;
    bool changedAfter;
    const char* expected;
  };
  const caseS cases[] = {
      {"a new parameter and a changed one; the second pair left out", "ATTRIBUTES", nullptr, 0, true,
       "attributes.prt"},
      {"an equal value", "EQUALATTRIBUTE", nullptr, 0, false, "bolt.prt.1"},
      {"no attribute list", "EMPTYMAP", nullptr, 0, false, "bolt.prt.1"},
      {"no attribute map at all", "EMPTY", nullptr, 0, false, "bolt.prt.1"},
      // MATERIAL's write fails: SUPPLIER, created before, stays.
      {"a failing write", "ATTRIBUTES", "ProParameterValueSet", -1, false, "supplier.prt"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession();
    const ProMdl model = retrieve(u"bolt");
    if (c.ruleFunction) quilProeControl()->addRule(c.ruleFunction, 1, c.status);
    bool changed = false;
    EXPECT_EQ(ProENativeCheckout::SetupAttributeMapping(model, document(c.document), changed), c.status);
    EXPECT_EQ(changed, c.changedAfter);
    EXPECT_TRUE(savedAs(model, c.expected));
  }
  // A model that gives no model item.
  bool changed = false;
  EXPECT_EQ(ProENativeCheckout::SetupAttributeMapping(nullptr, document("ATTRIBUTES"), changed),
            PRO_TK_BAD_INPUTS);
  EXPECT_FALSE(changed);
}

TEST_F(nativeCheckout, ZeroVariablesDeleteTheFeaturesNamedLikeThem) {
  const ProMdl model = retrieve(u"bolt");
  bool changed = false;
  EXPECT_EQ(ProENativeCheckout::SetupFeatureDeactivation(model, document("DEACTIVATE"), changed), 0);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(savedAs(model, "deactivated.prt"));
  EXPECT_EQ(journalOf("ProFeatureDelete").size(), 3u);

  // Refused deletes change nothing and do not count.
  freshSession();
  const ProMdl refusing = retrieve(u"bolt");
  quilProeControl()->addRule("ProFeatureDelete", 0, PRO_TK_GENERAL_ERROR);
  changed = false;
  EXPECT_EQ(ProENativeCheckout::SetupFeatureDeactivation(refusing, document("DEACTIVATE"), changed), 0);
  EXPECT_FALSE(changed);
  EXPECT_TRUE(savedAs(refusing, "bolt.prt.1"));
}

TEST_F(nativeCheckout, AFamilyTableGivesItsInstanceAndKeepsItsRows) {
  struct caseS {
    const char* label;
    const char* document;
    const char16_t* instance;  // the model answered
    const char* expectedInstance;
    const char* expectedGeneric;  // the generic's table afterwards
    size_t valueSets;
  };
  const caseS cases[] = {
      {"an instance of the table", "INSTANCE", u"PLATE-10", "plate10.prt", "plate-moved.prt", 0},
      {"a new instance, filled", "NEWINSTANCE", u"PLATE-30", "plate30.prt", "plate.prt.1", 3},
      {"a name differing in case only", "CASEINSTANCE", u"plate-10", "platecase.prt", "plate.prt.1", 1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession();
    const ProMdl generic = retrieve(u"plate");
    ProMdl instance = nullptr;
    const pShellDocCheckoutC doc = document(c.document);
    EXPECT_EQ(ProENativeCheckout::CheckoutFromFamilyTable(generic, doc.getNormIdent(), mzComStringC(), doc,
                                                          &instance),
              0);
    ProName name{};
    ASSERT_EQ(ProMdlNameGet(instance, name), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(name), std::u16string(c.instance));
    EXPECT_EQ(journalOf("ProFaminstanceValueSet").size(), c.valueSets);
    EXPECT_TRUE(savedAs(instance, c.expectedInstance));
    EXPECT_TRUE(savedAs(generic, c.expectedGeneric));
  }
}

TEST_F(nativeCheckout, AFamilyTableThatGivesNoInstance) {
  struct caseS {
    const char* label;
    const char16_t* model;
    const char* ruleFunction;
    int ruleStatus;
    int status;
  };
  const caseS cases[] = {
      {"no table", u"bolt", nullptr, 0, PRO_TK_NOT_EXIST},
      {"an empty table", u"plate", "ProFamtableCheck", PRO_TK_EMPTY, PRO_TK_NOT_EXIST},
      {"a row that cannot be added", u"plate", "ProFaminstanceAdd", PRO_TK_GENERAL_ERROR, PRO_TK_NOT_EXIST},
      {"no table handle", u"plate", "ProFamtableInit", PRO_TK_BAD_INPUTS, PRO_TK_BAD_INPUTS},
      {"an instance that cannot be retrieved", u"plate", "ProFaminstanceRetrieve", -60, -60},
      // Instances that cannot be visited count as none: the new row is made.
      {"instances that cannot be visited", u"plate", "ProFamtableInstanceVisit", -60, 0},
      {"cells that cannot be written are skipped", u"plate", "ProFaminstanceValueSet", -60, 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession();
    const ProMdl model = retrieve(c.model);
    if (c.ruleFunction) quilProeControl()->addRule(c.ruleFunction, 1, c.ruleStatus);
    ProMdl instance = nullptr;
    EXPECT_EQ(ProENativeCheckout::CheckoutFromFamilyTable(model, mzComStringC("PLATE-30"), mzComStringC(),
                                                          document("NEWINSTANCE"), &instance),
              c.status);
  }
}

TEST_F(nativeCheckout, ADocumentIsCheckedOutIntoThePoolFolder) {
  struct caseS {
    const char* label;
    const char* document;
    const char* workingFolder;
    const char* preparedTarget;  // a file made in the pool before, or null
    int status;
    const char16_t* model;  // the model answered, or null
    const char* savedFile;  // the file the check-out saved (below the test's folder), or null
    const char* expected;
    size_t copies;
  };
  const caseS cases[] = {
      {"FileName equal to CADIDENT, nothing changed", "SAMENAME", "work", nullptr, 0, u"bolt", nullptr,
       nullptr, 0},
      {"FileName equal to CADIDENT, a variable changed", "SAMENAMECHANGED", "work", nullptr, 0, u"bolt",
       "pool/bolt.prt.2", "parameter.prt", 0},
      {"an existing target is reused", "EXISTING", "work", "pool/nut.prt.1", 0, u"nut", nullptr, nullptr, 0},
      {"no table: a copy, saved", "COPY", "work", nullptr, 0, u"screw", "pool/screw.prt.2", "bolt.prt.1", 1},
      {"an empty pool works in the working directory", "NOPOOL", "work", nullptr, 0, u"washer",
       "work/washer.prt.2", "bolt.prt.1", 1},
      {"an instance under its new name is saved", "FAMILY", "work", nullptr, 0, u"p10", "pool/p10.prt.1",
       "plate10.prt", 0},
      {"a source that cannot be opened", "NOSOURCE", "work", nullptr, -1, nullptr, nullptr, nullptr, 0},
  };
  startHost("ANSWER(BOOL(1))");
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession(c.workingFolder);
    if (c.preparedTarget) fs::copy_file(checkoutData + "bolt.prt.1", root_ + c.preparedTarget);
    ProMdl model = nullptr;
    EXPECT_EQ(ProENativeCheckout::DocumentCheckout(header(c.document), &model), c.status);
    if (c.model) {
      EXPECT_EQ(model, inSession(c.model));
      EXPECT_NE(model, nullptr);
    }
    EXPECT_EQ(journalOf("ProMdlCopy").size(), c.copies);
    EXPECT_EQ(journalOf("ProMdlSave").size(), c.savedFile ? 1u : 0u);
    if (c.savedFile && model) {
      const std::string path = GetModelFilePath(model, true).toStdString();
      EXPECT_EQ(path.substr(std::min(path.size(), root_.size())), c.savedFile);
      EXPECT_TRUE(proetest::sameTrees(path, checkoutData + c.expected));
    }
  }
  // The empty pool made no folder of its own.
  EXPECT_FALSE(fs::exists(root_ + "work/pool"));
  // A pool folder that is missing is made (the source is then not in it).
  freshSession("work");
  ProMdl model = nullptr;
  EXPECT_EQ(ProENativeCheckout::DocumentCheckout(header("NEWPOOL"), &model), -1);
  EXPECT_TRUE(fs::is_directory(root_ + "new"));
}

TEST_F(nativeCheckout, DocumentEventsShareOneContext) {
  struct caseS {
    const char* label;
    const char* answers;
    int status;
    strings events;
    size_t saves;
  };
  const strings all{"OnOpen", "BeforeSave", "OnSave", "AfterSave"};
  const caseS cases[] = {
      {"the save taken over by the host", "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(1) ANSWER(BOOL(1))", 0, all,
       0},
      {"a 0 left in the context", "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(0) ANSWER(BOOL(1))", 0, all, 1},
      {"nothing left in the context", "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(\"\") ANSWER(BOOL(1))", 0, all,
       1},
      {"DocOnOpen answering false", "ANSWER(BOOL(0))", -1, {"OnOpen"}, 0},
      {"DocAfterSave answering false", "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))", -1,
       all, 1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession("work");
    startHost(c.answers);
    ProMdl model = nullptr;
    EXPECT_EQ(ProENativeCheckout::DocumentCheckout(header("COPY"), &model), c.status);
    EXPECT_EQ(events(), c.events);
    EXPECT_EQ(journalOf("ProMdlSave").size(), c.saves);
    // The models stay in session, also after a refusal.
    EXPECT_NE(inSession(u"screw"), nullptr);
    EXPECT_EQ(c.status == 0, model != nullptr);
    host_.stop();
  }
}

TEST_F(nativeCheckout, AFileNameOutsideThePoolOrAFailedCopyIsNoCheckout) {
  startHost("ANSWER(BOOL(1))");
  for (const char* name : {"OUTSIDE", "ABSOLUTE"}) {
    SCOPED_TRACE(name);
    freshSession("work");
    ProMdl model = nullptr;
    EXPECT_EQ(ProENativeCheckout::DocumentCheckout(header(name), &model), -1);
    EXPECT_TRUE(journalOf("ProMdlRetrieve").empty());
    EXPECT_TRUE(journalOf("ProMdlInit").empty());
    EXPECT_EQ(events(), strings{});
  }
  EXPECT_FALSE(fs::exists(root_ + "x.prt.1"));

  // The copy fails: DocOnOpen is raised, the variables' first toolkit call fails on no model.
  freshSession("work");
  quilProeControl()->addRule("ProMdlCopy", 0, PRO_TK_GENERAL_ERROR);
  ProMdl model = nullptr;
  EXPECT_EQ(ProENativeCheckout::DocumentCheckout(header("COPY"), &model), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(events(), strings{"OnOpen"});
  EXPECT_TRUE(journalOf("ProMdlSave").empty());
}

// The pool of the assembly cases: frame.asm and sub.asm, "flange 20.prt" and x.Asm.prt beside
// bolt.prt and plate.prt.
void fillAssemblyPool(const std::string& pool) {
  for (const char* file : {"frame.asm.1", "sub.asm.1"})
    fs::copy_file(checkoutData + "frame.asm.1", pool + file);
  for (const char* file : {"flange 20.prt.1", "x.Asm.prt.1"})
    fs::copy_file(checkoutData + "bolt.prt.1", pool + file);
}

TEST_F(nativeCheckout, AnAssemblyChecksOutItsMembersFirst) {
  freshSession("work");
  fillAssemblyPool(root_ + "pool/");
  startHost("ANSWER(BOOL(1))");
  ProMdl model = nullptr;
  ASSERT_EQ(ProENativeCheckout::CheckoutAssembly(document("FRAME", "assembly.psx"), &model), 0);
  ProMdl frame = nullptr;
  ASSERT_EQ(ProMdlInit(u"frame", PRO_MDL_ASSEMBLY, &frame), PRO_TK_NO_ERROR);
  EXPECT_EQ(model, frame);
  // Members before their assembly, the sub-assembly's member before it; the skipped members and
  // the part x.Asm.prt (whose own members would fail) in between. The source keeps its spaces.
  const strings retrieved{"ProMdlRetrieve('Flange_20', 2) = -4",
                          "ProMdlRetrieve('flange 20', 2) = 0 -> 'pool/flange 20.prt.1'",
                          "ProMdlRetrieve('plate', 2) = 0 -> 'pool/plate.prt.1'",
                          "ProMdlRetrieve('sub', 1) = 0 -> 'pool/sub.asm.1'",
                          "ProMdlRetrieve('x.Asm', 2) = 0 -> 'pool/x.Asm.prt.1'",
                          "ProMdlRetrieve('frame', 1) = 0 -> 'pool/frame.asm.1'"};
  EXPECT_EQ(journalOf("ProMdlRetrieve"), retrieved);
  // Only the new target is saved (the reused ones changed nothing).
  EXPECT_EQ(journalOf("ProMdlSave"), strings{"ProMdlSave('Flange_20', 2) = 0 -> 'pool/Flange_20.prt.2'"});
  const std::string pool = root_ + "pool/";
  EXPECT_TRUE(journalOf("ProSolidRegenerate").empty());
  ProMdl flange = inSession(u"Flange_20");
  ASSERT_NE(flange, nullptr);
  EXPECT_EQ(GetModelFilePath(flange, true).toStdString(), pool + "Flange_20.prt.2");
  EXPECT_TRUE(proetest::sameTrees(pool + "Flange_20.prt.2", checkoutData + "bolt.prt.1"));
  EXPECT_NE(inSession(u"x.Asm"), nullptr);

  // Again with every target there and nothing changed: nothing is saved.
  const size_t saves = journalOf("ProMdlSave").size();
  ASSERT_EQ(ProENativeCheckout::CheckoutAssembly(document("FRAME", "assembly.psx"), &model), 0);
  EXPECT_EQ(journalOf("ProMdlSave").size(), saves);
  EXPECT_EQ(model, frame);
}

TEST_F(nativeCheckout, AFailingMemberOrFileNameStopsTheAssembly) {
  startHost("ANSWER(BOOL(1))");
  freshSession("work");
  fillAssemblyPool(root_ + "pool/");
  ProMdl model = nullptr;
  EXPECT_EQ(ProENativeCheckout::CheckoutAssembly(document("FAILINGMEMBER", "assembly.psx"), &model), -1);
  EXPECT_EQ(model, nullptr);
  // The first member stays saved and in session; the third and the assembly are not opened.
  EXPECT_NE(inSession(u"first"), nullptr);
  EXPECT_TRUE(fs::exists(root_ + "pool/first.prt.2"));
  EXPECT_EQ(inSession(u"third"), nullptr);
  ProMdl frame = nullptr;
  EXPECT_NE(ProMdlInit(u"frame", PRO_MDL_ASSEMBLY, &frame), PRO_TK_NO_ERROR);

  freshSession("work");
  fillAssemblyPool(root_ + "pool/");
  EXPECT_EQ(ProENativeCheckout::CheckoutAssembly(document("OUTSIDEASSEMBLY", "assembly.psx"), &model), -1);
  EXPECT_TRUE(journalOf("ProMdlRetrieve").empty());
  EXPECT_TRUE(journalOf("ProMdlInit").empty());
  EXPECT_EQ(events(), strings{});
}

TEST_F(nativeCheckout, APartMemberIsMappedAndSavedWithoutRegeneration) {
  freshSession("work");
  startHost("ANSWER(BOOL(1))");
  ProMdl model = nullptr;
  EXPECT_EQ(ProENativeCheckout::CheckoutPart(document("CHANGEDMEMBER", "assembly.psx"), &model), 0);
  EXPECT_EQ(model, inSession(u"bolt"));
  ASSERT_EQ(journalOf("ProMdlSave").size(), 1u);
  EXPECT_TRUE(proetest::sameTrees(root_ + "pool/bolt.prt.2", checkoutData + "parameter.prt"));
  EXPECT_TRUE(journalOf("ProSolidRegenerate").empty());
  host_.stop();

  // A template that cannot be opened: DocOnOpen, then the variables' first toolkit call fails.
  freshSession("work");
  startHost("ANSWER(BOOL(1))");
  model = nullptr;
  EXPECT_EQ(ProENativeCheckout::CheckoutPart(document("NOTEMPLATE", "assembly.psx"), &model),
            PRO_TK_BAD_INPUTS);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(events(), strings{"OnOpen"});
  EXPECT_TRUE(journalOf("ProMdlSave").empty());
}

// The working directory of the session.
std::string workingDirectory() {
  ProPath current{};
  EXPECT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
  return mzComStringC::fromUtf16(current).toStdString();
}

TEST_F(nativeCheckout, AUdfIsPlacedInTheCurrentModel) {
  struct caseS {
    const char* label;
    const char* document;
    int status;
    size_t allocated;      // variable dimensions allocated
    const char* expected;  // the current model saved, or null
  };
  const caseS cases[] = {
      {"a decimal comma", "COMMA", 0, 1, "udf-comma.prt"},
      {"no variable dimensions", "PLAIN", 0, 0, "udf-plain.prt"},
      {"a name differing in case", "CASE", 0, 0, "udf-defaults.prt"},
      // Both values are added; the later one is placed.
      {"two entries of one name", "TWICE", 0, 2, "udf-twice.prt"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession("work");
    for (const std::string file : {"plain.gph", "../checkin/bracket.gph"})
      fs::copy_file(checkoutData + file, root_ + "pool/" + fs::path(file).filename().string());
    const ProMdl model = retrieve(u"bolt");
    ASSERT_EQ(ProMdlDisplay(model), PRO_TK_NO_ERROR);
    const std::string before = workingDirectory();
    EXPECT_EQ(ProENativeCheckout::CheckoutUdf(header(c.document, "udf.psx")), c.status);
    EXPECT_EQ(workingDirectory(), before);
    EXPECT_EQ(journalOf("ProUdfvardimAlloc").size(), c.allocated);
    if (c.expected) {
      EXPECT_TRUE(savedAs(model, c.expected));
    }
    EXPECT_EQ(journalOf("ProUdfCreate").size(), c.expected ? 1u : 0u);
  }
}

TEST_F(nativeCheckout, AFailingUdfStepGivesMinusOneInTheFormerDirectory) {
  for (const char* function :
       {"ProUdfdataAlloc", "ProUdfdataNameSet", "ProUdfdataVardimsGet", "ProArraySizeGet",
        "ProUdfvardimAlloc", "ProUdfdataUdfvardimAdd", "ProUdfCreate"}) {
    SCOPED_TRACE(function);
    freshSession("work");
    fs::copy_file(checkoutData + "../checkin/bracket.gph", root_ + "pool/bracket.gph");
    ASSERT_EQ(ProMdlDisplay(retrieve(u"bolt")), PRO_TK_NO_ERROR);
    const std::string before = workingDirectory();
    quilProeControl()->addRule(function, 0, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(ProENativeCheckout::CheckoutUdf(header("COMMA", "udf.psx")), -1);
    EXPECT_EQ(workingDirectory(), before);
  }
}

TEST_F(nativeCheckout, TheEarlyMappingNamesOneDimensionPerEntry) {
  // The UDF is not asked: every entry becomes a dimension of its name, also one it does not declare.
  freshSession("pool");
  fs::copy_file(checkoutData + "../checkin/bracket.gph", root_ + "pool/bracket.gph");
  ProUdfdata data = nullptr;
  ASSERT_EQ(ProUdfdataAlloc(&data), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProUdfdataNameSet(data, u"bracket.gph", u""), PRO_TK_NO_ERROR);
  const pShellDocCheckoutC doc = document("COMMA", "udf.psx");
  EXPECT_EQ(ProENativeCheckout::PerformUdfDimensionMapping3(data, doc.getCurVarSet()), 0);
  EXPECT_TRUE(journalOf("ProUdfdataVardimsGet").empty());
  EXPECT_EQ(journalOf("ProUdfvardimAlloc").size(), 2u);
  EXPECT_EQ(journalOf("ProUdfdataUdfvardimAdd").size(), 2u);
  EXPECT_EQ(ProUdfdataFree(data), PRO_TK_NO_ERROR);
}

// The 2D check-outs: the "Interface" macros of the job from the host's options, the objects
// in the working folder "work" (tables below it in tables/), and the other files in the pool.
class nativeCheckout2d : public nativeCheckout {
 protected:
  void SetUp() override {
    nativeCheckout::SetUp();
    prepare();
  }
  // The host's call-backs answering answers in turn; its option service setting up the creation
  // options with the answer setup.
  void prepare(const char* symbolMacro = "insertsym.mac", const std::string& answers = "ANSWER(BOOL(1))",
               const char* setup = "1") {
    freshSession("work");
    const std::string work = root_ + "work/", pool = root_ + "pool/";
    fs::create_directories(work + "tables");
    for (const std::string& file : {work + "s.sym", work + "a;b.sym", pool + "other.sym",
                                    work + "tables/bom.tbl.2", work + "tables/bom.tbl.3", pool + "bom.tbl"})
      std::ofstream(file) << "symbol or table\n";
    for (const char* file : {"sheet.drw.1", "insertsym.mac", "insertsec.mac"})
      fs::copy_file(checkoutData + file, pool + file);
    for (const std::string& folder : {work, pool})
      fs::copy_file(checkoutData + "../checkin/outline.sec.1", folder + "outline.sec.1");
    const auto option = [&](const char* key, const std::string& value) {
      return "OPTION( CONFIG(\"proeiface\") SECTION(\"Interface\") KEY(\"" + std::string(key) +
             "\") VALUE(\"" + value + "\") )\n";
    };
    host_.stop();
    // The header's host object is the one the options are set up on.
    const std::string service =
        "METAOBJECT( KEY(\"CHECKINOUT\") OBJECT(\"document\") )\n"
        "OBJECT( NAME(\"options\") RUNNING(\"iface.metaoptionservice\")\n"
        "  MEMBER( NAME(\"SetupObject\") ARGS(1) ANSWER(" +
        std::string(setup) +
        ") )\n"
        "  MEMBER( NAME(\"SetupObjectWithConfigName\") ARGS(2) ANSWER(" +
        setup + ") ) )\n";
    startHost(answers, service + option("InsertSymMacro", *symbolMacro ? pool + symbolMacro : "") +
                           option("InsertSecMacro", pool + "insertsec.mac"));
  }
  // A model of the pool (or the working folder) shown in the current window.
  ProMdl show(const char16_t* name, ProMdlType type) {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(name, type, &model), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProMdlDisplay(model), PRO_TK_NO_ERROR);
    return model;
  }
  ProMdl drawing() {
    EXPECT_EQ(ProDirectoryChange(proetest::wide(root_ + "pool").c_str()), PRO_TK_NO_ERROR);
    const ProMdl model = show(u"sheet", PRO_MDL_DRAWING);
    EXPECT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    return model;
  }
  // The texts the macros loaded, their file paths below the test's folder.
  strings macros() {
    strings loaded = journalOf("ProMacroLoad");
    for (std::string& line : loaded) replaceAll(line, root_, "$ROOT/");
    return loaded;
  }
};

TEST_F(nativeCheckout2d, TheJobReadsTheInterfaceOptionsAndKeepsItsModel) {
  ProENativeCheckout::checkoutJobC io;
  EXPECT_EQ(io.globalOption(mzComStringC("Interface"), mzComStringC("InsertSymMacro")).toStdString(),
            root_ + "pool/insertsym.mac");
  EXPECT_EQ(io.globalOption(mzComStringC("Interface"), mzComStringC("InsertSecMacro")).toStdString(),
            root_ + "pool/insertsec.mac");
  EXPECT_EQ(io.globalOption(mzComStringC("Interface"), mzComStringC("Missing")).toStdString(), "");
  EXPECT_EQ(io.resultModel(), nullptr);
  const ProMdl model = retrieve(u"bolt");
  io.setResultModel(model);
  EXPECT_EQ(io.resultModel(), model);
}

TEST_F(nativeCheckout2d, ASymbolGoesIntoTheCurrentDrawingByItsMacro) {
  const std::string symbolMacro =
      "~ Command `ProCmdDwgSymInst` ;~ Open `symbol` `%1`;~ Activate `symbol` `%1`;";
  const auto expectedMacro = [&](const std::string& file) {
    std::string text = symbolMacro;
    replaceAll(text, "%1", file);
    return strings{"ProMacroLoad('" + text + "') = 0"};
  };
  struct caseS {
    const char* label;
    const char* document;
    bool drawingCurrent;
    const char* macroOption;
    int status;
    strings macros;
  };
  const caseS cases[] = {
      {"a part current", "SYMBOL", false, "insertsym.mac", -1, {}},
      {"a drawing current", "SYMBOL", true, "insertsym.mac", 0, expectedMacro("s.sym")},
      {"the path variable", "SYMBOLPATH", true, "insertsym.mac", 0, expectedMacro("$ROOT/pool/other.sym")},
      {"no macro option", "SYMBOL", true, "", -1, {}},
      {"a missing file", "SYMBOLMISSING", true, "insertsym.mac", -1, {}},
      {"a path holding a command separator", "SYMBOLCOMMAND", true, "insertsym.mac", -2, {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    prepare(c.macroOption);
    if (c.drawingCurrent)
      drawing();
    else
      show(u"bolt", PRO_MDL_PART);
    ProENativeCheckout::checkoutJobC io;
    EXPECT_EQ(ProENativeCheckout::CheckoutSymbol(io, header(c.document, "2d.psx")), c.status);
    EXPECT_EQ(macros(), c.macros);
    const strings messages = journalOf("ProMessageDisplay");
    EXPECT_EQ(messages.size() == 1 && messages[0].find("keine Zeichnung aktiv") != std::string::npos,
              !c.drawingCurrent);
  }
}

TEST_F(nativeCheckout2d, ATableIsRetrievedFromItsFolderAtThePickedPosition) {
  struct caseS {
    const char* label;
    const char* document;
    bool picked;
    int refusal;  // the status a rule gives ProDwgtableRetrieve, or 0
    int status;
    const char* expected;  // the drawing saved, or null when it keeps no table
  };
  const caseS cases[] = {
      {"a versioned file in a folder", "TABLE", true, 0, 0, "sheet-table.drw"},
      {"the path variable", "TABLEPATH", true, 0, 0, "sheet-table.drw"},
      {"no pick", "TABLE", false, 0, -1, nullptr},
      {"a refused retrieve", "TABLE", true, PRO_TK_E_NOT_FOUND, PRO_TK_E_NOT_FOUND, nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    prepare();
    const ProMdl sheet = drawing();
    const std::string before = workingDirectory();
    if (c.picked) quilProeControl()->addMousePick(1, 120.0, 80.0, 0.0);
    if (c.refusal) quilProeControl()->addRule("ProDwgtableRetrieve", 0, c.refusal);
    ProENativeCheckout::checkoutJobC io;
    EXPECT_EQ(ProENativeCheckout::CheckoutDrawingTable(io, header(c.document, "2d.psx")), c.status);
    EXPECT_EQ(workingDirectory(), before);
    EXPECT_EQ(journalOf("ProDwgtableRetrieve").size(), c.picked ? 1u : 0u);
    EXPECT_TRUE(savedAs(sheet, c.expected ? c.expected : "sheet.drw.1"));
  }
  // Without a drawing current nothing is picked.
  prepare();
  show(u"bolt", PRO_MDL_PART);
  quilProeControl()->addMousePick(1, 120.0, 80.0, 0.0);
  ProENativeCheckout::checkoutJobC io;
  EXPECT_EQ(ProENativeCheckout::CheckoutDrawingTable(io, header("TABLE", "2d.psx")), -1);
  EXPECT_TRUE(journalOf("ProMousePickGet").empty());
}

TEST_F(nativeCheckout2d, ASectionIsShownOrInsertedByItsMacro) {
  const strings inserted{"ProMacroLoad('~ Command `ProCmdSecPlace` ;~ Open `section` `outline.sec`;') = 0"};
  struct caseS {
    const char* label;
    const char* document;
    ProMdlType current;  // PRO_MDL_UNUSED: no model open
    int mode;            // the session's mode, or -1 for the current window's
    int status;
    strings macros;
  };
  const caseS cases[] = {
      {"no model open", "SECTION", PRO_MDL_UNUSED, -1, 0, {}},
      {"a part open", "SECTION", PRO_MDL_PART, -1, 0, {}},
      {"a section current", "SECTION", PRO_MDL_2DSECTION, -1, 0, inserted},
      {"mode 0 with a part", "SECTION", PRO_MDL_PART, 0, 0, inserted},
      {"the path variable", "SECTIONPATH", PRO_MDL_UNUSED, -1, 0, {}},
      {"a missing file", "SECTIONMISSING", PRO_MDL_2DSECTION, -1, -1, {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    prepare();
    if (c.current == PRO_MDL_PART) show(u"bolt", PRO_MDL_PART);
    if (c.current == PRO_MDL_2DSECTION) show(u"outline", PRO_MDL_2DSECTION);
    if (c.mode >= 0) quilProeControl()->setMode(c.mode);
    ProENativeCheckout::checkoutJobC io;
    EXPECT_EQ(ProENativeCheckout::CheckoutSection(io, header(c.document, "2d.psx")), c.status);
    EXPECT_EQ(macros(), c.macros);
    // Shown: the section is the current window's model.
    ProMdl current = nullptr;
    ProMdlType type = PRO_MDL_UNUSED;
    if (ProMdlCurrentGet(&current) == PRO_TK_NO_ERROR) (void)ProMdlTypeGet(current, &type);
    EXPECT_EQ(type, c.status == 0 && c.macros.empty() ? PRO_MDL_2DSECTION : c.current);
  }
}

TEST_F(nativeCheckout, AModelIsMovedIntoTheTargetFolder) {
  struct caseS {
    const char* label;
    const char* targetName;
    const char* rule;  // a failure rule of the stand-in, or null
    int status;
    const char* backups;  // the journal's count of the two ways
    size_t copies;
    const char* file;  // the opened model's file below the test's folder, or null
  };
  const caseS cases[] = {
      {"a name differing in case", "BOLT", nullptr, 0, "1", 0, "target/bolt.prt.1"},
      {"another name", "screw", nullptr, 0, "0", 1, "target/screw.prt.1"},
      {"a refused copy", "screw", "ProMdlCopy", PRO_TK_GENERAL_ERROR, "0", 1, nullptr},
      {"a refused retrieve", "BOLT", "ProMdlRetrieve", PRO_TK_GENERAL_ERROR, "1", 0, nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    freshSession("work");
    fs::create_directories(root_ + "target");
    const ProMdl model = retrieve(u"bolt");
    const std::string before = workingDirectory();
    if (c.rule) quilProeControl()->addRule(c.rule, 0, c.status);
    ProMdl opened = model;
    EXPECT_EQ(ProENativeCheckout::MoveModelfileToTarget(model, mzComStringC((root_ + "target").c_str()),
                                                        mzComStringC(c.targetName), &opened),
              c.status);
    EXPECT_EQ(workingDirectory(), before);
    EXPECT_EQ(std::to_string(journalOf("ProMdlBackup").size()), c.backups);
    EXPECT_EQ(journalOf("ProMdlCopy").size(), c.copies);
    if (!c.file) {
      EXPECT_EQ(opened, nullptr);
      continue;
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(GetModelFilePath(opened, true).toStdString(), root_ + c.file);
    EXPECT_TRUE(proetest::sameTrees(root_ + c.file, checkoutData + "bolt.prt.1"));
    // The model came from the target folder: the one of the working folder is gone from session.
    EXPECT_EQ(journalOf("ProMdlErase").size(), 1u);
  }
}

TEST_F(nativeCheckout, AModelFileIsRenamedWithItsVersion) {
  freshSession("work");
  fs::rename(root_ + "work/bolt.prt.1", root_ + "work/bolt.prt.3");
  ProMdl model = retrieve(u"bolt");
  const ProMdl old = model;
  ProENativeCheckout::RenameModelFile(model, mzComStringC("bracket.prt"));
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model, old);
  EXPECT_EQ(GetModelFilePath(model, true).toStdString(), root_ + "work/bracket.prt.3");
  EXPECT_TRUE(proetest::sameTrees(root_ + "work/bracket.prt.3", checkoutData + "bolt.prt.1"));
  // The old model's files (the one read and the one saved) are deleted, the model gone.
  EXPECT_FALSE(fs::exists(root_ + "work/bolt.prt.3"));
  EXPECT_FALSE(fs::exists(root_ + "work/bolt.prt.4"));
  EXPECT_EQ(inSession(u"bolt"), nullptr);
  EXPECT_EQ(inSession(u"bracket"), model);

  // Onto an existing file: nothing copied or deleted, the model saved and still open.
  freshSession("work");
  fs::copy_file(checkoutData + "plate.prt.1", root_ + "work/bracket.prt.1");
  model = retrieve(u"bolt");
  const ProMdl kept = model;
  ProENativeCheckout::RenameModelFile(model, mzComStringC("bracket.prt"));
  EXPECT_EQ(model, kept);
  EXPECT_EQ(inSession(u"bolt"), kept);
  EXPECT_TRUE(fs::exists(root_ + "work/bolt.prt.1"));
  EXPECT_TRUE(fs::exists(root_ + "work/bolt.prt.2"));
  EXPECT_TRUE(proetest::sameTrees(root_ + "work/bracket.prt.1", checkoutData + "plate.prt.1"));
  EXPECT_TRUE(journalOf("ProMdlDelete").empty());
}

// The dispatcher over the pool of the part and assembly roads, with a drawing current and the
// symbol, the section and the UDF at hand.
class nativeCheckoutDispatch : public nativeCheckout2d {
 protected:
  void fill() {
    const std::string work = root_ + "work/", pool = root_ + "pool/";
    for (const char* file : {"Frame.asm.1", "x.symbol.asm.1"})
      fs::copy_file(checkoutData + "frame.asm.1", pool + file);
    fs::copy_file(checkoutData + "bolt.prt.1", pool + "a.second.prt.1");
    fs::copy_file(checkoutData + "../checkin/bracket.gph", pool + "bracket.gph");
    fs::copy_file(checkoutData + "../checkin/outline.sec.1", work + "u.sec.1");
    drawing();
  }
  int checkout(const char* name, ProENativeCheckout::checkoutJobC& io) {
    return ProENativeCheckout::NativeCheckoutModel(io, header(name, "dispatch.psx"));
  }
};

TEST_F(nativeCheckoutDispatch, TheExtensionChoosesTheBranch) {
  // What each branch calls first of its own.
  const strings markers{"ProUdfdataAlloc",   "ProMacroLoad",    "ProMousePickGet",
                        "ProModeCurrentGet", "ProFamtableInit", "ProMdlCopy"};
  struct caseS {
    const char* document;
    strings called;  // the markers called
    int status;
    bool model;  // a result model in the job
  };
  const caseS cases[] = {
      {"PART", {"ProFamtableInit", "ProMdlCopy"}, 0, true},
      {"ASSEMBLY", {"ProMdlCopy"}, 0, true},
      // A drawing is current: the UDF cannot be placed, the table gets no pick.
      {"GPH", {"ProUdfdataAlloc"}, -1, false},
      {"UDF", {"ProUdfdataAlloc"}, -1, false},
      {"SYM", {"ProMacroLoad"}, 0, false},
      {"TBL", {"ProMousePickGet"}, -1, false},
      {"SEC", {"ProModeCurrentGet"}, 0, false},
      {"VERSIONEDGPH", {"ProUdfdataAlloc"}, -1, false},
      {"SECONDPART", {"ProFamtableInit", "ProMdlCopy"}, 0, true},
      {"SYMBOLASSEMBLY", {"ProMdlCopy"}, 0, true},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.document);
    prepare();
    fill();
    ProENativeCheckout::checkoutJobC io;
    EXPECT_EQ(checkout(c.document, io), c.status);
    strings called;
    for (const std::string& marker : markers)
      if (!journalOf(marker).empty()) called.push_back(marker);
    EXPECT_EQ(called, c.called);
    EXPECT_EQ(io.resultModel() != nullptr, c.model);
    // Only the part and assembly roads raise the application events.
    const strings both{"BeforeCreate", "AfterCreate"};
    EXPECT_EQ(events(), c.model ? both : strings{});
  }
}

TEST_F(nativeCheckoutDispatch, SetUpAndEventsCanStopTheCheckout) {
  struct caseS {
    const char* label;
    const char* setup;
    const char* answers;
    int status;
    strings events;
    bool touched;  // the source model opened (and its family table asked)
    bool model;    // Checkout's model set
  };
  const caseS cases[] = {
      {"the set-up refused", "0", "ANSWER(BOOL(1))", -1, {}, false, false},
      {"AppBeforeCreate false", "1", "ANSWER(BOOL(0))", -1, {"BeforeCreate"}, false, false},
      {"AppAfterCreate false",
       "1",
       "ANSWER(BOOL(1)) ANSWER(BOOL(0))",
       -1,
       {"BeforeCreate", "AfterCreate"},
       true,
       true},
      {"both true", "1", "ANSWER(BOOL(1))", 0, {"BeforeCreate", "AfterCreate"}, true, true},
  };
  size_t roadRegenerations = 0;
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    prepare("insertsym.mac", c.answers, c.setup);
    fill();
    ProENativeCheckout::checkoutJobC io;
    ProENativeCheckout::checkoutC nativeCheckout(io);
    ProMdl model = nullptr;
    EXPECT_EQ(nativeCheckout.Checkout(header("PART", "dispatch.psx").getThis(), &model), c.status);
    EXPECT_EQ(events(), c.events);
    EXPECT_EQ(!journalOf("ProFamtableInit").empty(), c.touched);
    EXPECT_EQ(model != nullptr, c.model);
    const size_t regenerations = journalOf("ProSolidRegenerate").size();
    // The part road regenerates its model; a successful check-out once more.
    if (c.status != 0 && c.model) roadRegenerations = regenerations;
    if (c.status == 0) {
      EXPECT_EQ(regenerations, roadRegenerations + 1);
    }
    EXPECT_EQ(io.resultModel(), nullptr);
  }
  // A failing check-out leaves the job untouched; a successful one gives it the model.
  prepare();
  fill();
  ProENativeCheckout::checkoutJobC io;
  const ProMdl before = inSession(u"bolt");
  io.setResultModel(before);
  const std::vector<tkproetest::entryS> entries =
      tkproetest::logOf(true, [&] { EXPECT_EQ(checkout("TBL", io), -1); });
  EXPECT_EQ(io.resultModel(), before);
  // The failing branch's call is followed by the flush line.
  strings texts;
  for (const tkproetest::entryS& entry : entries) texts.push_back(entry.text);
  const auto branchCall = std::find(texts.begin(), texts.end(), "error = CheckoutDrawingTable(this, header)");
  ASSERT_NE(branchCall, texts.end());
  EXPECT_NE(std::find(branchCall, texts.end(), "*** flush because of error state ***"), texts.end());
  EXPECT_EQ(checkout("PART", io), 0);
  EXPECT_EQ(io.resultModel(), inSession(u"out"));
}

}  // namespace
