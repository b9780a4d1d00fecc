/*
 * Shows a stored report page in a web view and gives its scripts a bridge to the host. loadReport
 * sets the page path and controller and then loads the page; a URL change of the view hooks up
 * frameCreated, a new frame is hooked up in turn, and OnFrameUrlChanged adds the script objects to
 * frames that isReportUrl accepts. Searching ends in searchText(int), whichever key or widget
 * starts it. Printing goes through a second, hidden web view. openReportViewer runs the setup in
 * the order it needs: distributor, export menu, page, show.
 */
#include "viewer/dlgSearchResultsC.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include "export/printViewport.h"
#include "manager/ReportManagerC.h"
#include "manager/reportkitTexts.h"
#include "pages/HtmlPagingC.h"
#include "pages/ReportPrintDataC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"
#include "quilgui/PApplication.h"
#include "viewer/JSReportProxyC.h"

// Lets QVariant hold the counted reference; the macro specializes a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(PRefPtr<ReportExporterI>)

namespace {

// The menu actions carry their exporter (a counted reference) under this type.
int exporterMetaType() {
  static const int type = qRegisterMetaType<PRefPtr<ReportExporterI>>("PRefPtr<ReportExporterI>");
  return type;
}

// The lines of a print file as "reports.cfg" gives them, for the preview's title.
int configuredPrintLines() {
  // Without a configuration 250 is taken, and a text that is no number gives 0: " 100 " becomes
  // 100, "many" becomes 0.
  const PRefPtr<PConfig> config = PConfigCache::getGlobalCache().getConfig(ReportManagerC().getConfigPath());
  return (config ? config->getItemValue("ItemsPerFile", "Printing", "250") : PString("250"))
      .toQString()
      .trimmed()
      .toInt();
}

// The path with the symbolic links resolved; empty when nothing is there.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

}  // namespace

dlgSearchResultsC::dlgSearchResultsC(FileTreeGroup* group, QWidget* parent, Qt::WindowFlags flags)
    : dlgSearchResultsC(QStringLiteral("forms:dlgSearchResults.ui"), group, parent, flags) {}

dlgSearchResultsC::dlgSearchResultsC(const QString& formName, FileTreeGroup* group, QWidget* parent,
                                     Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
      treeGroup_(group) {
  setObjectName("dlgSearchResults");
  QWidget* form = QuilApp()->createWidget(formName, this, false);
  if (!form) return;
  formLoaded_ = true;
  setWindowTitle(form->windowTitle());
  (new QVBoxLayout(this))->addWidget(form);

  if (auto* browserLayout = form->findChild<QLayout*>("BrowserLayout")) {
    webView_ = new QWebView(this);
    browserLayout->addWidget(webView_);
    // Connected before any page is loaded, so the first URL change already leads to OnUrlChanged
    // and the frames created after it are seen.
    connect(webView_, &QWebView::urlChanged, this, &dlgSearchResultsC::OnUrlChanged);
  }
  if (auto* button = form->findChild<QPushButton*>("btnOpenFolder"))
    connect(button, &QPushButton::clicked, this, &dlgSearchResultsC::OnOpenReportFolder);
  exportButton_ = form->findChild<QPushButton*>("btnExport");
  if (auto* button = form->findChild<QPushButton*>("btnPrint")) {
    button->setIcon(QIcon(":/toolicons/actionFilePrint_24.png"));
    connect(button, &QPushButton::clicked, this, &dlgSearchResultsC::OnPrintReport);
  }
  if (auto* button = form->findChild<QPushButton*>("btnClose"))
    connect(button, &QPushButton::clicked, this, &QWidget::close);

  searchBar_ = form->findChild<QWidget*>("searchBar");
  if (searchBar_) searchBar_->hide();
  searchField_ = form->findChild<QLineEdit*>("txtSearch");
  if (searchField_) {
    connect(searchField_, &QLineEdit::textEdited, this, &dlgSearchResultsC::OnSearchTextEdited);
    // The filter sees Return before the field does, so the key starts a search and does not go on
    // to the dialog, where it could press a default button.
    searchField_->installEventFilter(this);
  }
  caseBox_ = form->findChild<QCheckBox*>("chkCaseSensitive");
  // The overload without parameters drops the signal's argument; searchText(int) would take the
  // check state, 2 for a checked box, as search flags.
  if (caseBox_)
    connect(caseBox_, &QCheckBox::stateChanged, this, qOverload<>(&dlgSearchResultsC::searchText));

  auto* find = new QShortcut(QKeySequence("Ctrl+F"), this);
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, &dlgSearchResultsC::ToggleSearch);
  auto* copy = new QShortcut(QKeySequence("Ctrl+C"), this);
  copy->setContext(Qt::WindowShortcut);
  connect(copy, &QShortcut::activated, this, &dlgSearchResultsC::OnCopy);

  downButton_ = form->findChild<QPushButton*>("btnSearchDown");
  if (downButton_) {
    downButton_->setIcon(QIcon(":/icons/arrow_down.png"));
    connect(downButton_, &QPushButton::clicked, this, qOverload<>(&dlgSearchResultsC::searchText));
  }
  upButton_ = form->findChild<QPushButton*>("btnSearchUp");
  if (upButton_) {
    upButton_->setIcon(QIcon(":/icons/arrow_up.png"));
    connect(upButton_, &QPushButton::clicked, this, &dlgSearchResultsC::OnSearchUp);
  }
  QuilApp()->setupWindow(this);
}

