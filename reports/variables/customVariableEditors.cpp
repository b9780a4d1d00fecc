#include "variables/customVariableEditors.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

#include "geomcore/BaseUnitConfigC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/prxLinkDbIfaceC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PPathName.h"
#include "quilgui/ComboboxHeaderItemDelegate.h"
#include "quilgui/ComboboxHeaderProxyModel.h"

namespace {

// The role under which the unit chooser marks its group headings with "header".
constexpr int headerRole = Qt::UserRole + 1;

// An editable chooser whose pop-up list is at least as wide as its entries and as high as it may be.
PComboBox* editableChooser(QWidget* parent) {
  auto* combo = new PComboBox(parent);
  combo->setEditable(true);
  combo->view()->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Ignored);
  return combo;
}

// The search variables of "search.cfg" in the folder of the search path: the numbered key
// "SEARCHVAR" of the user's language's section, else of "default"; each entry "name,description"
// (text after a second comma ignored), an entry without comma skipped. No path, no file or no
// section: none.
ErpVariablesItemDelegate::entriesT readSearchVariables(const PString& searchPath) {
  ErpVariablesItemDelegate::entriesT variables;
  // Without a path there is no folder: a bare "search.cfg" would name the process's current one.
  if (searchPath.toQString().isEmpty()) return variables;
  const PString folder =
      QFileInfo(searchPath.toQString()).isDir() ? searchPath : PPathName::GetDirectoryFromPath(searchPath, 1);
  const PString file = PPathName::MergeDirAndFile(folder, PString("search.cfg"), true);
  if (!PPathName(file).exists()) return variables;
  const PConfig config(file, true);
  PString section = PString("$TAVORIN_LANGUAGE").resolved();
  if (!config.HasBlock(section)) section = PString("default");
  if (!config.HasBlock(section)) return variables;
  PStringList entries;
  config.GetNumberedKeyValues(PString("SEARCHVAR"), section, entries, -1);
  for (const PString& entry : entries) {
    const QList<PString> parts = entry.split(PString(","));
    if (parts.size() >= 2) variables.append(qMakePair(parts[0].toQString(), parts[1].toQString()));
  }
  return variables;
}

}  // namespace

QList<QPair<QString, QString>> catalogErpFields() {
  QList<QPair<QString, QString>> fields;
  const mzComObjPtrT<prxLinkDbIfaceC> link = IndexTreeC::instance()->getLinkDbIface();
  const PLinkDbFieldInfoListC* list = link ? link->getMainModule()->getLinkDbFields() : nullptr;
  for (int i = 0; list && i < list->count(); ++i) {
    const PLinkDbFieldInfoC* field = list->getItem(i);
    if (field && !field->getName().isEmpty())
      fields.append(qMakePair(field->getName(), field->getDescription()));
  }
  return fields;
}

QString variableTypeName(const QString& source) {
  if (source == QLatin1String("erp")) return reportkitText("ERP");
  if (source == QLatin1String("quiltab")) return reportkitText("Tabelle");
  return QString();
}

PComboBox::PComboBox(QWidget* parent) : QComboBox(parent) {}

QString PComboBox::editorText() const { return currentText(); }

void PComboBox::setEditorText(const QString& text) { setEditText(text); }

BiggerStyledItemDelegate::BiggerStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void BiggerStyledItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex&) const {
  if (!editor) return;
  QRect rect = option.rect;
  const QSize hint = editor->sizeHint();
  if (rect.width() < hint.width()) rect.setWidth(hint.width());
  if (rect.height() < hint.height()) rect.setHeight(hint.height());
  editor->setGeometry(rect);
}

VariableTypeItemDelegate::VariableTypeItemDelegate(QObject* parent) : BiggerStyledItemDelegate(parent) {}

QWidget* VariableTypeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex&) const {
  auto* combo = new QComboBox(parent);
  for (const QString& source : {QStringLiteral("erp"), QStringLiteral("quiltab")})
    combo->addItem(variableTypeName(source), source);
  return combo;
}

void VariableTypeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) return;
  const int found = combo->findData(index.data(Qt::UserRole));
  if (found >= 0) combo->setCurrentIndex(found);
}

void VariableTypeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                            const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo || combo->currentIndex() < 0) return;
  model->setData(index, combo->currentData(), Qt::UserRole);
  model->setData(index, combo->currentText(), Qt::EditRole);
}

ErpVariablesItemDelegate::ErpVariablesItemDelegate(const PString& searchPath, QObject* parent)
    : BiggerStyledItemDelegate(parent),
      erpFields_(catalogErpFields()),
      searchVariables_(readSearchVariables(searchPath)) {}

QWidget* ErpVariablesItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const {
  PComboBox* combo = editableChooser(parent);
  combo->setInsertPolicy(QComboBox::InsertAtTop);
  const QString type = index.sibling(index.row(), variableTypeColumn).data(Qt::UserRole).toString();
  static const entriesT none;
  const entriesT& entries = type == QLatin1String("erp")       ? erpFields_
                            : type == QLatin1String("quiltab") ? searchVariables_
                                                               : none;
  // Each entry's text and name, sorted by the texts as a sorting proxy model sorts them, but kept
  // in the combo box's own model: a text typed and entered is inserted at the top, where the
  // combo box then takes it as the current entry; a sorting model would move it away and leave
  // another entry current.
  entriesT choices;
  for (const QPair<QString, QString>& entry : entries)
    choices.append(qMakePair(QStringLiteral("%1 (%2)").arg(entry.first, entry.second), entry.first));
  std::stable_sort(
      choices.begin(), choices.end(),
      [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) { return a.first < b.first; });
  for (const QPair<QString, QString>& choice : choices) combo->addItem(choice.first, choice.second);
  combo->setCurrentIndex(-1);
  return combo;
}

void ErpVariablesItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) return;
  const int found = combo->findData(index.data(Qt::UserRole));
  if (found >= 0)
    combo->setCurrentIndex(found);
  else
    combo->setEditText(index.data(Qt::DisplayRole).toString());
}

void ErpVariablesItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                            const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) return;
  const QString text = combo->currentText();
  model->setData(index, text, Qt::EditRole);
  // "NAME (caption)": the caption ends before the first ")", the name is trimmed.
  QString name = text, caption;
  const int open = text.indexOf(QLatin1Char('('));
  if (open >= 0) {
    const int close = text.indexOf(QLatin1Char(')'));
    if (close > open) caption = text.mid(open + 1, close - open - 1);
    name = text.left(open).trimmed();
  }
  // The same variable again keeps a caption edited by hand.
  if (name == index.data(Qt::UserRole).toString()) return;
  model->setData(index, name, Qt::UserRole);
  model->setData(index.sibling(index.row(), variableCaptionColumn), caption, Qt::EditRole);
}

QWidget* UnitEditorFactory::createEditor(int, QWidget* parent) const {
  PComboBox* combo = editableChooser(parent);
  combo->setItemDelegate(new ComboboxHeaderItemDelegate(combo));
  const BaseUnitConfigC* units = BaseUnitConfigC::getInstance();
  for (const QPair<QString, QStringList>& group : units->getGroupedUnitList()) {
    combo->addItem(units->translate(PString(group.first)).toQString());
    combo->setItemData(combo->count() - 1, QStringLiteral("header"), headerRole);
    combo->addItems(group.second);
  }
  auto* headings = new ComboboxHeaderProxyModel(combo, headerRole);
  headings->setModel(combo->model());
  combo->setModel(headings);
  return combo;
}

QByteArray UnitEditorFactory::valuePropertyName(int) const { return QByteArrayLiteral("editorText"); }
