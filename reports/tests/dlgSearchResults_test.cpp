// The report viewer's window over a report that the report writer stored in a temporary store, on
// the installed templates and the catalog host in-process on a host script: the pages and their
// frames in the web engine (which frames get the script bridge and the page controller), the
// search bar, the shortcuts, the export menu, the print preview, the report folder and closing;
// a missing form and a form without the search widgets.
#include "viewer/dlgSearchResultsC.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

#include "manager/ReportDataC.h"
#include "pages/ReportWriterC.h"
#include "quilcore/PString.h"
#include "reportPagesTestSupport.h"

namespace {

using namespace reportPages;

// The expected message and title texts are built with this rather than written out, so the
// comparisons follow the translation in effect.
QString tr(const char* source) { return PString::translate(source, "reportkit").toQString(); }

// The page controller a report type offers the report pages.
class controllerGeneratorC : public generatorC {
 public:
  using generatorC::generatorC;
  QObject* createScriptObject(QObject* parent) override {
    auto* controller = new QObject(parent);
    // The name serves the checks in two ways: the frames are asked for a global of this name, and
    // findChild looks for the object by it. The parent passed in owns the object, so nothing here
    // deletes it.
    controller->setObjectName("pageController");
    return controller;
  }
};

// The viewer on a form of the tests' resources, or on none.
class formViewerC : public dlgSearchResultsC {
 public:
  explicit formViewerC(const QString& form) : dlgSearchResultsC(form, nullptr, nullptr, Qt::WindowFlags()) {}
};

// The engine's journal lines of the messages and the busy indicator since it was last cleared.
QStringList shownMessagesAndWorking() {
  QStringList lines;
  char buffer[4096];
  // The loop ends at the first index for which the journal has no line. Lines of other kinds are
  // left out, which lets the tests compare the whole list, an empty one included, without listing
  // unrelated journal entries.
  for (size_t i = 0; quilcoreEngineControl()->journalLine(i, buffer, sizeof buffer); ++i) {
    const QString line = QString::fromUtf8(buffer);
    if (line.startsWith("PMessage") || line.startsWith("PWorking")) lines << line;
  }
  return lines;
}

// Waits until the view (or frame) has loaded what it was given.
template <typename loaderT>
bool loaded(loaderT* loader, const std::function<void()>& load) {
  // The flag means only that loading ended: the slot drops the success value of loadFinished, so a
  // load that failed counts as finished too. False comes back when ten seconds pass without the
  // signal.
  bool finished = false;
  // The connection is made before load() runs, because a load that finishes at once would
  // otherwise signal before anyone listens and the wait would time out. It is cut again afterwards
  // because the lambda holds a reference to a local variable, which later loads of the same loader
  // must not reach.
  const QMetaObject::Connection connection =
      QObject::connect(loader, &loaderT::loadFinished, [&finished](bool) { finished = true; });
  load();
  const bool ok = QTest::qWaitFor([&finished] { return finished; }, 10000);
  QObject::disconnect(connection);
  return ok;
}

QString scriptType(QWebFrame* frame, const char* name) {
  // typeof gives "undefined" for a name that does not exist instead of throwing, so the same
  // question works in frames with and without the bridge.
  return frame->evaluateJavaScript(QString("typeof %1").arg(QLatin1String(name))).toString();
}

// The report "Wellen" of the class MakeOrBuy written into the store, three lines "Quader 1" to
// "Quader 3", with the host of the bridge's tests; the report type MakeOrBuy has a page controller.
class viewerDialogTest : public reportPagesTest {
 protected:
  std::string script() const override { return "viewer/host.psx"; }
  void SetUp() override {
    reportPagesTest::SetUp();
    // Only MakeOrBuy has a generator; every other class gets a null reference. The tests that load
    // the report as "Unknown" rely on that to get a viewer without a page controller.
    setReportGeneratorSource([this](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() == "MakeOrBuy")
        return PRefPtr<ReportGeneratorI>(new controllerGeneratorC("MakeOrBuy", asked_));
      return PRefPtr<ReportGeneratorI>();
    });
    ReportDataC data;
    data.setProperty("name", "Wellen");
    data.setProperty("ReportClass", "MakeOrBuy");
    const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
    for (int i = 1; i <= 3; ++i)
      root->addChild(itemP(sourcesLine(QString("Quader %1").arg(i), {namedItem("Treffer")}).operator->()));
    index_ =
        ReportWriterC()
            .writeReport("Wellen", root, PRefPtr<IndexTreeNodeC>(), "MakeOrBuy", true, false, nullptr, &data)
            .toQString();
    // A fatal failure here leaves only this SetUp. A derived fixture that goes on after calling it
    // has to ask HasFatalFailure itself.
    ASSERT_FALSE(index_.isEmpty());
    folder_ = QFileInfo(index_).path();
    // Writing the report may leave lines in the journal; cleared here, it holds only what the test
    // itself causes.
    quilcoreEngineControl()->clearJournal();
  }

