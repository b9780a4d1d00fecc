/*
 * Pins the node names made from part names, by a table of inputs and exact results.
 */
#include "translators/jt/partNodeName.h"

#include <gtest/gtest.h>

namespace {

// The cut counts UTF-16 units of the input, before the underscore is added, so a result can have
// 17. Fifteen letters and a surrogate pair make 17 units; a cut at 16 would split the pair, so the
// half left over is dropped too.
TEST(makePartNodeName, CutsToSixteenCharactersPutsAnUnderscoreInFrontAndReplacesForbiddenOnes) {
  const struct {
    QString name;
    QString expected;
  } cases[] = {
      {"Flange: M8 <left>|x", "_Flange_ M8 _left"},
      {"a/b?c", "_a_b_c"},
      {"abcdefghijklmnop", "_abcdefghijklmnop"},
      {"abcdefghijklmnopq", "_abcdefghijklmnop"},
      {"a\\b>c", "_a\\b_c"},
      {"", "_"},
      {"::::", "_____"},
      {QString("abcdefghijklmno") + QChar(0xD83D) + QChar(0xDE00), "_abcdefghijklmno"},
      {QString::fromUtf8("Müller-Öse"), QString::fromUtf8("_Müller-Öse")},
  };
  for (const auto& c : cases) EXPECT_EQ(makePartNodeName(c.name), c.expected) << c.name.toStdString();
}

}  // namespace
