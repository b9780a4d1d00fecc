// The native check-in of SolidWorks documents against the stand-in: each record compared with its
// expected tree in data/checkin (the test's folder written "$DIR", the temporary folder "$TMP",
// the random part of a preview name "#"), the preview files read back, the preferences around
// the previews and after a failure, and the failure of the configuration path.
#include "solidworks/natCheckin.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QuilCadSystem/coreLoader.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "quilcore/quilcoreLogControl.h"
#include "solidworks/swReleaseYear.h"
#include "swLinkTestSupport.h"
#include "viewFileReaders.h"

namespace {

namespace fs = std::filesystem;
using swtest::heldC;

const fs::path kData = fs::path(QUIL_SOURCE_DIR) / "ifaces/solidworks/libs/geomcore/tests/data/checkin";

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// One call of the journal: its member and the canonical text of its arguments.
struct callS {
  std::string member;
  std::string args;
};

// The preferences the check-in switches, with values unlike the ones it sets.
constexpr LONG kToggles[2] = {69, 72};
constexpr LONG kIntegers[5] = {5, 192, 75, 142, 211};

class natCheckinTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    ASSERT_NE(getMetaTreeApi(), nullptr) << "the tree store of the installation";
    fs::create_directories(dir_ / "temp");
    const char* held = std::getenv("TMP");
    savedTmp_ = held ? std::optional<std::string>(held) : std::nullopt;
    ::setenv("TMP", (dir_ / "temp").c_str(), 1);
    ::setenv("TEMP", (dir_ / "temp").c_str(), 1);
    ::setenv("TMPDIR", (dir_ / "temp").c_str(), 1);
    for (const fs::directory_entry& file : fs::directory_iterator(kData))
      if (file.path().extension() != ".psx") fs::copy_file(file.path(), dir_ / file.path().filename());
    // Values unlike those the check-in sets, to see them back.
    for (LONG toggle : kToggles)
      ASSERT_EQ(app_->SetUserPreferenceToggle(toggle, toggle == 69 ? -1 : 0), S_OK);
    VARIANT_BOOL done = 0;
    for (LONG preference : kIntegers)
      ASSERT_EQ(app_->SetUserPreferenceIntegerValue(preference, 1000 + preference, &done), S_OK);
    swtest::swControl().reset();
  }
  void TearDown() override {
    for (const char* name : {"TMP", "TEMP", "TMPDIR"})
      if (savedTmp_)
        ::setenv(name, savedTmp_->c_str(), 1);
      else
        ::unsetenv(name);
    solidWorksTest::TearDown();
  }

  // The document file in the test's folder opened as the type.
  void open(const std::string& file, LONG type, heldC<ISwModelDoc>& doc) {
    LONG errors = -1, warnings = -1;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(at(file).c_str()).GetBSTR(), type, 1, _bstr_t(u"").GetBSTR(),
                                 &errors, &warnings, doc.out()),
              S_OK);
    ASSERT_TRUE(doc) << file << ": errors " << errors;
  }
  // A copy of a fixture under another name with one text replaced.
  void variant(const std::string& from, const std::string& to, const std::string& text,
               const std::string& by) {
    std::string all = readText(dir_ / from);
    const size_t found = all.find(text);
    ASSERT_NE(found, std::string::npos) << text;
    all.replace(found, text.size(), by);
    std::ofstream(dir_ / to, std::ios::binary) << all;
  }

  // The record's canonical text with the folders and the previews' random parts masked.
  std::string masked(const pShellHeaderC& record) const {
    std::string written;
    EXPECT_EQ(swtest::store().writeString(record.getThis(), &written, 1, 0), 0u);
    for (const auto& [folder, shown] : {std::pair{(dir_ / "temp").string(), std::string("$TMP")},
                                        std::pair{dir_.string(), std::string("$DIR")}})
      for (size_t found = written.find(folder); found != std::string::npos; found = written.find(folder))
        written.replace(found, folder.size(), shown);
    written = std::regex_replace(written, std::regex("preview[A-Za-z0-9]{6}\\."), "preview#.");
    return std::regex_replace(written, std::regex("tmp[A-Za-z0-9]{6}\\."), "tmp#.");
  }
  ::testing::AssertionResult isExpected(const pShellHeaderC& record, const std::string& expected) const {
    const std::string text = masked(record);
    const metaObjectC actual = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    metaTreePtrT wanted = nullptr;
    if (swtest::store().readFile((kData / expected).c_str(), &wanted) != 0 || !wanted)
      return ::testing::AssertionFailure() << expected << " unread; actual: " << text;
    int32_t equal = 0;
    const bool same = swtest::store().compareTrees(actual.getThis(), wanted, 0, &equal) == 0 && equal;
    (void)swtest::store().releaseNode(wanted);
    if (same) return ::testing::AssertionSuccess();
    std::ofstream(at(expected + ".actual")) << text;
    return ::testing::AssertionFailure() << expected << " differs: " << text;
  }

  // The journal's calls with their arguments.
  std::vector<callS> calls() {
    const std::string path = at("checkin.journal");
    EXPECT_EQ(swtest::swControl().writeJournal(path.c_str()), 0);
    metaTreePtrT root = nullptr;
    EXPECT_EQ(swtest::store().readFile(path.c_str(), &root), 0u);
    std::vector<callS> all;
    metaTreePtrT entry = nullptr;
    for ((void)swtest::store().getFirstChild(root, &entry); entry;
         (void)swtest::store().getNextSibling(entry, &entry)) {
      callS call;
      metaTreePtrT field = nullptr;
      for ((void)swtest::store().getFirstChild(entry, &field); field;
           (void)swtest::store().getNextSibling(field, &field)) {
        std::string key;
        (void)swtest::store().getKeyText(field, &key);
        metaTreePtrT value = nullptr;
        (void)swtest::store().getFirstChild(field, &value);
        if (key == "MEMBER") (void)swtest::store().getStringText(value, &call.member);
        if (key == "ARGS") (void)swtest::store().writeString(field, &call.args, 1, 0);
      }
      all.push_back(call);
    }
    (void)swtest::store().releaseNode(root);
    return all;
  }

  // sizes.sldprt (into doc) checked in while the parameters of its second configuration fail, the
  // messages logged: the record; the log's text into logged.
  pShellHeaderC checkInFailingSecondConfiguration(heldC<ISwModelDoc>& doc, std::string& logged) {
    void* slot = nullptr;
    if (!getCoreProcAddress("quilcoreLogControl", &slot) || !slot) {
      ADD_FAILURE() << "the core stand-in's log control";
      return pShellHeaderC();
    }
    const quilcoreLogControlS* log = reinterpret_cast<quilcoreLogControlF>(slot)();
    const std::string path = at("checkin-" + std::to_string(getpid()) + ".log");
    EXPECT_TRUE(log->setOutputFile(path.c_str()));
    log->setMessages(true);
    open("sizes.sldprt", 1, doc);
    swtest::swControl().addRule("SwConfigurationParamSource", "GetConfigurationParams", 2,
                                static_cast<int32_t>(E_FAIL));
    std::optional<pShellHeaderC> record;
    {
      swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
      record.emplace(checkin.start(doc.p, mzComStringC()));
    }
    log->reset();
    logged = readText(path);
    return *record;
  }

  // Whether every preference has its value from before the check-in.
  ::testing::AssertionResult preferencesAsBefore() {
    for (LONG toggle : kToggles) {
      VARIANT_BOOL value = 0;
      if (app_->GetUserPreferenceToggle(toggle, &value) != S_OK || value != (toggle == 69 ? -1 : 0))
        return ::testing::AssertionFailure() << "toggle " << toggle << " is " << value;
    }
    for (LONG preference : kIntegers) {
      LONG value = 0;
      if (app_->GetUserPreferenceIntegerValue(preference, &value) != S_OK || value != 1000 + preference)
        return ::testing::AssertionFailure() << "preference " << preference << " is " << value;
    }
    return ::testing::AssertionSuccess();
  }

  std::optional<std::string> savedTmp_;
};

