// The ini model: entry and section lookups.
#include <gtest/gtest.h>

#include "QuilMetaApi/dlliface/mIni.h"
#include "dllifaceTestSupport.h"

// Checks lookups by key in lists of ini entries and sections, using trees loaded from a fixture.
// Text lookups report through a separate state whether the key exists, while the variant with a
// default folds that into its result. Later checks compare nodes, so a lookup must give the listed
// item itself.
TEST(mIniEntriesC, LookupCases) {
  metaFixtureC fixture(dllifaceCases("ini.psx"));
  metaObjectC tree = fixture.input("ENTRIES");
  const mIniEntriesC entries(tree.getThis(), 0);
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  struct caseS {
    const char* key;
    const char* text;
    bool found;
    const char* withDefault;
  };
  // Keys match regardless of case. EMPTY and bare exist without a text, so they count as found and
  // give "" instead of the default; only the absent key yields "default".
  const caseS cases[] = {
      {"color", "blue", true, "blue"}, {"Color", "blue", true, "blue"},   {"EMPTY", "", true, ""},
      {"bare", "", true, ""},          {"missing", "", false, "default"},
  };
  for (const caseS& c : cases) {
    EXPECT_EQ(entries.getEntryText(c.key, state).toStdString(), c.text) << c.key;
    // The state is shared by all rows, so "missing", which follows four found keys, must have it
    // reset by the lookup.
    EXPECT_EQ(state == metaObjectVirtualDataBaseC::attrFound, c.found) << c.key;
    EXPECT_EQ(entries.getEntryTextDef(c.key, "default").toStdString(), c.withDefault) << c.key;
  }
  EXPECT_EQ(entries.getEntry("COLOR").getThis(), entries.getItem(1).getThis());
  EXPECT_FALSE(entries.getEntry("missing").isValidObj());

  metaObjectC bare = fixture.input("NO_ENTRIES");
  const mIniEntriesC empty(bare.getThis(), 0);
  EXPECT_EQ(empty.countItems(), 0);
  EXPECT_TRUE(empty.getEntryText("x", state).isEmpty());
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  EXPECT_EQ(empty.getEntryTextDef("x", "d").toStdString(), "d");
  EXPECT_FALSE(mIniEntriesC().getEntry("x").isValidObj());

  metaObjectC ini = fixture.input("SECTIONS");
  const mIniSectionsC sections(ini.getThis(), 0);
  EXPECT_EQ(sections.getSection("main").getThis(), sections.getItem(2).getThis());
  // The lookup ignores case, but the name comes back as stored.
  EXPECT_EQ(sections.getSection("Other").getName().toStdString(), "other");
  EXPECT_FALSE(sections.getSection("none").isValidObj());
  EXPECT_TRUE(mIniEntryC(entries.getItem(0).getThis(), 0).isValidClass());
  EXPECT_FALSE(mIniEntryC(sections.getItem(0).getThis(), 0).isValidClass());
}
