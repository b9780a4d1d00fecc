// The 2D generation: the names of view layouts, sheet sizes and draft files as tables, and
// figures of neutral-model fixtures drawn by the figure handler on the stand-in's draft sheet, the
// saved draft compared with the expected sheets.
#include "solidedge/segen2d.h"

#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>
#include <string>

#include "QuilCadComm/userMessages.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "translator/translatorQuery.h"
#include "translatorTestSupport.h"

// The English catalog of the test program's module (data/secomtools_tests_en.ts).
extern const mzComResourceTableS segen2dTestCatalog;

namespace {

using namespace segen2d;

// Both families share the codes 0 to 4, with the flag choosing the family, and a code past 4 gives
// "Unbekannt". The last row passes the largest uint32_t, so a lookup that narrowed the code to a
// signed number would meet -1 here. In the DIN family only code 4 carries the prefix "DIN".
TEST(segen2dNames, SheetSizesAndViewLayoutsByTheirCodes) {
  struct sheetS {
    bool ansi;
    uint32_t code;
    const char* text;
  };
  const sheetS sheets[] = {
      {true, 0, "Format A"},
      {true, 1, "Format B"},
      {true, 2, "Format C"},
      {true, 3, "Format D"},
      {true, 4, "Format E"},
      {true, 5, "Unbekannt"},
      {false, 0, "A0"},
      {false, 1, "A1"},
      {false, 2, "A2"},
      {false, 3, "A3"},
      {false, 4, "DIN A4"},
      {false, 5, "Unbekannt"},
      {true, 0xFFFFFFFFu, "Unbekannt"},
  };
  for (const sheetS& s : sheets)
    EXPECT_EQ(sheetFormatName(s.ansi, s.code).toStdString(), s.text) << s.ansi << " " << s.code;

  struct layoutS {
    int32_t number;
    const char* text;
  };
  // The framed layouts form four blocks of five, in which the number less the block's first number
  // is the sheet code: ANSI from 13 and 19, DIN from 25 and 31. So 27 is 27 - 25 = 2, DIN "A2",
  // and 23 is 23 - 19 = 4, "Format E". The numbers between the blocks (18, 24, 30), 12 and those
  // outside the range give "Viewnr" and the number. The texts with \xfc are split in two literals
  // because a hex escape runs on over every hex digit, and the "c" that follows is one.
  const layoutS layouts[] = {
      {0, "Vorne Z"},
      {1, "Hinten -Z"},
      {2, "Rechts X"},
      {3, "Links -X"},
      {4, "Oben Y"},
      {5, "Unten -Y"},
      {6, "Isometrisch"},
      {7, "Unbekannt"},
      {8, "3 Projektionsansichten (EU)"},
      {9, "3 Projektionsansichten (US)"},
      {10, "6 Projektionsansichten (EU)"},
      {11, "6 Projektionsansichten (US)"},
      {12, "Viewnr 12"},
      {13, "3 Ansichten + Isometrie im Rahmen (ANSI) Format A"},
      {15, "3 Ansichten + Isometrie im Rahmen (ANSI) Format C"},
      {17, "3 Ansichten + Isometrie im Rahmen (ANSI) Format E"},
      {18, "Viewnr 18"},
      {19,
       "3 Ansichten + St\xfc"
       "ckliste im Rahmen (ANSI) Format A"},
      {23,
       "3 Ansichten + St\xfc"
       "ckliste im Rahmen (ANSI) Format E"},
      {24, "Viewnr 24"},
      {25, "3 Ansichten + Isometrie im Rahmen (DIN) A0"},
      {27, "3 Ansichten + Isometrie im Rahmen (DIN) A2"},
      {29, "3 Ansichten + Isometrie im Rahmen (DIN) DIN A4"},
      {30, "Viewnr 30"},
      {31,
       "3 Ansichten + St\xfc"
       "ckliste im Rahmen (DIN) A0"},
      {35,
       "3 Ansichten + St\xfc"
       "ckliste im Rahmen (DIN) DIN A4"},
      {36, "Viewnr 36"},
      {-1, "Viewnr -1"},
  };
  for (const layoutS& l : layouts) EXPECT_EQ(viewLayoutName(l.number).toStdString(), l.text) << l.number;
}

// The short-line rule at its threshold: a length of exactly 1e-6 is left out, the next larger
// double is drawn (the figure cases cannot reach the threshold exactly after the sheet's move).
TEST(segen2dShortLines, ALengthOfExactlyOneMicrometreIsLeftOut) {
  EXPECT_TRUE(segen2d::isTooShortToDraw(1e-6));
  // nextafter gives the neighbouring double in the direction of its second argument, so this is
  // the largest value below the threshold. Together with the exact value and the neighbour above,
  // it fixes the comparison as "less than or equal".
  EXPECT_TRUE(segen2d::isTooShortToDraw(std::nextafter(1e-6, 0.0)));
  EXPECT_TRUE(segen2d::isTooShortToDraw(0.0));
  EXPECT_FALSE(segen2d::isTooShortToDraw(std::nextafter(1e-6, 1.0)));
  EXPECT_FALSE(segen2d::isTooShortToDraw(1.1e-6));
}

// A drawing without ANSICHTNO takes layout 0, "Vorne Z", and one without NAME gives a file name of
// layout and extension alone. The parts are joined with nothing between them.
TEST(segen2dNames, TheDraftFileNameJoinsNameLayoutAndExtension) {
  struct caseS {
    const char* drawing;
    const char* name;
  };
  // The third case has four backslashes in the source, two in the parsed text and one in the name.
  // The name is not cleaned of path separators: both the slash and the backslash come through.
  const caseS cases[] = {
      {"DRAWING( NAME(\"flange\") )", "flangeVorne Z.dft"},
      {"DRAWING( NAME(\"flange\") ANSICHTNO(27) )", "flange3 Ansichten + Isometrie im Rahmen (DIN) A2.dft"},
      {"DRAWING( NAME(\"a/b\\\\c\") ANSICHTNO(36) )", "a/b\\cViewnr 36.dft"},
      {"DRAWING( ANSICHTNO(1) )", "Hinten -Z.dft"},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.drawing);
    EXPECT_EQ(drawingFileName(m2dDocumentC(tree.getThis(), false)).toStdString(), c.name) << c.drawing;
  }
}

