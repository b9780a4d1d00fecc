/*
 * Checks the one shared unit service: values convert between units of the same group, and the
 * groups list their units in a fixed order. A refused conversion is told by the returned flag and
 * leaves the caller's result as it was. Names are looked up exactly as written, in case too.
 */
#include "geomcore/BaseUnitConfigC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(unitService, ConvertsWithinAGroupOnly) {
  const BaseUnitConfigC* units = BaseUnitConfigC::getInstance();
  ASSERT_EQ(units, BaseUnitConfigC::getInstance());
  struct caseS {
    const char* from;
    const char* to;
    double value;
    bool converted;
    double result;  // 99 when untouched
  };
  // Infinity and NaN are refused even though mm and cm share a group. A unit converts to itself
  // unchanged, and negative values pass: -3 mm stays -3.
  const caseS cases[] = {
      {"mm", "cm", 25, true, 2.5},
      {"m", "mm", 1.5, true, 1500},
      {"inch", "mm", 2, true, 50.8},
      {"cm", "inch", 2.54, true, 1},
      {"kg", "g", 0.25, true, 250},
      {"mm", "mm", -3, true, -3},
      {"mm", "kg", 25, false, 99},
      {"g", "m", 1, false, 99},
      {"mm", "", 25, false, 99},
      {"MM", "cm", 25, false, 99},
      {"ft", "mm", 1, false, 99},
      {"mm", "cm", std::numeric_limits<double>::infinity(), false, 99},
      {"mm", "cm", std::nan(""), false, 99},
  };
  for (const caseS& c : cases) {
    // The start value 99 is no expected conversion, so a refused call that wrote a result would
    // show.
    double result = 99;
    EXPECT_EQ(units->ConvertValue(PString(QString(c.from)), PString(QString(c.to)), c.value, result),
              c.converted)
        << c.from << " " << c.to;
    EXPECT_DOUBLE_EQ(result, c.result) << c.from << " " << c.to;
  }
}

TEST(unitService, GroupsInOrder) {
  const QList<QPair<QString, QStringList>> groups = BaseUnitConfigC::getInstance()->getGroupedUnitList();
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].first, QString::fromUtf8("Länge"));
  EXPECT_EQ(groups[0].second, QStringList({"mm", "cm", "m", "inch"}));
  EXPECT_EQ(groups[1].first, "Masse");
  EXPECT_EQ(groups[1].second, QStringList({"g", "kg"}));
  // Without a translation the name stays as it is.
  EXPECT_EQ(BaseUnitConfigC::getInstance()->translate(PString(QString("Masse"))).toQString(), "Masse");
}

}  // namespace
