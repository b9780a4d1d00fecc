// The host's menus, dialogs and working dialog against scripted host services, journals read
// back.
#include "QuilCadComm/hostMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QuilCadWin/tests/cadWinTestSupport.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "commTestSupport.h"

namespace {

// Drives the layer's menu, dialog, help and message box functions against host services whose
// answers come from a script. Scripts can answer equal calls differently one after the other, so
// the order of the calls in a test decides which answer each one gets. Return values alone often
// cannot tell a failure from an empty answer; the journal, the thread's last error and the
// captured log lines settle that. A journal comparison covers all that the host recorded so far in
// the test.
class hostMenusTest : public commHostTest {
 protected:
  void TearDown() override {
    commHostTest::TearDown();
    // Done after the base teardown, so that lastError() in the next test does not give an error of
    // this one.
    mzComGetLastErrorSlot()->detach();
  }
  // The calling thread's last error as "source|description" ("" without one).
  static std::string lastError() {
    const mzComPtrT<mzIException> error = mzComGetLastError();
    if (!error.isValid()) return "";
    // The bar stands between the parts even when a part is empty, which is why the texts expected
    // below begin with one, as in "|comm|no box".
    return mzComExceptionText(error.iface(), mzComStringC("|")).toStdString();
  }
  // A mismatch is noted as a failure but does not end the test.
  void expectJournal(const char* file) { EXPECT_TRUE(journalIsFile(simulation(), commDataPath(file))); }
};

TEST_F(hostMenusTest, ResourceTextsAreTranslatedInsideTheLocalContextAndAnAnswerThatIsNoTextIsReported) {
  startWith("menus.psx");
  EXPECT_EQ(QuilCadComm::translateResourceText(mzComStringC("IDS_INSERT")).toStdString(), "Teil einfuegen");
  // The empty text stands for an answer of the wrong type; the report about it is found in the
  // journal.
  EXPECT_EQ(QuilCadComm::translateResourceText(mzComStringC("IDS_ARRAY")).toStdString(), "");
  expectJournal("translate.journal.psx");
}

TEST_F(hostMenusTest, TheMenuIsOpenedAndItsItemsExecutedAndTestedInsideTheLocalContext) {
  startWith("menus.psx");
  QuilCadComm::cadMenuC menu = QuilCadComm::getMenu();
  ASSERT_TRUE(menu.isValid());
  EXPECT_TRUE(menu.executeMenuItem(101));
  EXPECT_FALSE(menu.executeMenuItem(999));  // the host fails: shown
  // True, false, then a text answer: false without a report.
  EXPECT_TRUE(menu.testMenuItem(101, mzComStringC("Insert part")));
  EXPECT_FALSE(menu.testMenuItem(102, mzComStringC("Separator")));
  // An answer that is no truth value counts as false, so the caller cannot tell it from a real
  // "false" such as the one for item 102.
  EXPECT_FALSE(menu.testMenuItem(103, mzComStringC("Text")));
  expectJournal("menu.journal.psx");
}

TEST_F(hostMenusTest, AMenuListIsReadThroughItsWrappersWithoutTracesScopesOrReports) {
  startWith("menus.psx");
  QuilCadComm::cadMenuC menu = QuilCadComm::getMenu();
  ASSERT_TRUE(menu.isValid());
  QuilCadComm::cadMenuListC list = menu.getMenuListForEnvironment(mzComStringC("seiface"));
  ASSERT_TRUE(list.isValid());
  // Items are numbered from 1, so with a count of 2 the valid positions are item(1) and item(2),
  // both read below.
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.getMenuName().toStdString(), "Catalog");
  EXPECT_EQ(list.getToolbarName().toStdString(), "Catalog tools");
  EXPECT_EQ(list.getMenuSmallIcon().toStdString(), "menu16.png");
  EXPECT_EQ(list.getMenuLargeIcon().toStdString(), "menu32.png");
  EXPECT_EQ(list.getToolbarSmallIcon().toStdString(), "bar16.png");
  EXPECT_EQ(list.getToolbarLargeIcon().toStdString(), "bar32.png");
  QuilCadComm::cadMenuItemC entry = list.item(1);
  ASSERT_TRUE(entry.isValid());
  EXPECT_EQ(entry.displayText().toStdString(), "Insert part");
  EXPECT_EQ(entry.displayShortText().toStdString(), "Insert");
  EXPECT_EQ(entry.helpText().toStdString(), "Inserts the chosen part");
  EXPECT_EQ(entry.smallIcon().toStdString(), "insert16.png");
  EXPECT_EQ(entry.largeIcon().toStdString(), "insert32.png");
  EXPECT_EQ(entry.parent().toStdString(), "Catalog");
  EXPECT_EQ(entry.callback().toStdString(), "OnInsert");
  EXPECT_FALSE(entry.separator());
  EXPECT_EQ(entry.key(), 101);
  QuilCadComm::cadMenuItemC separator = list.item(2);
  EXPECT_TRUE(separator.separator());
  EXPECT_EQ(separator.key(), 0);  // a text is no key
  // A member the entry lacks: empty, and nothing shown.
  EXPECT_EQ(separator.displayText().toStdString(), "");
  // A second environment fails: an empty list, shown.
  EXPECT_FALSE(menu.getMenuListForEnvironment(mzComStringC("swiface")).isValid());
  // The values above would be the same with scopes or reports around each read; the journal is
  // what shows that there were none.
  expectJournal("menulist.journal.psx");
}