dlgSearchResultsC::~dlgSearchResultsC() {
  // An empty dialog would overwrite the settings of the real window.
  if (formLoaded_) QuilApp()->saveWindow(this);
  exporters_.clear();
}

void dlgSearchResultsC::loadReport(const QString& pagePath, const PString& reportClass) {
  if (!webView_) return;
  pagePath_ = PString(pagePath);
  // The controller of an earlier page is not the new page's.
  pageController_ = nullptr;
  const PRefPtr<ReportGeneratorI> generator = reportGeneratorOf(reportClass);
  // The cast gives null both for a missing generator and for one without a page controller, and
  // the page then gets the bridge alone. The controller is set before the load because
  // OnFrameUrlChanged reads it while the page is loading.
  if (auto* controller = dynamic_cast<HtmlReportControllerI*>(generator.data()))
    pageController_ = controller->createScriptObject(webView_);
  // A plain path is no URL with a scheme: the page is a local file.
  webView_->load(QUrl::fromLocalFile(pagePath));
}

void dlgSearchResultsC::buildExportMenu() {
  if (!exportButton_) return;
  // The exporters are made from this dialog and get its distributor, so setAssemblyDistributor has
  // to come first.
  exporters_ = createReportExporters(*this);
  const int exporterType = exporterMetaType();
  auto* menu = new QMenu(this);
  for (const PRefPtr<ReportExporterI>& exporter : exporters_) {
    QAction* action = menu->addAction(QString("%1...").arg(exporter->getName().toQString()));
    action->setToolTip(exporter->getDescription().toQString());
    // QVariant copies the value behind the pointer, so the action holds its own counted reference
    // and does not depend on the list element.
    action->setData(QVariant(exporterType, &exporter));
    const QString icon = exporter->getIcon().toQString();
    if (!icon.isEmpty()) action->setIcon(QIcon(icon));
    connect(action, &QAction::triggered, this, &dlgSearchResultsC::OnExportReport);
  }
  exportButton_->setMenu(menu);
}

PString dlgSearchResultsC::reportFolder() const { return PPathName(pagePath_).GetPath().native(); }

void dlgSearchResultsC::OnOpenReportFolder() {
  if (pagePath_.toQString().isEmpty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(reportFolder().toQString()));
}

void dlgSearchResultsC::OnExportReport() {
  // One slot serves all the menu actions and learns from sender() which one it was; called
  // directly, without a signal, it does nothing.
  auto* action = qobject_cast<QAction*>(sender());
  if (!action || action->data().userType() != exporterMetaType()) return;
  const PRefPtr<ReportExporterI> exporter = action->data().value<PRefPtr<ReportExporterI>>();
  if (!exporter) return;
  const int result = exporter->exportReport(reportFolder());
  if (result == ReportExporterI::failed)
    PMessage::Show(PString(reportkitText("Der Bericht konnte nicht exportiert werden!")), 0x30);
  else if (result == ReportExporterI::exported)
    PMessage::Show(PString(reportkitText("Bericht erfolgreich exportiert!")), 0x40);
}

