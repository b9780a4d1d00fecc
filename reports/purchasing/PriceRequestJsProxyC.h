// The script object "rfp" of a cost mock-up report page: it keeps the parts the page ticks and
// asks their suppliers for prices, one mail per supplier branch the user confirms in the
// request-for-prices dialog. GUI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "purchasing/SelectedPartKey.h"
#include "quilcore/PRefObject.h"

class PriceRequestJsProxyC : public QObject {
  Q_OBJECT
 public:
  // The parts of one supplier catalog, in the order they were ticked.
  struct catalogPartsS {
    PRefPtr<IndexTreeNodeC> catalog;
    QList<PRefPtr<IndexTreeDisplayItemI>> parts;
  };

  // Named "rfp", with an empty selection; owned by its parent.
  explicit PriceRequestJsProxyC(QObject* parent = nullptr);

  // The visible node of the category "cat" with the classification and class id; null when none.
  static PRefPtr<IndexTreeNodeC> findCatalogPart(const PString& classification, const PString& classId);
  // The selected parts found in the index, each a display item with its line id (48), sub-id (49)
  // and the mark 2 (40), by supplier catalog. Catalogs come in the order their first part was
  // ticked; parts or catalogs no longer in the index are left out.
  QList<catalogPartsS> groupSelectionByCatalog() const;
  // The selection, in the order of ticking.
  const QList<SelectedPartKey>& selection() const { return selection_; }

 public slots:
  // Unticks the part when it is selected, else ticks it (appended).
  void togglePart(QString classification, QString classId, int lineId, int lineSubId);
  bool isPartSelected(QString classification, QString classId, int lineId, int lineSubId) const;
  // Asks the user for the recipients and his address and sends one mail per recipient, in the
  // order of the catalogs; a message says when nothing is selected, when the mail system fails
  // and which recipients could not be sent to. The selection stays.
  void requestPrices();

 private:
  QList<SelectedPartKey> selection_;
};
