// The section builder on the Pro/TOOLKIT stand-in's sections, with the scripted seam recording the
// entities added (its adds answer -1, which the builder does not look at). Each case compares the
// seam's record and the stand-in's journal (the allocation, naming, accuracy, solve, regeneration
// and the sketcher macro) with expected files of data/section/ (QUIL_RECORD_EXPECTED set writes
// them, to be read over).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "QuilMetaApi/metaObject.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/buildsec.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "tkproeSessionSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string sectionData = std::string(QUIL_SOURCE_DIR) + "/" + proegeomtest::dataFolder + "/section/";

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class buildsec : public tkproetest::sessionFixture {
 protected:
  void SetUp() override {
    sessionFixture::SetUp();
    tkseamScript::reset();
  }
  void TearDown() override {
    tkseamScript::reset();
    sessionFixture::TearDown();
  }
  // The document of the fixture, "$NAME" replaced by the name.
  static metaObjectC document(const std::string& fixture, const std::string& name = "") {
    std::string text = fileText(sectionData + fixture);
    for (size_t at = text.find("$NAME"); at != std::string::npos; at = text.find("$NAME", at))
      text.replace(at, 5, name);
    return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 1);
  }
  // A file of the test's folder equals data/section/<name> as a tree (or is written there).
  ::testing::AssertionResult sameAs(const std::string& written, const std::string& name) const {
    const std::string expected = sectionData + name;
    if (recording()) fs::copy_file(written, expected, fs::copy_options::overwrite_existing);
    return proetest::sameTrees(written, expected);
  }
  ::testing::AssertionResult recordIs(const std::string& name) const {
    const std::string written = root_ + "seam.psx";
    if (tkseamScript::writeCalls(mzComStringC(written.c_str())) != 0)
      return ::testing::AssertionFailure() << "the record cannot be written";
    return sameAs(written, name);
  }
  ::testing::AssertionResult journalIs(const std::string& name) const {
    const std::string written = root_ + "calls.journal";
    if (quilProeControl()->writeJournal(written.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    return sameAs(written, name);
  }
  // A new section in session named by the stand-in's calls.
  static ProSection sectionNamed(const char16_t* name) {
    ProSection section = nullptr;
    EXPECT_EQ(ProSection2DAlloc(&section), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSectionNameSet(section, name), PRO_TK_NO_ERROR);
    return section;
  }
};

// The figures of a drawing all go into one section; an ellipse arrives as its approximation's
// lines and arcs. The section is allocated and named after "FILENAME", solved (refused: the seam
// adds nothing to the stand-in's section, so no regeneration) and opened by the macro.
TEST_F(buildsec, DocumentsFillOneNewSection) {
  struct caseS {
    const char* fixture;
    const char* expected;
  };
  const caseS cases[] = {{"three.psx", "three"}, {"ellipse.psx", "ellipse"}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.fixture);
    fresh();
    tkseamScript::reset();
    const metaObjectC doc = document(c.fixture);
    SectionRequest create;
    EXPECT_TRUE(CreateSectionFromDocument(create, m2dDocumentC(doc.getThis(), false)));
    EXPECT_NE(create.output.section, nullptr);
    EXPECT_TRUE(recordIs(std::string(c.expected) + ".seam"));
    EXPECT_TRUE(journalIs(std::string(c.expected) + ".journal"));
  }
}

// For S1 the macro is the fixed text directly followed by S1 and one semicolon (the journal holds
// the macro text as ProMacroLoad got it).
TEST_F(buildsec, TheSketcherMacroNamesTheSection) {
  const metaObjectC doc = document("named.psx", "S1");
  SectionRequest create;
  EXPECT_TRUE(CreateSectionFromDocument(create, m2dDocumentC(doc.getThis(), false)));
  EXPECT_EQ(create.sectionName, mzComStringC("S1"));
  EXPECT_TRUE(journalIs("s1.journal"));
}

// A section handed in gets the accuracy 1.0 and is filled; its name is neither read nor set. Its
// square (added before) solves, so it is regenerated too.
TEST_F(buildsec, AHandedInSectionIsFilledWithAccuracyOne) {
  ProSection section = sectionNamed(u"GIVEN");
  const Pro2dLinedef square[] = {{PRO_2D_LINE, {0, 0}, {1, 0}},
                                 {PRO_2D_LINE, {1, 0}, {1, 1}},
                                 {PRO_2D_LINE, {1, 1}, {0, 1}},
                                 {PRO_2D_LINE, {0, 1}, {0, 0}}};
  for (const Pro2dLinedef& line : square) {
    int id = 0;
    EXPECT_EQ(ProSectionEntityAdd(section, reinterpret_cast<const Pro2dEntdef*>(&line), &id),
              PRO_TK_NO_ERROR);
  }
  const metaObjectC doc = document("named.psx", "OTHER");
  SectionRequest create;
  create.handedIn = 1;
  create.output.section = section;
  create.sectionName = mzComStringC("GIVEN");
  EXPECT_TRUE(CreateSectionFromDocument(create, m2dDocumentC(doc.getThis(), false)));
  EXPECT_EQ(create.output.section, section);
  EXPECT_EQ(create.sectionName, mzComStringC("GIVEN"));
  EXPECT_TRUE(recordIs("handed-in.seam"));
  EXPECT_TRUE(journalIs("handed-in.journal"));
}

// A name that opens a section in session: opened in the sketcher unchanged (nothing added,
// solved or regenerated).
TEST_F(buildsec, AnExistingSectionIsOpenedUnchanged) {
  ProSection existing = sectionNamed(u"EXIST");
  const metaObjectC doc = document("named.psx", "EXIST.sec");
  SectionRequest create;
  EXPECT_TRUE(CreateSectionFromDocument(create, m2dDocumentC(doc.getThis(), false)));
  EXPECT_EQ(create.output.section, existing);
  EXPECT_TRUE(recordIs("existing.seam"));
  EXPECT_TRUE(journalIs("existing.journal"));
}

// A name that would add sketcher commands, or overrun the macro buffer, is refused for the macro
// (logged): no macro runs, the section is still built. 212 characters still fit.
TEST_F(buildsec, NamesUnfitForTheMacroRunNoMacro) {
  struct caseS {
    const char* label;
    std::string name;
    bool macro;
  };
  const caseS cases[] = {
      {"commands", "S1;#X", false},
      {"hash", "S#1", false},
      {"too-long", std::string(300, 'N'), false},
      {"longest", std::string(212, 'N'), true},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    fresh();
    tkseamScript::reset();
    const metaObjectC doc = document("named.psx", c.name);
    SectionRequest create;
    const std::string log =
        logText([&] { EXPECT_TRUE(CreateSectionFromDocument(create, m2dDocumentC(doc.getThis(), false))); });
    const bool refused =
        log.find("section name refused for the sketcher macro:" + c.name) != std::string::npos;
    EXPECT_EQ(refused, !c.macro);
    const std::string journal = root_ + "calls.journal";
    ASSERT_EQ(quilProeControl()->writeJournal(journal.c_str()), 0);
    const std::string calls = fileText(journal);
    EXPECT_EQ(calls.find("ProMacroLoad") != std::string::npos, c.macro);
    EXPECT_NE(calls.find("ProSectionSolveRigid"), std::string::npos);
    EXPECT_TRUE(recordIs("square.seam"));
  }
}

}  // namespace
