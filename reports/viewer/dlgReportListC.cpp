/*
 * Lists the stored reports of one report class in a sortable tree and acts on the selected row.
 * The constructor loads the form, fills the tree from a ReportManagerC and then connects the
 * buttons. A row carries its report's path under Qt::UserRole in column 0; the slots that act on a
 * report read it through selectedPath and hand it, with reportClass_, to a short-lived manager.
 * Widgets the form lacks stay null, and the methods test for that before they use them.
 */
#include "viewer/dlgReportListC.h"

#include <QDataStream>
#include <QDesktopServices>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "geomcore/FileTreeGroup.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "items/catalogNodes.h"
#include "manager/ReportManagerC.h"
#include "manager/reportkitTexts.h"
#include "manager/savedHeaderState.h"
#include "pages/HtmlPagingC.h"
#include "quilgui/PApplication.h"

dlgReportListC::dlgReportListC(const PString& reportClass, FileTreeGroup* group, QWidget* parent,
                               Qt::WindowFlags flags)
    : dlgReportListC(QStringLiteral("forms:dlgReportList.ui"), reportClass, group, parent, flags) {}

dlgReportListC::dlgReportListC(const QString& formName, const PString& reportClass, FileTreeGroup* group,
                               QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), reportClass_(reportClass), treeGroup_(group) {
  setObjectName("dlgReportList");
  QWidget* form = QuilApp()->createWidget(formName, this, false);
  if (!form) return;
  formLoaded_ = true;
  // The title names the report type; a class without generator gets none.
  const PRefPtr<ReportGeneratorI> generator = reportGeneratorOf(reportClass_);
  if (generator && generator->getClassId() == reportClass_)
    setWindowTitle(
        reportkitText("Berichtverwaltung %1 Reports").arg(generator->getDisplayName().toQString()));
  (new QVBoxLayout(this))->addWidget(form);

  tree_ = form->findChild<QTreeWidget*>("tvReports");
  if (tree_) {
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &dlgReportListC::OnShowReport);
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &dlgReportListC::OnSelectionChanged);
    // The buttons are still null while the list is filled, so a selection change in between would
    // reach none of them; the OnSelectionChanged call at the end sets their state.
    fillReportList();
  }
  const std::pair<QPushButton**, const char*> buttons[] = {{&showButton_, "btnShowReport"},
                                                           {&deleteButton_, "btnDeleteReport"},
                                                           {&explorerButton_, "btnShowInExplorer"},
                                                           {&projectButton_, "btnSelectProject"}};
  for (const auto& [field, name] : buttons) *field = form->findChild<QPushButton*>(name);
  if (showButton_) connect(showButton_, &QPushButton::clicked, this, &dlgReportListC::OnShowReport);
  if (deleteButton_) connect(deleteButton_, &QPushButton::clicked, this, &dlgReportListC::OnDeleteReport);
  if (explorerButton_)
    connect(explorerButton_, &QPushButton::clicked, this, &dlgReportListC::OnShowInExlorer);
  if (projectButton_) connect(projectButton_, &QPushButton::clicked, this, &dlgReportListC::OnSelectProject);
  if (auto* button = form->findChild<QPushButton*>("btnClose"))
    connect(button, &QPushButton::clicked, this, &QWidget::close);

  OnSelectionChanged();
  QuilApp()->setupWindow(this);
}

// Saving happens in the destructor body, while the tree still exists: the child widgets are
// deleted later, by the base class.
dlgReportListC::~dlgReportListC() {
  // An empty dialog would overwrite the settings of the real window.
  if (formLoaded_) QuilApp()->saveWindow(this);
}

void dlgReportListC::fillReportList() {
  if (!tree_) return;
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setRootIsDecorated(false);
  tree_->setColumnCount(3);
  tree_->header()->setSectionsMovable(false);
  tree_->setHeaderLabels(
      {reportkitText("Bericht"), reportkitText("Verzeichnis"), reportkitText("Erstellt am")});
  tree_->setSortingEnabled(true);
  // Filled again, the list shows each report once.
  tree_->clear();
  ReportManagerC manager;
  for (const ReportDescriptor& report : manager.getReports(reportClass_)) {
    // The item is completed before it joins the tree: sorting is already on, and a later change in
    // the sorted column could move the row.
    auto* item = new QTreeWidgetItem(QStringList{report.name.toQString(), report.indexPath.toQString()});
    item->setData(0, Qt::UserRole, report.path.toQString());
    // The date is stored as a value, not as text formatted here, because sorting compares the
    // stored values.
    item->setData(2, Qt::DisplayRole, report.getCreationDate());
    tree_->addTopLevelItem(item);
  }
  for (int column = 0; column < 3; ++column) tree_->resizeColumnToContents(column);
}