// In a host of its own, so the engine the catalog is registered with is stopped afterwards.
using segen2dTranslated = translatorHostTest;

TEST_F(segen2dTranslated, FixedTextsAreTranslatedBeforeTheSizeOrNumberIsAppended) {
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  const mzComPtrT<mzIResourceRegistry> resources = engineInterface<mzIResourceRegistry>();
  const mzComPtrT<mzITranslationRegistry> translations = engineInterface<mzITranslationRegistry>();
  ASSERT_TRUE(resources.isValid());
  ASSERT_TRUE(translations.isValid());
  // The table is registered before the translation of its module, and both are asserted, since
  // every text expected below depends on them.
  ASSERT_EQ(resources->registerResource(&segen2dTestCatalog), 0u);
  ASSERT_EQ(translations->registerTranslation(QuilCadComm::moduleName()), 0u);
  struct layoutS {
    int32_t number;
    const char* text;
  };
  // Each fixed text is looked up by itself, and one the catalog lacks stays German. Number 15 is
  // the translated prefix plus "Format C", which becomes "Size C", while 16 has the same prefix
  // and keeps "Format D". For 27 the size "A2" becomes "ISO A2".
  const layoutS layouts[] = {
      {0, "Front Z"},
      {1, "Hinten -Z"},  // not in the catalog
      {7, "Unknown"},
      {15, "3 views + isometric in a frame (ANSI) Size C"},
      {16, "3 views + isometric in a frame (ANSI) Format D"},
      {27, "3 views + isometric in a frame (DIN) ISO A2"},
      {29, "3 views + isometric in a frame (DIN) ISO A4"},
      {33, "3 views + parts list in a frame (DIN) ISO A2"},
      {12, "View no. 12"},
      {36, "View no. 36"},
      {-1, "View no. -1"},
  };
  for (const layoutS& l : layouts) EXPECT_EQ(viewLayoutName(l.number).toStdString(), l.text) << l.number;
  EXPECT_EQ(sheetFormatName(true, 2).toStdString(), "Size C");
  EXPECT_EQ(sheetFormatName(false, 5).toStdString(), "Unknown");
  const metaObjectC drawing = parseTree("DRAWING( NAME(\"flange\") )");
  EXPECT_EQ(drawingFileName(m2dDocumentC(drawing.getThis(), false)).toStdString(), "flangeFront Z.dft");
  EXPECT_EQ(resources->unregisterResource(&segen2dTestCatalog), 0u);
}

// Runs a case of a fixture from tree to saved draft: drawnDraft adds a draft and draws into it,
// and savedAsExpected saves, closes and rereads it for the comparison. The draft has to be the
// active document while draw runs, because the handlers get only the application and find the
// sheet through it.
class segen2dFigureTest : public seStandinTest {
 protected:
  // A new draft (without template: the control's line styles) with the case's tree drawn into it.
  secomtools::dispPtrT drawnDraft(const metaFixtureC& fixture, const std::string& name) {
    seControl().setTemplateFolder(QUIL_TEST_BIN_DIR);
    seControl().setLineStyles("Solid|Hidden|Center|Cosmetic|Hatch");
    secomtools::dispPtrT draft = addDocument("SolidEdge.DraftDocument");
    draw(fixture, name);
    return draft;
  }
  // The case's tree through the 2D generation's reader with both handlers.
  void draw(const metaFixtureC& fixture, const std::string& name) {
    const metaObjectC root = fixture.input(name);
    seAppRefC appRef;
    appRef.application = app_;
    myMetaReader2dC reader(appRef);
    // The figure handler needs the 2D reader made above; on a plain metaReaderC it throws
    // std::logic_error, as the last test shows.
    reader.addCom(new m2dFigureHandlerC());
    reader.addCom(new m2dDrawingHandlerC());
    reader.execute(root.getThis(), nullptr);
  }
  // The draft saved and closed; its sheets are the case's OUT.
  static ::testing::AssertionResult savedAsExpected(const secomtools::dispPtrT& draft,
                                                    const metaFixtureC& fixture, const std::string& name) {
    // A missing draft fails the case here, before its pointer is used.
    if (!draft) return ::testing::AssertionFailure() << name << ": no draft";
    const std::string saved = std::string(QUIL_TEST_BIN_DIR) + "/" + name + ".dft";
    secomtools::document::saveAs(draft.get(), _bstr_t(saved.c_str()));
    secomtools::document::close(draft.get());
    // The sheets are read back from the file, not from the open document, so the comparison covers
    // what was really saved.
    const metaObjectC document = readTree(saved);
    ::testing::AssertionResult same =
        sameTreeWithin(childNamed(document.getThis(), "SHEETS"), fixture.expected(name), 1e-12);
    // The case name is added to a failure only; a success is returned as it is.
    return same ? same : same << " (" << name << ")";
  }
};