// The file lists' preview paths of a record (the files the check-in wrote).
std::vector<std::string> previewFiles(const pShellHeaderC& record) {
  std::vector<std::string> files;
  std::function<void(const pShellDocBaseC&)> walk = [&](const pShellDocBaseC& entry) {
    const pShellStringListT used = entry.getUsedFiles();
    for (uint32_t k = 0; k < used.count(); ++k)
      if (used.at(k).toStdString().find("/preview") != std::string::npos)
        files.push_back(used.at(k).toStdString());
  };
  walk(record.getDocument());
  return files;
}

TEST_F(natCheckinTest, RecordsOfPartsAndAssembliesAreTheirExpectedTrees) {
  struct caseS {
    const char* name;
    std::function<void()> prepare;
    const char* file;
    LONG type;
    const char* folder;
    const char* expected;
  };
  const caseS cases[] = {
      {"millimetres", [this] { fs::copy_file(dir_ / "bracket.sldprt", dir_ / "bracket.SLDPRT"); },
       "bracket.SLDPRT", 1, "", "bracket-mm.psx"},
      {"inches",
       [this] { variant("bracket.sldprt", "inch.sldprt", "ARRAY(0 0) )\n  ANGLE", "ARRAY(3 0) )\n  ANGLE"); },
       "inch.sldprt", 1, "", "bracket-inch.psx"},
      {"centimetres",
       [this] { variant("bracket.sldprt", "cm.sldprt", "ARRAY(0 0) )\n  ANGLE", "ARRAY(1 0) )\n  ANGLE"); },
       "cm.sldprt", 1, "C:\\work\\project", "bracket-cm.psx"},
      {"configurations", [] {}, "sizes.sldprt", 1, "", "sizes.psx"},
      {"angles", [] {}, "angles.sldprt", 1, "", "angles-3.psx"},
      {"angles in minutes",
       [this] { variant("angles.sldprt", "minutes.sldprt", "ANGLEDISPLAY(3)", "ANGLEDISPLAY(1)"); },
       "minutes.sldprt", 1, "", "angles-1.psx"},
      {"angles in seconds",
       [this] { variant("angles.sldprt", "seconds.sldprt", "ANGLEDISPLAY(3)", "ANGLEDISPLAY(2)"); },
       "seconds.sldprt", 1, "", "angles-2.psx"},
      // The member in inches; the assembly keeps its millimetres.
      {"pair",
       [this] {
         variant("bracket.sldprt", "bracket.sldprt.inch", "ARRAY(0 0) )\n  ANGLE", "ARRAY(3 0) )\n  ANGLE");
         fs::rename(dir_ / "bracket.sldprt.inch", dir_ / "bracket.sldprt");
       },
       "pair.sldasm", 2, "", "pair.psx"},
      {"nested", [] {}, "nested.sldasm", 2, "", "nested.psx"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    c.prepare();
    heldC<ISwModelDoc> doc;
    open(c.file, c.type, doc);
    std::optional<pShellHeaderC> record;
    {
      swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
      record.emplace(checkin.start(doc.p, mzComStringC(c.folder)));
    }
    EXPECT_TRUE(isExpected(*record, c.expected));
    EXPECT_TRUE(preferencesAsBefore());
    // Each preview file is whole: the bitmap 300 x 300 at 24 bits, the STL an ASCII solid.
    for (const std::string& file : previewFiles(*record)) {
      if (file.ends_with(".bmp")) {
        EXPECT_EQ(stltest::identify("%m %w %h %[channels]", file), "BMP3 300 300 srgb") << file;
      } else {
        EXPECT_EQ(stltest::readStl(file).error, "") << file;
      }
      struct stat mode {};
      ASSERT_EQ(::stat(file.c_str(), &mode), 0);
      EXPECT_EQ(mode.st_mode & 0777, 0600u) << file << ": readable by its owner only";
    }
  }
}

// Preference 211 is 3 while the STL copy of an inch part is written and 0 for a millimetre part;
// the object's end puts back its value from before.
TEST_F(natCheckinTest, Preference211FollowsTheLengthUnitForTheCopyAndComesBackAtTheEnd) {
  variant("bracket.sldprt", "inch.sldprt", "ARRAY(0 0) )\n  ANGLE", "ARRAY(3 0) )\n  ANGLE");
  for (const auto& [file, value] : {std::pair{"inch.sldprt", "3"}, std::pair{"bracket.sldprt", "0"}}) {
    SCOPED_TRACE(file);
    swtest::swControl().closeDocuments();
    heldC<ISwModelDoc> doc;
    open(file, 1, doc);
    swtest::swControl().reset();
    {
      swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
      (void)checkin.start(doc.p, mzComStringC());
    }
    const std::vector<callS> all = calls();
    std::string before;
    size_t copies = 0;
    for (const callS& call : all) {
      if (call.member == "SetUserPreferenceIntegerValue" && call.args.find("211") != std::string::npos)
        before = call.args;
      if (call.member == "SaveCopyAs") {
        ++copies;
        EXPECT_EQ(before, std::string("ARGS(211 ") + value + ")") << "211 before the copy";
      }
    }
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(before, "ARGS(211 1211)") << "the last setting of 211 puts its old value back";
    EXPECT_TRUE(preferencesAsBefore());
  }
}

TEST_F(natCheckinTest, TheThirdConfigurationIsShownAtTheEnd) {
  heldC<ISwModelDoc> doc;
  open("sizes.sldprt", 1, doc);
  swtest::swControl().reset();
  {
    swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
    (void)checkin.start(doc.p, mzComStringC());
  }
  std::vector<std::string> shown;
  for (const callS& call : calls())
    if (call.member == "ShowConfiguration") shown.push_back(call.args);
  EXPECT_EQ(shown, (std::vector<std::string>{"ARGS(\"Small\")", "ARGS(\"Medium\")", "ARGS(\"Large\")"}));
}

TEST_F(natCheckinTest, AnotherDocumentTypeGivesAnEmptyDocument) {
  heldC<ISwModelDoc> doc;
  open("bracket.sldprt", 1, doc);
  swtest::swControl().addResultRule("SwPart", "GetType", 0, 3);
  std::optional<pShellHeaderC> record;
  {
    swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
    record.emplace(checkin.start(doc.p, mzComStringC()));
  }
  EXPECT_TRUE(isExpected(*record, "other-type.psx"));
}

// A failure in the configuration path is logged and attaches no table and no variants; one
// elsewhere leaves start as _com_error, and the object's end puts back all seven preferences.
TEST_F(natCheckinTest, FailuresOfTheConfigurationPathAreLoggedAndOthersPassOutWithThePreferencesBack) {
  heldC<ISwModelDoc> doc;
  std::string logged;
  const pShellHeaderC record = checkInFailingSecondConfiguration(doc, logged);
  EXPECT_NE(logged.find("Exception:solidworks configurations could not be created"), std::string::npos);
  EXPECT_TRUE(isExpected(record, "sizes-failed.psx"));
  EXPECT_TRUE(preferencesAsBefore());

  swtest::swControl().reset();
  swtest::swControl().addRule("SwPart", "GetLengthUnits", 0, static_cast<int32_t>(E_FAIL));
  bool raised = false;
  try {
    swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
    (void)checkin.start(doc.p, mzComStringC());
  } catch (const _com_error& error) {
    raised = error.Error() == E_FAIL;
  }
  EXPECT_TRUE(raised);
  EXPECT_TRUE(preferencesAsBefore());
}

// A document without any custom property: its log line and no summary fields.
TEST_F(natCheckinTest, APropertyManagerWithoutPropertiesIsLoggedAndAddsNoSummaryFields) {
  void* slot = nullptr;
  ASSERT_TRUE(getCoreProcAddress("quilcoreLogControl", &slot) && slot);
  const quilcoreLogControlS* log = reinterpret_cast<quilcoreLogControlF>(slot)();
  const std::string path = at("properties-" + std::to_string(getpid()) + ".log");
  ASSERT_TRUE(log->setOutputFile(path.c_str()));
  log->setMessages(true);
  heldC<ISwModelDoc> doc;
  open("angles.sldprt", 1, doc);
  std::optional<pShellHeaderC> record;
  {
    swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
    record.emplace(checkin.start(doc.p, mzComStringC()));
  }
  log->reset();
  EXPECT_NE(readText(path).find("File have no custom properties"), std::string::npos);
  EXPECT_TRUE(isExpected(*record, "angles-3.psx"));
}

// The name indexes answer what the walks over VARIABLES and MEMBERS answer.
TEST_F(natCheckinTest, TheLinearSearchesGiveTheSameRecords) {
  for (const auto& [file, type] : {std::pair{"bracket.sldprt", 1L}, std::pair{"nested.sldasm", 2L}}) {
    SCOPED_TRACE(file);
    std::string texts[2];
    for (int linear = 0; linear < 2; ++linear) {
      swtest::swControl().closeDocuments();
      heldC<ISwModelDoc> doc;
      open(file, type, doc);
      swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
      checkin.setLinearSearches(linear == 1);
      texts[linear] = masked(checkin.start(doc.p, mzComStringC()));
    }
    EXPECT_EQ(texts[0], texts[1]);
  }
}

// Two check-ins in two processes at once: each preview name is reserved by the process that made
// it, so no two previews share a file.
TEST_F(natCheckinTest, TwoCheckinsInTwoProcessesGetDistinctPreviewFiles) {
  heldC<ISwModelDoc> doc;
  open("sizes.sldprt", 1, doc);
  pid_t children[2] = {};
  for (int k = 0; k < 2; ++k) {
    const std::string listed = at("previews-" + std::to_string(k));
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      int status = 1;
      try {
        swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
        std::ofstream out(listed);
        for (const std::string& file : previewFiles(checkin.start(doc.p, mzComStringC())))
          out << file << "\n";
        status = out.good() ? 0 : 1;
      } catch (...) {
      }
      _exit(status);
    }
  }
  // Each child ends within a bound; one that does not is killed and fails the test.
  for (pid_t child : children) {
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        (void)kill(child, SIGKILL);
        (void)waitpid(child, &status, 0);
        FAIL() << "a check-in process did not end";
      }
      (void)usleep(1000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> files;
  size_t listed = 0;
  for (int k = 0; k < 2; ++k) {
    std::ifstream in(at("previews-" + std::to_string(k)));
    for (std::string line; std::getline(in, line); ++listed) files.insert(line);
  }
  EXPECT_EQ(listed, 16u) << "four previews of each of the three configurations and of the document, twice";
  EXPECT_EQ(files.size(), listed);
}

// Every length unit code with its text and millimetres per unit; another code keeps the previous
// document's; the angle unit text follows element 0 of the angle units.
TEST_F(natCheckinTest, UnitBasesCountMillimetresPerDocumentUnit) {
  struct caseS {
    const char* lengthUnits;
    const char* angleUnits;
    const char* lengthText;
    double unitBase;
    const char* angleText;
  };
  const caseS cases[] = {
      {"ARRAY(0 0)", "ARRAY(0 0)", "mm", 1.0, "deg"},
      {"ARRAY(1 0)", "ARRAY(3 0)", "cm", 10.0, "rad"},
      {"ARRAY(2 0)", "ARRAY(1 0)", "m", 1000.0, "deg"},
      {"ARRAY(3 0)", "ARRAY(3 0)", "inch", 25.4, "rad"},
      {"ARRAY(4 0)", "ARRAY(0 0)", "feet", 304.8, "deg"},
      // An unknown code: the texts and the base of the document before (feet).
      {"ARRAY(9 0)", "ARRAY(3 0)", "feet", 304.8, "rad"},
  };
  swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
  int made = 0;
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.lengthUnits);
    const std::string file = "units" + std::to_string(++made) + ".sldprt";
    variant("angles.sldprt", file, "LENGTHUNITS( ARRAY(0 0) )\n  ANGLEUNITS( ARRAY(3 0) )",
            std::string("LENGTHUNITS( ") + c.lengthUnits + " )\n  ANGLEUNITS( " + c.angleUnits + " )");
    heldC<ISwModelDoc> doc;
    open(file, 1, doc);
    checkin.getUnitBases(doc.p);
    EXPECT_EQ(checkin.lengthUnit(), mzComStringC(c.lengthText));
    EXPECT_EQ(checkin.unitBase(), c.unitBase);
    EXPECT_EQ(checkin.angleUnit(), mzComStringC(c.angleText));
  }
}