  // A viewer opened as its openers open it, on the report shown for the class.
  std::unique_ptr<dlgSearchResultsC> openViewer(const char* reportClass = "MakeOrBuy") {
    // The export menu is built before the report is loaded. The wait is on the view, so the frames
    // of the index page can be looked up when this returns. The checks are EXPECTs because ASSERT
    // needs a function returning void; after a failed check the viewer is still handed back.
    auto viewer = std::make_unique<dlgSearchResultsC>(nullptr, nullptr);
    viewer->buildExportMenu();
    QWebView* view = viewer->findChild<QWebView*>();
    EXPECT_NE(view, nullptr);
    if (!view) return viewer;
    EXPECT_TRUE(loaded(view, [&] { viewer->loadReport(index_, reportClass); }));
    return viewer;
  }
  static QWebFrame* childFrame(dlgSearchResultsC& viewer, const char* name) {
    // Only the direct children of the main frame are searched. A missing frame is recorded as a
    // failure here and returned as null, so a caller needs its own check only to stop before using
    // the pointer.
    for (QWebFrame* frame : viewer.findChild<QWebView*>()->page()->mainFrame()->childFrames())
      if (frame->frameName() == name) return frame;
    ADD_FAILURE() << "no frame " << name;
    return nullptr;
  }

  // Path of the report's index page, and below it the folder that holds the page. Tests that write
  // a report of their own replace both together, since openViewer loads the one and the file
  // checks build on the other.
  QString index_;
  QString folder_;
};

// The slots as the form's widgets, the pages and the print view reach them: their order.
TEST(dlgSearchResultsC, SlotsHaveTheirOrder) {
  const char* const expected[] = {"OnOpenReportFolder()",
                                  "OnExportReport()",
                                  "OnPrintReport()",
                                  "OnUrlChanged()",
                                  "OnFrameUrlChanged()",
                                  "OnFrameCreated(QWebFrame*)",
                                  "OnCopy()",
                                  "OnSearchTextEdited(QString)",
                                  "ToggleSearch()",
                                  "OnSearchUp()",
                                  "searchText(int)",
                                  "searchText()",
                                  "printLoadingFinished()"};
  // methodOffset skips the methods inherited from the base classes, so index 0 is the first method
  // the dialog declares itself. moc lists a call that leaves out a default argument as an entry of
  // its own, so searchText(int) and searchText() take two places.
  const QMetaObject& meta = dlgSearchResultsC::staticMetaObject;
  // The count is asserted first, so a slot added at the end fails as well, although every earlier
  // one still has its place.
  ASSERT_EQ(meta.methodCount() - meta.methodOffset(), int(std::size(expected)));
  for (int i = 0; i < int(std::size(expected)); ++i) {
    const QMetaMethod method = meta.method(meta.methodOffset() + i);
    EXPECT_EQ(method.methodSignature(), expected[i]) << i;
    EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << i;
  }
}

