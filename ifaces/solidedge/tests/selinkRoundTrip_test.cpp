// The Solid Edge documents of samples/solidedge checked in as the catalog runs it (the host program
// of the installation tree with samples/jobs/selink-checkin-*.psx and the check-in host script,
// the stand-in started by the link) and checked out again by this program, the caller the
// check-out has: the simulated host in process with samples/jobs/selink-checkout-host.psx, the
// samples as the native check-out pool and the exchange file made from the check-in's result with
// the catalog's choices. Results are compared with data/roundtrip (the run's folder as "$TMP").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostRun.h"
#include "natcheckio/natcheckio.h"
#include "natcheckioStandin.h"
#include "selinkTestSupport.h"
#include "viewFileReaders.h"
#include "zentrova/zentrovaHost.h"

namespace {

namespace fs = std::filesystem;
using secomtools::dispPtrT;

const fs::path source(QUIL_SOURCE_DIR);
const fs::path expectedFolder = source / selinkData / "roundtrip";

// The first texts of the calls to the member (the call-back names of "ExecuteCallback", the paths
// of "SaveCopy").
std::vector<std::string> firstArguments(metaTreePtrT journal, const std::string& member) {
  std::vector<std::string> first;
  for (const std::vector<std::string>& args : callsOf(journal, member))
    first.push_back(args.empty() ? "" : args.front());
  return first;
}

// The VALUE of the child of the list whose key child holds the text.
std::string valueWhere(metaTreePtrT list, const char* key, const std::string& text) {
  for (metaTreePtrT item = metaops::firstChild(list); item; item = metaops::nextSibling(item))
    if (textsOf(childNamed(item, key)) == std::vector<std::string>{text})
      return canon(childNamed(item, "VALUE"));
  return "";
}

// One round trip's folder below the test's binary folder: in/ the samples the check-in reads (the
// stand-in's root, so the clamp finds its parts), user/ and temp/ the check-in's user and
// temporary folders, temp/pool the check-out's pool (the samples again, the check-out's stand-in
// root), temp/out its target folder.
class selinkRoundTripTest : public seStandinTest {
 protected:
  void SetUp() override {
    dir_ = ownFolder("selink-roundtrip");
    for (const char* sub : {"in", "user", "temp/pool", "temp/out"}) fs::create_directories(dir_ / sub);
    for (const char* file : {"bracket.par", "pin.par", "clamp.asm"}) {
      fs::copy_file(source / "samples/solidedge" / file, dir_ / "in" / file);
      fs::copy_file(source / "samples/solidedge" / file, dir_ / "temp/pool" / file);
    }
    fs::copy_file(expectedFolder / "control.psx", dir_ / "control.psx");
    seStandinTest::SetUp();
  }
  void TearDown() override {
    (void)host_.stop();
    (void)host_.unloadModules();
    seStandinTest::TearDown();
  }
  // The check-in of the sample through the host program; the result in result.psx, the journals
  // in host.journal and solidedge.journal.
  runS checkIn(const std::string& job, const std::string& sample) const {
    const std::string d = dir_.string();
    return runHost("--module selink103 --host-script '" +
                       (source / "samples/jobs/selink-checkin-host.psx").string() + "' --host-journal '" + d +
                       "/host.journal' --convert '" + (source / "samples/jobs" / job).string() +
                       "' --input '" + d + "/in/" + sample + "' --result '" + d + "/result.psx'",
                   "2>&1", hostEnvironment(d));
  }
  // The check-in's CHECKINOUT, the run's folder as "$TMP".
  metaObjectC checkedIn() const {
    const metaObjectC result = readTree(dir_ / "result.psx");
    return natcheckioTest::inFolder(metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA")), dir_,
                                    "$TMP");
  }
  // The exchange file of the check-in's result: every DOCUMENT with creation options (target
  // "%temp%/out" under its own file name, the three document events, "documentState" 1, the
  // property "Material" "Bronze") and "Length" at 30.
  fs::path writeExchange() const {
    const metaObjectC result = readTree(dir_ / "result.psx");
    std::string text = canon(metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA")));
    const std::string length = "VAR( VARVALUE(\"25\") VARNAME(\"Length\") )";
    for (size_t at = text.find(length); at != std::string::npos; at = text.find(length, at))
      text.replace(at, length.size(), "VAR( VARVALUE(\"30\") VARNAME(\"Length\") )");
    const metaObjectC tree = metaObjectC::createFromString(natcheckioTest::text(text), true, 0);
    addCreationOptions(pShellHeaderC(tree.getThis(), false).getDocument());
    const fs::path file = dir_ / "exchange.psx";
    std::ofstream(file) << canon(tree.getThis()) << "\n";
    return file;
  }
  static void addCreationOptions(const pShellDocBaseC& document) {
    const std::string options =
        "CREAOPTS( CREAOPTSETS( CREAOPTSET( KEY(\"poolpath\") VAL(\"%temp%/out\") ) CREAOPTSET( "
        "KEY(\"filename\") "
        "VAL(\"" +
        document.getCadIdent().toStdString() +
        "\") ) CREAOPTSET( KEY(\"documentstate\") VAL(\"1\") ) CREAOPTSET( KEY(\"doconopen\") VAL(\"open\") "
        ") "
        "CREAOPTSET( KEY(\"docbeforesave\") VAL(\"beforeSave\") ) CREAOPTSET( KEY(\"docaftersave\") "
        "VAL(\"afterSave\") ) ) CREAOPTATTRMAP( PAIR( CREAOPTATTRMAPKEY(\"Custom\") EXTATTRLIST( EXTATTRSTR( "
        "NAME(\"Material\") VALUE(\"Bronze\") ) ) ) ) )";
    const metaObjectC made = metaObjectC::createFromString(natcheckioTest::text(options), false, 0);
    (void)document.appendAttr(made.getThis(), 0);
    const pShellMemberSetC members = document.getMembers();
    for (int32_t i = 0; i < members.countItems(); ++i) addCreationOptions(members.getItem(i));
  }
  // The check-out of the exchange file against the stand-in and the simulated host: its result;
  // the journals of both since the start of the run in hostJournal and seJournal.
  int checkOut(const fs::path& exchange, metaObjectC& hostJournal, metaObjectC& seJournal) {
    const scopedTempC temp((dir_ / "temp").string());
    EXPECT_TRUE(host_.start(QUIL_INST_DIR));
    EXPECT_TRUE(host_.startSimulation((source / "samples/jobs/selink-checkout-host.psx").string()));
    seControl().reset();
    seControl().setRoot((dir_ / "temp/pool").string().c_str());
    for (const char* kind : {"PartDocument", "AssemblyDocument"})
      for (const char* member : {"SaveCopy", "Save", "Close"}) seControl().addJournalFilter(kind, member);
    seControl().addJournalFilter("Documents", "Open");
    natCheckOut checkout(app_.get());
    mzComPathC resultFile;
    const int result =
        checkout.checkoutDocument(resultFile, mzComPathC(natcheckioTest::text(exchange.string())));
    EXPECT_EQ(resultFile.native().toStdString(), (dir_ / "temp/out").string() + "/" + pShellName(exchange));
    hostJournal = metaObjectC(host_.simulation()->journalTree(), true);
    seJournal = journal();
    (void)host_.stop();
    (void)host_.unloadModules();
    return result;
  }
  // The file name of the exchange file's document.
  static std::string pShellName(const fs::path& exchange) {
    const metaObjectC tree = readTree(exchange);
    return pShellHeaderC(tree.getThis(), false).getDocument().getCadIdent().toStdString();
  }

  fs::path dir_;
  zentrovaHostC host_;
};

TEST_F(selinkRoundTripTest, TheBracketIsCheckedInWithPreviewsAndCheckedOutWithTheCatalogsValues) {
  std::ofstream(dir_ / "user/seiface.cfg") << "[Batchhost]\nRestartCounter=4";
  const runS run = checkIn("selink-checkin-bracket.psx", "bracket.par");
  ASSERT_EQ(run.status, 0) << shown(run);
  EXPECT_TRUE(sameTree(checkedIn().getThis(), readTree(expectedFolder / "bracket-checkin.psx").getThis()));
  const std::string temp = (dir_ / "temp").string();
  EXPECT_EQ(stltest::identify("%m %w %h", temp + "/bracket.bmp"), "BMP3 250 250");
  const stltest::stlSolidS stl = stltest::readStl(temp + "/bracket.stl");
  EXPECT_EQ(stl.error, "");
  EXPECT_FALSE(stl.facets.empty());
  EXPECT_EQ(slurp(dir_ / "user/seiface.cfg"), "[Batchhost]\nRestartCounter=5\n")
      << "the restart counter grew by one";
  const metaObjectC hostIn = readTree(dir_ / "host.journal");
  ASSERT_EQ(callsOf(hostIn.getThis(), "postProcessNativeCheckin").size(), 1u);
  EXPECT_EQ(callsOf(hostIn.getThis(), "postProcessNativeCheckin")[0].back(), "seiface");
  const metaObjectC seIn = readTree(dir_ / "solidedge.journal");
  EXPECT_TRUE(sameTree(natcheckioTest::inFolder(seIn.getThis(), dir_, "$TMP").getThis(),
                       readTree(expectedFolder / "bracket-checkin.journal").getThis()))
      << "the bracket opened, then closed";

  const fs::path exchange = writeExchange();
  metaObjectC hostJournal;
  metaObjectC seJournal;
  EXPECT_EQ(checkOut(exchange, hostJournal, seJournal), 1);
  const metaObjectC target = readTree(dir_ / "temp/out/bracket.par");
  EXPECT_EQ(valueWhere(childNamed(target.getThis(), "DIMENSIONS"), "TEXT", "Length"), "VALUE(0.03)");
  metaTreePtrT custom = nullptr;
  for (metaTreePtrT set : childrenNamed(childNamed(target.getThis(), "PROPERTYSETS"), "PROPERTYSET"))
    if (textsOf(childNamed(set, "NAME")) == std::vector<std::string>{"Custom"})
      custom = childNamed(set, "PROPERTIES");
  EXPECT_EQ(valueWhere(custom, "NAME", "Material"), "VALUE(\"Bronze\")");
  EXPECT_EQ(canon(childNamed(target.getThis(), "STATUS")), "STATUS(1)");
  EXPECT_EQ(firstArguments(hostJournal.getThis(), "ExecuteCallback"),
            (std::vector<std::string>{"open", "beforeSave", "afterSave"}));
  EXPECT_EQ(firstArguments(seJournal.getThis(), "Save").size(), 1u);

  // Again: the target is reopened and already holds the values, so nothing is saved.
  EXPECT_EQ(checkOut(exchange, hostJournal, seJournal), 1);
  EXPECT_EQ(firstArguments(hostJournal.getThis(), "ExecuteCallback"), std::vector<std::string>{"open"});
  EXPECT_TRUE(firstArguments(seJournal.getThis(), "Save").empty());
  EXPECT_TRUE(firstArguments(seJournal.getThis(), "SaveCopy").empty());
}

TEST_F(selinkRoundTripTest, TheClampIsCheckedInWithItsMembersAndCheckedOutMembersFirst) {
  const runS run = checkIn("selink-checkin-clamp.psx", "clamp.asm");
  ASSERT_EQ(run.status, 0) << shown(run);
  const metaObjectC clamp = checkedIn();
  EXPECT_TRUE(sameTree(clamp.getThis(), readTree(expectedFolder / "clamp-checkin.psx").getThis()));
  // The members in the occurrences' order, the two brackets with the same previews.
  const pShellMemberSetC members = pShellHeaderC(clamp.getThis(), false).getDocument().getMembers();
  std::vector<std::string> idents;
  std::vector<std::string> previews;
  for (int32_t i = 0; i < members.countItems(); ++i) {
    idents.push_back(members.getItem(i).getCadIdent().toStdString());
    previews.push_back(members.getItem(i).getPreview().toStdString());
  }
  EXPECT_EQ(idents, (std::vector<std::string>{"bracket.par", "bracket.par", "pin.par"}));
  ASSERT_EQ(previews.size(), 3u);
  EXPECT_EQ(previews[0], previews[1]);
  EXPECT_EQ(previews[0], "$TMP/temp/bracket.bmp");

  const fs::path exchange = writeExchange();
  metaObjectC hostJournal;
  metaObjectC seJournal;
  EXPECT_EQ(checkOut(exchange, hostJournal, seJournal), 1) << "1 on the first check-out";
  const std::string out = (dir_ / "temp/out").string();
  EXPECT_EQ(firstArguments(seJournal.getThis(), "SaveCopy"),
            (std::vector<std::string>{out + "/bracket.par", out + "/pin.par", out + "/clamp.asm"}))
      << "the members' files first, each once";
  for (const char* file : {"bracket.par", "pin.par", "clamp.asm"})
    EXPECT_TRUE(fs::is_regular_file(out + "/" + file));

  // Again: the master is opened for its family (none), then every file is reopened, none copied.
  EXPECT_EQ(checkOut(exchange, hostJournal, seJournal), 1);
  EXPECT_TRUE(firstArguments(seJournal.getThis(), "SaveCopy").empty());
  EXPECT_EQ(firstArguments(seJournal.getThis(), "Open"),
            (std::vector<std::string>{(dir_ / "temp/pool/clamp.asm").string(), out + "/bracket.par",
                                      out + "/bracket.par", out + "/pin.par", out + "/clamp.asm"}));
}

}  // namespace
