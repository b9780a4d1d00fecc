// The reading forms the CAD link builders call: a text upper-cased in place, a variant compared
// with an integer, an entry's "VAL" text with a default.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "metaTestSupport.h"

namespace {

// Converts to UTF-8 so that every row can be compared, and printed on failure, as a std::string.
std::string text(const mzComStringC& value) { return metaops::utf8(value); }
std::string flag(bool value) { return value ? "true" : "false"; }

TEST(readingForms, UpperCaseInPlaceIntegerTestAndValueWithDefault) {
  metaFixtureC fixture("readings.psx");
  const metaObjectC entries = fixture.input("ENTRIES");
  const mExtAttrListC list(entries.getThis(), false);
  // Looks an entry up by name and views its node as a value entry. It refers to list, and the rows
  // below refer to it, so both must stay in scope until the loop has run.
  auto entry = [&](const char* name) {
    return mExtAttrValC(list.getExtAttr(mzComStringC(name)).getThis(), false);
  };
  // read is a function, so a row's value is worked out in the loop and not while the table is
  // built.
  struct caseS {
    const char* name;
    std::function<std::string()> read;
    const char* expected;
  };
  const caseS cases[] = {
      {"upper case in place",
       [] {
         mzComStringC name("iso 4762 m8");
         // Bound to a reference so that the addresses can be compared: equal ones prove that name
         // itself was changed and returned. A conversion into another object would end in "(a
         // copy)" and fail the row.
         mzComStringC& same = name.toUpperInPlace();
         return text(name) + (&same == &name ? " (itself)" : " (a copy)");
       },
       "ISO 4762 M8 (itself)"},
      {"upper case of an empty text",
       [] {
         mzComStringC empty;
         return text(empty.toUpperInPlace());
       },
       ""},
      {"an integer equal", [] { return flag(mzComVariantC(1).testValue(1)); }, "true"},
      {"an integer other", [] { return flag(mzComVariantC(2).testValue(1)); }, "false"},
      {"a negative integer", [] { return flag(mzComVariantC(-1).testValue(-1)); }, "true"},
      {"an empty variant is not 0", [] { return flag(mzComVariantC().testValue(0)); }, "false"},
      {"a text of the number is not the number", [] { return flag(mzComVariantC("1").testValue(1)); },
       "false"},
      {"a set VAL", [&] { return text(entry("set").getValOr(mzComStringC("dflt"))); }, "Oberflaeche"},
      {"an empty VAL", [&] { return text(entry("empty").getValOr(mzComStringC("dflt"))); }, "dflt"},
      {"a missing VAL", [&] { return text(entry("missing").getValOr(mzComStringC("dflt"))); }, "dflt"},
      {"an empty default", [&] { return text(entry("empty").getValOr(mzComStringC())); }, ""},
      {"a view without node", [] { return text(mExtAttrValC().getValOr(mzComStringC("dflt"))); }, "dflt"},
  };
  for (const caseS& c : cases) EXPECT_EQ(c.read(), c.expected) << c.name;
  // Must follow the loop: by then the row "a missing VAL" has read this entry, so a VAL added by
  // that read would show here.
  EXPECT_FALSE(mExtAttrBaseC(entry("missing").getThis(), false).hasAttr(mzComStringC("VAL")))
      << "reading with a default adds no VAL";
}

}  // namespace
