// Option pages: building one, the lookups and the combining operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "dllifaceTestSupport.h"

namespace {

// Copies the list in its own order into standard strings, so that a whole answer can be compared
// with one vector; an empty list gives an empty vector.
std::vector<std::string> texts(const pageMemC<mzComStringC>& list) {
  std::vector<std::string> out;
  for (uint32_t k = 0; k < list.count(); ++k) out.push_back(list[k].toStdString());
  return out;
}

// Hands the new node back raw. The caller below passes it straight to appendItem and keeps no
// pointer to it. A failed creation is recorded here as a test failure without ending the test.
metaTreePtrT newInt(int32_t value) {
  metaTreePtrT node = nullptr;
  EXPECT_EQ(store().newIntNode(value, &node), 0u);
  return node;
}

}  // namespace

// The tree is built by the add functions and setters alone and then has to equal the root of
// page.psx.
TEST(mDllIfaceOptionPageC, BuildsADetachedPage) {
  dllifaceFileC expected("page.psx");
  // page is a view on held's node. held is declared first and so destroyed last, which keeps the
  // node in place for as long as page and the item views are used.
  metaObjectC held = metaObjectVirtualDataBaseC::create(mDllIfaceOptionPageC::getClassKey(), true);
  const mDllIfaceOptionPageC page(held.getThis(), 0);
  page.setId("OPTPAGETEST");
  page.setDesc("Test options");
  page.setPriority(1);
  (void)page.addGroup("general");
  (void)page.addGroup("output");

  // The type is defined on the page itself, with "strsel" as its own TYP. The option "unit" below
  // names "unitchoice" as its type, so its kind can be told only by way of this definition.
  mDllIfaceOptTypeC unitChoice = page.addType("unitchoice");
  unitChoice.setTyp("strsel");
  unitChoice.setDesc("Unit");
  (void)unitChoice.getChoices().addStrItem("mm");
  (void)unitChoice.getChoices().addStrItem("inch");

  mDllIfaceOptItemC tolerance = page.addOption("tolerance");
  tolerance.setDesc("Tolerance");
  tolerance.setTyp("dbl");
  tolerance.setGroup("general");
  tolerance.setValue(0.01);
  mDllIfaceOptItemC unit = page.addOption("unit");
  unit.setDesc("Model unit");
  unit.setTyp("unitchoice");
  unit.setGroup("general");
  unit.setTextValue("mm");
  mDllIfaceOptItemC mode = page.addOption("mode");
  mode.setDesc("Output mode");
  mode.setTyp("intsel");
  mode.setGroup("output");
  mode.setValue(1);
  // The choices of the "intsel" option are integer nodes, here 0, 1 and 2, where the "strsel" type
  // above gets texts through addStrItem.
  for (int32_t choice = 0; choice < 3; ++choice) (void)mode.getChoices().appendItem(newInt(choice));
  (void)mode.getDepInfos().addDep("tolerance");
  mDllIfaceOptItemC outdir = page.addOption("outdir");
  outdir.setDesc("Output folder");
  outdir.setTyp("dir");
  outdir.setGroup("output");
  outdir.setTextValue("/tmp/out");
  outdir.setFnrq(1);

  EXPECT_TRUE(sameTree(page, expected.root()));
  // Three ways to an answer: "unit" is text because its type "unitchoice" leads to "strsel",
  // "outdir" because "dir" is itself a text type, and "mode" is not text because "intsel" holds a
  // number.
  EXPECT_TRUE(page.isTextOption("unit"));
  EXPECT_TRUE(page.isTextOption("outdir"));
  EXPECT_FALSE(page.isTextOption("mode"));
  // The exact comparison expects the very double back that was set, without rounding.
  EXPECT_EQ(page.getOption("tolerance").getValue(), 0.01);
  EXPECT_EQ(page.getOption("unit").getTextValue().toStdString(), "mm");
}

