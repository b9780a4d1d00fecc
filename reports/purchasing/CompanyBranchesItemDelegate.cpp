/*
 * Builds the drop-down editor for a branch cell and carries the choice back into the table.
 * createEditor takes the supplier's catalog node from column 0 of the row, groups that catalog's
 * branches by country and stores each branch class as the entry's user data. The other two methods
 * rely on that user data: setEditorData compares it with the cell's branch to preselect an entry,
 * and setModelData writes it back under Qt::UserRole, where the next edit looks for it.
 */
#include "purchasing/CompanyBranchesItemDelegate.h"

#include <QComboBox>
#include <QMap>
#include <QStringList>
#include <memory>

#include "geomcore/IndexTreeC.h"
#include "purchasing/countryClassSystem.h"
#include "quilgui/ComboboxHeaderItemDelegate.h"
#include "quilgui/ComboboxHeaderProxyModel.h"

namespace {

// Differs from Qt::UserRole because the branch entries hold their class there.
constexpr int headerRole = Qt::UserRole + 1;

// The branch's address card, rich text: company, street, zip and location, phone, e-mail. Each
// value is escaped, so that markup in catalog data shows as text.
QString addressCard(const PrjClassClassInfo& branch, const QString& company) {
  // For a missing variable this returns false and leaves the text of the previous call in place,
  // so the text may be appended only after a true result.
  const auto value = [&branch](const char* name, QString& text) {
    QString raw;
    if (!branchVariable(branch, name, raw)) return false;
    text = raw.toHtmlEscaped();
    return true;
  };
  QString card = company.toHtmlEscaped() + "<br />";
  QString text;
  if (value("STREET", text)) card += text + "<br />";
  if (value("ZIP", text)) card += text + " ";
  if (value("LOCATION", text)) card += text;
  if (value("PHONE", text)) card += "<br />" + text;
  if (value("EMAIL", text)) card += "<br />" + text;
  return card;
}

// The branch class of an item's user data; false when it holds none.
bool branchOf(const QVariant& data, PrjClassClassInfo& branch) {
  // QVariant::value would give a default-constructed branch for a foreign type, hence the check
  // first. On false the caller's branch stays untouched.
  if (data.userType() != branchClassMetaType()) return false;
  branch = data.value<PrjClassClassInfo>();
  return true;
}

}  // namespace

CompanyBranchesItemDelegate::CompanyBranchesItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* CompanyBranchesItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                   const QModelIndex& index) const {
  auto* combo = new QComboBox(parent);
  combo->setItemDelegate(new ComboboxHeaderItemDelegate(combo));
  const QModelIndex catalogIndex = index.sibling(index.row(), 0);
  if (catalogIndex.isValid()) {
    const QVariant data = catalogIndex.data(Qt::UserRole);
    const PRefPtr<IndexTreeNodeC> catalog = data.userType() == catalogNodeMetaType()
                                                ? data.value<PRefPtr<IndexTreeNodeC>>()
                                                : PRefPtr<IndexTreeNodeC>();
    const IndexTreeClassSystemSettingsC* settings =
        IndexTreeC::instance()->getClassSystemSettings(byCountryPath());
    const QString language = PString("$TAVORIN_LANGUAGE").resolved().toQString();
    const std::unique_ptr<PrjClassClassSys> system(loadCountryClassSystem(catalog));
    // QMap iterates in key order, which is what sorts the countries by code. Within a country the
    // branches keep the order of the class system.
    QMap<QString, QList<PrjClassClassInfo>> byCountry;
    // Country codes compare without regard to case: "de" and "DE" are one country.
    for (int i = 0; system && i < system->Count(); ++i)
      byCountry[system->Item(i).getName().toUpper()].append(system->Item(i));
    for (auto group = byCountry.cbegin(); settings && group != byCountry.cend(); ++group) {
      // A code the settings do not know drops the whole group, its branches included, not just the
      // title.
      const IndexTreeNodeC* country = settings->findNode(PString(group.key()));
      if (!country) continue;
      combo->addItem(country->getShortDesc(language));
      combo->setItemData(combo->count() - 1, QStringLiteral("header"), headerRole);
      for (const PrjClassClassInfo& branch : group.value()) {
        QString company;
        if (!branchVariable(branch, "COMPANY", company)) continue;
        combo->addItem(company, QVariant::fromValue(branch));
        combo->setItemData(combo->count() - 1, addressCard(branch, company), Qt::ToolTipRole);
      }
    }
  }
  auto* proxy = new ComboboxHeaderProxyModel(combo, headerRole);
  proxy->setModel(combo->model());
  combo->setModel(proxy);
  return combo;
}

void CompanyBranchesItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  PrjClassClassInfo current;
  if (!combo || !branchOf(index.data(Qt::UserRole), current)) return;
  for (int i = 0; i < combo->count(); ++i) {
    PrjClassClassInfo entry;
    // Titles were added without user data, so branchOf passes over them. When no entry equals the
    // cell's branch, the loop ends without touching the current index.
    if (branchOf(combo->itemData(i), entry) && sameBranch(entry, current)) {
      combo->setCurrentIndex(i);
      return;
    }
  }
}

void CompanyBranchesItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                               const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo || combo->currentIndex() < 0) return;
  const QVariant data = combo->currentData();
  // The shown text and the branch class go in under separate roles; storing the text alone would
  // leave setEditorData nothing to compare.
  model->setData(index, combo->currentText(), Qt::EditRole);
  model->setData(index, data, Qt::UserRole);
  PrjClassClassInfo branch;
  QString email;
  if (branchOf(data, branch) && branchVariable(branch, "EMAIL", email))
    model->setData(index.sibling(index.row(), index.column() + 1), email, Qt::EditRole);
}
