/*
 * Runs condition expressions against lines of a catalog part. Parse() turns a text into a handle,
 * setDisplayItem() chooses the item, and Calculate() evaluates the handle on that item. Handle 0
 * means the text was refused, with the reason in getMessage(). One parser serves a whole table of
 * cases, and a handle stays usable while items change.
 */
#include "geomcore/MerkmalParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geomcore/geomcoreCatalog.h"
#include "geomcoreTestSupport.h"

namespace {

PString text(const char* value) { return PString(QString::fromUtf8(value)); }

// The item of a line of the sample's screw M6 (its table: tables/DIN912.tab).
PRefPtr<IndexTreeDisplayItemI> lineItem(const IndexTreeC& index, int lineId, int lineIdLow) {
  // Each call makes a new part's item, because the line ids are kept there and a shared one would
  // have them overwritten by the next line.
  const PRefPtr<IndexTreeDisplayItemI> line(new IndexTreeDisplayItemLineC(
      IndexTreeDisplayItemC::createFromNode(index.findNode("cat/Normteile/Schrauben/DIN912-M6"))));
  line->setDisplayValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(48)), QVariant(lineId));
  line->setDisplayValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(49)), QVariant(lineIdLow));
  return line;
}

TEST(conditionParser, ComparesTheValuesOfALine) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  // Line 3 0: LENGTH 20, PRICE 12.50, STATE B; line 3 1: LENGTH 20, PRICE 14.00, STATE A.
  struct caseS {
    const char* expression;
    int lineIdLow;
    int value;
  };
  // && binds tighter than ||: LENGTH = 99 && PRICE > 10 || STATE = "B" is (0 && 1) || 1, so 1,
  // while grouping from the right would give 0. Numbers compare by value, so 12.50 satisfies <=
  // 12.5; texts compare with case, so "b" is not "B".
  const caseS cases[] = {
      {"PRICE > 10", 0, 1},
      {"PRICE > 10 && LENGTH = 20", 0, 1},
      {"PRICE > 10 && LENGTH = 16", 0, 0},
      {"STATE = \"A\" || PRICE < 1", 0, 0},
      {"STATE = \"A\" || PRICE < 1", 1, 1},
      {"PRICE <= 12.5", 0, 1},
      {"PRICE >= 12.51", 0, 0},
      {"PRICE <> 12.5", 0, 0},
      {"PRICE<14", 1, 0},
      {"STATE <> \"B\"", 0, 0},
      {"STATE = \"b\"", 0, 0},
      {"STATE > 1", 0, 0},  // a text is no number
      {"NOSUCH = 1", 0, 0},
      {"STATE = \"B\" && PRICE > 10 || LENGTH = 99", 0, 1},
      {"LENGTH = 99 && PRICE > 10 || STATE = \"B\"", 0, 1},
      {"LENGTH = 99 && STATE = \"B\"", 0, 0},
  };
  IndexTreeDisplayItemParserC parser(nullptr);
  for (const caseS& c : cases) {
    const int handle = parser.Parse(text(c.expression), PString(), -1, PString());
    ASSERT_NE(handle, 0) << c.expression << ": " << parser.getMessage().toStdString();
    parser.setDisplayItem(lineItem(*index, 3, c.lineIdLow));
    const MerkmalParser::ResultS result = parser.Calculate(handle, -1, 1, PString(), PString());
    // The kind is a truth value even for an unknown name or a text compared with >; such a
    // comparison is just false.
    EXPECT_EQ(result.kind, MerkmalParser::kindBool) << c.expression;
    EXPECT_EQ(result.value, c.value) << c.expression << " on 3 " << c.lineIdLow;
  }
  // An ERP field, the display value (10, name, 0), comes before the table's variable; a number
  // with a unit after a blank reads as the number.
  const int handle = parser.Parse(text("PRICE > 10"), PString(), -1, PString());
  const PRefPtr<IndexTreeDisplayItemI> line = lineItem(*index, 3, 0);
  line->setDisplayValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(10, QString("PRICE"), 0)),
                        QString("9.90 EUR"));
  parser.setDisplayItem(line);
  // 9.90 fails the test that the table's 12.50 would pass, which shows the display value was
  // taken.
  EXPECT_EQ(parser.Calculate(handle, -1, 1, PString(), PString()).value, 0);
  line->setDisplayValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(10, QString("PRICE"), 0)),
                        QString("12.50 EUR"));
  // The item was changed after setDisplayItem() and the new value counts, so values are read when
  // Calculate() runs.
  EXPECT_EQ(parser.Calculate(handle, -1, 1, PString(), PString()).value, 1);
  // Without an item nothing holds.
  parser.setDisplayItem(PRefPtr<IndexTreeDisplayItemI>());
  EXPECT_EQ(parser.Calculate(handle, -1, 1, PString(), PString()).value, 0);
}

// Columns count from 1 and name the place where parsing stopped. "PRICE >" has seven characters,
// so its missing value is reported at column 8, one past the end.
TEST(conditionParser, MalformedExpressionsGiveNoHandle) {
  struct caseS {
    const char* expression;
    const char* message;
  };
  const caseS cases[] = {
      {"", "column 1: a variable name expected"},
      {"> 10", "column 1: a variable name expected"},
      {"1PRICE > 10", "column 1: a variable name expected"},
      {"PRICE 10", "column 7: one of = <> < > <= >= expected"},
      {"PRICE >", "column 8: a number or a quoted text expected"},
      {"PRICE > ten", "column 9: a number or a quoted text expected"},
      {"STATE = \"A", "column 11: a number or a quoted text expected"},
      {"PRICE > 10 &&", "column 14: a variable name expected"},
      {"PRICE > 10 and LENGTH = 2", "column 12: &&, || or the end expected"},
      {"PRICE > 10x", "column 11: &&, || or the end expected"},
  };
  IndexTreeDisplayItemParserC parser(nullptr);
  for (const caseS& c : cases) {
    EXPECT_EQ(parser.Parse(text(c.expression), PString(), -1, PString()), 0) << c.expression;
    EXPECT_EQ(parser.getMessage().toStdString(), c.message) << c.expression;
  }
  // A handle of no expression gives no truth value.
  EXPECT_EQ(parser.Calculate(0, -1, 1, PString(), PString()).kind, MerkmalParser::kindNone);
  // None of the parses above succeeded, so 1 was never given out as a handle.
  EXPECT_EQ(parser.Calculate(1, -1, 1, PString(), PString()).kind, MerkmalParser::kindNone);
}

}  // namespace