// Typed fields: each kind of value is read and written only as that kind.
TEST(mDllIfaceOptItemC, ValueKindsAndTypeTests) {
  metaFixtureC fixture(dllifaceCases("builds.psx"));
  metaObjectC held = fixture.input("TEXT_ITEM");
  const mDllIfaceOptItemC item(held.getThis(), 0);
  // Starts as attrFound, so the attrNotFound below can only come from getValue having written it.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  EXPECT_EQ(item.getValue(state), 0.0);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  // The item holds a text. Reading it as a number gave 0.0 and attrNotFound, and writing the
  // number 5 has to leave the text "text" as it was.
  item.setValue(5);
  EXPECT_EQ(item.getTextValue(state).toStdString(), "text");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  EXPECT_TRUE(item.hasKnownType());
  EXPECT_TRUE(item.isTextType());

  // known is the answer expected both from hasKnownType on the item and from the static
  // isKnownTypeName on the bare name; text is the answer of isTextType.
  struct typS {
    const char* typ;
    bool known;
    bool text;
  };
  // The last row holds the limits: "STR" is unknown although "str" is known, so type names are
  // compared with regard to case; an empty name is unknown; and "unitchoice" is unknown because an
  // item alone does not look at the types of a page.
  const typS types[] = {{"int", true, false},    {"str", true, true},       {"dbl", true, false},
                        {"intsel", true, false}, {"strsel", true, true},    {"file", true, true},
                        {"bool", true, false},   {"compound", true, false}, {"dir", true, true},
                        {"STR", false, false},   {"", false, false},        {"unitchoice", false, false}};
  for (const typS& t : types) {
    item.setTyp(t.typ);
    EXPECT_EQ(item.hasKnownType(), t.known) << t.typ;
    EXPECT_EQ(item.isTextType(), t.text) << t.typ;
    EXPECT_EQ(mDllIfaceOptBaseC::isKnownTypeName(t.typ), t.known) << t.typ;
  }
  EXPECT_TRUE(item.delAttr("TYP"));
  EXPECT_FALSE(item.hasTyp());
  EXPECT_FALSE(item.hasKnownType());
  // Asked a second time after hasKnownType, to show that the type test did not append the "TYP" it
  // was looking for.
  EXPECT_FALSE(item.hasTyp());
}

