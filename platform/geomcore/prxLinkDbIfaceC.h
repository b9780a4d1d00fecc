// The ERP link of the catalog (the fixture's ERPLINK, CATALOG.md "ERP link"): whether it is on
// and logged in, its fields (name, part table variable, description) and the ERP values of part
// lines, which the data provider puts into display items under (10, field name, 0). The link is
// a component object handed out counted (IndexTreeC::getLinkDbIface); its modules live as long
// as it does. It belongs to this library's own copy of the base library's lower two layers, so
// the header is for callers that carry their own copy of them. The link is made, freed and its
// memory taken and given back by this library's code, whichever module releases it last.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComObjPtr.h"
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

class QUILGEOMCORE_CLASS prxLinkDbIfaceC : public mzComBaseC {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
  ~prxLinkDbIfaceC() override;

  bool getErpEnabled() const { return enabled_; }
  bool getLoginValid() const { return main_.isLoginValid(); }
  // The modules, valid while the link lives; not counted.
  PLinkDbC* getMainModule() { return &main_; }
  PLinkDbTableModuleC* getTableModule() { return &tables_; }

 private:
  friend class catalogReaderC;
  prxLinkDbIfaceC();
  bool enabled_ = false;
  PLinkDbC main_;
  PLinkDbTableModuleC tables_;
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