TEST_F(segen2dFigureTest, FiguresAreDrawnOnTheActiveSheetWithTheirLineStyles) {
  const metaFixtureC fixture(dataFolderInSource, "figures.psx");
  for (const char* name :
       {"FIRST_LINE", "LINE_STYLES", "HIDING", "SHORT_LINES", "ELLIPSES", "TURNED", "GROUPED",
        "FORCED_NO_GROUP", "TEXT_AND_UNKNOWN_STYLE", "DRAWING_CENTRED", "DRAWING_HATCHED"})
    EXPECT_TRUE(savedAsExpected(drawnDraft(fixture, name), fixture, name));
}

TEST_F(segen2dFigureTest, AGroupedFigureCallsTheDraftsMembersInOrder) {
  const metaFixtureC fixture(dataFolderInSource, "figures.psx");
  const secomtools::dispPtrT draft = drawnDraft(fixture, "GROUPED");
  // The journal is compared before the draft is saved and closed, so those two calls come after
  // the check.
  EXPECT_TRUE(journalIs("figures.journal"));
  EXPECT_TRUE(savedAsExpected(draft, fixture, "GROUPED"));
}

TEST_F(segen2dFigureTest, AFailingItemIsLeftOutWhileTheSheetAndHatchLinesEndTheRun) {
  const metaFixtureC fixture(dataFolderInSource, "figures.psx");
  // The first Add of a draft line fails. The run still completes, and the expected sheets lack
  // that item.
  seControl().addRule("DraftLines", "Add", 1, E_FAIL);
  EXPECT_TRUE(savedAsExpected(drawnDraft(fixture, "ITEM_ADD_FAILS"), fixture, "ITEM_ADD_FAILS"));

  struct caseS {
    const char* what;
    const char* document;   // the kind text of the active document, or none
    const char* ruleClass;  // a failing call of the draft, or none
    const char* ruleMember;
    int32_t ruleCall;
    HRESULT status;  // of the _com_error that ends the run
  };
  // Without an active draft the run ends with E_POINTER, whether no document or a part is active.
  // The last case fails the same member as the rule above, but on its second call, which draws a
  // hatch line: that error leaves the run instead of being skipped.
  const caseS cases[] = {
      {"no active document", nullptr, nullptr, nullptr, 0, E_POINTER},
      {"a part is active", "SolidEdge.PartDocument", nullptr, nullptr, 0, E_POINTER},
      {"the sheet's width", "SolidEdge.DraftDocument", "SheetSetup", "SheetWidth", 1, E_FAIL},
      {"the hatch line", "SolidEdge.DraftDocument", "DraftLines", "Add", 2, E_INVALIDARG},
  };
  for (const caseS& c : cases) {
    // Clears the rule of the previous case, so that only this case's own failure can end the run.
    seControl().reset();
    secomtools::dispPtrT document;
    if (c.document) document = addDocument(c.document);
    if (c.ruleClass) seControl().addRule(c.ruleClass, c.ruleMember, c.ruleCall, c.status);
    try {
      draw(fixture, "ITEM_ADD_FAILS");
      // ADD_FAILURE records the miss without leaving the test, so the document is still closed
      // below.
      ADD_FAILURE() << c.what << ": the run ends";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), c.status) << c.what;
    }
    // Closed on both outcomes, so that the next case does not find this document active.
    if (document) secomtools::document::close(document.get());
  }
}

TEST(segen2dReader, TheFigureHandlerRunsOnlyOnTheGenerationsReader) {
  const metaObjectC figure = parseTree("FIGURE( FIGURITEMS( LINE( POINT(0.0 0.0) POINT(1.0 0.0) ) ) )");
  metaReaderC reader;
  reader.addCom(new m2dFigureHandlerC());
  EXPECT_THROW(reader.execute(figure.getThis(), nullptr), std::logic_error);
}

}  // namespace
