/*
 * Keeps the parts a report page has ticked and turns them into price request mails. The script
 * calls togglePart to change the selection, which holds keys and not index nodes. requestPrices
 * has groupSelectionByCatalog look the keys up in the index, lets the user confirm the recipients
 * in the dialog, then composes and sends the mails one after the other. The catalog node ties
 * these steps together: it identifies a group, goes to the dialog and is the key of the recipients
 * that come back.
 */
#include "purchasing/PriceRequestJsProxyC.h"

#include <QStringList>
#include <algorithm>

#include "geomcore/IndexTreeC.h"
#include "items/catalogNodes.h"
#include "items/displayKeys.h"
#include "manager/reportkitTexts.h"
#include "purchasing/PriceRequestMailC.h"
#include "purchasing/dlgRequestForPricesC.h"
#include "quilcore/PMapi.h"
#include "quilcore/PMessage.h"

namespace {

// A message with a warning icon and the OK button.
void show(const PString& text) { PMessage::Show(text, 0x30); }

}  // namespace

PriceRequestJsProxyC::PriceRequestJsProxyC(QObject* parent) : QObject(parent) { setObjectName("rfp"); }

void PriceRequestJsProxyC::togglePart(QString classification, QString classId, int lineId, int lineSubId) {
  const SelectedPartKey key{classification, classId, lineId, lineSubId};
  // removeOne tells whether it found the key, so one call serves both directions and no key stands
  // in the list twice. A part ticked again goes to the end: A, B, then A twice more gives B, A.
  if (!selection_.removeOne(key)) selection_.append(key);
}

bool PriceRequestJsProxyC::isPartSelected(QString classification, QString classId, int lineId,
                                          int lineSubId) const {
  return selection_.contains(SelectedPartKey{classification, classId, lineId, lineSubId});
}

PRefPtr<IndexTreeNodeC> PriceRequestJsProxyC::findCatalogPart(const PString& classification,
                                                              const PString& classId) {
  return visibleCatalogNode(classification.toQString(), classId.toQString());
}

QList<PriceRequestJsProxyC::catalogPartsS> PriceRequestJsProxyC::groupSelectionByCatalog() const {
  QList<catalogPartsS> catalogs;
  for (const SelectedPartKey& key : selection_) {
    const PRefPtr<IndexTreeNodeC> node = findCatalogPart(key.classification, key.classId);
    if (node.isNull()) continue;
    const PRefPtr<IndexTreeNodeC> catalog(
        IndexTreeC::instance()->findNode(node->getClassTreeName(), IndexTreeC::searchByClassTreeName));
    if (catalog.isNull()) continue;
    const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemC(node.data()));
    item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(key.lineId));
    item->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(key.lineSubId));
    item->setDisplayValue(displayIndex(displayKeys::mark), QVariant(2));
    // Groups are found by node identity in a plain list, which keeps the order of ticking: parts
    // A1, B1, A2 give catalog A with A1 and A2, then catalog B with B1.
    auto group = std::find_if(catalogs.begin(), catalogs.end(), [&catalog](const catalogPartsS& c) {
      return c.catalog.data() == catalog.data();
    });
    // insert returns the place of the new group, so the append below has a valid iterator in both
    // cases.
    if (group == catalogs.end()) group = catalogs.insert(catalogs.end(), catalogPartsS{catalog, {}});
    group->parts.append(item);
  }
  return catalogs;
}

void PriceRequestJsProxyC::requestPrices() {
  if (selection_.isEmpty()) {
    show(reportkitTr("Um eine Preisanfrage verschicken zu können, müssen Sie zuerst Teile auswählen!"));
    return;
  }
  const QList<catalogPartsS> catalogs = groupSelectionByCatalog();
  // A selection that is not empty can still give no catalogs, when its parts are no longer found
  // in the index.
  if (catalogs.isEmpty()) return;

  dlgRequestForPricesC dialog;
  QList<PRefPtr<IndexTreeNodeC>> nodes;
  for (const catalogPartsS& c : catalogs) nodes.append(c.catalog);
  dialog.setCatalogs(nodes);
  if (dialog.exec() != QDialog::Accepted) return;
  const QMap<PRefPtr<IndexTreeNodeC>, PriceRequestRecipient> recipients = dialog.getRecipients();
  const QMap<QString, QString> userInformation = dialog.getUserInformation();
  if (recipients.isEmpty()) return;

  PMapi mail;
  // Logon is tried only when the mail object reports no error of its own; both failures end in the
  // same message.
  if (mail.Error() || mail.Logon() != 0) {
    show(mail.GetErrorText());
    return;
  }
  // One mail per recipient, in the order of the dialog's rows. A failed mail does not stop the
  // others; the user learns which recipients were not asked. A mail the user cancelled himself
  // (1) is no failure.
  QStringList failed;
  for (const catalogPartsS& c : catalogs) {
    // The loop runs over the catalogs because a QMap is sorted by its keys, not by the dialog's
    // rows. A catalog without a recipient gets no mail.
    const auto recipient = recipients.constFind(c.catalog);
    if (recipient == recipients.constEnd()) continue;
    const PriceRequestMailC composed(c.parts, userInformation, recipient->language);
    const PString body = composed.getBody();
    const PString subject = composed.getSubject();
    const int sent = mail.SendMail(recipient->email, subject, body, PStringList());
    // With the results 0, 1 and 2 for three recipients, only the third address is listed.
    if (sent != 0 && sent != 1) failed.append(recipient->email.toQString());
  }
  if (!failed.isEmpty())
    show(reportkitTr("Die Preisanfrage konnte nicht an folgende Empfänger gesendet werden:").toQString() +
         "\n" + failed.join('\n'));
}