void dlgSearchResultsC::OnPrintReport() {
  if (!webView_) return;
  ReportPrintDataC printData;
  printData.setAssemblyDistributor(getAssemblyDistributor());
  printData.load(
      PPathName::MergeDirAndFile(PPathName::GetDirectoryFromPath(pagePath_), "Report.xml").toQString());
  PWorking::open(PString(reportkitText("Drucken wird vorbereitet")), 3);
  const PString path = printData.writeReportIndex(true);
  PWorking::close();
  if (path.toQString().isEmpty()) return;
  // A view of its own leaves the shown page, its scroll position and its search untouched while
  // the print page loads.
  auto* printView = new QWebView(this);
  printView->hide();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The view's loadFinished may come before the frames in the page are done: the preview waits
  // for every one of them, so that it shows every line.
  const bool loaded = loadPrintPage(*printView->page(), QUrl::fromLocalFile(path.toQString()));
  // Override cursors are stacked, so the one set above has to be undone on success and on failure
  // alike, hence before the test of loaded.
  QApplication::restoreOverrideCursor();
  if (!loaded) {
    qWarning("print preview: %s did not finish loading within %d s", qUtf8Printable(path.toQString()),
             printLoadBoundMs / 1000);
    printView->deleteLater();
    return;
  }
  showPrintPreview(printView);
}

void dlgSearchResultsC::printLoadingFinished() { showPrintPreview(qobject_cast<QWebView*>(sender())); }

void dlgSearchResultsC::showPrintPreview(QWebView* printView) {
  if (!printView) return;
  QWebPage* page = printView->page();
  page->currentFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
  page->currentFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
  layOutForPrint(*page);

  QPrintPreviewDialog preview;
  // The inner text is built first and put into the outer one: with 250 configured and the texts
  // untranslated, the title is "Druckvorschau: erste 250 Teile".
  preview.setWindowTitle(
      reportkitText("Druckvorschau: %1")
          .arg(reportkitText("erste %1 Teile").arg(configuredPrintLines(), 0, 10, QChar(' '))));
  QWebFrame* frame = page->currentFrame();
  // The preview asks for painting again when its pages have to be rebuilt, for example after a
  // change of the page format, so the frame is printed anew each time.
  connect(&preview, &QPrintPreviewDialog::paintRequested, frame,
          [frame](QPrinter* printer) { frame->print(printer); });
  preview.exec();
}

void dlgSearchResultsC::OnUrlChanged() {
  if (!webView_) return;
  // One connection, however often the view's URL changes.
  connect(webView_->page(), &QWebPage::frameCreated, this, &dlgSearchResultsC::OnFrameCreated,
          Qt::UniqueConnection);
}

void dlgSearchResultsC::OnFrameCreated(QWebFrame* frame) {
  if (!frame) return;
  connect(frame, &QWebFrame::urlChanged, this, &dlgSearchResultsC::OnFrameUrlChanged, Qt::UniqueConnection);
  // The new document replaces the script window object after the URL changed: the objects are
  // added to that window again.
  connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &dlgSearchResultsC::OnFrameUrlChanged,
          Qt::UniqueConnection);
}

bool dlgSearchResultsC::isReportUrl(const QUrl& url) const {
  if (url.scheme() == QLatin1String("qrc")) return true;
  if (!url.isLocalFile() || pagePath_.toQString().isEmpty()) return false;
  // Canonical paths resolve links and "..", so a URL path such as /r/a/../b/x.html counts as
  // /r/b/x.html and fails for the folder /r/a.
  const QString folder = canonical(reportFolder().toQString());
  const QString file = canonical(url.toLocalFile());
  // The added slash keeps a sibling folder out: /r/ab/x.html does not begin with /r/a/. A file
  // that does not exist has an empty canonical path and fails too.
  return !folder.isEmpty() && file.startsWith(folder + '/');
}

