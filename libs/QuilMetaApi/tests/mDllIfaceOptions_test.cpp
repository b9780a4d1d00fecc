// Option page lists and the batch export page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "dllifaceTestSupport.h"

// Each case works on a copy of LIST (and of the case's WITH and WITH2 where it has them), checks
// its answers and compares the list, or the tree the case names, with its OUT (null: the list is
// unchanged).
TEST(mDllIfaceOptionPageListBaseC, PageListCases) {
  // Shared by the whole table. The cases change copies, so the IN parts can still be compared with
  // afterwards.
  metaFixtureC fixture(dllifaceCases("pagelists.psx"));
  using listT = const mDllIfaceOptionPageListBaseC&;
  using pageT = const mDllIfaceOptionPageC&;
  struct caseS {
    const char* name;
    // The case's fixture entry with WITH/WITH2/OUT, or null.
    const char* fixtureCase;
    // with and with2 are views without node when the case has no fixture entry or the entry lacks
    // that part.
    std::function<void(listT list, pageT with, pageT with2)> run;
    // Whether OUT is the WITH tree afterwards rather than the list.
    bool outIsWith = false;
  };
  const caseS cases[] = {
      {"findPage in small letters", nullptr,
       [](listT list, pageT, pageT) {
         // Page ids are found without regard to case, and an empty id finds no page, even if asked
         // for directly as in hasPage("").
         EXPECT_EQ(list.findPage("optpagebatchexport").getThis(), list.getItemNode(0));
         EXPECT_TRUE(list.hasPage("GENERAL"));
         EXPECT_FALSE(list.findPage("missing").isValidObj());
         EXPECT_FALSE(list.hasPage(""));
       }},
      {"addPageIfMissing in other case", "ADDIFMISSING_CASE",
       [](listT list, pageT with, pageT) { EXPECT_FALSE(list.addPageIfMissing(with)); }},
      {"addPageIfMissing with an empty or no ID", "ADDIFMISSING_EMPTY_ID",
       [](listT list, pageT with, pageT with2) {
         // An empty ID and an absent one are refused alike by addPageIfMissing and mergePage, and
         // so is a view without node. None of the calls may report success.
         EXPECT_FALSE(list.addPageIfMissing(with));
         EXPECT_FALSE(list.addPageIfMissing(with2));
         EXPECT_FALSE(list.mergePage(with));
         EXPECT_FALSE(list.mergePage(with2));
         EXPECT_FALSE(list.addPageIfMissing(mDllIfaceOptionPageC()));
       }},
      {"addPageIfMissing names new pages by their ID", "ADDIFMISSING_NEW",
       [](listT list, pageT with, pageT with2) {
         // The list starts with two pages, so the new ones land at index 2 and 3. The second call
         // with with2 finds its ID already there and returns false.
         EXPECT_TRUE(list.addPageIfMissing(with));
         EXPECT_TRUE(list.addPageIfMissing(with2));
         EXPECT_FALSE(list.addPageIfMissing(with2));
         EXPECT_EQ(keyOf(list.getItemNode(2)), "my page");
         // The key holds a blank, so the node's text by itself is written with the mark and in
         // quotes, and the page's children are not part of it.
         std::string alone;
         EXPECT_EQ(store().appendNodeText(list.getItemNode(2), &alone), 0u);
         EXPECT_EQ(alone, "#K\"my page\"");
         EXPECT_EQ(keyOf(list.getItemNode(3)), "OPT.PAGE");
         EXPECT_EQ(list.findPage("my PAGE").getThis(), list.getItemNode(2));
       }},
      {"delPage of an absent id", nullptr,
       [](listT list, pageT, pageT) { EXPECT_FALSE(list.delPage("absent")); }},
      {"delPage", "DELPAGE",
       [](listT list, pageT, pageT) {
         // The second call uses another spelling and still finds nothing, so no page that differs
         // by case alone is left behind.
         EXPECT_TRUE(list.delPage("General"));
         EXPECT_FALSE(list.delPage("general"));
       }},
      {"addPage", "ADDPAGE",
       [](listT list, pageT, pageT) {
         // "GENERAL" is met in the list and the existing page at index 1 comes back. That the page
         // "new" then gets index 2 shows that this call appended nothing.
         EXPECT_EQ(list.addPage("GENERAL", "ignored").getThis(), list.getItemNode(1));
         mDllIfaceOptionPageC made = list.addPage("new", "New page");
         EXPECT_EQ(made.getThis(), list.getItemNode(2));
       }},
      {"mergePage adds the missing definitions", "MERGEPAGE",
       [](listT list, pageT with, pageT) { EXPECT_TRUE(list.mergePage(with)); }},
      {"mergePages", "MERGEPAGES",
       [](listT list, pageT with, pageT) {
         // For this case WITH holds a list of pages, not a page, so the node is viewed again as a
         // list. An argument without node gives false.
         EXPECT_TRUE(list.mergePages(mDllIfaceOptionPageListBaseC(with, 0)));
         EXPECT_FALSE(list.mergePages(mDllIfaceOptionPageListBaseC()));
       }},
      {"applyValuesTo gives the list's values to the page", "APPLYVALUESTO",
       [](listT list, pageT with, pageT) {
         // The values go from the list to the page, so the closing true of this entry makes the
         // loop compare WITH with OUT and expect the list unchanged.
         EXPECT_TRUE(list.applyValuesTo(with));
         EXPECT_FALSE(list.applyValuesTo(mDllIfaceOptionPageC()));
       },
       true},
      {"takeValuesFrom gives the page's values to the list", "TAKEVALUESFROM",
       [](listT list, pageT with, pageT) { EXPECT_TRUE(list.takeValuesFrom(with)); }},
      {"applyValuesToAll", "APPLYVALUESTOALL",
       [](listT list, pageT with, pageT) {
         EXPECT_TRUE(list.applyValuesToAll(mDllIfaceOptionPageListBaseC(with, 0)));
         EXPECT_FALSE(list.applyValuesToAll(mDllIfaceOptionPageListBaseC()));
       },
       true},
      {"addPagesIfMissing of the list itself adds nothing", nullptr,
       [](listT list, pageT, pageT) {
         // The answer is true although nothing is added: it tells that there was a list to go
         // through, whereas addPageIfMissing tells whether a page was added.
         EXPECT_TRUE(list.addPagesIfMissing(list));
         EXPECT_FALSE(list.addPagesIfMissing(mDllIfaceOptionPageListBaseC()));
       }},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    metaObjectC listTree = fixture.input("LIST");
    metaTreePtrT with = nullptr;
    metaTreePtrT with2 = nullptr;
    // Without a fixture entry both pointers stay null, and the case gets two views without node.
    if (c.fixtureCase) {
      metaObjectC entry(fixture.caseNode(c.fixtureCase), false);
      if (metaTreePtrT w = entry.findAttr("WITH")) {
        // The part inside WITH is copied, so a case may change it while the fixture's own tree
        // stays as read.
        EXPECT_EQ(store().copyNode(metaops::firstChild(w), &with), 0u);
      }
      if (metaTreePtrT w = entry.findAttr("WITH2")) {
        EXPECT_EQ(store().copyNode(metaops::firstChild(w), &with2), 0u);
      }
    }
    // These two objects take over the copies made above and release them at the end of each pass,
    // after the views given to run are no longer in use. Without them the copies would leak.
    metaObjectC withTree(with, true);
    metaObjectC with2Tree(with2, true);
    const mDllIfaceOptionPageListBaseC list(listTree.getThis(), 0);
    c.run(list, mDllIfaceOptionPageC(with, 0), mDllIfaceOptionPageC(with2, 0));
    // An entry may bring a WITH but no OUT. The list is then compared with its own IN, that is, it
    // has to be unchanged.
    const bool hasOut = c.fixtureCase && metaObjectC(fixture.caseNode(c.fixtureCase), false).hasAttr("OUT");
    if (c.outIsWith) {
      EXPECT_TRUE(sameTree(with, fixture.expected(c.fixtureCase)));
      // When the values flow out of the list, the list itself is the source and must come through
      // unaltered.
      EXPECT_TRUE(sameTree(list, fixture.part("LIST", "IN")));
    } else {
      EXPECT_TRUE(sameTree(list, hasOut ? fixture.expected(c.fixtureCase) : fixture.part("LIST", "IN")));
    }
  }
}