TEST_F(viewerDialogTest, TheFormGivesTitleWidgetsAndIcons) {
  dlgSearchResultsC viewer(nullptr, nullptr);
  EXPECT_EQ(viewer.objectName(), "dlgSearchResults");
  EXPECT_EQ(viewer.windowTitle(), "Suchergebnisse");
  EXPECT_TRUE(viewer.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(viewer.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_NE(viewer.findChild<QWebView*>(), nullptr);
  // The dialog is not shown in this test, so isVisible would be false for each of its widgets.
  // isHidden is true only for a widget that was hidden itself, which is what the form or the
  // viewer has to do with the bar.
  EXPECT_TRUE(viewer.findChild<QWidget*>("searchBar")->isHidden());
  for (const char* button : {"btnSearchDown", "btnSearchUp"}) {
    EXPECT_FALSE(viewer.findChild<QPushButton*>(button)->icon().isNull()) << button;
    EXPECT_FALSE(viewer.findChild<QPushButton*>(button)->isEnabled()) << button;
  }
}

TEST_F(viewerDialogTest, OnlyFramesOfTheReportsOwnPagesGetTheBridgeAndTheController) {
  const std::unique_ptr<dlgSearchResultsC> viewer = openViewer();
  QWebView* view = viewer->findChild<QWebView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->url(), QUrl::fromLocalFile(index_));
  // The view's own page gets nothing; its frames, the report's pages, get both.
  EXPECT_EQ(scriptType(view->page()->mainFrame(), "zentrova"), "undefined");
  QWebFrame* header = childFrame(*viewer, "header");
  QWebFrame* content = childFrame(*viewer, "content");
  ASSERT_TRUE(header && content);
  for (QWebFrame* frame : {header, content}) {
    EXPECT_EQ(scriptType(frame, "zentrova"), "object") << frame->frameName().toStdString();
    EXPECT_EQ(scriptType(frame, "pageController"), "object") << frame->frameName().toStdString();
  }
  // A script call reaches the host, also after the frame went to another page of the report.
  content->evaluateJavaScript("zentrova.showPartCompare()");
  // Loading another page gives the frame a new script window object, and what was added to the old
  // one is gone. The types are therefore asked again after the load, and the second script call
  // below goes through the bridge of the new page.
  ASSERT_TRUE(loaded(content, [&] { content->load(QUrl::fromLocalFile(folder_ + "/html/header.html")); }));
  EXPECT_EQ(scriptType(content, "zentrova"), "object");
  EXPECT_EQ(scriptType(content, "pageController"), "object");
  content->evaluateJavaScript("zentrova.clearCompareParts()");

  // Pages from elsewhere get neither; pages of the resources get both.
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  QFile page(other.filePath("page.html"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><body>Fremd</body></html>");
  page.close();
  // The sibling's path starts with the whole path of the report's folder: for ".../r" it is
  // ".../r2". A plain comparison of the beginnings would take its page for one of the report's
  // own.
  const QString sibling = folder_ + "2";
  ASSERT_TRUE(QDir().mkpath(sibling));
  ASSERT_TRUE(QFile::copy(page.fileName(), sibling + "/page.html"));
  // The link lies in the report's folder but its target does not, so this case turns on where the
  // path leads and not on how it is written.
  ASSERT_TRUE(QFile::link(page.fileName(), folder_ + "/linked.html"));
  const struct {
    const char* name;
    QUrl url;
    bool bridged;
  } pages[] = {
      {"a page of another folder", QUrl::fromLocalFile(page.fileName()), false},
      {"a folder named like the report's and more", QUrl::fromLocalFile(sibling + "/page.html"), false},
      {"a link of the report's folder to elsewhere", QUrl::fromLocalFile(folder_ + "/linked.html"), false},
      {"a data URL", QUrl("data:text/html,<html><body>Daten</body></html>"), false},
      {"a page of the resources", QUrl("qrc:/viewer/page.html"), true},
  };
  // All cases go through the same frame, one after the other. The first follows a page that had
  // both objects, so it also shows that nothing is left over; the resource page comes last and
  // shows that a frame gets the objects back after pages without them.
  for (const auto& c : pages) {
    ASSERT_TRUE(loaded(content, [&] { content->load(c.url); })) << c.name;
    const char* type = c.bridged ? "object" : "undefined";
    EXPECT_EQ(scriptType(content, "zentrova"), type) << c.name;
    EXPECT_EQ(scriptType(content, "pageController"), type) << c.name;
  }

  // What the two calls did, as the host journaled them.
  simulation().waitForCallbacks();
  IMetaTreeApi& store = *host_.store();
  metaTreePtrT expected = nullptr;
  ASSERT_EQ(
      store.readFile((std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/viewer/frames.expected").c_str(),
                     &expected),
      0u);
  // The journal is read after waitForCallbacks, since the script calls may reach the host later
  // than evaluateJavaScript returns. It should hold showPartCompare from the first page and
  // clearCompareParts from the second.
  metaTreePtrT actual = simulation().journalTree();
  int32_t equal = 0;
  // The return value tells only whether the comparison ran, with 0 for success; whether the trees
  // match comes back in equal.
  ASSERT_EQ(store.compareTrees(actual, expected, 1, &equal), 0u);
  std::string text;
  (void)store.writeString(actual, &text, 1, 1);
  // This is an EXPECT so that a difference does not end the test before the two nodes are
  // released. The tree is written out as text only to be shown in this message.
  EXPECT_TRUE(equal) << "the host journaled\n" << text;
  (void)store.releaseNode(actual);
  (void)store.releaseNode(expected);
}

TEST_F(viewerDialogTest, AClassWithoutGeneratorGetsTheBridgeOnly) {
  // The report is the one stored for MakeOrBuy; only the class passed to loadReport differs. The
  // controller thus depends on the class the viewer is given, and the bridge does not depend on
  // it.
  const std::unique_ptr<dlgSearchResultsC> viewer = openViewer("Unknown");
  QWebFrame* content = childFrame(*viewer, "content");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(scriptType(content, "zentrova"), "object");
  EXPECT_EQ(scriptType(content, "pageController"), "undefined");
  // The script check shows that the page does not see a controller; this one shows that the viewer
  // does not hold one either.
  EXPECT_EQ(viewer->findChild<QObject*>("pageController"), nullptr);
}

TEST_F(viewerDialogTest, APageOfAClassWithoutGeneratorGetsNoControllerOfTheEarlierPage) {
  const std::unique_ptr<dlgSearchResultsC> viewer = openViewer();
  EXPECT_EQ(scriptType(childFrame(*viewer, "content"), "pageController"), "object");
  QWebView* view = viewer->findChild<QWebView*>();
  ASSERT_TRUE(loaded(view, [&] { viewer->loadReport(index_, "Unknown"); }));
  // The frame is looked up again because loading the index page anew replaces its child frames; a
  // pointer from before the load must not be used.
  QWebFrame* content = childFrame(*viewer, "content");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(scriptType(content, "zentrova"), "object");
  EXPECT_EQ(scriptType(content, "pageController"), "undefined");
}

// The search bar of a shown viewer, with its window active.
class viewerSearchTest : public viewerDialogTest {
 protected:
  void SetUp() override {
    viewerDialogTest::SetUp();
    // An ASSERT that failed in the base SetUp returned only from there. Without this check the
    // viewer would be opened on a report that was not written.
    if (HasFatalFailure()) return;
    viewer_ = openViewer();
    viewer_->show();
    // Focus and shortcuts work only in the active window, so the fixture waits for the activation
    // before any test sends keys.
    QApplication::setActiveWindow(viewer_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer_.get()));
    bar_ = viewer_->findChild<QWidget*>("searchBar");
    field_ = viewer_->findChild<QLineEdit*>("txtSearch");
    down_ = viewer_->findChild<QPushButton*>("btnSearchDown");
    up_ = viewer_->findChild<QPushButton*>("btnSearchUp");
    caseBox_ = viewer_->findChild<QCheckBox*>("chkCaseSensitive");
    // With the widgets asserted once here, the tests and helpers use the pointers without checking
    // them.
    ASSERT_TRUE(bar_ && field_ && down_ && up_ && caseBox_);
  }
  void TearDown() override {
    // The viewer goes first, while what the base fixture set up for it still exists.
    viewer_.reset();
    viewerDialogTest::TearDown();
  }
  void ctrl(Qt::Key key) {
    // The key goes to the widget with the focus, as a real key press would. This matters for
    // Ctrl+C, which a text field may handle itself before the window sees it.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : viewer_.get(), key, Qt::ControlModifier);
  }
  void type(const QString& text) {
    // The letters are added to what the field already holds and arrive one by one, so each of them
    // is a change of the text and starts a search: type("Quader") followed by type("x") ends at
    // "Quaderx".
    field_->setFocus();
    QTest::keyClicks(field_, text);
  }
  void clear() {
    field_->setFocus();
    // Selecting everything first makes the clearing a single change to the empty text rather than
    // a search for each shorter text on the way.
    field_->selectAll();
    QTest::keyClick(field_, Qt::Key_Backspace);
  }
  QString fieldColour() const { return field_->styleSheet(); }
  // The number of the line "Quader <n>" the search selected; 0 for none.
  int selectedNumber() {
    const QString line = selectedLine();
    // "Quader " has seven characters, so "Quader 2" leaves "2". An empty line or any other text
    // gives 0, which is no valid line number.
    return line.startsWith("Quader ") ? line.mid(7).toInt() : 0;
  }
  // The line whose name the search selected.
  QString selectedLine() {
    QWebFrame* content = childFrame(*viewer_, "content");
    // The anchor node is the whole text of the name, so the full line comes back even if only
    // "Quader" is selected in it. With no selection the anchor is null, the script fails and the
    // result is an empty string.
    return content ? content->evaluateJavaScript("String(window.getSelection().anchorNode.textContent)")
                         .toString()
                   : QString();
  }

  // Owns the dialog; the plain pointers below are its child widgets and become invalid when it is
  // reset.
  std::unique_ptr<dlgSearchResultsC> viewer_;
  QWidget* bar_ = nullptr;
  QLineEdit* field_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* up_ = nullptr;
  QCheckBox* caseBox_ = nullptr;
};

const QString white = "background-color: " + QColor(Qt::white).name();
// Pure red already has the full brightness, so lighter(150) lowers its saturation instead and
// gives a pale red.
const QString lightRed = "background-color: " + QColor(Qt::red).lighter(150).name();

TEST_F(viewerSearchTest, TypingColoursTheFieldAndClearingDisablesTheButtons) {
  type("Quader");
  EXPECT_EQ(fieldColour(), white);
  EXPECT_TRUE(down_->isEnabled());
  EXPECT_TRUE(up_->isEnabled());
  EXPECT_TRUE(selectedLine().startsWith("Quader ")) << selectedLine().toStdString();
  // The field now holds "Quaderx", which no line of the report contains.
  type("x");
  EXPECT_EQ(fieldColour(), lightRed);
  // The style sheet is only a string; the palette shows that the colour reached the field, in each
  // of its states.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    EXPECT_EQ(field_->palette().brush(group, QPalette::Window).color().rgb(),
              QColor(Qt::red).lighter(150).rgb());
  clear();
  EXPECT_EQ(field_->text(), "");
  EXPECT_EQ(fieldColour(), white);
  EXPECT_FALSE(down_->isEnabled());
  EXPECT_FALSE(up_->isEnabled());
}

TEST_F(viewerSearchTest, TheCaseBoxRunsTheSearchAgain) {
  type("quader 2");
  EXPECT_EQ(fieldColour(), white);
  // The small q matches "Quader 2" only while case is ignored. setChecked changes the state
  // without emitting clicked, so the new search has to follow from the change of state, with no
  // key press in between.
  caseBox_->setChecked(true);
  EXPECT_EQ(fieldColour(), lightRed);
  caseBox_->setChecked(false);
  EXPECT_EQ(fieldColour(), white);
  EXPECT_EQ(selectedLine(), "Quader 2");
}

TEST_F(viewerSearchTest, ReturnSearchesForwardAndUpBackwardAroundThePage) {
  // Each typed letter searches on from the last match: the steps count from where typing ended.
  type("Quader");
  // Where typing ends depends on how the six searches moved on, so the start is read and not
  // assumed. The assertion rules out 0, from which no step could be counted.
  const int first = selectedNumber();
  ASSERT_GE(first, 1);
  const struct {
    const char* step;
    int moves;  // matches on from the first, around the three lines
  } steps[] = {{"Return", 1}, {"Return", 2}, {"down", 3}, {"up", 2},
               {"up", 1},     {"up", 0},     {"up", -1},  {"Enter of the keypad", -1}};
  for (const auto& s : steps) {
    const QString step = s.step;
    if (step == "Return") QTest::keyClick(field_, Qt::Key_Return);
    if (step == "down") down_->click();
    if (step == "up") up_->click();
    if (step.startsWith("Enter")) QTest::keyClick(field_, Qt::Key_Enter);
    // The line number is shifted to count from 0, moved, wrapped and shifted back. The added 3
    // keeps the left side of % from going negative, since C++ would then give a negative
    // remainder: for first 1 and moves -1, (0 - 1 + 3) % 3 + 1 is 3.
    EXPECT_EQ(selectedNumber(), (first - 1 + s.moves + 3) % 3 + 1) << s.step << " " << s.moves;
    EXPECT_TRUE(field_->hasFocus()) << s.step;
  }
}

TEST_F(viewerSearchTest, CtrlFShowsHidesAndShowsTheBarAndCtrlCCopiesTheSelection) {
  viewer_->findChild<QPushButton*>("btnClose")->setFocus();
  // The test starts with the bar hidden and the focus on the close button. The first press shows
  // the bar and puts the focus in the field, the second comes from the field and hides the bar,
  // the third shows it again.
  const std::pair<bool, bool> states[] = {{true, true}, {false, false}, {true, true}};
  for (const auto& [shown, focused] : states) {
    ctrl(Qt::Key_F);
    EXPECT_EQ(bar_->isVisible(), shown);
    EXPECT_EQ(field_->hasFocus(), focused);
  }
  // Shown without the focus: the field takes it, the bar stays.
  viewer_->findChild<QPushButton*>("btnClose")->setFocus();
  ctrl(Qt::Key_F);
  EXPECT_TRUE(bar_->isVisible());
  EXPECT_TRUE(field_->hasFocus());

  type("Quader 3");
  // Emptied so that the text found below can only come from the copy. The focus then leaves the
  // search field, because there Ctrl+C would be the field's own copy command and not the viewer's.
  QApplication::clipboard()->clear();
  viewer_->findChild<QPushButton*>("btnClose")->setFocus();
  ctrl(Qt::Key_C);
  EXPECT_EQ(QApplication::clipboard()->text(), "Quader 3");
}

TEST_F(viewerDialogTest, TheExportMenuListsTheExportersAndSaysHowTheExportWent) {
  const std::unique_ptr<dlgSearchResultsC> viewer = openViewer();
  QMenu* menu = viewer->findChild<QPushButton*>("btnExport")->menu();
  ASSERT_NE(menu, nullptr);
  // A second list of exporters, made the same way for the same viewer, gives the expected names
  // and their order; the menu is compared with it place by place.
  const QList<PRefPtr<ReportExporterI>> exporters = createReportExporters(*viewer);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), exporters.size());
  for (int i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(actions[i]->text(), exporters[i]->getName().toQString() + "...") << i;
    EXPECT_EQ(actions[i]->toolTip(), exporters[i]->getDescription().toQString()) << i;
    EXPECT_TRUE(actions[i]->icon().isNull()) << i;
  }
  ASSERT_GE(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), "HTML...");
  EXPECT_EQ(actions[1]->text(), "ZIP...");
  EXPECT_STREQ(actions[0]->data().typeName(), "PRefPtr<ReportExporterI>");

  // An action that carries no exporter exports nothing.
  {
    // It is connected to the same slot as the menu's actions, but its data is a string and not an
    // exporter reference. The slot has to notice the wrong type and do nothing.
    QAction stranger("Fremd");
    stranger.setData(QString("HTML"));
    QObject::connect(&stranger, &QAction::triggered, viewer.get(), &dlgSearchResultsC::OnExportReport);
    ModalDriver none;
    none.answer([](QWidget* modal) {
      ADD_FAILURE() << "nothing was to open, not " << modal->metaObject()->className();
      modal->close();
    });
    stranger.trigger();
    // The answer is set up only to catch a window that should not appear. That it is still pending
    // shows that no modal window opened.
    EXPECT_EQ(none.pending(), 1);
    EXPECT_EQ(shownMessagesAndWorking(), QStringList());
  }

  // The HTML export into a folder, into a folder that vanished before the answer, and cancelled.
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const QString vanishing = out.filePath("weg");
  const struct {
    const char* name;
    QString folder;
    QStringList messages;
  } cases[] = {
      {"exported", out.path(), {"PMessage mode=0x40 answer=1 text=" + tr("Bericht erfolgreich exportiert!")}},
      {"failed",
       vanishing,
       {"PMessage mode=0x30 answer=1 text=" + tr("Der Bericht konnte nicht exportiert werden!")}},
      {"cancelled", QString(), {}},
  };
  for (const auto& c : cases) {
    quilcoreEngineControl()->clearJournal();
    ModalDriver driver;
    const QString folder = c.folder;
    const bool vanishes = folder == vanishing;
    // The answer has to be in place before the action is triggered, because a modal dialog does
    // not return to the test until it is closed. folder and vanishes are copied into it.
    driver.answer([folder, vanishes](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) {
        ADD_FAILURE() << "a file dialog was expected, not " << modal->metaObject()->className();
        modal->close();
        return;
      }
      if (folder.isEmpty()) return dialog->reject();
      if (vanishes) {
        EXPECT_TRUE(QDir().mkpath(folder));
      }
      // The dialog is given the folder while it exists and the folder is removed right after, so
      // the dialog still names it but the export finds nothing to write into.
      dialog->setDirectory(folder);
      if (vanishes) {
        EXPECT_TRUE(QDir().rmdir(folder));
      }
      // done is protected in QFileDialog but public in QDialog, hence the cast; being virtual, the
      // call still runs the file dialog's version. It closes the dialog as accepted without the
      // checks that its own button would make.
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    actions[0]->trigger();
    EXPECT_EQ(driver.pending(), 0) << c.name;
    EXPECT_EQ(shownMessagesAndWorking(), c.messages) << c.name;
  }
  // Both files come from the first case; the later two write nothing here.
  EXPECT_TRUE(QFileInfo::exists(out.filePath("index.html")));
  EXPECT_TRUE(QFileInfo::exists(out.filePath("Report.xml")));
}