// The trace entries of the signature under the source natCheckin.
size_t tracedEntries(const std::string& traced, const char* signature) {
  size_t entries = 0;
  std::istringstream lines(traced);
  for (std::string line; std::getline(lines, line);)
    entries += line.rfind("[trace]", 0) == 0 && line.find(signature) != std::string::npos &&
               line.find("natCheckin") != std::string::npos;
  return entries;
}

// Each operation the Parts name writes its trace entries under its signature; the second form of
// start describes the application's active document.
TEST_F(natCheckinTest, TheOperationsAreTracedAndTheActiveDocumentIsCheckedIn) {
  void* slot = nullptr;
  ASSERT_TRUE(getCoreProcAddress("quilcoreLogControl", &slot) && slot) << "the core stand-in's log control";
  const quilcoreLogControlS* log = reinterpret_cast<quilcoreLogControlF>(slot)();
  const std::string path = at("trace-" + std::to_string(getpid()) + ".log");
  ASSERT_TRUE(log->setOutputFile(path.c_str()));
  log->setTracing(true);
  heldC<ISwModelDoc> sizes, other, pair;
  open("sizes.sldprt", 1, sizes);
  open("angles.sldprt", 1, other);
  open("pair.sldasm", 2, pair);
  std::optional<pShellHeaderC> record;
  {
    swCheckinC checkin(app_.p, mzComStringC("SolidWorks"));
    heldC<ISwModelDoc> active;
    ASSERT_EQ(app_->ActivateDocument(_bstr_t(at("sizes.sldprt").c_str()).GetBSTR(), active.out()), S_OK);
    record.emplace(checkin.start(mzComStringC()));
    (void)checkin.start(pair.p, mzComStringC());
  }
  log->reset();
  EXPECT_TRUE(isExpected(*record, "sizes.psx"));
  const std::string traced = readText(path);
  for (const char* signature :
       {"swCheckinC::swCheckinC", "swCheckinC::~swCheckinC", "swCheckinC::start", "swCheckinC::getPartData",
        "swCheckinC::getAsmData", "swCheckinC::getUnitBases", "swCheckinC::createDocumentPreviews",
        "swCheckinC::getParameters", "swCheckinC::getConfParameters", "swCheckinC::creatColumnNames",
        "swCheckinC::checkInReverseVars"}) {
    EXPECT_GE(tracedEntries(traced, signature), 1u) << signature << ": its entry under the source natCheckin";
  }
}