TEST(mDllBatchExportPageC, BatchSettings) {
  metaFixtureC fixture(dllifaceCases("pagelists.psx"));
  {
    metaObjectC bare = fixture.input("BARE_OPTIONS");
    // Options without the batch page answer 0 for both settings. The comparison with OUT then
    // covers what these reads leave in the tree.
    EXPECT_EQ(mDllBatchExportPageC::getBatchMode(mDllIfaceOptionsC(bare.getThis(), 0)), 0);
    EXPECT_EQ(mDllBatchExportPageC::getBatchRestartLimit(mDllIfaceOptionsC(bare.getThis(), 0)), 0);
    EXPECT_TRUE(sameTree(bare, fixture.expected("BARE_OPTIONS")));
  }
  metaObjectC format = fixture.input("ADDTOOPTIONS_TWICE");
  const mOutFormatItemC output(format.getThis(), 0);
  // Called twice on the same output, once here and once below. The tree is compared after the
  // second call, so a repetition has to fit the same expected result.
  mDllBatchExportPageC::addToOptions(output);
  const mDllIfaceOptionsC options = output.getOptions();
  // The limit is 100 once the page is there, as against the 0 of the bare options above; the mode
  // is 0 in both.
  EXPECT_EQ(mDllBatchExportPageC::getBatchRestartLimit(options), 100);
  EXPECT_EQ(mDllBatchExportPageC::getBatchMode(options), 0);
  mDllBatchExportPageC::addToOptions(output);
  EXPECT_TRUE(sameTree(format, fixture.expected("ADDTOOPTIONS_TWICE")));
  const mDllIfaceLocalOptionPagesC pages = options.getTransferOptions();
  EXPECT_EQ(pages.countItems(), 2);
  EXPECT_EQ(pages.findPage(mDllBatchExportPageC::getPageId()).getThis(), pages.getItemNode(0));

  // A page that has an "ID" is left as it is; the values are truncated toward zero.
  mDllIfaceOptionPageC first = pages.findPage("OPTPAGEBATCHEXPORT");
  // The two values tell the conversions apart: 99.9 gives 99, where rounding to nearest would give
  // 100, and -1.5 gives -1, where rounding down would give -2.
  first.getOption("batchrestartlimit").setValue(99.9);
  first.getOption("batchmode").setValue(-1.5);
  // The text is taken before and after a batch page object is built over the page, which shows
  // that the changed settings are not put back to their defaults.
  const mzComStringC before = first.toText();
  (void)mDllBatchExportPageC(first, 0);
  EXPECT_EQ(first.toText().toStdString(), before.toStdString());
  EXPECT_EQ(mDllBatchExportPageC::getBatchRestartLimit(options), 99);
  EXPECT_EQ(mDllBatchExportPageC::getBatchMode(options), -1);
  // There is no answer to check; the call just has to return for an output without node.
  mDllBatchExportPageC::addToOptions(mOutFormatItemC());
}
