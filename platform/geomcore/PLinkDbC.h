// The ERP link's data (the fixture's ERPLINK, CATALOG.md "ERP link"): its fields (name, part
// table variable, description), the login and the ERP values of part lines, which the data
// provider puts into display items under (10, field name, 0). The index reads and keeps them; the
// link object that hands them out (prxLinkDbIfaceC.h) is made by the search module.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class QuilTab;

class QUILGEOMCORE_CLASS PLinkDbFieldInfoC {
 public:
  PLinkDbFieldInfoC(const QString& name, const QString& varName, const QString& description)
      : name_(name), varName_(varName), description_(description) {}
  const QString& getName() const { return name_; }
  // The part table variable the field stands for.
  const QString& getVarName() const { return varName_; }
  const QString& getDescription() const { return description_; }

 private:
  QString name_, varName_, description_;
};

class QUILGEOMCORE_CLASS PLinkDbFieldInfoListC {
 public:
  int count() const { return static_cast<int>(fields_.size()); }
  // Field n in the fixture's order; null outside.
  const PLinkDbFieldInfoC* getItem(int n) const;
  // The field of the name (exactly); null when none.
  const PLinkDbFieldInfoC* getItemByName(const PString& name) const;

 private:
  friend class catalogReaderC;
  std::vector<PLinkDbFieldInfoC> fields_;
};

// The link's main module: the login and the fields, and the values of part lines.
class QUILGEOMCORE_CLASS PLinkDbC {
 public:
  bool isLoginValid() const { return loginValid_; }
  const PLinkDbFieldInfoListC* getLinkDbFields() const { return &fields_; }
  // The value of a field for a line (line id, sub-id) of the part of the tree path; empty when
  // the fixture gives none.
  QString getValue(const QString& treePath, int lineId, int lineIdLow, const QString& field) const;

 private:
  friend class catalogReaderC;
  static QString key(const QString& treePath, int lineId, int lineIdLow, const QString& field);
  bool loginValid_ = false;
  PLinkDbFieldInfoListC fields_;
  QHash<QString, QString> values_;
};

// The link's module of part tables: a table's ERP data are its own (the ERP flags of its
// lines), so loading changes nothing.
class QUILGEOMCORE_CLASS PLinkDbTableModuleC {
 public:
  void onQuilTableLoaded(QuilTab* table, int flags);
};

// Fills display items with the ERP values of the main module.
class QUILGEOMCORE_CLASS ErpDataProviderC {
 public:
  ErpDataProviderC(PLinkDbC* mainModule, PLinkDbTableModuleC* tableModule) : main_(mainModule) {
    (void)tableModule;
  }
  // For each item with a node and for each field of the link, sets the display value
  // (10, field name, 0) to the field's value for the node's tree path and the item's line id
  // and sub-id, empty when there is none. Without a main module nothing changes. The flag
  // changes nothing here.
  void provideErpData(const PRefPtr<IndexTreeDisplayItemListC>& items, bool);

 private:
  PLinkDbC* main_;
};
