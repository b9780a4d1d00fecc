/*
 * Shows a table of catalogs with a branch and an e-mail address each, and turns what the user
 * leaves there into the recipients of a price request. setCatalogs builds a fresh model and
 * preselects a branch by the program's language. Catalog and branch objects travel in the cells'
 * Qt::UserRole data, from which getRecipients reads them back. The user's address fields are
 * loaded from the configuration file on each fill and written back by the destructor. Splitter and
 * header states pass through saveState and restoreState, which can run before a model exists.
 */
#include "purchasing/dlgRequestForPricesC.h"

#include <QDataStream>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

#include "geomcore/DisplayIndexC.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "manager/ReportManagerC.h"
#include "manager/reportkitTexts.h"
#include "manager/savedHeaderState.h"
#include "purchasing/CompanyBranchesItemDelegate.h"
#include "purchasing/countryClassSystem.h"
#include "quilcore/PConfig.h"
#include "quilcore/PTranslateManager.h"
#include "quilgui/PApplication.h"

namespace {

const char userBlock[] = "RFP_UserInformation";

PString configPath() { return ReportManagerC().getConfigPath(); }

}  // namespace

dlgRequestForPricesC::dlgRequestForPricesC(QWidget* parent, Qt::WindowFlags flags)
    : dlgRequestForPricesC(QStringLiteral("forms:dlgRequestForPrices.ui"), parent, flags) {}

dlgRequestForPricesC::dlgRequestForPricesC(const QString& formName, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setObjectName("dlgRequestForPrices");
  QWidget* form = QuilApp()->createWidget(formName, this, false);
  if (!form) return;
  formLoaded_ = true;
  setWindowTitle(form->windowTitle());
  (new QVBoxLayout(this))->addWidget(form);

  if (auto* box = findChild<QDialogButtonBox*>("buttonBox")) {
    // The role makes a click on this button emit the box's accepted signal, which ends the dialog
    // as accepted.
    box->addButton(new QPushButton(reportkitText("Senden"), this), QDialogButtonBox::AcceptRole);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  }
  catalogView_ = findChild<QTreeView*>("tvCatalogs");
  if (catalogView_) catalogView_->setRootIsDecorated(false);
  text_ = findChild<QTextEdit*>("txtText");
  splitter_ = findChild<QSplitter*>("splitter");
  splitterHor_ = findChild<QSplitter*>("splitter_hor");
  const std::pair<const char*, const char*> fields[] = {
      {"Title", "txtTitle"},     {"FirstName", "txtFirstName"}, {"LastName", "txtLastName"},
      {"Street", "txtStreet"},   {"City", "txtCity"},           {"Zip", "txtZip"},
      {"Country", "txtCountry"}, {"State", "txtState"},         {"Company", "txtCompany"}};
  // A field whose line edit the form lacks keeps its entry with a null edit, so loops over the
  // fields must test for it.
  for (const auto& [key, widget] : fields) userFields_.append({key, widget, findChild<QLineEdit*>(widget)});
  // Comes last, because it can lead to restoreState, which needs the splitters and the table view
  // found above.
  QuilApp()->setupWindow(this);
}

dlgRequestForPricesC::~dlgRequestForPricesC() {
  if (!formLoaded_) return;
  QuilApp()->saveWindow(this);
  bool anyField = false;
  for (const userFieldS& field : userFields_) anyField = anyField || field.edit;
  // With no line edit found there is nothing to store, so neither the folder nor the file is
  // touched.
  if (!anyField) return;
  // A user who has no report yet has no store folder either; the file is written into it.
  const ReportManagerC store;
  QDir().mkpath(store.getBasePath().toQString());
  PConfig config(store.getConfigPath(), true);
  for (const userFieldS& field : userFields_)
    if (field.edit) config.Item(field.key, userBlock, PString()).SetValue(PString(field.edit->text()));
  config.WriteConfigFile();
}

void dlgRequestForPricesC::setCatalogs(const QList<PRefPtr<IndexTreeNodeC>>& catalogs) {
  catalogs_ = catalogs;
  fillCatalogTable();
}

