// The scripted motion of the stand-ins' assemblies: rules due after the n-th constraint of a kind,
// counted per kind since the last reset, and the control file's MOTION element with its refusals.
#include <gtest/gtest.h>

#include "cad/automation/autoMotion.h"
#include "standinTestStore.h"

namespace {

using cadauto::autoMotionRulesC;

// Rules for a motion are given to a rule set, either directly or read from a tree, and made() is
// then told of each constraint as it is created and answers the rules due at that moment. The set
// keeps a count for each kind, so the order of the made() calls is part of what is tested. A
// placement here is 16 numbers, four rows of four with the shift along X as the fourth number,
// which makes rules easy to tell apart.
std::vector<double> placement(double x) { return {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

TEST(autoMotionRulesC, RulesAreDueAfterTheirCallOfTheirKind) {
  // The kinds listed here are the ones the set knows; "slide" is refused below for that reason
  // alone.
  autoMotionRulesC rules({"mate", "angle"});
  // Kind, number of the call, occurrence to move, placement. Calls and occurrences count from 1,
  // so the zeros further down are refused, as is a placement without its 16 numbers.
  ASSERT_TRUE(rules.add({"angle", 2, 3, placement(6)}));
  ASSERT_TRUE(rules.add({"angle", 2, 1, placement(7)}));
  ASSERT_TRUE(rules.add({"mate", 1, 2, placement(8)}));
  EXPECT_FALSE(rules.add({"slide", 1, 2, placement(1)}));
  EXPECT_FALSE(rules.add({"mate", 0, 2, placement(1)}));
  EXPECT_FALSE(rules.add({"mate", 1, 0, placement(1)}));
  EXPECT_FALSE(rules.add({"mate", 1, 1, {1, 0, 0}}));
  // A stand-in's own test of a placement: here, no scaling in the first cell.
  autoMotionRulesC rigid({"mate"}, [](const std::vector<double>& cells) { return cells[0] == 1; });
  EXPECT_TRUE(rigid.add({"mate", 1, 1, placement(2)}));
  std::vector<double> scaled = placement(2);
  scaled[0] = 2;
  // This list still has 16 numbers and a known kind, so only the test passed to the constructor
  // can refuse it.
  EXPECT_FALSE(rigid.add({"mate", 1, 1, scaled}));

  // The first "angle" brings nothing because both of its rules wait for the second. The "mate" in
  // between doesn't move the angle count, and the second "angle" then answers both rules in the
  // order they were added.
  EXPECT_TRUE(rules.made("angle").empty());
  const auto mate = rules.made("mate");
  ASSERT_EQ(mate.size(), 1u);
  EXPECT_EQ(mate[0].occurrence, 2);
  const auto angle = rules.made("angle");
  ASSERT_EQ(angle.size(), 2u);
  EXPECT_EQ(angle[0].placement, placement(6));
  EXPECT_EQ(angle[1].occurrence, 1);
  // A rule is due at exactly its call and not from then on, so the third "angle" is empty.
  EXPECT_TRUE(rules.made("angle").empty());
  // Reset: no rules, and the counts start again.
  rules.reset();
  // If reset() left the counts standing, this would be the second mate, and a rule for call 1
  // would not be due.
  ASSERT_TRUE(rules.add({"mate", 1, 2, placement(8)}));
  EXPECT_EQ(rules.made("mate").size(), 1u);
}

TEST(autoMotionRulesC, ReadsTheControlFilesMotion) {
  IMetaTreeApi& store = cadtest::installedStore();
  // In the second case the missing OCCURRENCE is what gets reported, although the matrix is too
  // short as well. Whole numbers and decimals may be mixed in the array.
  const struct {
    const char* text;
    const char* message;  // empty: read
  } cases[] = {
      {"MOTION( KIND(\"angle\") CALL(1) OCCURRENCE(2) MATRIX( ARRAY(1.0 0 0 6 0 1 0 0 0 0 1 0 0 0 0 1) ) )",
       ""},
      {"MOTION( KIND(\"angle\") CALL(1) MATRIX( ARRAY(1.0) ) )", "MOTION: OCCURRENCE is expected"},
      {"MOTION( KIND(\"angle\" \"mate\") CALL(1) OCCURRENCE(2) MATRIX( ARRAY(1.0) ) )",
       "MOTION KIND: one value is expected"},
      {"MOTION( KIND(\"angle\") CALL(1) OCCURRENCE(2) MATRIX( ARRAY(1.0 0 0) ) )",
       "MOTION: a kind of constraint, a count and an occurrence from 1 and 16 numbers of a placement are "
       "expected"},
      {"MOTION( KIND(\"angle\") CALL(1) OCCURRENCE(2) MATRIX( ARRAY(1.0 0 0 6 0 1 0 0 0 0 1 0 0 0 0 1) ) "
       "EXTRA )",
       "MOTION: unexpected EXTRA"},
  };
  for (const auto& c : cases) {
    // A new set for each case, so that the made() below is call number 1, the call the text names.
    autoMotionRulesC rules({"angle"});
    metaTreePtrT element = nullptr;
    ASSERT_EQ(store.parseString(c.text, &element), 0u) << c.text;
    std::string error;
    // An empty message means the text is valid, so read() must answer true exactly then.
    EXPECT_EQ(rules.read(store, element, error), !*c.message) << c.text;
    if (*c.message) {
      EXPECT_EQ(error, c.message) << c.text;
    } else {
      const auto due = rules.made("angle");
      ASSERT_EQ(due.size(), 1u);
      EXPECT_EQ(due[0].placement, placement(6));
    }
    (void)store.releaseNode(element);
  }
}

}  // namespace
