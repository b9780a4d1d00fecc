// The request-for-prices dialog: one row per supplier catalog with the branch that gets the
// request and its e-mail address, the user's address data (kept in the report store's
// configuration file between uses) and a free text.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include "geomcore/IndexTreeNodeC.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class QLineEdit;
class QSplitter;
class QStandardItemModel;
class QTextEdit;
class QTreeView;

// Who gets one request: the language of the branch's country and the e-mail address.
struct PriceRequestRecipient {
  PString language;
  PString email;
};

class dlgRequestForPricesC : public QDialog {
  Q_OBJECT
 public:
  explicit dlgRequestForPricesC(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings and the nine user fields (also after a cancel); the free text is
  // not stored.
  ~dlgRequestForPricesC() override;

  // The catalogs to ask, one row each, with their preselected branches; the user fields from the
  // report store's configuration file.
  void setCatalogs(const QList<PRefPtr<IndexTreeNodeC>>& catalogs);
  // One entry per row with a catalog, a branch and an e-mail address.
  QMap<PRefPtr<IndexTreeNodeC>, PriceRequestRecipient> getRecipients() const;
  // The nine user fields under their keys and the free text under "CustomText".
  QMap<QString, QString> getUserInformation() const;

 public slots:
  // The states of both splitters and of the table's header, in that order.
  QByteArray saveState() const;
  void restoreState(QByteArray state);

 protected:
  // The dialog on the form of the name ("forms:<file>"); a form that cannot be loaded gives an
  // empty dialog that looks up and stores nothing.
  dlgRequestForPricesC(const QString& form, QWidget* parent, Qt::WindowFlags flags);

 private:
  struct userFieldS {
    const char* key;
    const char* widget;
    QLineEdit* edit;
  };

  void fillCatalogTable();

  bool formLoaded_ = false;
  QList<PRefPtr<IndexTreeNodeC>> catalogs_;
  QTreeView* catalogView_ = nullptr;
  QPointer<QStandardItemModel> model_;
  QTextEdit* text_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QSplitter* splitterHor_ = nullptr;
  QList<userFieldS> userFields_;
  // The header state restored before the table has its model (the window settings restore it at
  // construction); the header takes it once the model is set, which would otherwise reset it.
  QByteArray pendingHeader_;
};
