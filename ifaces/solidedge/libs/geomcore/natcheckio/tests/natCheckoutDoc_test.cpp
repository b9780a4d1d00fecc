// The native check-out against the Solid Edge stand-in and the simulated host in process: a pool
// of masters (data/*.par, data/*.asm and an assembly of two of them), the exchange file of each
// case of data/checkoutdoc.psx, the host script data/checkoutHost.psx with the case's answers of
// "ExecuteCallback"; both journals compared with the case's, the target read back where it asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cadWinTestSupport.h"
#include "natcheckio/natCheckoutDoc.h"
#include "natcheckio/natcheckio.h"
#include "natcheckioStandin.h"
#include "natcheckioTrace.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seOpenDocuments.h"
#include "zentrova/zentrovaHost.h"

namespace {

namespace fs = std::filesystem;
using secomtools::dispPtrT;

const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";

// What a case finds before the check-out.
enum class beforeE {
  nothing,
  targetOpen,     // the target file, bolt.par's copy, open in Solid Edge
  targetOnDisk,   // the target file on disk with nut.par's content
  masterNothing,  // the second open of a document answers no document
  workingFolder,  // the case folder is the working folder
};

struct caseS {
  const char* name;     // case of checkoutdoc.psx
  const char* answers;  // "ExecuteCallback"'s answers in call order: 1 true, 0 false
  beforeE before;
  const char* error;       // the text of the errorC that ends the check-out, or null
  int result;              // the answer when it ends without one
  const char* resultPath;  // the result path, below the case folder ("@/"); null: as passed
  const char* file;        // the file FILE shows, below the case folder, or null
  const char* logged;      // a message the run logs, or null
};

void PrintTo(const caseS& c, std::ostream* out) { *out << c.name; }

const char* const kUnchanged = "as passed";

const caseS cases[] = {
    {"NO_EVENTS", "1", beforeE::nothing, nullptr, 1, "@/out/bolt.par", "out/bolt.par", "copy done"},
    {"EMPTY_POOL", "1", beforeE::workingFolder, nullptr, 1, "bolt.par", "bolt.par", nullptr},
    {"UNKNOWN_EXT", "1", beforeE::nothing, nullptr, 0, "@/out/bolt.txt", nullptr, nullptr},
    {"BEFORE_REFUSED", "0", beforeE::nothing, "App before create abort", 0, nullptr, nullptr, nullptr},
    {"AFTER_REFUSED", "111110", beforeE::nothing, "App after create abort", 0, "@/out/bolt.par",
     "out/bolt.par", nullptr},
    {"PART_COPY", "1", beforeE::nothing, nullptr, 1, "@/out/bolt.par", "out/bolt.par", "load part done"},
    {"TARGET_OPEN", "1", beforeE::targetOpen, nullptr, 1, "@/out/bolt.par", nullptr, nullptr},
    {"TARGET_ON_DISK", "1", beforeE::targetOnDisk, nullptr, 1, "@/out/bolt.par", "out/bolt.par",
     "result file exists"},
    {"STATUS_3", "1", beforeE::nothing, nullptr, 1, "@/out/locked.par", nullptr,
     "Document is write protected, attribute mapping can`t be applied"},
    {"UNCHANGED", "1", beforeE::nothing, nullptr, 1, "@/out/bolt.par", nullptr, nullptr},
    {"PART_FAMILY", "1", beforeE::nothing, nullptr, 1, "@/out/small.par", "out/small.par", nullptr},
    {"ASM_MEMBERS", "1", beforeE::nothing, nullptr, 1, "@/out/frame.asm", nullptr, "Done loading assembly"},
    {"ASM_FAMILY", "1", beforeE::nothing, nullptr, 1, "@/out/checkout_frame.asm", nullptr, nullptr},
    {"MASTER_NOTHING", "1", beforeE::masterNothing, nullptr, 0, "@/out/frame.asm", nullptr,
     "base document open failed"},
    {"DOCONOPEN_REFUSED", "10", beforeE::nothing, "DocOnOpen:Abort", 0, "@/out/bolt.par", nullptr, nullptr},
    {"MEMBER_FLAG", "10", beforeE::nothing, "DocOnOpen:Abort", 0, "@/out/frame.asm", nullptr, nullptr},
    {"KIND_FROM_NAME", "1", beforeE::nothing, nullptr, 1, "@/x.PAR/frame.asm", nullptr, "open base asm: "},
    {"PARENT_FILENAME", "1", beforeE::nothing, nullptr, 0, "@/bolt.par", nullptr,
     "check-out: the file name \"../bolt.par\" is no plain file name; the document is not checked out"},
    {"FOLDER_CADIDENT", "1", beforeE::nothing, nullptr, 0, "@/out/bolt.par", nullptr,
     "check-out: the master \"sub/bolt.par\" is no plain file name; the document is not checked out"},
};

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A copy of a stand-in document file with one text replaced.
void copyReplacing(const fs::path& from, const fs::path& to, const std::string& before,
                   const std::string& after) {
  std::string text = readText(from);
  const size_t at = text.find(before);
  ASSERT_NE(at, std::string::npos) << before;
  text.replace(at, before.size(), after);
  std::ofstream(to) << text;
}

// The host's journal without the local context's calls (around every request), and with the
// node text that attachNode journals cut to the node's element name.
void cutJournal(metaTreePtrT journal) {
  for (metaTreePtrT call = metaops::firstChild(journal); call;) {
    const metaTreePtrT next = metaops::nextSibling(call);
    const std::vector<std::string> object = textsOf(childNamed(call, "OBJECT"));
    if (object == std::vector<std::string>{"context"} ||
        object == std::vector<std::string>{"iface.contextservice"}) {
      ASSERT_EQ(store().releaseNode(call), 0u);
    } else if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{"attachNode"}) {
      const metaTreePtrT node = metaops::firstChild(childNamed(call, "ARGS"));
      std::string text;
      ASSERT_EQ(store().getStringText(node, &text), 0u);
      ASSERT_EQ(store().setStringText(node, text.substr(0, text.find('('))), 0u);
    }
    call = next;
  }
}

