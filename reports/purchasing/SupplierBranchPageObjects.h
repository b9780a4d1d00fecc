// The template objects of the supplier branches report's pages. The report's root holds one
// catalog group per supplier catalog (its only source the catalog's item), each holding the
// ticked country items (classes of the by-country classification). The objects list the
// countries with their preview pictures, walk a group's countries, list a catalog's branch
// entries in one country with their attributes, and tell whether a catalog has a branch in a
// country or in any ticked one. Made for one page rendering; the engine owns them.
#pragma once

#include <QHash>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/PStaticHtmlBase.h"
#include "geomcore/PrjClass.h"
#include "quilcore/PRefObject.h"

// The classification data of catalog items, looked up or read once per item (by object
// identity). The entries hold their items, so a key is never reused while the cache lives.
class countryClassSystemCache {
 public:
  struct entryS {
    PRefPtr<IndexTreeDisplayItemI> item;
    PRefPtr<PrjClass> data;
  };
  // The entry of the item; null when it has none.
  const entryS* find(const IndexTreeDisplayItemI* item) const;
  void store(const PRefPtr<IndexTreeDisplayItemI>& item, const PRefPtr<PrjClass>& data);

 private:
  QHash<const IndexTreeDisplayItemI*, entryS> entries_;
};

// The catalog's class system "countryconnection", owned by the data the cache keeps: the
// catalog node's own classification data, else the "categories.prj" of its group's folder (a
// catalog directly under a group) or of its own folder, whose data is cached whether or not it
// holds the system. Null without item, node or classification data (nothing cached then), or
// when the cached data lacks the system.
PrjClassClassSys* findCountryClassSystem(countryClassSystemCache& cache,
                                         const PRefPtr<IndexTreeDisplayItemI>& item);

// "do countries" ... "loop countries": one pass per country of the first catalog group of the
// line item (the root), country as node and line item. "Country_preview": the country's preview
// copied once into the pictures folder as <class id>.<extension>, that file name.
class CountriesLoopC : public PStaticUserObjLoopBase {
 public:
  explicit CountriesLoopC(PStaticHtmlBase* engine) : PStaticUserObjLoopBase(engine) {}
  PString BgnLoopTag() override { return PString("do countries"); }
  PString EndLoopTag() override { return PString("loop countries"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
  // Unresolved without a node, without an existing preview, or for a class id that is no plain
  // file name (a separator or ".." in it), so nothing is written outside the pictures folder.
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;
};

// "do classes" ... "loop classes": one pass per folder child of the node item (a catalog group's
// countries) that the engine does not skip, the node item kept and the child as line item.
class ClassesLoopC : public PStaticUserObjLoopBase {
 public:
  explicit ClassesLoopC(PStaticHtmlBase* engine) : PStaticUserObjLoopBase(engine) {}
  PString BgnLoopTag() override { return PString("do classes"); }
  PString EndLoopTag() override { return PString("loop classes"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
};

// "do instances" ... "loop instances": one pass per branch entry of the node item's catalog
// whose class id is the line item's (a country). "attr_value NAME": the entry's variable of the
// name, unresolved outside a pass. "catalog": the name of the catalog group's first source.
class InstanceLoopC : public PStaticUserObjLoopBase {
 public:
  explicit InstanceLoopC(PStaticHtmlBase* engine) : PStaticUserObjLoopBase(engine) {}
  PString BgnLoopTag() override { return PString("do instances"); }
  PString EndLoopTag() override { return PString("loop instances"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

 private:
  countryClassSystemCache cache_;
  PrjClassClassInfo current_;  // the entry of the pass being expanded; empty outside one
};

// "has_branch": "1" when the node item's catalog has an entry in the line item's country.
// "has_branches": "1" when it has one in any of the group's countries. Unresolved otherwise, so
// a template's default applies.
class SupplierBranchValueEvaluatorC : public PStaticUserObjBase {
 public:
  explicit SupplierBranchValueEvaluatorC(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) {
    objType_ = 4;
  }
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

 private:
  countryClassSystemCache cache_;
};
