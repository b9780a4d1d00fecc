// The search templates of the catalog's geometric index, read from the catalog fixture's
// GEOMINDEX (CATALOG.md): algorithms (one feature vector each), aliases naming an algorithm and
// templates using aliases. A caller finds a template's algorithms through
//   getUsedAlias(i)->getAlias()->getAlgo()->getAlgoId().
#pragma once

#include <vector>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

// One algorithm: its id and the size and value range of its feature vectors.
class QUILGEOMCORE_CLASS GeomIndexAlgoC : public PRefObject {
 public:
  GeomIndexAlgoC(const PString& id, int size, double low, double high)
      : id_(id), size_(size), low_(low), high_(high) {}
  PString getAlgoId() const { return id_; }
  int getSize() const { return size_; }
  double getLow() const { return low_; }
  double getHigh() const { return high_; }

 private:
  PString id_;
  int size_;
  double low_, high_;
};

// A name for an algorithm.
class QUILGEOMCORE_CLASS GeomIndexAliasC : public PRefObject {
 public:
  GeomIndexAliasC(const PString& name, const PRefPtr<GeomIndexAlgoC>& algo) : name_(name), algo_(algo) {}
  PString getName() const { return name_; }
  PRefPtr<GeomIndexAlgoC> getAlgo() const { return algo_; }

 private:
  PString name_;
  PRefPtr<GeomIndexAlgoC> algo_;
};

// One use of an alias by a template.
class QUILGEOMCORE_CLASS GeomIndexUsedAliasC : public PRefObject {
 public:
  explicit GeomIndexUsedAliasC(const PRefPtr<GeomIndexAliasC>& alias) : alias_(alias) {}
  PRefPtr<GeomIndexAliasC> getAlias() const { return alias_; }

 private:
  PRefPtr<GeomIndexAliasC> alias_;
};

class QUILGEOMCORE_CLASS GeomSearchTemplateC : public PRefObject {
 public:
  GeomSearchTemplateC(const PString& name, const PString& description, bool bmpCmp)
      : name_(name), description_(description), bmpCmp_(bmpCmp) {}
  PString getName() const { return name_; }
  PString getDescription() const { return description_; }
  // Whether the template serves the comparison of preview images (the fixture's BMPCMP).
  bool isAvailableForBmpCmp() const { return bmpCmp_; }
  int usedAliasCount() const { return static_cast<int>(used_.size()); }
  // Use n in the fixture's order; null outside.
  PRefPtr<GeomIndexUsedAliasC> getUsedAlias(int n) const;

  // The template's algorithms, each once, in the order of their first use: the parts of a
  // sample's feature vector.
  std::vector<PRefPtr<GeomIndexAlgoC>> algorithms() const;
  void addUse(const PRefPtr<GeomIndexAliasC>& alias) { used_.emplace_back(new GeomIndexUsedAliasC(alias)); }

 private:
  PString name_, description_;
  bool bmpCmp_;
  std::vector<PRefPtr<GeomIndexUsedAliasC>> used_;
};

// The templates of the index, in fixture order.
class QUILGEOMCORE_CLASS GeomIndexSettingsC : public PRefObject {
 public:
  int getSearchTemplateCount() const { return static_cast<int>(templates_.size()); }
  // Template n; null outside.
  PRefPtr<GeomSearchTemplateC> getSearchTemplate(int n) const;
  // The template of the name (case-sensitive); null when there is none.
  PRefPtr<GeomSearchTemplateC> getSearchTemplate(const PString& name) const;

  void addTemplate(const PRefPtr<GeomSearchTemplateC>& searchTemplate) {
    templates_.push_back(searchTemplate);
  }

 private:
  std::vector<PRefPtr<GeomSearchTemplateC>> templates_;
};
