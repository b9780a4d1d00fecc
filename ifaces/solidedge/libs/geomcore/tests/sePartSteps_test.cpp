// The part builder's steps around the build: the save between the host's save events against the
// Solid Edge stand-in and the simulated host (both journals compared with partsteps.psx), the
// pattern check over fixtures (the parts compared with the expected ones), and the part document
// made from a foreign feature's file in a private temporary folder.
#include "solidedge/sePartSteps.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seThread.h"
#include "solidedge/seUnits.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "partsteps.psx");
  return f;
}

std::string utf8(const mzComStringC& text) { return text.toLocal8Bit(); }

// ---- savePart ----

struct saveCaseS {
  const char* name;    // the case of partsteps.psx: IN the part, HOST and SOLIDEDGE the journals
  const char* script;  // the host
  const char* rule;    // the document's member that fails, or none
  int32_t status;      // its status (1: S_FALSE)
  bool noWindows;      // the document's window is closed first
  const char* error;   // empty: the save answers true
  bool folderMade;
  bool fileWritten;
};

void PrintTo(const saveCaseS& c, std::ostream* out) { *out << c.name; }

const saveCaseS saveCases[] = {
    // No call-backs: written under the full name, the folder made.
    {"NO_CALLBACKS", "gen3dHost.psx", nullptr, 0, false, "", true, true},
    // "DocOnSave" leaves true: no write, "DocAfterSave" still raised.
    {"ON_SAVE_TRUE", "partSaveTrue.psx", nullptr, 0, false, "", true, false},
    // A context value that holds no boolean does not take the write over.
    {"ON_SAVE_INTEGER", "partSaveInteger.psx", nullptr, 0, false, "", true, true},
    // Refused before anything is made; the folder comes between the first two events.
    {"BEFORE_REFUSES", "partSaveBeforeRefuses.psx", nullptr, 0, false, "Part before save abort", false,
     false},
    {"ON_REFUSES", "partSaveOnRefuses.psx", nullptr, 0, false, "Part on save abort", true, false},
    {"AFTER_REFUSES", "partSaveAfterRefuses.psx", nullptr, 0, false, "Part after save abort", true, true},
    {"SAVEAS_S_FALSE", "gen3dHost.psx", "SaveAs", 1, false, "error in SaveAs", true, true},
    {"SAVEAS_FAILS", "gen3dHost.psx", "SaveAs", static_cast<int32_t>(E_FAIL), false, "error on saveAs", true,
     false},
    // Without windows there is no view to fit.
    {"NO_WINDOWS", "gen3dHost.psx", nullptr, 0, true, "", true, true},
};

class savePartTest : public seCaseFolderTest, public ::testing::WithParamInterface<saveCaseS> {
 protected:
  void SetUp() override {
    enterOwnFolder("sePartSave", {});
    seStandinTest::SetUp();
  }
};

TEST_P(savePartTest, SavesBetweenTheEventsAsTheHostAnswers) {
  const saveCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + c.script));
  const dispPtrT document = addDocument("SolidEdge.PartDocument");
  ASSERT_TRUE(document);
  if (c.noWindows) {
    const dispPtrT windows = dispatchOf(callById(document.get(), 48, DISPATCH_PROPERTYGET));
    (void)callById(collection::item(windows.get(), 1).get(), 16390, DISPATCH_METHOD,
                   {missing(), missing(), missing()});
  }
  seControl().reset();
  if (c.rule) seControl().addRule("PartDocument", c.rule, 0, c.status);

  const metaObjectC tree = copyTree(fixture().part(c.name, "IN"));
  const m3dPartC part(tree.getThis(), false);
  seGenContextC context;
  std::string error;
  try {
    EXPECT_TRUE(savePart(document.get(), part, mzComStringC("out/bolt.par"), mzComPathC(mzComStringC("out")),
                         part.getCreationOptions(), context));
  } catch (const errorC& thrown) {
    error = utf8(thrown.text());
  }
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(fs::is_directory("out"), c.folderMade);
  EXPECT_EQ(fs::is_regular_file("out/bolt.par"), c.fileWritten);
  const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
  EXPECT_TRUE(sameTree(hostJournal.getThis(), fixture().part(c.name, "HOST")));
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "SOLIDEDGE")));
}