TEST_F(hostMenusTest, GetMenuGivesAnEmptyMenuWhenGetMenuOrOpenFails) {
  startWith("menufails.psx");
  // The same call twice: the script lets the first one fail at "GetMenu" and the second one get as
  // far as "Open". Both give the same empty menu, and the journal shows how far each came.
  EXPECT_FALSE(QuilCadComm::getMenu().isValid());  // "GetMenu" fails
  EXPECT_FALSE(QuilCadComm::getMenu().isValid());  // "Open" fails
  expectJournal("menufails.journal.psx");
}

TEST_F(hostMenusTest, HelpAboutMessageBoxAndFileDialogReachTheCommunicationService) {
  startWith("dialogs.psx");
  EXPECT_TRUE(QuilCadComm::showHelp(mzComStringC("placement")));
  EXPECT_FALSE(QuilCadComm::showHelp(mzComStringC("unknown")));  // shown
  EXPECT_TRUE(QuilCadComm::showAbout());
  // The function returns nothing, so its outcome can be seen only in the last error and in the
  // journal.
  QuilCadComm::showHostMessageBox(mzComStringC("Catalog"), mzComStringC("Part inserted"), mzComStringC("ok"),
                                  mzComStringC("information"));
  // A failing message box is not shown; it stays the last error.
  QuilCadComm::showHostMessageBox(mzComStringC("Catalog"), mzComStringC("Again"), mzComStringC("ok"),
                                  mzComStringC("information"));
  // Read at once, before another failing call can put its own error in this place.
  EXPECT_EQ(lastError(), "|comm|no box");
  // Three equal calls get three scripted answers: a path, an empty result and a value that is no
  // text. The last two both give "", so the journal has to tell them apart.
  EXPECT_EQ(QuilCadComm::openFileDialog(mzComStringC("Open"), mzComStringC("/parts"), mzComStringC("*.psx"))
                .toStdString(),
            "/parts/bolt.psx");
  EXPECT_EQ(QuilCadComm::openFileDialog(mzComStringC("Open"), mzComStringC("/parts"), mzComStringC("*.psx"))
                .toStdString(),
            "");
  EXPECT_EQ(QuilCadComm::openFileDialog(mzComStringC("Open"), mzComStringC("/parts"), mzComStringC("*.psx"))
                .toStdString(),
            "");  // no text: a type error, shown
  expectJournal("dialogs.journal.psx");
}

TEST_F(hostMenusTest, AScopedWorkingDialogShowsAndHidesAndOneThatWasNotFetchedStillHidesAndReports) {
  startWith("dialogs.psx");
  {
    // The constructor fetches the dialog and the destructor hides it, so the closing brace of the
    // block is part of what is tested.
    QuilCadComm::workingDialogC working;
    ASSERT_TRUE(working.isValid());
    working.show(mzComStringC("Inserting part"));
  }
  {
    QuilCadComm::workingDialogC failed;  // "GetWorkingDialog" fails: shown
    EXPECT_FALSE(failed.isValid());
  }
  // This error comes from the destructor, which calls the dialog although none was fetched. It has
  // taken the place of the earlier error of "GetWorkingDialog".
  EXPECT_EQ(lastError(), "|Invoke|Call on NULL object");
  expectJournal("working.journal.psx");
}