// ---- the 2007 form (the link's 2007 flag set when the object is made) ----

class natCheckin2007Test : public natCheckinTest {
 protected:
  void SetUp() override {
    natCheckinTest::SetUp();
    swcom::setLinkIs2007(true);
  }
  void TearDown() override {
    swcom::setLinkIs2007(false);
    natCheckinTest::TearDown();
  }
  pShellHeaderC checkIn(const std::string& file, LONG type, int32_t format = swCheckinC::previewStl) {
    heldC<ISwModelDoc> doc;
    open(file, type, doc);
    swtest::swControl().reset();
    swCheckinC checkin(app_.p, mzComStringC("SolidWorks"), format);
    return checkin.start(doc.p, mzComStringC());
  }
};

// Full "tmp" preview paths in PREVIEW, PREVIEW3D and BITMAPS, the fixed extension texts, an
// assembly's previews after its members, the configurations' table without variants.
TEST_F(natCheckin2007Test, RecordsOfTheFormAreTheirExpectedTrees) {
  struct caseS {
    const char* name;
    std::function<void()> prepare;
    const char* file;
    LONG type;
    int32_t format;
    const char* expected;
  };
  const caseS cases[] = {
      {"millimetres", [this] { fs::copy_file(dir_ / "bracket.sldprt", dir_ / "bracket.SLDPRT"); },
       "bracket.SLDPRT", 1, swCheckinC::previewStl, "2007-bracket-mm.psx"},
      {"library feature part", [this] { fs::copy_file(dir_ / "bracket.sldprt", dir_ / "bracket.SLDLFP"); },
       "bracket.SLDLFP", 1, swCheckinC::previewStl, "2007-library.psx"},
      // bracket twice and angles: two new members; the second bracket is the first one's entry
      {"two members", [] {}, "two.sldasm", 2, swCheckinC::previewStl, "2007-two.psx"},
      {"no 3D preview", [] {}, "bracket.sldprt", 1, swCheckinC::previewNone, "2007-bracket-2d.psx"},
      {"unknown format as STL", [] {}, "bracket.sldprt", 1, 7, "2007-bracket-unknown.psx"},
      {"three configurations", [] {}, "sizes.sldprt", 1, swCheckinC::previewStl, "2007-sizes.psx"},
      {"first configuration without parameters",
       [this] {
         variant("sizes.sldprt", "bare.sldprt",
                 "PARAMNAMES( ARRAY(\"$PARTNUMBER\" \"Length\") ) PARAMVALUES( ARRAY(\"S\" \"20\") )", "");
       },
       "bare.sldprt", 1, swCheckinC::previewStl, "2007-bare.psx"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    c.prepare();
    const pShellHeaderC record = checkIn(c.file, c.type, c.format);
    EXPECT_TRUE(isExpected(record, c.expected));
    EXPECT_TRUE(preferencesAsBefore());
    // The configurations are read without showing one.
    for (const callS& call : calls()) EXPECT_NE(call.member, "ShowConfiguration") << call.args;
  }
}

// The previews are written before the variables are read and, for an assembly, before its first
// member is opened; each by its own traced operation.
TEST_F(natCheckin2007Test, ThePreviewsComeFirstThroughTheirOwnOperations) {
  const pShellHeaderC record = checkIn("two.sldasm", 2);
  std::vector<std::string> order;
  for (const callS& call : calls())
    if (call.member == "SaveBitmap" || call.member == "SaveCopyAs" || call.member == "OpenDocument" ||
        call.member == "GetConfigurationCount")
      order.push_back(call.member);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
            (std::vector<std::string>{"SaveCopyAs", "SaveBitmap", "OpenDocument"}));
  EXPECT_EQ(order.back(), "GetConfigurationCount") << "the assembly's variables last";
}