TEST_F(viewerDialogTest, PrintingRendersTheMissingPrintPagesAndShowsThePreview) {
  const struct {
    const char* name;
    const char* itemsPerFile;  // "reports.cfg"; null: not set
    const char* lines;         // in the preview's title
  } cases[] = {{"default", nullptr, "250"}, {"configured", "100", "100"}};
  for (const auto& c : cases) {
    // The default case has to come first: nothing in the loop takes the setting back once it is
    // made.
    if (c.itemsPerFile) setPrintFileLines(c.itemsPerFile);
    const std::unique_ptr<dlgSearchResultsC> viewer = openViewer();
    const QString printIndex = QDir(folder_).filePath("index_print.html");
    // With the print page gone the button has to render it again. In the second round this
    // assertion also depends on the first round having done so.
    ASSERT_TRUE(QFile::remove(printIndex));
    quilcoreEngineControl()->clearJournal();
    ModalDriver driver;
    QString title;
    bool printed = false;
    driver.answer([&](QWidget* modal) {
      auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
      if (!preview) {
        ADD_FAILURE() << "the print preview was expected, not " << modal->metaObject()->className();
        modal->close();
        return;
      }
      title = preview->windowTitle();
      printed = !preview->findChildren<QWidget*>().isEmpty();
      preview->reject();
    });
    viewer->findChild<QPushButton*>("btnPrint")->click();
    // Checked right after the click: the busy indicator has closed by then, while the preview
    // opens later from the event loop, once the print view has loaded. That is why the driver is
    // waited for only below.
    EXPECT_EQ(shownMessagesAndWorking(),
              QStringList({"PWorking open mode=3 text=" + tr("Drucken wird vorbereitet"), "PWorking close"}))
        << c.name;
    EXPECT_TRUE(QFileInfo::exists(printIndex)) << c.name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.pending() == 0; }, 10000)) << c.name;
    // The inner text is filled in first and then put into the title; untranslated, the configured
    // case gives "Druckvorschau: erste 100 Teile".
    EXPECT_EQ(title, tr("Druckvorschau: %1").arg(tr("erste %1 Teile").arg(c.lines))) << c.name;
    EXPECT_TRUE(printed) << c.name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
  }
}