TEST_F(hostMenusTest, WithoutTheServicesTheOperationsGiveEmptyResultsAndOnlyCallsOnTheEmptyObjectAreShown) {
  startWith("noservices.psx");
  EXPECT_EQ(QuilCadComm::translateResourceText(mzComStringC("IDS_INSERT")).toStdString(), "");
  EXPECT_FALSE(QuilCadComm::getMenu().isValid());
  EXPECT_FALSE(QuilCadComm::showHelp(mzComStringC("placement")));
  EXPECT_FALSE(QuilCadComm::showAbout());
  EXPECT_EQ(QuilCadComm::openFileDialog(mzComStringC("Open"), mzComStringC("/parts"), mzComStringC("*.psx"))
                .toStdString(),
            "");
  QuilCadComm::showHostMessageBox(mzComStringC("Catalog"), mzComStringC("Part inserted"), mzComStringC("ok"),
                                  mzComStringC("information"));
  // The message box is called even when its service is not there, and that call on an empty object
  // leaves this error. It is checked before the working dialog below is made, as that one also
  // calls on an empty object.
  EXPECT_EQ(lastError(), "|Invoke|Call on NULL object");
  { QuilCadComm::workingDialogC working; }
  expectJournal("noservices.journal.psx");
}

TEST_F(hostMenusTest, OperationsTraceUnderTheirNamesAndMissingServicesAreLogged) {
  startWith("noservices.psx");
  std::vector<std::string> messages;
  std::vector<std::string> traces;
  {
    // This test needs the traces as well and passes true; the test that passes false reads the
    // messages only.
    const logCaptureC log(true);
    (void)QuilCadComm::translateResourceText(mzComStringC("IDS_INSERT"));
    QuilCadComm::showHostMessageBox(mzComStringC("Catalog"), mzComStringC("Part inserted"),
                                    mzComStringC("ok"), mzComStringC("information"));
    { QuilCadComm::workingDialogC working; }
    // The lines are copied out because the capture ends with this block. The working dialog has
    // its own inner block, so its destructor has already left its trace by now.
    messages = log.messages();
    traces = log.traces();
  }
  // Compares whole lines, not parts of them. Neither the order of the lines nor how often one
  // occurs is checked.
  const auto has = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  for (const char* text : {"Input :IDS_INSERT", "failed to retrieve iface.menuservice", "Part inserted",
                           "failed to retrieve iface.commservice"})
    EXPECT_TRUE(has(messages, text)) << text;
  for (const char* text : {"0 translateResourceText(input)", "0 showHostMessageBox", "0 workingDialogC CTOR",
                           "0 workingDialogC DTOR"})
    EXPECT_TRUE(has(traces, text)) << text;
}

TEST_F(hostMenusTest, TheFourArgumentFileDialogShowsTheMessageBoxAndLogsTheTextOrTheMissingService) {
  struct caseS {
    const char* host;
    const char* journal;
    std::vector<std::string> messages;  // logged, in order
  };
  const caseS cases[] = {
      {"dialogs.psx", "messagebox.journal.psx", {"Part inserted", "Again"}},
      {"noservices.psx",
       "nomessagebox.journal.psx",
       {"Part inserted", "failed to retrieve iface.commservice", "Again",
        "failed to retrieve iface.commservice"}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.host);
    // The first case has the fresh host of the fixture. A later one must first take down the host
    // before it, while the host of the last case is left to the framework's own teardown. The
    // address comparison works because c is a reference into the array.
    if (&c != cases) hostMenusTest::TearDown();  // the host of the case before
    startWith(c.host);
    std::vector<std::string> messages;
    {
      const logCaptureC log(false);
      // The second box fails at the host: nothing is shown of it.
      QuilCadComm::openFileDialog(mzComStringC("Catalog"), mzComStringC("Part inserted"), mzComStringC("ok"),
                                  mzComStringC("information"));
      QuilCadComm::openFileDialog(mzComStringC("Catalog"), mzComStringC("Again"), mzComStringC("yesno"),
                                  mzComStringC("question"));
      messages = log.messages();
    }
    // The whole lists are compared, so order and extra lines count. Without the service each of
    // the two calls logs its text and then the failure, which makes four lines.
    EXPECT_EQ(messages, c.messages);
    expectJournal(c.journal);
  }
}

TEST_F(hostMenusTest, TheParentWindowGetsBothValuesUnchanged) {
  startWith("noservices.psx");
  // The second value uses all 32 bits and would read as -1 if it were taken as signed on its way;
  // the journal shows what the host received.
  EXPECT_TRUE(QuilCadComm::setUIParentWindow(0x12345678u, 0xFFFFFFFFu));
  expectJournal("parent.journal.psx");
  // Refused only after the journal has been compared, so the failing call below has no part in
  // that comparison.
  host_.control()->refuseEngineInterface(true);
  EXPECT_FALSE(QuilCadComm::setUIParentWindow(1, 2));
  // Taken back so that the teardown runs with the engine interface available again.
  host_.control()->refuseEngineInterface(false);
}

}  // namespace