INSTANTIATE_TEST_SUITE_P(cases, savePartTest, ::testing::ValuesIn(saveCases),
                         [](const ::testing::TestParamInfo<saveCaseS>& info) { return info.param.name; });

// ---- checkPatterns ----

// Which recogniser accepts the positions of the part's first pattern: "linear", "circular" (tried
// when the linear one refuses) or "none"; "" without a pattern.
std::string recogniserOf(const metaObjectC& tree) {
  const m3dFeatGenC first =
      m3dPartC(tree.getThis(), false).getItems().findChild(mzComStringC(m3dFeatPatternC::classKey));
  if (!first.isValidObj()) return "";
  const m3dFeatPatternC pattern(first.getThis(), false);
  featPatternGeomLinearC linear(pattern, 1);
  linear.reset();
  if (linear.evaluate()) return "linear";
  featPatternGeomCircleC circle(pattern, 1, 0.5);
  circle.reset();
  return circle.evaluate() ? "circular" : "none";
}

TEST(checkPatterns, ResolvesThePatternsSolidEdgeCannotBuildAsPatterns) {
  struct caseS {
    const char* name;        // the case of partsteps.psx: IN the part, OUT the part checked
    const char* recogniser;  // what accepts the positions, so the case tests the rule it names
    const char* why;
  };
  const caseS cases[] = {
      {"ONE_ROW", "linear", "a one-row grid becomes its instances"},
      {"SKEWED", "linear", "directions at 89 degrees"},
      {"OFF_PLANE", "linear", "the base off its sketch plane, whatever the recognisers say"},
      {"CIRCULAR", "circular", "an accepted circle stays a pattern"},
      {"GRID", "linear", "a perpendicular grid stays a pattern"},
      {"UNRECOGNISED", "none", "positions neither recogniser accepts"},
      {"TWO_IN_A_ROW", "linear", "both of two neighbouring patterns are checked"},
      {"NO_PATTERNS", "", "nothing changes"},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = copyTree(fixture().part(c.name, "IN"));
    EXPECT_EQ(recogniserOf(copyTree(tree.getThis())), c.recogniser) << c.why;
    checkPatterns(m3dPartC(tree.getThis(), false));
    EXPECT_TRUE(sameTreeWithin(tree.getThis(), fixture().part(c.name, "OUT"), 1e-12)) << c.why;
  }
}

// ---- openForeignFeature ----