// An error on the configuration path is swallowed without a message: the single-configuration
// path fills VARIABLES and CURVARSET, and no table is attached.
TEST_F(natCheckin2007Test, AnErrorOfTheConfigurationPathFallsBackToTheSingleConfigurationPath) {
  heldC<ISwModelDoc> doc;
  std::string logged;
  const pShellHeaderC record = checkInFailingSecondConfiguration(doc, logged);
  EXPECT_EQ(logged.find("Exception:solidworks configurations could not be created"), std::string::npos);
  EXPECT_TRUE(isExpected(record, "2007-sizes-failed.psx"));
  EXPECT_TRUE(preferencesAsBefore());
}

// The two preview operations are traced; the 2012 form's preview, configuration and column
// operations do not run.
TEST_F(natCheckin2007Test, ThePreviewOperationsAreTracedInPlaceOfThe2012Ones) {
  void* slot = nullptr;
  ASSERT_TRUE(getCoreProcAddress("quilcoreLogControl", &slot) && slot) << "the core stand-in's log control";
  const quilcoreLogControlS* log = reinterpret_cast<quilcoreLogControlF>(slot)();
  const std::string path = at("trace2007-" + std::to_string(getpid()) + ".log");
  ASSERT_TRUE(log->setOutputFile(path.c_str()));
  log->setTracing(true);
  (void)checkIn("sizes.sldprt", 1);
  log->reset();
  const std::string traced = readText(path);
  for (const char* signature : {"swCheckinC::createPreview3D", "swCheckinC::createPreview2D",
                                "swCheckinC::getParameters", "swCheckinC::checkInReverseVars"})
    EXPECT_GE(tracedEntries(traced, signature), 1u) << signature;
  for (const char* signature : {"swCheckinC::createDocumentPreviews", "swCheckinC::getConfParameters",
                                "swCheckinC::creatColumnNames"})
    EXPECT_EQ(tracedEntries(traced, signature), 0u) << signature;
}

}  // namespace
