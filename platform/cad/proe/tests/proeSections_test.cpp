// The Pro/TOOLKIT stand-in's sections: chains of lines and arcs solved within the section's
// accuracy, the error texts of open ends, a solve failed by a control-file rule, and the calls'
// journal (compared with data/sections through the tree store).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::sameTrees;

// Builds 2D sections entity by entity, solves them and checks both the status and the error texts.
// section, line and solve wrap the toolkit calls and check each call's own success, so the tests
// state geometry and outcome. Sections live in the session by name, which is why a name can be
// reused only after a reset. The last test also puts a control file in force and compares the
// journal of the calls, so there the number and order of calls count, those inside the helpers
// included.
class proeSections : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-sections-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  ProSection section(const char16_t* name) {
    ProSection made = nullptr;
    EXPECT_EQ(ProSection2DAlloc(&made), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSectionNameSet(made, name), PRO_TK_NO_ERROR);
    return made;
  }
  int line(ProSection s, double x1, double y1, double x2, double y2, int type = PRO_2D_LINE) {
    // The definition is passed as a Pro2dEntdef pointer, so the type has to be the first member:
    // it tells the call which structure follows.
    Pro2dLinedef made{type, {x1, y1}, {x2, y2}};
    int id = -1;
    EXPECT_EQ(ProSectionEntityAdd(s, reinterpret_cast<Pro2dEntdef*>(&made), &id), PRO_TK_NO_ERROR);
    // Ids count from 1 in the order the entities are added, and the error texts name entities by
    // them.
    return id;
  }
  // The solve's status and its error texts.
  ProError solve(ProSection s, std::vector<std::string>& texts) {
    ProWSecerror errors = nullptr;
    EXPECT_EQ(ProSecerrorAlloc(&errors), PRO_TK_NO_ERROR);
    const ProError status = ProSectionSolveRigid(s, &errors);
    int count = -1;
    EXPECT_EQ(ProSecerrorCount(&errors, &count), PRO_TK_NO_ERROR);
    // Clears what an earlier solve left, so a solve without errors gives an empty list.
    texts.clear();
    for (int i = 0; i < count; ++i) {
      ProMsg message{};
      EXPECT_EQ(ProSecerrorMsgGet(errors, i, message), PRO_TK_NO_ERROR);
      texts.push_back(narrow(message));
    }
    EXPECT_EQ(ProSecerrorFree(&errors), PRO_TK_NO_ERROR);
    EXPECT_EQ(errors, nullptr);
    return status;
  }

  fs::path dir_;
};

