// The native round trip: the check-in document proelink's generator wrote for the frame
// (proelink's data/native/frame-checkin.psx) made into a check-out exchange file and checked out
// again on the Pro/TOOLKIT stand-in through NativeCheckoutModel, the simulated host in process
// answering the option set-up and the call-backs. The pool holds the sample models the check-in
// read; saved targets are compared as trees with the files in data/roundtrip/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitUser.h"
#include "checkinTestSupport.h"
#include "checkoutTestSupport.h"
#include "proe/nativeCheckout.h"
#include "proeTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;
using checkintest::fileText;
using checkintest::replaceAll;

const std::string samples = std::string(QUIL_SOURCE_DIR) + "/samples/proe/native/";
const std::string checkin = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/proelink/tests/data/native/";
const std::string expected =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/libs/geomcore/tests/data/roundtrip/";

// The events of a document, named by themselves in its creation options.
const strings eventNames{"AppBeforeCreate", "AppAfterCreate", "DocOnOpen",
                         "DocBeforeSave",   "DocOnSave",      "DocAfterSave"};

class nativeRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = (fs::path(testing::TempDir()) / ("roundtrip_" + name + "-" + std::to_string(getpid()))).string() +
            "/";
    fs::remove_all(root_);
    for (const char* made : {"pool", "work"}) fs::create_directories(root_ + made);
    for (const char* file : {"bolt.prt.2", "frame.asm.1"})
      fs::copy_file(samples + file, root_ + "pool/" + file);
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    startHost();
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  // The check-out host: the interface options, the option set-up on the header's node and every
  // call-back answered true.
  void startHost() {
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << "OPTION( CONFIG(\"proeiface\") SECTION(\"Batch\") KEY(\"Mode\") VALUE(\"1\") )\n"
                          << "METAOBJECT( KEY(\"CHECKINOUT\") OBJECT(\"document\") )\n"
                          << "METAOBJECT( KEY(\"DOCUMENT\") OBJECT(\"document\") )\n"
                          << "OBJECT( NAME(\"document\") INTERFACE(\"prxMetaBaseI\") )\n"
                          << "OBJECT( NAME(\"options\") RUNNING(\"iface.metaoptionservice\")\n"
                          << "  MEMBER( NAME(\"SetupObject\") ARGS(1) ANSWER(1) )\n"
                          << "  MEMBER( NAME(\"SetupObjectWithConfigName\") ARGS(2) ANSWER(1) ) )\n"
                          << "OBJECT( NAME(\"xchg\") RUNNING(\"iface.xchgservice\")\n"
                          << "  MEMBER( NAME(\"ExecuteCallback\") ARGS(2) ANSWER(BOOL(1)) ) )\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // The exchange file made from the check-in document: every DOCUMENT gets its creation options
  // (the pool, its own CADIDENT as file name, the events), the bolt's d1 becomes 10 and the bolt
  // gets the attribute SUPPLIER. `normIdent` names a family-table instance of the bolt, checked out
  // under its own name (lower case).
  std::string exchange(const std::string& normIdent = "") {
    std::string text = fileText(checkin + "frame-checkin.psx");
    replaceAll(text, "$TMP/", root_);
    // In every copy of the bolt alike (the members' current sets, not their table rows).
    const std::string boltValue = "VARNAME(\"d1\")\n            VARVALUE(\"8\")";
    EXPECT_NE(text.find(boltValue), std::string::npos);
    replaceAll(text, boltValue, "VARNAME(\"d1\")\n            VARVALUE(\"10\")");
    std::string out;
    size_t from = 0;
    for (size_t at = text.find("CADIDENT(\""); at != std::string::npos; at = text.find("CADIDENT(\"", from)) {
      const size_t end = text.find("\")", at) + 2;
      const std::string ident = text.substr(at + 10, end - at - 12);
      std::string fileName = ident;
      if (ident == "bolt.prt" && !normIdent.empty()) {
        fileName = normIdent + ".prt";
        for (char& c : fileName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      out += text.substr(from, end - from);
      std::string options = " CREAOPTS( CREAOPTSETS( CREAOPTSET( KEY(\"poolpath\") VAL(\"" + root_ +
                            "pool\") ) CREAOPTSET( KEY(\"filename\") VAL(\"" + fileName + "\") )";
      for (const std::string& event : eventNames) {
        std::string key = event;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        options += " CREAOPTSET( KEY(\"" + key + "\") VAL(\"" + event + "\") )";
      }
      options += " )";
      if (ident == "bolt.prt")
        options +=
            " CREAOPTATTRMAP( PAIR( CREAOPTATTRMAPKEY(\"first\") EXTATTRLIST("
            " EXTATTRSTR( NAME(\"SUPPLIER\") VALUE(\"ACME\") ) ) ) )";
      out += options + " )";
      if (ident == "bolt.prt" && !normIdent.empty()) out += " NORMIDENT(\"" + normIdent + "\")";
      from = end;
    }
    out += text.substr(from);
    std::ofstream(root_ + "exchange.psx") << out;
    return fileText(root_ + "exchange.psx");
  }
  // The exchange file read back: the frame's header, or (member) one of the bolt documents alone.
  pShellHeaderC header(const std::string& text, bool member) {
    std::string tree = text;
    if (member) {
      // The first member's DOCUMENT, as the check-in's canonical text indents it.
      const size_t at = text.find("\n      DOCUMENT(", text.find("MEMBERS("));
      const std::string closing = "\n      )";
      tree = "CHECKINOUT( " + text.substr(at, text.find(closing, at) + closing.size() - at) + " )";
    }
    exchange_ = metaObjectC::createFromString(mzComStringC(tree.c_str()), true, 0);
    EXPECT_TRUE(exchange_.isValidObj());
    return pShellHeaderC(exchange_.getThis(), false);
  }
  // The stand-in's journal lines of a function.
  strings journalOf(const std::string& function) {
    return checkouttest::journalOf(root_ + "calls.journal", function);
  }
  // The call-backs the host ran, in order.
  strings events() { return checkouttest::callbacks(host_); }

  std::string root_;
  metaObjectC exchange_;
  zentrovaHostC host_;
};

TEST_F(nativeRoundTrip, TheBoltComesBackWithItsChangedDimension) {
  const std::string text = exchange();
  ProENativeCheckout::checkoutJobC io;
  ASSERT_EQ(ProENativeCheckout::NativeCheckoutModel(io, header(text, true)), 0);
  ProMdl bolt = nullptr;
  ASSERT_EQ(ProMdlInit(u"bolt", PRO_MDL_PART, &bolt), PRO_TK_NO_ERROR);
  EXPECT_EQ(io.resultModel(), bolt);
  EXPECT_EQ(journalOf("ProMdlSave"), strings{"ProMdlSave('bolt', 2) = 0 -> 'pool/bolt.prt.3'"});
  EXPECT_TRUE(proetest::sameTrees(root_ + "pool/bolt.prt.3", expected + "bolt.prt"));
  const strings order{"AppBeforeCreate", "DocOnOpen",    "DocBeforeSave",
                      "DocOnSave",       "DocAfterSave", "AppAfterCreate"};
  EXPECT_EQ(events(), order);
}

TEST_F(nativeRoundTrip, TheFrameChecksOutItsMembersFirstAndASecondRunSavesNothing) {
  const std::string text = exchange();
  ProENativeCheckout::checkoutJobC io;
  ASSERT_EQ(ProENativeCheckout::NativeCheckoutModel(io, header(text, false)), 0);
  ProMdl frame = nullptr;
  ASSERT_EQ(ProMdlInit(u"frame", PRO_MDL_ASSEMBLY, &frame), PRO_TK_NO_ERROR);
  EXPECT_EQ(io.resultModel(), frame);
  // The bolt (retrieved once, its later copies found in session) before the frame.
  const strings retrieved{"ProMdlRetrieve('bolt', 2) = 0 -> 'pool/bolt.prt.2'",
                          "ProMdlRetrieve('frame', 1) = 0 -> 'pool/frame.asm.1'"};
  EXPECT_EQ(journalOf("ProMdlRetrieve"), retrieved);
  const strings saves = journalOf("ProMdlSave");
  EXPECT_EQ(saves, strings{"ProMdlSave('bolt', 2) = 0 -> 'pool/bolt.prt.3'"});
  EXPECT_TRUE(proetest::sameTrees(root_ + "pool/bolt.prt.3", expected + "bolt.prt"));

  // Again from the same exchange file: every target is there and holds the values.
  ProENativeCheckout::checkoutJobC again;
  ASSERT_EQ(ProENativeCheckout::NativeCheckoutModel(again, header(text, false)), 0);
  EXPECT_EQ(journalOf("ProMdlSave"), saves);
  EXPECT_EQ(again.resultModel(), frame);
}

TEST_F(nativeRoundTrip, AFamilyTableInstanceIsCheckedOutByItsNormIdent) {
  const std::string text = exchange("BOLT-30");
  ProENativeCheckout::checkoutJobC io;
  ASSERT_EQ(ProENativeCheckout::NativeCheckoutModel(io, header(text, true)), 0);
  EXPECT_EQ(journalOf("ProFaminstanceRetrieve"),
            strings{"ProFaminstanceRetrieve('BOLT-30') = 0 -> 'BOLT-30', 2"});
  ASSERT_NE(io.resultModel(), nullptr);
  // Renamed after the file name and saved as its first version.
  EXPECT_EQ(journalOf("ProMdlSave"), strings{"ProMdlSave('bolt-30', 2) = 0 -> 'pool/bolt-30.prt.1'"});
  EXPECT_EQ(GetModelFilePath(io.resultModel(), true).toStdString(), root_ + "pool/bolt-30.prt.1");
  EXPECT_TRUE(proetest::sameTrees(root_ + "pool/bolt-30.prt.1", expected + "bolt-30.prt"));
}

}  // namespace