// The part names of the lines of a print page, as the engine shows them in each of its frames.
QStringList printedNames(const QString& page) {
  QWebPage web;
  // No view shows this page, so it has no size of its own; the viewport gives the engine something
  // to lay the text out in.
  web.setViewportSize(QSize(800, 600));
  EXPECT_TRUE(loaded(web.mainFrame(), [&] { web.mainFrame()->load(QUrl::fromLocalFile(page)); }));
  QList<QWebFrame*> frames{web.mainFrame()};
  // The list grows while it is walked, so frames inside frames are reached as well. An index is
  // used because appending can move the list's storage and would invalidate iterators.
  for (int n = 0; n < frames.size(); ++n) frames += frames[n]->childFrames();
  QStringList names;
  for (QWebFrame* frame : frames) {
    EXPECT_EQ(frame->evaluateJavaScript("document.readyState").toString(), "complete");
    for (const QWebElement& name : frame->findAllElements(".line .source .name")) names << name.toPlainText();
  }
  return names;
}

// A report longer than one screen, written with the installed templates: its PDF export, started
// at once after the viewer was given the report (its page still loading), and its print preview
// hold every line of the print pages, in order.
TEST_F(viewerDialogTest, ALongReportExportedAtOnceOrPreviewedPrintsEveryLine) {
  ReportDataC data;
  data.setProperty("name", "Lange Liste");
  data.setProperty("ReportClass", "MakeOrBuy");
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  // The numbers are padded to three digits, "Quader 007", so no name is the beginning of another.
  // Without this, a search for "Quader 1" in the printed text would also be met by "Quader 10".
  for (int i = 1; i <= 300; ++i)
    root->addChild(itemP(
        sourcesLine(QString("Quader %1").arg(i, 3, 10, QChar('0')), {namedItem("Treffer")}).operator->()));
  index_ = ReportWriterC()
               .writeReport("Lange Liste", root, PRefPtr<IndexTreeNodeC>(), "MakeOrBuy", true, false, nullptr,
                            &data)
               .toQString();
  ASSERT_FALSE(index_.isEmpty());
  folder_ = QFileInfo(index_).path();
  // The print rendering: 250 lines with the header in the index page, the other 50 in content1.
  const QStringList first = printedNames(folder_ + "/index_print.html");
  const QStringList second = printedNames(folder_ + "/html/content1.html");
  // 250 is the default number of lines in a print file, as in the printing test; 300 lines
  // therefore leave 50 for the second page.
  ASSERT_EQ(first.size(), 250);
  ASSERT_EQ(second.size(), 50);
  EXPECT_EQ(first.first(), "Quader 001");
  EXPECT_EQ(second.last(), "Quader 300");

  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const QString pdf = out.filePath("Lange.pdf");
  auto viewer = std::make_unique<dlgSearchResultsC>(nullptr, nullptr);
  viewer->buildExportMenu();
  viewer->loadReport(index_, "MakeOrBuy");
  QAction* export_ = nullptr;
  for (QAction* action : viewer->findChild<QPushButton*>("btnExport")->menu()->actions())
    if (action->text() == "PDF...") export_ = action;
  ASSERT_NE(export_, nullptr);
  quilcoreEngineControl()->clearJournal();
  ModalDriver driver;
  driver.answer([&pdf](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // fileNameEdit is the name field inside Qt's own file dialog. A native dialog of the platform
    // has no such child, and the assertion would fail.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(pdf);
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
  });
  export_->trigger();
  EXPECT_EQ(driver.pending(), 0);
  EXPECT_TRUE(shownMessagesAndWorking().contains("PMessage mode=0x40 answer=1 text=" +
                                                 tr("Bericht erfolgreich exportiert!")))
      << shownMessagesAndWorking().join('\n').toStdString();
  EXPECT_EQ(firstMissingInOrder(pdfTextLines(pdf), first), QString());
  // The second print page goes into a file of its own beside the chosen one, with a number added
  // to the name: Lange.pdf is followed by Lange2.pdf. An empty string means that no line is
  // missing.
  EXPECT_EQ(firstMissingInOrder(pdfTextLines(out.filePath("Lange2.pdf")), second), QString());

  // The preview prints the print view as it is laid out for it.
  const QString preview = out.filePath("preview.pdf");
  driver.answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
    QWebView* printView = nullptr;
    // By now the viewer has two web views, one for the report and one for printing; the file name
    // of the loaded page tells them apart.
    for (QWebView* view : viewer->findChildren<QWebView*>())
      if (view->url().fileName() == "index_print.html") printView = view;
    if (dialog && printView) {
      // The frame is printed to a PDF while the preview is open, so the text can be read back and
      // compared. It holds only the index page of the print pages, hence the comparison with the
      // first 250 names alone.
      QPrinter printer(QPrinter::ScreenResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(preview);
      printView->page()->currentFrame()->print(&printer);
    }
    EXPECT_TRUE(dialog && printView);
    modal->close();
  });
  viewer->findChild<QPushButton*>("btnPrint")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return driver.pending() == 0; }, 10000));
  EXPECT_EQ(firstMissingInOrder(pdfTextLines(preview), first), QString());
}