// The lookup and combining table over lookups.psx. Each case works on a copy of PAGE (and of
// OTHER), checks its answers and compares the page with the case's OUT (null: unchanged; "":
// the case checks the page itself).
TEST(mDllIfaceOptionPageC, LookupAndCombiningCases) {
  metaFixtureC fixture(dllifaceCases("lookups.psx"));
  using pageT = const mDllIfaceOptionPageC&;
  // run is a std::function and not a plain function pointer because the mergedWith and assignFrom
  // cases capture fixture to fetch further trees.
  struct caseS {
    const char* name;
    std::function<void(pageT page, pageT other)> run;
    const char* out;
  };
  const caseS cases[] = {
      {"getOption in capitals",
       [](pageT page, pageT) {
         // Lookups ignore case but compare the whole name: "BATCHMODE" finds "batchmode", which
         // keeps its stored spelling, while "batch" finds nothing.
         EXPECT_EQ(page.getOption("BATCHMODE").getId().toStdString(), "batchmode");
         EXPECT_TRUE(page.hasOption("BatchMode"));
         EXPECT_FALSE(page.hasOption("batch"));
         EXPECT_FALSE(page.getOption("missing").isValidObj());
         EXPECT_EQ(page.getType("COUNT").getTyp().toStdString(), "int");
         EXPECT_TRUE(page.hasGroup("SIZE"));
         // "size" is a group of this page, so the answer shows that types and groups are looked up
         // apart from each other.
         EXPECT_FALSE(page.hasType("size"));
       },
       nullptr},
      {"addOption twice in other case",
       [](pageT page, pageT) {
         mDllIfaceOptItemC first = page.addOption("Quality");
         mDllIfaceOptItemC second = page.addOption("QUALITY");
         // The second call meets "Quality" in spite of the capitals and hands back the same node
         // instead of appending another option.
         EXPECT_EQ(first.getThis(), second.getThis());
         // The page has "dup" at index 1 and "DUP" at index 2. "dUp" would meet both, and the
         // first in the list wins.
         EXPECT_EQ(page.addOption("dUp").getThis(), page.getOptItems().getItem(1).getThis());
       },
       "ADDOPTION_TWICE"},
      {"delOption removes the first match only",
       [](pageT page, pageT) {
         // "DUP" matches "dup" too when case is ignored, so the earlier "dup" is the one that
         // goes, not the option spelled exactly like the argument.
         EXPECT_TRUE(page.delOption("DUP"));
         EXPECT_FALSE(page.delOption("missing"));
       },
       "DELOPTION_FIRST"},
      {"delType and delGroup",
       [](pageT page, pageT) {
         EXPECT_TRUE(page.delType("UNITCHOICE"));
         EXPECT_TRUE(page.delGroup("Size"));
         // After delGroup("Size") nothing is left that "size" could meet, so the second call has
         // nothing to delete.
         EXPECT_FALSE(page.delGroup("size"));
       },
       "DELTYPE_DELGROUP"},
      {"item queries",
       [](pageT page, pageT) {
         // "size" and "Size" count as two names here. The answer agrees with the groups the
         // options carry, in option order and each once: batchmode has "size", unit has "Size".
         EXPECT_EQ(texts(page.getGroupNames()), (std::vector<std::string>{"size", "", "Size"}));
         EXPECT_EQ(texts(page.getOptionNames()),
                   (std::vector<std::string>{"batchmode", "dup", "DUP", "unit", "n"}));
         EXPECT_EQ(texts(page.getOptionNamesOfGroup("size")),
                   (std::vector<std::string>{"batchmode", "DUP", "n"}));
         // Filtering by group respects case, unlike hasGroup, which finds "SIZE" on this same
         // page.
         EXPECT_TRUE(texts(page.getOptionNamesOfGroup("SIZE")).empty());
         pageMemC<mDllIfaceOptItemC> ofGroup = page.getOptionsOfGroup("Size");
         // Guards the index below. A failing ASSERT leaves just this lambda, so the loop still
         // compares the tree and goes on to the next case.
         ASSERT_EQ(ofGroup.count(), 1u);
         EXPECT_EQ(ofGroup[0].getThis(), page.getOption("unit").getThis());
       },
       nullptr},
      {"isTextOption through a page type",
       [](pageT page, pageT) {
         EXPECT_TRUE(page.isTextOption("UNIT"));
         EXPECT_FALSE(page.isTextOption("n"));
         EXPECT_FALSE(page.isTextOption("batchmode"));
         EXPECT_FALSE(page.isTextOption("missing"));
       },
       nullptr},
      {"findDep with regard to case",
       [](pageT page, pageT) {
         const mDllIfaceOptDepInfoListC deps = page.getOption("n").getDepInfos();
         // Dependencies are told apart by case, unlike options: the list holds both "Unit", at
         // index 1, and "unit", while "UNIT" is not found.
         EXPECT_EQ(deps.findDep("Unit").getThis(), deps.getItemNode(1));
         EXPECT_FALSE(deps.hasDep("UNIT"));
         EXPECT_TRUE(deps.hasDep("unit"));
         // "UNIT" equals neither entry and is appended at index 2; the repeated call then finds it
         // and returns the same node.
         mDllIfaceOptDepInfoC added = deps.addDep("UNIT");
         EXPECT_EQ(added.getThis(), deps.getItemNode(2));
         EXPECT_EQ(deps.addDep("UNIT").getThis(), added.getThis());
       },
       "ADDDEP_OTHER_CASE"},
      {"takeValues skips another TYP case, items without value and without counterpart",
       [](pageT page, pageT other) { page.takeValues(other); }, "TAKEVALUES"},
      {"addMissingDefinitions keeps this page's values",
       [](pageT page, pageT other) { page.addMissingDefinitions(other); }, "ADDMISSING"},
      {"mergedWith leaves the page unchanged",
       [&fixture](pageT page, pageT other) {
         mDllIfaceOptionPageC merged = page.mergedWith(other);
         // The result is a tree of its own without parent, and it has to equal what
         // addMissingDefinitions makes of the page in place.
         EXPECT_EQ(merged.getParent(), nullptr);
         EXPECT_TRUE(sameTree(merged, fixture.expected("ADDMISSING")));
       },
       nullptr},
      {"assignFrom copies the other page",
       [&fixture](pageT page, pageT other) {
         page.assignFrom(other);
         EXPECT_TRUE(sameTree(page, other));
         // other must still match its fixture after the call, so its content is copied and not
         // moved out of it.
         EXPECT_TRUE(sameTree(other, fixture.part("OTHER", "IN")));
       },
       ""},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    metaObjectC pageTree = fixture.input("PAGE");
    metaObjectC otherTree = fixture.input("OTHER");
    const mDllIfaceOptionPageC page(pageTree.getThis(), 0);
    const mDllIfaceOptionPageC other(otherTree.getThis(), 0);
    c.run(page, other);
    // A non-null but empty out means that the case has done its own comparison. Null goes on to
    // the line below and is compared with the unchanged PAGE.
    if (c.out && !*c.out) continue;
    EXPECT_TRUE(sameTree(page, c.out ? fixture.expected(c.out) : fixture.part("PAGE", "IN")));
  }
}

