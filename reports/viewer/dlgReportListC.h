// The report management window of one report type: the stored reports of the type with their
// creation dates, which the user opens in the viewer, deletes, opens the folder of, or finds in the
// host's catalog tree. The report manager opens it modeless, deleting itself when closed. Every
// slot works with the widgets the form has and does nothing without them. GUI thread.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QModelIndex>
#include <QString>

#include "manager/AssemblyDistributorAwareI.h"
#include "quilcore/PString.h"

class FileTreeGroup;
class QPushButton;
class QTreeWidget;

class dlgReportListC : public QDialog, public AssemblyDistributorAwareI {
  Q_OBJECT
 public:
  // The dialog on its form "forms:dlgReportList.ui", titled after the report type's generator (no
  // title for a class without one) and filled from the store. The tree group (not owned, may be
  // null) gets the selections of "Gehe zu Verzeichnis". A form that cannot be loaded gives an
  // empty dialog.
  dlgReportListC(const PString& reportClass, FileTreeGroup* group, QWidget* parent,
                 Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings (when the form was loaded).
  ~dlgReportListC() override;

  // Sets up the tree (whole rows, three sortable columns) and adds one row per stored report of
  // the class: name, index path and creation date, the report's path under Qt::UserRole of the
  // first column; rows shown before go. Nothing without tree.
  void fillReportList();

  // The slots' order is the meta-object table's. The first four work on the selected report and
  // do nothing without one.
 public slots:
  // Opens the report in a modeless viewer; the list stays open.
  void OnShowReport();
  // Deletes the report from the store after a question, and its row when the store did.
  void OnDeleteReport();
  // Hands the report's folder to the desktop.
  void OnShowInExlorer();
  // Selects the catalog node of the report's index path (the one of category "cat", else the
  // first) on the tree group's views. Nothing without tree group, with no or several reports of
  // the path, or without node.
  void OnSelectProject();
  // Enables the four report buttons exactly when a row is selected.
  void OnSelectionChanged();
  // The tree header's state, as the window settings keep it; empty without tree.
  QByteArray saveState();
  // Gives the tree header the state saveState answered.
  void restoreState(const QByteArray& state);

 protected:
  // The dialog on the form of the name ("forms:<file>").
  dlgReportListC(const QString& form, const PString& reportClass, FileTreeGroup* group, QWidget* parent,
                 Qt::WindowFlags flags);

 private:
  // The first column's index of the first selected index; invalid when nothing is selected.
  QModelIndex selectedIndex() const;
  // The path of the selected report; empty when none is selected.
  QString selectedPath() const;

  PString reportClass_;
  FileTreeGroup* treeGroup_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* explorerButton_ = nullptr;
  QPushButton* projectButton_ = nullptr;
  bool formLoaded_ = false;
};