// Column 0 holds the catalog, column 1 the branch and column 2 the address. A row without a
// matching branch starts with columns 1 and 2 empty, and getRecipients skips it until both are
// filled.
void dlgRequestForPricesC::fillCatalogTable() {
  if (!formLoaded_) return;
  if (catalogView_) {
    auto* model = new QStandardItemModel(catalogView_);
    model->setHorizontalHeaderLabels(
        {reportkitText("Katalog"), reportkitText("Niederlassung"), reportkitText("Email Adresse")});
    // The country that goes with the program's language, in upper case to compare with the branch
    // names. When it is empty, no branch is preselected.
    const QString country = PTranslateManager::mapLangToCountryIso(PString("$TAVORIN_LANGUAGE").resolved())
                                .toUpperCase()
                                .toQString();
    for (int row = 0; row < catalogs_.size(); ++row) {
      const PRefPtr<IndexTreeNodeC>& catalog = catalogs_[row];
      auto* item = new QStandardItem(catalog ? catalog->getShortDesc(QString()) : QString());
      item->setEditable(false);
      item->setData(QVariant::fromValue(catalog), Qt::UserRole);
      if (catalog) {
        const PRefPtr<IndexTreeDisplayItemI> display = IndexTreeDisplayItemC::createFromNode(catalog.data());
        const QVariant icon =
            display ? display->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant(18), QVariant(2))))
                    : QVariant();
        // Only a variant that holds a QIcon is used; otherwise the row goes without an icon.
        if (icon.type() == QVariant::Icon) item->setIcon(icon.value<QIcon>());
      }
      model->setItem(row, 0, item);

      // The copy belongs to the caller, so it is freed at the end of each row. It may be null,
      // which the loop condition tests.
      const std::unique_ptr<PrjClassClassSys> system(loadCountryClassSystem(catalog));
      for (int i = 0; system && !country.isEmpty() && i < system->Count(); ++i) {
        const PrjClassClassInfo& branch = system->Item(i);
        QString email, company;
        // The first branch of the country that has an EMAIL variable wins. For the country "DE"
        // and the classes "AT", "de" without EMAIL and "DE" with one, the third is taken.
        if (branch.getName().toUpper() != country || !branchVariable(branch, "EMAIL", email)) continue;
        auto* branchItem = new QStandardItem();
        branchItem->setData(QVariant::fromValue(branch), Qt::UserRole);
        // A branch without COMPANY shows no text but still counts for getRecipients, which reads
        // the item's data and not its text.
        if (branchVariable(branch, "COMPANY", company)) branchItem->setText(company);
        model->setItem(row, 1, branchItem);
        model->setItem(row, 2, new QStandardItem(email));
        break;
      }
    }
    // setModel gives the view a new selection model and does not delete the old one, so that is
    // done here.
    QItemSelectionModel* oldSelection = catalogView_->selectionModel();
    catalogView_->setModel(model);
    delete oldSelection;
    if (!pendingHeader_.isEmpty()) (void)catalogView_->header()->restoreState(pendingHeader_);
    pendingHeader_.clear();
    // One delegate serves every filling of the table.
    if (!catalogView_->itemDelegateForColumn(1))
      catalogView_->setItemDelegateForColumn(1, new CompanyBranchesItemDelegate(catalogView_));
    // The earlier model goes only after the view has left it. On the first fill the pointer is
    // null and the delete does nothing.
    delete model_;
    model_ = model;
  }
  // Each fill sets the fields to the stored values, so text typed before another setCatalogs call
  // is replaced.
  const PConfig config(configPath(), true);
  for (const userFieldS& field : userFields_)
    if (field.edit) field.edit->setText(config.getItemValue(field.key, userBlock, PString()).toQString());
}

// The type checks come before value(), which would give a default-constructed object for a cell of
// another type. The map is keyed by catalog, so of two rows with the same key the later one stays.
QMap<PRefPtr<IndexTreeNodeC>, PriceRequestRecipient> dlgRequestForPricesC::getRecipients() const {
  QMap<PRefPtr<IndexTreeNodeC>, PriceRequestRecipient> recipients;
  if (!model_) return recipients;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QVariant catalogData = model_->index(row, 0).data(Qt::UserRole);
    if (catalogData.userType() != catalogNodeMetaType()) continue;
    const PRefPtr<IndexTreeNodeC> catalog = catalogData.value<PRefPtr<IndexTreeNodeC>>();
    if (!catalog) continue;
    // The cell's text is read, so an address edited in the table is the one used.
    const QString email = model_->index(row, 2).data(Qt::DisplayRole).toString();
    if (email.isEmpty()) continue;
    const QVariant branchData = model_->index(row, 1).data(Qt::UserRole);
    if (branchData.userType() != branchClassMetaType()) continue;
    // The table fill compares names in upper case, but the language lookup gets lower case: a
    // branch named "DE" is looked up as "de".
    const QString code = branchData.value<PrjClassClassInfo>().getName().toLower();
    recipients.insert(catalog, {PTranslateManager::mapIsoToLang(PString(code)), PString(email)});
  }
  return recipients;
}

QMap<QString, QString> dlgRequestForPricesC::getUserInformation() const {
  QMap<QString, QString> information;
  for (const userFieldS& field : userFields_)
    if (field.edit) information.insert(field.key, field.edit->text());
  // A missing widget leaves its key out of the map, while an empty one gives an empty text.
  if (text_) information.insert("CustomText", text_->toPlainText());
  return information;
}

QByteArray dlgRequestForPricesC::saveState() const {
  QByteArray state;
  QDataStream stream(&state, QIODevice::WriteOnly);
  // A missing widget writes an empty array, so the stream holds three entries in every case and
  // restoreState can read them by position.
  stream << (splitter_ ? splitter_->saveState() : QByteArray())
         << (splitterHor_ ? splitterHor_->saveState() : QByteArray())
         << (catalogView_ ? catalogView_->header()->saveState() : QByteArray());
  return state;
}

void dlgRequestForPricesC::restoreState(QByteArray state) {
  QDataStream stream(&state, QIODevice::ReadOnly);
  QByteArray vertical, horizontal, header;
  stream >> vertical >> horizontal >> header;
  if (splitter_) splitter_->restoreState(vertical);
  if (splitterHor_) splitterHor_->restoreState(horizontal);
  if (!catalogView_) return;
  // A damaged header state (the user's file) is not restored: the header keeps its own.
  if (!headerStateIsSound(header)) header.clear();
  if (model_)
    catalogView_->header()->restoreState(header);
  else
    pendingHeader_ = header;
}
