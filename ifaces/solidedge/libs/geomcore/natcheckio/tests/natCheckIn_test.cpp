// The native check-in of whole documents against the Solid Edge stand-in: parts of every kind,
// assemblies with their occurrences, family members and feature libraries, each tree compared
// with data/checkin.psx (the temporary folder written "$TMP", the documents' "$DIR"); the failed assembly
// family, the failure of a call that passes out, the traces and the level rules.
#include "natcheckio/natcheckio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "QuilCadWin/tests/cadWinTestSupport.h"
#include "natcheckioStandin.h"
#include "natcheckioTrace.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"

namespace {

namespace fs = std::filesystem;
using secomtools::callById;
using secomtools::dispPtrT;

const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";
const char* const kFamilyFailed = "Baugruppenfamilien werden noch nicht unterst\xc3\xbctzt.";

class natCheckInTest : public seStandinTest {
 public:
  void SetUp() override {
    dir_ = ownFolder("natCheckIn");
    fs::create_directories(dir_ / "temp");
    for (const char* file : {"family.par", "family.asm"})
      fs::copy_file(fs::path(QUIL_SOURCE_DIR) / kData / file, dir_ / file);
    temp_.emplace((dir_ / "temp").string());
    seStandinTest::SetUp();
  }
  void TearDown() override {
    seStandinTest::TearDown();
    temp_.reset();
  }
  std::string at(const std::string& file) const { return (dir_ / file).string(); }
  // A new document of the kind text (and the stand-in's kind, 0 for the text's own) with
  // occurrences of the saved files, saved as file.
  dispPtrT saved(const char* kindText, int32_t kind, const std::string& file,
                 const std::vector<std::string>& occurrences = {}) {
    seControl().setNextKind(kind);
    dispPtrT document = addDocument(kindText);
    for (const std::string& occurrence : occurrences) (void)addOccurrence(document.get(), at(occurrence));
    secomtools::document::saveAs(document.get(), _bstr_t(at(file).c_str()));
    return document;
  }
  dispPtrT part(const std::string& file, int32_t kind = 0) {
    return saved("SolidEdge.PartDocument", kind, file);
  }
  dispPtrT assembly(const std::string& file, const std::vector<std::string>& occurrences, int32_t kind = 0) {
    return saved("SolidEdge.AssemblyDocument", kind, file, occurrences);
  }
  dispPtrT open(const char* file) const {
    return secomtools::documents::open(documents_.get(), _bstr_t(at(file).c_str()));
  }
  // The tree with the temporary folder written "$TMP" and the documents' folder "$DIR".
  metaObjectC inTemp(metaTreePtrT node) const {
    std::string written = canon(node);
    for (const auto& [folder, shown] :
         {std::pair{(dir_ / "temp").string(), "$TMP"}, std::pair{dir_.string(), "$DIR"}})
      for (size_t found = written.find(folder); found != std::string::npos; found = written.find(folder))
        written.replace(found, folder.size(), shown);
    return metaObjectC::createFromString(natcheckioTest::text(written), true, 0);
  }
  static std::string statusTexts() {
    char probe[1] = {};
    std::string buffer(static_cast<size_t>(seControl().statusTexts(probe, 1)) + 1, '\0');
    (void)seControl().statusTexts(buffer.data(), static_cast<int32_t>(buffer.size()));
    return buffer.c_str();
  }