// Each case runs with "%temp%" in a folder of its own.
class foreignFeatureTest : public seStandinTest {
 protected:
  void SetUp() override {
    dir_ = ownFolder("seForeignFeature");
    fs::create_directories(dir_ / "temp");
    fs::create_directories(dir_ / "templates");
    fs::copy_file(fs::path(QUIL_INST_DIR) / "cad/solidedge/templates/iso part.par",
                  dir_ / "templates/iso part.par");
    fs::copy_file(fs::path(QUIL_INST_DIR) / "cad/solidedge/templates/iso part.par", dir_ / "mine.par");
    temp_.emplace((dir_ / "temp").string());
    seStandinTest::SetUp();
    seControl().setTemplateFolder((dir_ / "templates").c_str());
  }
  void TearDown() override {
    seStandinTest::TearDown();
    temp_.reset();
  }
  // The part of the fixture with the foreign feature's "FILENAME" set.
  static metaObjectC partNamed(const std::u16string& fileName) {
    metaObjectC tree = copyTree(fixture().part("FOREIGN", "IN"));
    const m3dFeatForeignC feature(
        m3dPartC(tree.getThis(), false).getItems().findChild(mzComStringC("FOEFEAT")).getThis(), false);
    feature.getInfo().setFileName(
        mzComStringC::fromUtf16(fileName.data(), static_cast<int32_t>(fileName.size())));
    return tree;
  }
  // Runs openForeignFeature; the errorC text, or "" when it made a document.
  std::string open(const metaObjectC& tree, const std::string& templ, dispPtrT& document) {
    try {
      openForeignFeature(documents_.get(), m3dPartC(tree.getThis(), false),
                         mzComPathC(mzComStringC::fromLocal8Bit(templ.c_str())), document);
    } catch (const errorC& error) {
      return utf8(error.text());
    }
    return "";
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  bool tempIsEmpty() const { return fs::is_empty(dir_ / "temp"); }

  fs::path dir_;
  std::optional<scopedTempC> temp_;
};

// The foreign file the stand-in's document was opened from: FOREIGNFILE and FOREIGNSIZE of the
// document saved as a copy.
std::string foreignOf(IDispatch* document, const fs::path& copy) {
  document::saveAs(document, _bstr_t(copy.c_str()));
  const metaObjectC saved = readTree(copy);
  fs::remove(copy);
  return canon(childNamed(saved.getThis(), "FOREIGNFILE")) + " " +
         canon(childNamed(saved.getThis(), "FOREIGNSIZE"));
}

TEST_F(foreignFeatureTest, OpensTheFileWithTheTemplateFromAPrivateFolder) {
  struct caseS {
    const char* why;
    std::u16string fileName;
    std::string templ;  // "@" stands for the test's folder
    std::string error;  // "" a document; "@" and "#" stand for the test's folder and the private one
  };
  const caseS cases[] = {
      {"empty TemplateName: the default template", u"x.jt", "", ""},
      {"a relative name looked up in the template folder", u"x.jt", "iso part.par", ""},
      {"an absolute template", u"x.jt", "@/mine.par", ""},
      {"a name leading out of the folder keeps its last component", u"../../x.jt", "", ""},
      {"a drive and folders are dropped", u"C:\\y\\x.jt", "", ""},
      {"a template naming a folder", u"x.jt", "@/templates",
       "Template für Foreign Feature wurde nicht gefunden: @/templates"},
      {"a relative name missing in the template folder", u"x.jt", "none.par",
       "Template für Foreign Feature wurde nicht gefunden: @/templates/none.par"},
      {"a format the stand-in refuses", u"x.abc", "",
       "Fehler beim Öffnen der Datei #/x.abc. Stellen Sie sicher ob das Format *.abc unterstützt wird"},
      {"a name without extension", u"x", "",
       "Fehler beim Öffnen der Datei #/x. Stellen Sie sicher ob das Format *. unterstützt wird"},
      {"a parent reference alone", u"..", "", ".. wurde nicht gefunden"},
      {"a folder name", u"a/", "", "a/ wurde nicht gefunden"},
      {"no name", u"", "", " wurde nicht gefunden"},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = partNamed(c.fileName);
    std::string templ = c.templ;
    if (templ.rfind("@", 0) == 0) templ = dir_.string() + templ.substr(1);
    dispPtrT document;
    const std::string error = open(tree, templ, document);
    std::string expected = c.error;
    for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
      expected.replace(at, 1, dir_.string());
    const size_t privateAt = expected.find('#');
    if (privateAt == std::string::npos) {
      EXPECT_EQ(error, expected) << c.why;
    } else {
      // The private folder's name is its own: "seTemp" and a unique part in "%temp%".
      const std::string before = expected.substr(0, privateAt) + (dir_ / "temp" / "seTemp").string();
      const std::string after = expected.substr(privateAt + 1);
      EXPECT_EQ(error.rfind(before, 0), 0u) << c.why << ": " << error;
      ASSERT_GE(error.size(), after.size()) << c.why;
      EXPECT_EQ(error.substr(error.size() - after.size()), after) << c.why << ": " << error;
      EXPECT_EQ(error.substr(before.size(), error.size() - before.size() - after.size()).find('/'),
                std::string::npos)
          << c.why;
    }
    EXPECT_EQ(static_cast<bool>(document), expected.empty()) << c.why;
    if (document) {
      EXPECT_EQ(foreignOf(document.get(), dir_ / "copy.par"), "FOREIGNFILE(\"x.jt\") FOREIGNSIZE(3)")
          << c.why;
      EXPECT_EQ(getDispatchType(document.get()), 1) << c.why;
      const dispPtrT units = dispatchOf(callById(document.get(), 68, DISPATCH_PROPERTYGET));
      EXPECT_EQ(units::value(units::item(units.get(), 1).get()), 0) << "millimetres: " << c.why;
      document::close(document.get());
    }
    EXPECT_TRUE(tempIsEmpty()) << "the private folder is gone: " << c.why;
    EXPECT_FALSE(fs::exists(dir_ / "x.jt")) << c.why;
    EXPECT_FALSE(fs::exists(dir_ / "y")) << c.why;
  }
}

TEST_F(foreignFeatureTest, ALeftOverFolderBlocksNothingAndAMissingTempFails) {
  fs::create_directories(dir_ / "temp" / "seTemp");
  std::ofstream(dir_ / "temp" / "seTemp" / "x.jt") << "old";
  dispPtrT document;
  EXPECT_EQ(open(partNamed(u"x.jt"), "", document), "");
  ASSERT_TRUE(document);
  EXPECT_EQ(foreignOf(document.get(), dir_ / "copy.par"), "FOREIGNFILE(\"x.jt\") FOREIGNSIZE(3)")
      << "the file of this call, not the old one";
  document::close(document.get());
  EXPECT_TRUE(fs::is_regular_file(dir_ / "temp" / "seTemp" / "x.jt")) << "another folder is not touched";

  ::setenv("TEMP", (dir_ / "missing").c_str(), 1);
  document.reset();
  EXPECT_EQ(open(partNamed(u"x.jt"), "", document), (dir_ / "missing").string() + " wurde nicht gefunden");
  EXPECT_FALSE(document);
}

// Holds every "OpenWithTemplate" (7) of the documents until two calls wait, then forwards each; any
// other call goes straight through.
class meetingDocumentsC : public IDispatch {
 public:
  explicit meetingDocumentsC(IDispatch* inner) : inner_(inner) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, locale, info);
  }
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                 EXCEPINFO* exception, UINT* argument) override {
    if (id == 7) {
      std::unique_lock<std::mutex> hold(lock_);
      ++waiting_;
      met_.notify_all();
      met_.wait(hold, [&] { return waiting_ >= 2; });
      // Both calls have written their files by now: the folders are checked while both exist.
      files_.push_back(_bstr_t(parameters->rgvarg[parameters->cArgs - 1].bstrVal));
    }
    const std::lock_guard<std::mutex> one(callLock_);
    return inner_->Invoke(id, iid, locale, flags, parameters, result, exception, argument);
  }
  std::vector<_bstr_t> files_;

 private:
  IDispatch* inner_;
  std::mutex lock_;
  std::mutex callLock_;
  std::condition_variable met_;
  int waiting_ = 0;
};