void dlgSearchResultsC::OnFrameUrlChanged() {
  auto* frame = qobject_cast<QWebFrame*>(sender());
  if (!frame || !webView_) return;
  // Pages from elsewhere (the web, other folders, data) must not drive the host. A child frame
  // tells only the URL it was asked to load; the URL it shows, where it has one, must pass too.
  if (!isReportUrl(frame->requestedUrl())) return;
  // An empty URL means the frame has none to show yet; then the requested one decides alone.
  if (!frame->url().isEmpty() && !isReportUrl(frame->url())) return;
  if (!bridge_) {
    bridge_ = new JSReportProxyC(webView_);
    bridge_->setFileTreeGroup(treeGroup_);
  }
  frame->addToJavaScriptWindowObject("zentrova", bridge_);
  // The controller's objectName is the name under which the page's scripts find it.
  if (pageController_) frame->addToJavaScriptWindowObject(pageController_->objectName(), pageController_);
}

void dlgSearchResultsC::OnCopy() {
  if (webView_) webView_->triggerPageAction(QWebPage::Copy);
}

void dlgSearchResultsC::OnSearchTextEdited(const QString& text) {
  if (downButton_) downButton_->setEnabled(!text.isEmpty());
  if (upButton_) upButton_->setEnabled(!text.isEmpty());
  // Runs for an empty text as well, which takes a red field back to white.
  searchText(0);
}

void dlgSearchResultsC::ToggleSearch() {
  if (!searchBar_ || !searchField_) return;
  // Three cases: a hidden bar is shown, a bar whose field has the focus is hidden, and with the
  // focus elsewhere the field gets it back while the bar stays.
  if (searchBar_->isHidden()) {
    searchBar_->show();
    searchField_->setFocus(Qt::OtherFocusReason);
  } else if (searchField_->hasFocus()) {
    searchBar_->hide();
  } else {
    searchField_->setFocus(Qt::OtherFocusReason);
  }
}

void dlgSearchResultsC::OnSearchUp() {
  searchText(QWebPage::FindBackward);
  if (searchField_) searchField_->setFocus(Qt::OtherFocusReason);
}

void dlgSearchResultsC::searchText(int flags) {
  if (!webView_ || !searchField_) return;
  QWebPage::FindFlags findFlags = QWebPage::FindFlags(flags) | QWebPage::FindWrapsAroundDocument;
  if (caseBox_ && caseBox_->isChecked()) findFlags |= QWebPage::FindCaseSensitively;
  const QString text = searchField_->text();
  // findText stands first, so the page search runs for an empty text too; finding nothing then
  // counts as success.
  const bool ok = webView_->findText(text, findFlags) || text.isEmpty();
  // lighter(150) raises the value of red from 255 to 382; the 127 above the limit are taken off
  // the saturation, which gives a light red of about 255, 127, 127.
  const QColor colour = ok ? QColor(Qt::white) : QColor(Qt::red).lighter(150);
  QPalette palette = searchField_->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setBrush(group, QPalette::Window, QBrush(colour, Qt::SolidPattern));
  searchField_->setPalette(palette);
  searchField_->repaint();
  searchField_->setStyleSheet("background-color: " + colour.name());
}

void dlgSearchResultsC::searchText() { searchText(0); }

bool dlgSearchResultsC::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested before the cast, which is valid for key events only. Enter on the keypad
  // has a different key code and passes through.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
    searchText(0);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

dlgSearchResultsC* openReportViewer(const QString& pagePath, const PString& reportClass, FileTreeGroup* group,
                                    QWidget* parent, AssemblyDistributor* distributor) {
  auto* viewer = new dlgSearchResultsC(group, parent);
  viewer->setAssemblyDistributor(distributor);
  viewer->buildExportMenu();
  viewer->loadReport(pagePath, reportClass);
  // Callers must not keep the returned pointer beyond the closing of the window, which deletes the
  // viewer.
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->show();
  return viewer;
}

// The meta-object code here, so that who needs only the script bridge does not pull in the viewer.
#include "moc_dlgSearchResultsC.cpp"