class natCheckoutDocTest : public seStandinTest, public ::testing::WithParamInterface<caseS> {
 protected:
  void SetUp() override {
    dir_ = ownFolder("natCheckoutDoc");
    pool_ = dir_ / "pool";
    fs::create_directories(pool_ / "sub");
    const fs::path data = fs::path(QUIL_SOURCE_DIR) / kData;
    fs::copy_file(data / "vars.par", pool_ / "bolt.par");
    fs::copy_file(data / "vars.par", pool_ / "sub" / "bolt.par");
    fs::copy_file(data / "checkout.par", pool_ / "checkout.par");
    fs::copy_file(data / "checkout.asm", pool_ / "checkout.asm");
    copyReplacing(data / "vars.par", pool_ / "nut.par", "\"X-1\"", "\"N-1\"");
    copyReplacing(data / "vars.par", pool_ / "locked.par", "STATUS(0)", "STATUS(3)");
    seStandinTest::SetUp();
    // The assembly master: an occurrence of bolt.par and one of nut.par.
    const dispPtrT frame = addDocument("SolidEdge.AssemblyDocument");
    addOccurrence(frame.get(), (pool_ / "bolt.par").string());
    addOccurrence(frame.get(), (pool_ / "nut.par").string());
    secomtools::document::saveAs(frame.get(), _bstr_t((pool_ / "frame.asm").c_str()));
    secomtools::document::close(frame.get());
    (void)secomtools::callById(app_.get(), 18, DISPATCH_PROPERTYPUT, {secomtools::vbool(true)});
  }
  void TearDown() override {
    (void)host_.stop();
    (void)host_.unloadModules();
    seStandinTest::TearDown();
  }
  // The host script with the exchange service answering "ExecuteCallback" in the given order.
  void startHost(const std::string& answers) {
    std::string script = readText(fs::path(QUIL_SOURCE_DIR) / kData / "checkoutHost.psx");
    script +=
        "OBJECT( NAME(\"xchg\") RUNNING(\"iface.xchgservice\") MEMBER( NAME(\"ExecuteCallback\") ARGS(2)";
    for (const char answer : answers) script += std::string(" ANSWER( BOOL(") + answer + ") )";
    script += " ) )\n";
    const fs::path file = dir_ / "host.psx";
    std::ofstream(file) << script;
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(file.string()));
  }
  // Only the calls the check-out makes on the application's flag, the documents and their files.
  static void filterJournal() {
    seControl().reset();
    seControl().addJournalFilter("Application", "Setting18");
    seControl().addJournalFilter("Documents", "Open");
    for (const char* document : {"PartDocument", "AssemblyDocument"})
      for (const char* member : {"SaveCopy", "Close", "Status", "ReadOnly", "SeekWriteAccess", "Save"})
        seControl().addJournalFilter(document, member);
    seControl().addJournalFilter("PartFamilyMember", "WriteDocument");
    seControl().addJournalFilter("AssemblyFamilyMembers", "WriteDocument");
  }
  metaObjectC inFolder(metaTreePtrT node) const { return natcheckioTest::inFolder(node, dir_); }
  // The case's part of that name, or null when it has none.
  metaTreePtrT partOf(const metaFixtureC& fixture, const char* name, const char* part) const {
    for (metaTreePtrT p = metaops::firstChild(fixture.caseNode(name)); p; p = metaops::nextSibling(p))
      if (keyOf(p) == part) return metaops::firstChild(p);
    return nullptr;
  }

  fs::path dir_;
  fs::path pool_;
  zentrovaHostC host_;
};