TEST_F(foreignFeatureTest, TwoCallsOnTwoThreadsDoNotMeet) {
  meetingDocumentsC meeting(documents_.get());
  const metaObjectC first = partNamed(u"x.jt");
  metaObjectC second = partNamed(u"x.jt");
  // The second part's file is longer, so each document tells which file it was opened from.
  const m3dFeatForeignC longer(
      m3dPartC(second.getThis(), false).getItems().findChild(mzComStringC("FOEFEAT")).getThis(), false);
  const unsigned char bytes[] = "abcdef";
  longer.getData().setData(bytes, 6, 0);
  dispPtrT documents[2];
  std::string errors[2];
  std::thread other([&] {
    (void)initComForThread();
    try {
      openForeignFeature(&meeting, m3dPartC(second.getThis(), false), mzComPathC(), documents[1]);
    } catch (const errorC& error) {
      errors[1] = utf8(error.text());
    }
  });
  try {
    openForeignFeature(&meeting, m3dPartC(first.getThis(), false), mzComPathC(), documents[0]);
  } catch (const errorC& error) {
    errors[0] = utf8(error.text());
  }
  other.join();
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  ASSERT_EQ(meeting.files_.size(), 2u);
  EXPECT_NE(meeting.files_[0], meeting.files_[1]) << "two folders";
  ASSERT_TRUE(documents[0] && documents[1]);
  EXPECT_EQ(foreignOf(documents[0].get(), dir_ / "copy.par"), "FOREIGNFILE(\"x.jt\") FOREIGNSIZE(3)");
  EXPECT_EQ(foreignOf(documents[1].get(), dir_ / "copy.par"), "FOREIGNFILE(\"x.jt\") FOREIGNSIZE(6)");
  document::close(documents[0].get());
  document::close(documents[1].get());
  EXPECT_TRUE(tempIsEmpty());
}

}  // namespace