// A failed lookup still changes such a page: the missing item list is appended, so getOption is
// not a pure read.
TEST(mDllIfaceOptionPageC, GetOptionOnAPageWithoutItemsAppendsTheList) {
  metaFixtureC fixture(dllifaceCases("lookups.psx"));
  metaObjectC tree = fixture.input("GETOPTION_NO_ITEMS");
  const mDllIfaceOptionPageC page(tree.getThis(), 0);
  EXPECT_FALSE(page.getOption("batchmode").isValidObj());
  EXPECT_TRUE(sameTree(page, fixture.expected("GETOPTION_NO_ITEMS")));
}

// A missing option is no text option, even when the page has a text type without "ID" (which an
// empty "TYP" read from the missing item would meet).
TEST(mDllIfaceOptionPageC, IsTextOptionOfAMissingOption) {
  metaFixtureC fixture(dllifaceCases("builds.psx"));
  metaObjectC tree = fixture.input("TYPE_WITHOUT_ID");
  const mDllIfaceOptionPageC page(tree.getThis(), 0);
  EXPECT_FALSE(page.isTextOption("missing"));
  // The counter-check on the same page: "x" does answer true, so the false above does not come
  // from a page without text options.
  EXPECT_TRUE(page.isTextOption("x"));
}

// Default-built views have no node. Queries on them answer zero, false or empty, and the add
// functions return views that are invalid in turn, so calls can be chained without a test after
// each step.
TEST(mDllIfaceOptionPageC, ViewsWithoutNodeAnswerEmpty) {
  const mDllIfaceOptionPageC none;
  EXPECT_EQ(none.hasId(), 0);
  EXPECT_TRUE(none.getId().isEmpty());
  EXPECT_FALSE(none.addOption("a").isValidObj());
  EXPECT_FALSE(none.addType("a").isValidObj());
  EXPECT_FALSE(none.addGroup("a").isValidObj());
  EXPECT_FALSE(none.delOption("a"));
  EXPECT_FALSE(none.isTextOption("a"));
  EXPECT_EQ(none.getGroupNames().count(), 0u);
  EXPECT_FALSE(none.mergedWith(none).isValidObj());
  EXPECT_FALSE(mDllIfaceOptDepInfoListC().addDep("a").isValidObj());
  const mDllIfaceOptItemC item;
  // There is no node to write to, so the value is dropped, as hasValue shows.
  item.setValue(1);
  EXPECT_FALSE(item.hasValue());
  EXPECT_FALSE(item.getValueElement().isValidObj());
}