TEST_P(natCheckoutDocTest, ChecksOutAsTheJournalsShow) {
  const caseS& c = GetParam();
  const metaFixtureC fixture(kData, "checkoutdoc.psx");
  const scopedTempC temp(dir_.string());
  ASSERT_NO_FATAL_FAILURE(startHost(c.answers));
  const fs::path exchange = dir_ / "exchange.psx";
  std::ofstream(exchange) << canon(fixture.part(c.name, "IN")) << "\n";

  const fs::path target = dir_ / "out" / "bolt.par";
  if (c.before == beforeE::targetOpen || c.before == beforeE::targetOnDisk) {
    fs::create_directories(target.parent_path());
    fs::copy_file(pool_ / (c.before == beforeE::targetOpen ? "bolt.par" : "nut.par"), target);
  }
  dispPtrT opened;
  if (c.before == beforeE::targetOpen)
    opened = secomtools::documents::open(documents_.get(), _bstr_t(target.c_str()));
  filterJournal();
  if (c.before == beforeE::masterNothing) seControl().addNullResultRule("Documents", "Open", 2);

  std::optional<logCaptureC> log(std::in_place);
  ASSERT_NE(log->control(), nullptr);
  const fs::path working = fs::current_path();
  if (c.before == beforeE::workingFolder) fs::current_path(dir_);
  natCheckOut checkout(app_.get());
  mzComPathC resultFile{mzComStringC(kUnchanged)};
  int result = -1;
  std::string error;
  try {
    result = checkout.checkoutDocument(resultFile, mzComPathC(natcheckioTest::text(exchange.string())));
  } catch (const selink::errorC& e) {
    error = e.text().toStdString();
  } catch (const _com_error&) {
    error = "a Solid Edge call failed";  // no case expects one; the working folder is set back
  }
  const std::string messages = log->text();
  log.reset();
  fs::current_path(working);

  EXPECT_EQ(error, c.error ? c.error : "");
  if (!c.error) {
    EXPECT_EQ(result, c.result);
  }
  std::string path = resultFile.native().toStdString();
  if (path.rfind(dir_.string(), 0) == 0) path = "@" + path.substr(dir_.string().size());
  EXPECT_EQ(path, c.resultPath ? c.resultPath : kUnchanged);
  if (c.logged) {
    EXPECT_NE(messages.find(c.logged), std::string::npos) << c.logged;
  }

  const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
  cutJournal(hostJournal.getThis());
  EXPECT_TRUE(sameTree(inFolder(hostJournal.getThis()).getThis(), fixture.part(c.name, "HOST")));
  EXPECT_TRUE(sameTree(inFolder(journal().getThis()).getThis(), fixture.part(c.name, "SOLIDEDGE")));
  if (c.file) {
    EXPECT_TRUE(
        sameTree(inFolder(readTree(dir_ / c.file).getThis()).getThis(), partOf(fixture, c.name, "FILE")));
  }
  EXPECT_TRUE(static_cast<bool>(secomtools::callById(app_.get(), 18, DISPATCH_PROPERTYGET)))
      << "flag 18 is as it was";
  if (c.before == beforeE::targetOpen) {
    dispPtrT found;
    EXPECT_TRUE(selink::docIsLoaded(app_.get(), natcheckioTest::text(target.string()), found)) << "left open";
  }
}