QModelIndex dlgReportListC::selectedIndex() const {
  if (!tree_ || !tree_->selectionModel()) return {};
  // With whole rows selected, one report gives three indexes here, one per column; of several
  // rows, the one of the first index counts.
  const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
  // The path lies in the first column, whichever column was selected first.
  return selected.isEmpty() ? QModelIndex() : selected.first().siblingAtColumn(0);
}

// An invalid index yields an empty QVariant and so an empty string, the callers' sign that nothing
// is selected.
QString dlgReportListC::selectedPath() const { return selectedIndex().data(Qt::UserRole).toString(); }

void dlgReportListC::OnShowReport() {
  const QString path = selectedPath();
  if (path.isEmpty()) return;
  ReportManagerC manager;
  // The manager is new for each call, so it has to get the distributor before it displays
  // anything. The widget passed below is the list's parent, not the list, because a Qt child of
  // the list would be deleted together with it.
  manager.setAssemblyDistributor(getAssemblyDistributor());
  (void)manager.displayReport(reportClass_, PString(path), treeGroup_, parentWidget());
}

void dlgReportListC::OnDeleteReport() {
  if (selectedPath().isEmpty()) return;
  // The question is shown untranslated.
  const QMessageBox::StandardButton answer = QMessageBox::question(
      this, reportkitText("Bericht löschen"),
      QString::fromUtf8("Sind Sie sicher, dass Sie den markierten Bericht löschen wollen?"),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
  if (answer != QMessageBox::Yes) return;
  // The selection as it is after the question.
  const QModelIndex index = selectedIndex();
  // The question runs its own event loop, in which the selection or the rows can change, so the
  // path is read and tested a second time.
  const QString path = index.data(Qt::UserRole).toString();
  if (path.isEmpty()) return;
  ReportManagerC manager;
  if (!manager.deleteReport(reportClass_, PString(path))) return;
  // takeTopLevelItem hands the item over to the caller, hence the delete. The tree sorts the items
  // themselves, so the index's row is also the item's position: the third row shown is top-level
  // item 2.
  if (!index.parent().isValid()) delete tree_->takeTopLevelItem(index.row());
}

void dlgReportListC::OnShowInExlorer() {
  const QString path = selectedPath();
  if (path.isEmpty()) return;
  // A path that names no report folder of the class gives no folder to open.
  const QString folder = ReportManagerC().getGlobalPath(reportClass_, PString(path)).toQString();
  if (folder.isEmpty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void dlgReportListC::OnSelectProject() {
  const QString path = selectedPath();
  if (path.isEmpty() || !treeGroup_) return;
  const QList<ReportDescriptor> reports = ReportManagerC().getReportsByPath(reportClass_, PString(path));
  // With no descriptor or more than one, it would be open whose index path to follow.
  if (reports.size() != 1) return;
  IndexTreeC* index = IndexTreeC::instance();
  if (!index) return;
  // The index path is split into classification and item path, and the two together name the
  // catalog node.
  QString classification, itemPath;
  (void)index->splitBasePathToClassificationAndItemPath(reports.first().indexPath.toQString(), classification,
                                                        itemPath);
  IndexTreeNodeC* node = catalogNodeOf(classification, itemPath);
  if (!node) return;
  treeGroup_->SelectNodeOnAllTreeViews(PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemC(node)));
}

void dlgReportListC::OnSelectionChanged() {
  const bool selected = selectedIndex().isValid();
  for (QPushButton* button : {showButton_, deleteButton_, explorerButton_, projectButton_})
    if (button) button->setEnabled(selected);
}

QByteArray dlgReportListC::saveState() {
  QByteArray state;
  if (!tree_) return state;
  QDataStream out(&state, QIODevice::WriteOnly);
  // The stream writes the byte array with a four-byte length in front, so a header state of 100
  // bytes gives 104 bytes; restoreState reads the same layout.
  out << tree_->header()->saveState();
  return state;
}

void dlgReportListC::restoreState(const QByteArray& state) {
  if (!tree_) return;
  QDataStream in(state);
  // An empty or truncated state leaves the stream in an error status: with a stored length of 100
  // and 60 bytes following, the read fails and the header is left alone.
  QByteArray header;
  in >> header;
  // A damaged state (the user's file) is not restored: the header keeps its own.
  if (in.status() == QDataStream::Ok && headerStateIsSound(header))
    (void)tree_->header()->restoreState(header);
}

// The meta-object code here, so that who needs only the script bridge does not pull in the list.
#include "moc_dlgReportListC.cpp"