TEST_F(viewerDialogTest, WithoutPrintPagesNothingFollowsTheBusyIndicator) {
  const std::unique_ptr<dlgSearchResultsC> viewer = openViewer();
  // Neither print pages nor a Report.xml to render them from.
  ASSERT_TRUE(QFile::remove(QDir(folder_).filePath("index_print.html")));
  ASSERT_TRUE(QFile::remove(QDir(folder_).filePath("Report.xml")));
  // Counted before the click, so that a print view created in vain and left in the viewer would
  // show in the count afterwards.
  const int views = viewer->findChildren<QWebView*>().size();
  ModalDriver driver;
  driver.answer([](QWidget* modal) {
    ADD_FAILURE() << "nothing was to open, not " << modal->metaObject()->className();
    modal->close();
  });
  viewer->findChild<QPushButton*>("btnPrint")->click();
  // The preview follows only the loading of a print view, which the click makes before it returns;
  // what it queued runs here.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(driver.pending(), 1);
  EXPECT_EQ(shownMessagesAndWorking(),
            QStringList({"PWorking open mode=3 text=" + tr("Drucken wird vorbereitet"), "PWorking close"}));
  EXPECT_EQ(viewer->findChildren<QWebView*>().size(), views);
  EXPECT_FALSE(QFileInfo::exists(QDir(folder_).filePath("index_print.html")));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(viewerDialogTest, TheFolderButtonOpensTheReportFolderAndClosingDeletesTheViewer) {
  // Set up before the click, so that the link the button opens is recorded and can be compared.
  desktopLinksC links;
  // release() gives up the ownership, because with WA_DeleteOnClose the dialog deletes itself and
  // a unique_ptr would delete it a second time. The QPointer turns null when that happens.
  QPointer<dlgSearchResultsC> viewer = openViewer().release();
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->show();
  viewer->findChild<QPushButton*>("btnOpenFolder")->click();
  EXPECT_EQ(links.links, QList<QUrl>{QUrl::fromLocalFile(folder_)});
  viewer->findChild<QPushButton*>("btnClose")->click();
  // Closing only schedules the deletion with deleteLater. No event loop runs here to carry it out,
  // so the deferred deletion is delivered explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(viewer.isNull());
}

TEST_F(viewerDialogTest, BeforeAReportIsLoadedTheFolderButtonOpensNothing) {
  desktopLinksC links;
  dlgSearchResultsC viewer(nullptr, nullptr);
  viewer.findChild<QPushButton*>("btnOpenFolder")->click();
  EXPECT_TRUE(links.links.isEmpty());
}

// A form that cannot be loaded and one without the search widgets.
TEST_F(viewerDialogTest, AMissingFormGivesAnEmptyDialogThatShowsAndPrintsNothing) {
  formViewerC viewer("forms:dlgSearchResultsMissing.ui");
  EXPECT_EQ(viewer.layout(), nullptr);
  EXPECT_TRUE(viewer.findChildren<QWidget*>().isEmpty());
  viewer.buildExportMenu();
  viewer.loadReport(index_, "MakeOrBuy");
  EXPECT_EQ(viewer.findChild<QWebView*>(), nullptr);
  EXPECT_EQ(viewer.findChild<QObject*>("pageController"), nullptr);
  // There are no buttons or fields to click, so the slots are called directly. Each has to cope
  // with the widgets it works on being absent; printing does not even open the busy indicator, as
  // the empty journal shows.
  viewer.OnPrintReport();
  viewer.ToggleSearch();
  viewer.OnSearchTextEdited("Quader");
  viewer.OnSearchUp();
  viewer.searchText();
  viewer.OnCopy();
  EXPECT_EQ(shownMessagesAndWorking(), QStringList());
  EXPECT_TRUE(viewer.findChildren<QWidget*>().isEmpty());
}

TEST_F(viewerDialogTest, AFormWithoutTheSearchWidgetsShowsTheReportAndSearchesNothing) {
  formViewerC viewer("forms:dlgSearchResultsBrowserOnly.ui");
  EXPECT_EQ(viewer.windowTitle(), "Nur Seiten");
  QWebView* view = viewer.findChild<QWebView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(loaded(view, [&] { viewer.loadReport(index_, "MakeOrBuy"); }));
  EXPECT_EQ(scriptType(childFrame(viewer, "content"), "zentrova"), "object");
  viewer.show();
  QApplication::setActiveWindow(&viewer);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  // The shortcut and the direct calls are both tried, since either way reaches the search code
  // without a bar, a field or buttons. The page does contain "Quader", so an empty selection means
  // that no search ran.
  QTest::keyClick(&viewer, Qt::Key_F, Qt::ControlModifier);
  viewer.ToggleSearch();
  viewer.OnSearchTextEdited("Quader");
  viewer.OnSearchUp();
  viewer.searchText(1);
  EXPECT_EQ(view->selectedText(), "");
}

}  // namespace
