// Sketched extrusions and revolutions and their accuracy retries against the Pro/TOOLKIT
// stand-in, on the part plate of data/protrusion/ (a coordinate system CS0, a datum plane DTM1, a
// datum axis A_1 and a sketch SK1). Saved parts are compared as trees with data/protrusion/,
// journals with data/journal/; the control's accuracy rule decides which attempts fail.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "proe/tkProtrusion.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

class tkProtrusion : public queriesFixture {
 protected:
  // The plate retrieved from a fresh copy of its file.
  ProMdl plate() const {
    std::filesystem::copy_file(testData + "protrusion/plate.prt.1", root_ + "plate.prt.1",
                               std::filesystem::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // A fresh session over a folder without the versions an earlier case saved.
  void restart() const {
    fresh();
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      std::filesystem::remove_all(entry.path());
  }
  // The journal's entries so far, in order.
  std::vector<std::string> journalEntries() const {
    const std::string path = root_ + "entries.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> entries;
    for (size_t at = content.find('"'); at != std::string::npos; at = content.find('"', at + 1)) {
      std::string entry;
      for (++at; at < content.size() && content[at] != '"'; ++at) {
        if (content[at] == '\\' && at + 1 < content.size()) ++at;
        entry += content[at];
      }
      entries.push_back(entry);
    }
    return entries;
  }
  // The part file as saved now equals data/protrusion/<expected> (compareTrees).
  ::testing::AssertionResult savedAs(ProMdl model, const std::string& expected) const {
    return savedIn(model, "protrusion", expected);
  }
  static double accuracyOf(ProMdl model) {
    ProAccuracyType type = 0;
    double value = 0;
    EXPECT_EQ(ProSolidAccuracyGet(model, &type, &value), PRO_TK_NO_ERROR);
    return value;
  }
};

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each row adds a feature to one plate; the saved plate holds every row's tree in order.
TEST_F(tkProtrusion, TreesFollowThePositiveFlagTheSideAndTheExternalAxis) {
  struct extrusionS {
    bool positive;
    double length;
    int32_t side;
  };
  const std::vector<extrusionS> extrusions = {{true, 10, 0}, {true, 10, 1}, {true, 10, 2}, {false, 5, 0}};
  ProMdl model = plate();
  const ProFeature sketch = feature(model, u"SK1");
  for (const extrusionS& row : extrusions) {
    ProFeature made{-1, -1, nullptr};
    EXPECT_EQ(CreateExtrudeFeature(nullptr, model, row.positive, row.length, row.side, mzComStringC("L1*2"),
                                   &sketch, &made),
              PRO_TK_NO_ERROR)
        << row.side;
    EXPECT_NE(made.id, -1);
  }
  EXPECT_TRUE(savedAs(model, "extrusions.prt.expected"));

  struct revolutionS {
    bool positiv;
    double angle;
    int32_t side;
    const char16_t* axis;  // null: the sketch carries its own
  };
  const std::vector<revolutionS> revolutions = {{true, 90, 0, nullptr},
                                                {true, 90, 1, nullptr},
                                                {true, 90, 2, nullptr},
                                                {false, 45, 0, u"A_1"},
                                                {true, 30, 1, u"CS0"}};
  restart();
  model = plate();
  const ProFeature revolved = feature(model, u"SK1");
  for (const revolutionS& row : revolutions) {
    const ProFeature axis = row.axis ? feature(model, row.axis) : ProFeature{};
    ProFeature made{-1, -1, nullptr};
    EXPECT_EQ(CreateRevolveFeature(nullptr, model, row.positiv, row.angle, row.side, mzComStringC("A1/2"),
                                   &revolved, row.axis ? &axis : nullptr, &made),
              PRO_TK_NO_ERROR)
        << row.side;
    EXPECT_NE(made.id, -1);
  }
  EXPECT_TRUE(savedAs(model, "revolutions.prt.expected"));
}

// An axis feature of another type is -1 before any tree; a failing redefinition is -1 with the
// created feature left in the model; an incomplete feature is -1 with feature set.
TEST_F(tkProtrusion, FailuresAnswerTheirStatusAndLeaveWhatWasMade) {
  ProMdl model = plate();
  const ProFeature sketch = feature(model, u"SK1");
  const ProFeature plane = feature(model, u"DTM1");
  ProFeature made{-1, -1, nullptr};
  EXPECT_EQ(CreateRevolveFeature(nullptr, model, true, 90, 0, mzComStringC(), &sketch, &plane, &made),
            PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(made.id, -1);
  EXPECT_TRUE(journalAs("protrusion-axis-923.journal"));

  restart();
  model = plate();
  const ProFeature axis = feature(model, u"A_1");
  const ProFeature sketchAgain = feature(model, u"SK1");
  quilProeControl()->addRule("ProFeatureRedefine", 1, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(CreateRevolveFeature(nullptr, model, true, 90, 0, mzComStringC(), &sketchAgain, &axis, &made),
            PRO_TK_GENERAL_ERROR);
  ProFeattype type = 0;
  EXPECT_EQ(ProFeatureTypeGet(&made, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, 917);
  EXPECT_TRUE(savedAs(model, "redefine-fails.prt.expected"));

  for (const bool revolve : {false, true}) {
    restart();
    model = plate();
    const ProFeature own = feature(model, u"SK1");
    quilProeControl()->setFeatureOutcome(917, 0, 0, 1, 0);
    made = {-1, -1, nullptr};
    const ProError status =
        revolve ? CreateRevolveFeature(nullptr, model, true, 90, 0, mzComStringC(), &own, nullptr, &made)
                : CreateExtrudeFeature(nullptr, model, true, 10, 0, mzComStringC(), &own, &made);
    EXPECT_EQ(status, PRO_TK_GENERAL_ERROR) << revolve;
    ProBoolean incomplete = PRO_B_FALSE;
    EXPECT_EQ(ProFeatureIsIncomplete(&made, &incomplete), PRO_TK_NO_ERROR) << revolve;
    EXPECT_EQ(incomplete, PRO_B_TRUE) << revolve;
  }

  // A missing model, sketch or output: -2 without a toolkit call.
  restart();
  model = plate();
  const ProFeature last = feature(model, u"SK1");
  const std::vector<std::function<ProError()>> missing = {
      [&] { return CreateExtrudeFeature(nullptr, nullptr, true, 10, 0, mzComStringC(), &last, &made); },
      [&] { return CreateExtrudeFeature(nullptr, model, true, 10, 0, mzComStringC(), nullptr, &made); },
      [&] { return CreateExtrudeFeature(nullptr, model, true, 10, 0, mzComStringC(), &last, nullptr); },
      [&] {
        return CreateRevolveFeature(nullptr, nullptr, true, 90, 0, mzComStringC(), &last, nullptr, &made);
      },
      [&] {
        return CreateRevolveFeature(nullptr, model, true, 90, 0, mzComStringC(), nullptr, nullptr, &made);
      },
      [&] {
        return CreateRevolveFeature(nullptr, model, true, 90, 0, mzComStringC(), &last, nullptr, nullptr);
      },
  };
  const size_t before = journalEntries().size();
  for (size_t k = 0; k < missing.size(); ++k) EXPECT_EQ(missing[k](), PRO_TK_BAD_INPUTS) << k;
  EXPECT_EQ(journalEntries().size(), before);
}

// Per row a control rule and a start accuracy: the result, the attempts, the tightenings, the
// deletes and the accuracy left on the model.
TEST_F(tkProtrusion, RetriesTightenTheAccuracyUntilTheFeatureIsValidOrTheBoundIsPassed) {
  struct caseS {
    const char* name;
    bool revolve;
    double start;  // 0: the model's own (0.01)
    double maxAccuracy;
    std::function<void()> control;
    ProError status;
    size_t attempts, tightenings, deletes;
    double accuracy;
  };
  const auto refusedAbove = [](double limit) {
    return [limit] { quilProeControl()->setAccuracyValidity(917, limit, 0); };
  };
  const auto failedAbove = [](double limit) {
    return [limit] { quilProeControl()->setAccuracyValidity(917, limit, PRO_FEAT_FAILED); };
  };
  const std::vector<caseS> cases = {
      {"valid at once", false, 0, 1e-6, [] {}, PRO_TK_NO_ERROR, 1, 0, 0, 0.01},
      {"failed status", false, 0, 1e-6, failedAbove(0.0095), PRO_TK_NO_ERROR, 5, 4, 4, 0.0093772},
      {"valid at 0.005", false, 0, 1e-6, refusedAbove(0.005), PRO_TK_NO_ERROR, 14, 13, 0, 0.00450709},
      {"revolution valid at 0.005", true, 0, 1e-6, refusedAbove(0.005), PRO_TK_NO_ERROR, 14, 13, 0,
       0.00450709},
      {"never valid", false, 0, 1e-6, refusedAbove(0), PRO_TK_GENERAL_ERROR, 44, 44, 0, 7.10846e-7},
      {"start below the bound", false, 1e-7, 1e-6, refusedAbove(0), PRO_TK_GENERAL_ERROR, 1, 1, 0, 0.999e-7},
      // The 385th tightening is no longer above 0: the loop ends with the value before it.
      {"bound 0", false, 0, 0, refusedAbove(0), PRO_TK_GENERAL_ERROR, 385, 384, 0, -1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    ProMdl model = plate();
    const ProFeature sketch = feature(model, u"SK1");
    if (c.start > 0) {
      ASSERT_EQ(ProSolidAccuracySet(model, PRO_ACCURACY_RELATIVE, c.start), PRO_TK_NO_ERROR);
    }
    c.control();
    ProFeature made{7, 7, nullptr};
    ProError status = PRO_TK_NO_ERROR;
    const std::string log = logText([&] {
      status = c.revolve ? CreateRevolveFeatureTolerance(nullptr, model, true, 90, 0, mzComStringC(), 0.01,
                                                         c.maxAccuracy, &sketch, nullptr, &made)
                         : CreateExtrudeFeatureTolerance(nullptr, model, true, 10, 0, mzComStringC(), 0.01,
                                                         c.maxAccuracy, &sketch, &made);
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(made.id != -1, c.status == PRO_TK_NO_ERROR);
    EXPECT_EQ(countOf(log, c.revolve ? ": error = CreateRevolveFeature(" : ": error = CreateExtrudeFeature("),
              c.attempts);
    EXPECT_EQ(countOf(log, ": error = ProSolidAccuracySet("), c.tightenings);
    EXPECT_EQ(countOf(log, ": error = ProFeatureDelete("), c.deletes);
    if (c.accuracy > 0) {
      EXPECT_NEAR(accuracyOf(model) / c.accuracy, 1.0, 1e-5);
    }
    for (const std::string& entry : journalEntries())
      EXPECT_EQ(entry.rfind("ProFeatureDelete(\"plate\", 2, [-1]", 0), std::string::npos) << entry;
  }
}

// The first four tightened values, each read back in order and followed by a forced regeneration.
TEST_F(tkProtrusion, TightenedValuesAreSetInOrderEachFollowedByAForcedRegeneration) {
  ProMdl model = plate();
  const ProFeature sketch = feature(model, u"SK1");
  quilProeControl()->setAccuracyValidity(917, 0.0095, PRO_FEAT_FAILED);
  ProFeature made{};
  ASSERT_EQ(
      CreateExtrudeFeatureTolerance(nullptr, model, true, 10, 0, mzComStringC(), 0.01, 1e-6, &sketch, &made),
      PRO_TK_NO_ERROR);
  const std::vector<std::string> entries = journalEntries();
  const std::string set = "ProSolidAccuracySet(\"plate\", 2, 1, ";
  std::vector<double> values;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (entries[k].rfind(set, 0) != 0) continue;
    values.push_back(std::stod(entries[k].substr(set.size())));
    ASSERT_LT(k + 1, entries.size());
    EXPECT_EQ(entries[k + 1], "ProSolidRegenerate(\"plate\", 2, 16) = 0");
  }
  const std::vector<double> expected = {0.00999, 0.00988021, 0.00967391, 0.0093772};
  ASSERT_EQ(values.size(), expected.size());
  for (size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], expected[k], 5e-9) << k;
  EXPECT_NEAR(accuracyOf(model), expected.back(), 5e-9);
  // The saved part keeps the accuracy.
  EXPECT_TRUE(savedAs(model, "retried.prt.expected"));
}

// A failing delete of a feature with a bad status ends the retries with -1 after the flush line.
TEST_F(tkProtrusion, AFailingDeleteEndsTheRetriesAfterTheFlushLine) {
  ProMdl model = plate();
  const ProFeature sketch = feature(model, u"SK1");
  quilProeControl()->setAccuracyValidity(917, 0.005, PRO_FEAT_FAILED);
  quilProeControl()->addRule("ProFeatureDelete", 1, PRO_TK_GENERAL_ERROR);
  ProFeature made{};
  ProError status = PRO_TK_NO_ERROR;
  const std::string log = logText([&] {
    status = CreateExtrudeFeatureTolerance(nullptr, model, true, 10, 0, mzComStringC(), 0.01, 1e-6, &sketch,
                                           &made);
  });
  EXPECT_EQ(status, PRO_TK_GENERAL_ERROR);
  EXPECT_TRUE(logIs("protrusion-delete-fails.log", log));
}

}  // namespace
