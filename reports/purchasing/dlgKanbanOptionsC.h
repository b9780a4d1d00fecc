// The options dialog of the kanban report: the report's name, the supplier (one entry per
// supplier file that names its supplier) and the catalogs to walk. It keeps nothing but its
// window settings, stored under its class and the object name "dlgSearchOptions" (apart from the
// search options dialog's). Without its form the dialog is empty: the getters answer empty, and
// having no buttons it can only be closed, which rejects it. GUI thread.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "quilcore/PRefObject.h"

class FileTreeSelectFolderWidget;
class IndexTreeC;
class QComboBox;
class QLineEdit;

class dlgKanbanOptionsC : public QDialog {
  Q_OBJECT
 public:
  explicit dlgKanbanOptionsC(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings.
  ~dlgKanbanOptionsC() override;

  // The catalog tree shows the index; the supplier list is filled from the supplier files.
  void setIndexTree(IndexTreeC* tree);

  QString getReportName() const;
  // The file name (without folder) of the chosen supplier; empty when none is chosen.
  QString getSupplierFile() const;
  // The chosen catalog tree entries, in the order of the tree.
  QList<PRefPtr<IndexTreeDisplayItemI>> getSelection() const;

 protected:
  // The dialog on the form of the name ("forms:<file>").
  dlgKanbanOptionsC(const QString& formName, QWidget* parent, Qt::WindowFlags flags);

 private:
  QWidget* form_ = nullptr;
  QLineEdit* txtReportName_ = nullptr;
  QComboBox* cbSupplier_ = nullptr;
  FileTreeSelectFolderWidget* catalogs_ = nullptr;
};