INSTANTIATE_TEST_SUITE_P(cases, natCheckoutDocTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<caseS>& info) { return info.param.name; });

TEST_F(natCheckoutDocTest, TracesTheEntryTheCreationsAndTheirSetups) {
  const metaFixtureC fixture(kData, "checkoutdoc.psx");
  const scopedTempC temp(dir_.string());
  ASSERT_NO_FATAL_FAILURE(startHost("1"));
  const fs::path exchange = dir_ / "exchange.psx";
  std::ofstream(exchange) << canon(fixture.part("ASM_MEMBERS", "IN")) << "\n";
  int result = 0;
  const std::vector<std::string> entered = operationsEntered((dir_ / "trace.log").string(), [&] {
    natCheckOut checkout(app_.get());
    mzComPathC resultFile;
    result = checkout.checkoutDocument(resultFile, mzComPathC(natcheckioTest::text(exchange.string())));
  });
  EXPECT_EQ(result, 1);
  const std::vector<std::string> own = {"natCheckOut ctor", "checkoutDocument(resultFile,xchgFile)",
                                        "createDocument(checkoutDoc,seApp,resultFile,level)",
                                        "Setup Native Asm", "Setup Native Part"};
  std::vector<std::string> seen;
  for (const std::string& signature : entered)
    if (std::find(own.begin(), own.end(), signature) != own.end()) seen.push_back(signature);
  const std::vector<std::string> expected = {own[0], own[1], own[2], own[3], own[2],
                                             own[4], own[2], own[4]};  // the assembly, then its two members
  EXPECT_EQ(seen, expected);
}

TEST(natCheckoutDoc, TheKindComesFromTheFileNamesExtensionInAnyCase) {
  const struct {
    const char* name;
    int32_t kind;
  } kinds[] = {{"a.par", 1}, {"a.PAR", 1}, {"a.Psm", 4}, {"a.asm", 3},     {"A.ASM", 3},
               {"a.pwd", 6}, {"a.dft", 0}, {"par", 0},   {"a.par.bak", 0}, {"", 0}};
  for (const auto& k : kinds) EXPECT_EQ(natCheckoutKind(mzComStringC(k.name)), k.kind) << k.name;
}

TEST(natCheckoutDoc, OnlyPlainFileNamesAreTaken) {
  const struct {
    const char* name;
    bool plain;
  } names[] = {{"bolt.par", true}, {"..bolt.par", true}, {"", false},          {".", false},
               {"..", false},      {"../a.par", false},  {"sub/x.par", false}, {"sub\\x.par", false},
               {"C:x.par", false}, {"/abs.par", false}};
  for (const auto& n : names) EXPECT_EQ(isPlainFileName(mzComStringC(n.name)), n.plain) << n.name;
}

}  // namespace
