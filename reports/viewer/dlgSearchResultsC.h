// The window a stored report is read in: a web view on the report's pages with a search bar, a
// print preview, an export menu and a button that opens the report's folder. The report pages get
// the script bridge ("zentrova") and the report type's page controller, but only in frames that
// show the report's own pages. Its opener sets the distributor, builds the export menu, loads the
// report, sets delete-on-close and shows it without blocking. GUI thread.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "export/ReportExporterI.h"
#include "manager/AssemblyDistributorAwareI.h"
#include "quilcore/PString.h"

class AssemblyDistributor;
class FileTreeGroup;
class JSReportProxyC;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QUrl;
class QWebFrame;
class QWebView;

class dlgSearchResultsC : public QDialog, public AssemblyDistributorAwareI {
  Q_OBJECT
 public:
  // The dialog on its form "forms:dlgSearchResults.ui"; the tree group (not owned) goes to the
  // script bridge. A form that cannot be loaded gives an empty dialog that shows nothing.
  dlgSearchResultsC(FileTreeGroup* group, QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings (when the form was loaded), then releases the exporters.
  ~dlgSearchResultsC() override;

  // Shows the report page (a local file) and takes the page controller of the report class's
  // generator. Nothing without web view.
  void loadReport(const QString& pagePath, const PString& reportClass);
  // Fills the export button's menu with the exporters, which get the dialog's distributor.
  // Nothing without export button.
  void buildExportMenu();

  // The slots' order is the meta-object table's.
 public slots:
  // Hands the folder of the shown report to the desktop.
  void OnOpenReportFolder();
  // Exports the report with the exporter of the sending menu action, then says how it went.
  void OnExportReport();
  // Renders the print pages when missing, loads them into a hidden print view and, once the page
  // and every frame in it have loaded (within a bound), opens the print preview.
  void OnPrintReport();
  // Makes the frames the page creates announce their URL changes to OnFrameUrlChanged.
  void OnUrlChanged();
  // Adds the bridge (and the page controller) to the sending frame when it shows a page of the
  // report's folder or a Qt resource.
  void OnFrameUrlChanged();
  void OnFrameCreated(QWebFrame* frame);
  // Copies the page's selection.
  void OnCopy();
  // Enables the search buttons when there is text, then searches forward.
  void OnSearchTextEdited(const QString& text);
  // Shows and focuses the search bar, focuses its field, or hides it when the field has the focus.
  void ToggleSearch();
  // Searches backward and keeps the focus in the search field.
  void OnSearchUp();
  // Searches the page (flags: QWebPage::FindFlags, 1 backward), wrapping around, with the case
  // box's case sensitivity; the field turns light red when nothing is found for a text.
  void searchText(int flags);
  void searchText();
  // The print preview over the sending print view (showPrintPreview).
  void printLoadingFinished();

 protected:
  // The dialog on the form of the name ("forms:<file>").
  dlgSearchResultsC(const QString& form, FileTreeGroup* group, QWidget* parent, Qt::WindowFlags flags);
  // Return in the search field searches forward.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lays the print view out over its frames' whole content and runs the print preview over it.
  void showPrintPreview(QWebView* printView);
  // Whether a frame showing the URL may drive the host: a local file inside the report's folder,
  // or a Qt resource.
  bool isReportUrl(const QUrl& url) const;
  // The folder of the shown page.
  PString reportFolder() const;

  bool formLoaded_ = false;
  FileTreeGroup* treeGroup_ = nullptr;
  QWebView* webView_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  PString pagePath_;
  QList<PRefPtr<ReportExporterI>> exporters_;
  JSReportProxyC* bridge_ = nullptr;
  QObject* pageController_ = nullptr;
  QWidget* searchBar_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QCheckBox* caseBox_ = nullptr;
  QPushButton* downButton_ = nullptr;
  QPushButton* upButton_ = nullptr;
};

// Opens a viewer as the report manager and the report runs do: with the distributor, the export
// menu and the page of the class, modeless, deleting itself when closed.
dlgSearchResultsC* openReportViewer(const QString& pagePath, const PString& reportClass, FileTreeGroup* group,
                                    QWidget* parent, AssemblyDistributor* distributor);