  fs::path dir_;
  std::optional<scopedTempC> temp_;
};

TEST_F(natCheckInTest, DocumentsOfEveryKindAreDescribedAsTheirTreesShow) {
  struct caseS {
    const char* name;  // the expected tree in data/checkin.psx
    std::function<dispPtrT(natCheckInTest&)> document;
    int result;
  };
  const caseS cases[] = {
      {"PART", [](natCheckInTest& t) { return t.part("bolt.par"); }, 1},
      {"SHEETMETAL_4", [](natCheckInTest& t) { return t.part("plate.psm", 4); }, 1},
      // Type 9 is a part path type although it is no sheet-metal document: ".psm" all the same.
      {"PART_9", [](natCheckInTest& t) { return t.part("nine.par", 9); }, 1},
      // Type 6 takes the assembly path; without the assembly interfaces no occurrence is walked.
      {"KIND_6",
       [](natCheckInTest& t) {
         t.part("bolt.par");
         return t.assembly("frame.asm", {"bolt.par"}, 6);
       },
       1},
      {"ASSEMBLY_INCH",
       [](natCheckInTest& t) {
         t.part("bolt.par");
         dispPtrT made = t.assembly("pump.asm", {"bolt.par"});
         natcheckioTest::putInch(made.get(), true);
         return made;
       },
       1},
      // Every occurrence its own DOCUMENT, each with its preview and STL copy.
      {"THREE_OCCURRENCES",
       [](natCheckInTest& t) {
         t.part("bolt.par");
         return t.assembly("pump.asm", {"bolt.par", "bolt.par", "bolt.par"});
       },
       1},
      {"SKIPPED_KINDS",
       [](natCheckInTest& t) {
         t.part("nine.par", 9);
         t.assembly("weld.asm", {}, 6);
         t.part("bolt.par");
         return t.assembly("pump.asm", {"nine.par", "weld.asm", "bolt.par"});
       },
       1},
      // Two members of one file name in two folders: each its own full path and its own view files.
      {"TWIN_NAMES",
       [](natCheckInTest& t) {
         for (const char* folder : {"a", "b"}) fs::create_directories(t.dir_ / folder);
         t.part("a/widget.par");
         t.part("b/widget.par");
         return t.assembly("pump.asm", {"a/widget.par", "b/widget.par"});
       },
       1},
      // A member never runs the family step: the family part is a plain member.
      {"FAMILY_MEMBER", [](natCheckInTest& t) { return t.assembly("pump.asm", {"family.par"}); }, 1},
      {"FEATURE_LIBRARY",
       [](natCheckInTest& t) {
         dispPtrT made = t.part("library.par");
         (void)callById(made.get(), 24691, DISPATCH_PROPERTYPUT, {secomtools::vbool(true)});
         return made;
       },
       1},
      {"EMPTY", [](natCheckInTest&) { return dispPtrT(); }, 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const dispPtrT document = c.document(*this);
    natCheckIn checker(app_.get(), mzComStringC("SolidEdge"));
    pShellHeaderC header;
    EXPECT_EQ(checker.checkInDocument(document.get(), header), c.result);
    const metaFixtureC fixture(kData, "checkin.psx");
    EXPECT_TRUE(sameTree(inTemp(header.getThis()).getThis(), fixture.expected(c.name)));
    EXPECT_EQ(statusTexts(), "") << "nothing shown";
    for (int32_t count = seControl().documentCount(); count > 0; --count)
      secomtools::document::close(secomtools::documents::item(documents_.get(), 1).get());
    seControl().reset();
  }
}

TEST_F(natCheckInTest, AFailedAssemblyFamilyWithOccurrencesIsNoCheckInAndSaysSo) {
  part("bolt.par");
  const dispPtrT family = open("family.asm");
  (void)addOccurrence(family.get(), at("bolt.par"));
  // The first member's STL copy cannot be saved: the family is not written.
  seControl().addRule("AssemblyDocument", "SaveCopyAs", 1, static_cast<int32_t>(E_FAIL));
  std::vector<std::string> messages;
  {
    const logCaptureC log(false);
    natCheckIn checker(app_.get(), mzComStringC("SolidEdge"));
    pShellHeaderC header;
    EXPECT_EQ(checker.checkInDocument(family.get(), header), 0);
    messages = log.messages();
  }
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Assembly family check in failed"), messages.end());
  EXPECT_EQ(statusTexts(), std::string(kFamilyFailed) + "\n");

  // Without an application the text cannot be put: E_POINTER leaves the call.
  seControl().addRule("AssemblyDocument", "SaveCopyAs", 0, static_cast<int32_t>(E_FAIL));
  natCheckIn without(nullptr, mzComStringC("SolidEdge"));
  pShellHeaderC header;
  try {
    (void)without.checkInDocument(family.get(), header);
    ADD_FAILURE() << "no COM error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

TEST_F(natCheckInTest, ActivateAllAtTheTopOnlyAndAFailingItemPassesOutOfEveryTracedFunctionOnce) {
  part("bolt.par");
  assembly("sub.asm", {"bolt.par"});
  const dispPtrT top = assembly("pump.asm", {"sub.asm"});
  seControl().reset();
  seControl().addJournalFilter("AssemblyDocument", "ActivateAll");
  {
    natCheckIn checker(app_.get(), mzComStringC("SolidEdge"));
    pShellHeaderC header;
    EXPECT_EQ(checker.checkInDocument(top.get(), header), 1);
    const metaFixtureC fixture(kData, "checkin.psx");
    EXPECT_TRUE(sameTree(inTemp(header.getThis()).getThis(), fixture.expected("SUB_ASSEMBLY")));
  }
  const metaFixtureC activated(kData, "checkin.journal");
  EXPECT_TRUE(sameTree(journal().getThis(), activated.caseNode("JOURNAL"))) << "ActivateAll at the top only";

  seControl().addRule("Occurrences", "Item", 0, static_cast<int32_t>(E_FAIL));
  const std::string file = at("trace.log");
  HRESULT passed = S_OK;
  const std::vector<std::string> entered = operationsEntered(file, [&] {
    natCheckIn checker(app_.get(), mzComStringC("SolidEdge"));
    pShellHeaderC header;
    try {
      (void)checker.checkInDocument(top.get(), header);
    } catch (const _com_error& error) {
      passed = error.Error();
    }
  });
  EXPECT_EQ(passed, E_FAIL);
  const std::vector<std::string> enteredBefore = {"checkInDocument( activeDocDisp, header )",
                                                  "isDocumentInInch( doc )",
                                                  "checkinAsmDocument(level,checkinDoc,asmDocument)",
                                                  "TestObjectGUIDCOM",
                                                  "buildDocumentVar( docVars, checkinDoc, activeDocDsp )",
                                                  "checkInReverseVars(propSets,varSet,curVarSet)"};
  EXPECT_EQ(entered, enteredBefore);
  // Each traced function on the way out logs the error once, at its own line: the innermost first.
  std::map<std::string, std::string> enteredAt;  // signature -> source name and line
  std::vector<std::string> loggedAt;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(": ");
    if (line.rfind("[trace] 0 ", 0) == 0)
      enteredAt[line.substr(colon + 2)] = line.substr(10, colon - 10);
    else if (line.rfind("[exception] ", 0) == 0)
      loggedAt.push_back(line.substr(12, colon - 12));
  }
  const std::vector<std::string> expected = {enteredAt["checkinAsmDocument(level,checkinDoc,asmDocument)"],
                                             enteredAt["checkInDocument( activeDocDisp, header )"]};
  EXPECT_EQ(loggedAt, expected);
}

}  // namespace
