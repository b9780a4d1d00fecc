// The dialog in which the user edits a report's custom variables: one row per variable with its
// type, variable, caption and unit, rows added, removed and moved, each cell edited in place.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

#include "manager/ReportVariableC.h"
#include "quilcore/PString.h"

class QTreeWidget;
class UnitEditorFactory;

class dlgCustomVariablesC : public QDialog {
  Q_OBJECT
 public:
  // The search path names the folder that holds the catalog's "search.cfg", or a file inside it.
  explicit dlgCustomVariablesC(const PString& searchPath, QWidget* parent = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings.
  ~dlgCustomVariablesC() override;

  // Appends one row per variable, in list order.
  void setVariables(const QList<ReportVariableC>& variables);
  // Appends one variable per row that names a variable, in row order.
  void getVariables(QList<ReportVariableC>& variables) const;

 public slots:
  void OnAddVariable();
  // Each of these acts on exactly one selected row.
  void OnRemoveVariable();
  void OnMoveUp();
  void OnMoveDown();

 protected:
  // The dialog on the form of the name ("forms:<file>"); a form that cannot be loaded gives an
  // empty dialog that neither fills nor collects anything.
  dlgCustomVariablesC(const QString& form, const PString& searchPath, QWidget* parent, Qt::WindowFlags flags);

 private:
  void setupTree();
  // The one selected row, or -1.
  int selectedRow() const;
  void moveSelected(int step);

  PString searchPath_;
  bool formLoaded_ = false;
  QTreeWidget* tree_ = nullptr;
  // The unit column's editors; the delegate does not own its factory.
  std::unique_ptr<UnitEditorFactory> unitEditors_;
};