TEST_F(proeSections, ClosedChainsAndCirclesSolveAndOpenEndsAreNamed) {
  std::vector<std::string> texts;
  // A closed rectangle, with a construction line across it and a centre line beside it.
  ProSection rectangle = section(u"RECT");
  EXPECT_EQ(line(rectangle, 0, 0, 10, 0), 1);
  EXPECT_EQ(line(rectangle, 10, 0, 10, 5), 2);
  EXPECT_EQ(line(rectangle, 10, 5, 0, 5), 3);
  EXPECT_EQ(line(rectangle, 0, 5, 0, 0), 4);
  // Entity 5 starts at the corner (0, 0), where entities 1 and 4 already meet, and ends free at
  // (20, 20). That is why just one open end is reported once it counts.
  const int across = line(rectangle, 0, 0, 20, 20);
  ASSERT_EQ(ProSectionEntityConstructionSet(rectangle, across, PRO_B_TRUE), PRO_TK_NO_ERROR);
  const int centre = line(rectangle, -5, 0, -5, 10, PRO_2D_CENTER_LINE);
  // The centre line is explicitly not construction geometry and still leaves no open ends, so its
  // type alone keeps it out of the chain.
  ASSERT_EQ(ProSectionEntityConstructionSet(rectangle, centre, PRO_B_FALSE), PRO_TK_NO_ERROR);
  EXPECT_EQ(solve(rectangle, texts), PRO_TK_NO_ERROR);
  EXPECT_TRUE(texts.empty());
  // The construction line counts once it is not construction geometry: two open ends.
  ASSERT_EQ(ProSectionEntityConstructionSet(rectangle, across, PRO_B_FALSE), PRO_TK_NO_ERROR);
  EXPECT_EQ(solve(rectangle, texts), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(texts, (std::vector<std::string>{"Open end of entity 5 at (20, 20)"}))
      << "its start meets the rectangle's corner";

  // An open chain of three lines: one text per open end.
  ProSection open = section(u"OPEN");
  line(open, 0, 0, 10, 0);
  line(open, 10, 0, 10, 5);
  line(open, 10, 5, 0, 5);
  EXPECT_EQ(solve(open, texts), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Open end of entity 1 at (0, 0)", "Open end of entity 3 at (0, 5)"}));

  // A slot: two lines closed by two half arcs; a circle alone; a section of references only.
  const double pi = std::numbers::pi;
  ProSection slot = section(u"SLOT");
  line(slot, 0, 0, 10, 0);
  line(slot, 10, 2, 0, 2);
  // The right arc runs about (10, 1) from (10, 0) to (10, 2), the left about (0, 1) from (0, 2) to
  // (0, 0), which closes the two lines. The ends come from sines and cosines, so they meet within
  // the section's accuracy rather than exactly.
  Pro2dArcdef right{PRO_2D_ARC, {10, 1}, -pi / 2, pi / 2, 1}, left{PRO_2D_ARC, {0, 1}, pi / 2, 3 * pi / 2, 1};
  int id = 0;
  ASSERT_EQ(ProSectionEntityAdd(slot, reinterpret_cast<Pro2dEntdef*>(&right), &id), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSectionEntityAdd(slot, reinterpret_cast<Pro2dEntdef*>(&left), &id), PRO_TK_NO_ERROR);
  EXPECT_EQ(solve(slot, texts), PRO_TK_NO_ERROR);
  ProSection round = section(u"ROUND");
  Pro2dCircledef circle{PRO_2D_CIRCLE, {3, 3}, 2};
  ASSERT_EQ(ProSectionEntityAdd(round, reinterpret_cast<Pro2dEntdef*>(&circle), &id), PRO_TK_NO_ERROR);
  // A circle has no ends, so it solves without a neighbour.
  EXPECT_EQ(solve(round, texts), PRO_TK_NO_ERROR);
  ProSection points = section(u"POINTS");
  Pro2dCsysdef csys{PRO_2D_COORD_SYS, {1, 1}};
  ASSERT_EQ(ProSectionEntityAdd(points, reinterpret_cast<Pro2dEntdef*>(&csys), &id), PRO_TK_NO_ERROR);
  // A coordinate system is a reference and not part of a chain; a section with nothing else fails
  // with a text of its own instead of solving as empty.
  EXPECT_EQ(solve(points, texts), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(texts, (std::vector<std::string>{"The section has no entity to solve"}));

  // Sections are models of type 11 in session, by name.
  ProMdl found = nullptr;
  ASSERT_EQ(ProMdlInit(u"slot", PRO_MDL_2DSECTION, &found), PRO_TK_NO_ERROR);
  // The lookup by "slot" finds the section named SLOT and gives back the same handle, not a copy.
  EXPECT_EQ(found, slot);
  ProSection other = nullptr;
  ASSERT_EQ(ProSection2DAlloc(&other), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSectionNameSet(other, u"RECT"), PRO_TK_GENERAL_ERROR) << "a name another section has";
}

TEST_F(proeSections, AGapSolvesWithinTheEpsilonOnly) {
  struct caseS {
    double epsilon;
    ProError status;
    size_t texts;
  };
  // The chain ends at (0, 0.00005), which is 0.00005 from its start at (0, 0). That is within
  // 0.0001 but not within 0.00001, where both sides of the gap count as open ends and give two
  // texts.
  for (const caseS& c : {caseS{0.0001, PRO_TK_NO_ERROR, 0}, caseS{0.00001, PRO_TK_GENERAL_ERROR, 2}}) {
    // Frees the name GAP for the second round, since a name that another section has is refused.
    quilProeControl()->reset();
    ProSection gap = section(u"GAP");
    ASSERT_EQ(ProSectionEpsilonSet(gap, c.epsilon), PRO_TK_NO_ERROR);
    line(gap, 0, 0, 10, 0);
    line(gap, 10, 0, 10, 5);
    line(gap, 10, 5, 0, 5);
    line(gap, 0, 5, 0, 0.00005);
    std::vector<std::string> texts;
    EXPECT_EQ(solve(gap, texts), c.status) << c.epsilon;
    EXPECT_EQ(texts.size(), c.texts) << c.epsilon;
  }
  ProSection s = section(u"BAD");
  // NaN compares false with every number, so a check for epsilon <= 0 alone would let it through.
  for (const double epsilon : {0.0, -1.0, std::nan("")})
    EXPECT_EQ(ProSectionEpsilonSet(s, epsilon), PRO_TK_BAD_INPUTS);
  Pro2dCircledef flat{PRO_2D_CIRCLE, {0, 0}, 0};
  Pro2dEntdef unknown{7};
  int id = -1;
  EXPECT_EQ(ProSectionEntityAdd(s, reinterpret_cast<Pro2dEntdef*>(&flat), &id), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProSectionEntityAdd(s, &unknown, &id), PRO_TK_BAD_INPUTS);
  // Both adds above were refused, so the section is still empty and has no entity 1.
  EXPECT_EQ(ProSectionEntityConstructionSet(s, 1, PRO_B_TRUE), PRO_TK_BAD_INPUTS) << "no entity 1";
}

TEST_F(proeSections, AControlFileRuleFailsTheNthSolveAndTheCallsAreJournaled) {
  const fs::path control = dir_ / "sections.control";
  // The rule makes the second ProSectionSolveRigid call fail with -1, the PRO_TK_GENERAL_ERROR
  // expected below. Another solve put before it would move the failure.
  std::ofstream(control) << "ROOT(\".\")\nRULE( FUNCTION(\"ProSectionSolveRigid\") CALL(2) FAIL(-1) )\n";
  ASSERT_EQ(quilProeControl()->readControlFile(control.c_str()), 0);
  // The part whose face is projected.
  fs::copy_file(data + "geometry/block.prt.1", dir_ / "block.prt.1");
  ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ProMdl block = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"block", PRO_MDL_PART, &block), PRO_TK_NO_ERROR);
  const ProModelitem top{PRO_SURFACE, 4, block};
  ProSelection reference = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &top, &reference), PRO_TK_NO_ERROR);

  ProSection s = section(u"SKETCH");
  ASSERT_EQ(ProSectionEpsilonSet(s, 0.0001), PRO_TK_NO_ERROR);
  int projected = -1;
  ASSERT_EQ(ProSectionEntityFromProjection(s, reference, &projected), PRO_TK_NO_ERROR);
  // The projected entity takes id 1, so the lines of the triangle that follow are 2 to 4.
  EXPECT_EQ(projected, 1);
  line(s, 0, 0, 4, 0);
  line(s, 4, 0, 0, 3);
  line(s, 0, 3, 0, 0);
  std::vector<std::string> texts;
  EXPECT_EQ(solve(s, texts), PRO_TK_NO_ERROR);
  EXPECT_EQ(solve(s, texts), PRO_TK_GENERAL_ERROR) << "the second solve, by the rule";
  // A solve failed by the rule leaves no text, unlike one failed by open ends. The next solve of
  // the same section succeeds, since the rule names call 2 alone.
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(solve(s, texts), PRO_TK_NO_ERROR);
  ProWSecerror errors = nullptr;
  ASSERT_EQ(ProSecerrorAlloc(&errors), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSectionAutodim(s, &errors), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSectionRegenerate(s, &errors), PRO_TK_NO_ERROR);
  ProMsg message{};
  // Neither call added a text, so even index 0 is out of range.
  EXPECT_EQ(ProSecerrorMsgGet(errors, 0, message), PRO_TK_BAD_INPUTS) << "no text";
  ASSERT_EQ(ProSecerrorFree(&errors), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSecerrorFree(&errors), PRO_TK_BAD_INPUTS) << "freed";
  ASSERT_EQ(ProSelectionFree(&reference), PRO_TK_NO_ERROR);

  const fs::path journal = dir_ / "sections.journal";
  ASSERT_EQ(quilProeControl()->writeJournal(journal.c_str()), 0);
  // The expected journal belongs to this exact run: a toolkit call added, dropped or moved in this
  // test or in section, line or solve can make the two differ.
  EXPECT_TRUE(sameTrees(journal.string(), data + "sections/sections.expected"));
}

}  // namespace
