// The catalog index of the process, read once from the catalog fixture (CATALOG.md): the file
// geomcoreSetCatalogFixture names (geomcoreCatalog.h), else $TAVORIN_USER/fixture.catalog. A fixture that is
// refused gives an empty index (no root) and its message. Lookups by classification and class id, by tree
// path and by class tree name are indexed.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "geomcore/IndexTreeNodeC.h"
#include "geomcore/IndexTreeNodeListC.h"
#include "geomcore/MTableOptions.h"
#include "geomcore/PrjClass.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class GeomIndexSettingsC;
class geomIndexDataC;
// The ERP link is a component object of the base library, made by the search module
// (prxLinkDbIfaceC.h, for callers that carry their own copy of its layers) over the ERP data the
// index keeps (PLinkDbC.h); this header names them only.
class PLinkDbC;
class mzIUnknown;
class prxLinkDbIfaceC;
template <class T>
class mzComObjPtrT;

class QUILGEOMCORE_CLASS IndexTreeC {
 public:
  // How findNode reads its text.
  enum SearchMethod { searchByTreePath = 1, searchByClassTreeName = 2 };

  // The one index of the process, read on first use.
  static IndexTreeC* instance();

  IndexTreeC();
  ~IndexTreeC();
  IndexTreeC(const IndexTreeC&) = delete;
  IndexTreeC& operator=(const IndexTreeC&) = delete;

  // The "cat" root; null for an empty index.
  IndexTreeNodeC* getRoot() const { return root_; }
  // Why the index is empty; "" once a fixture was read.
  const std::string& getMessage() const { return message_; }
  // Every node in document order (pre-order).
  const std::vector<IndexTreeNodeC*>& getAllNodes() const { return order_; }

  // The nodes with the classification and class id, in document order.
  IndexTreeNodeListC findNodesByClassId(const QString& classification, const QString& classId) const;
  // The node of a tree path ("cat/Normteile") or the catalog of a class tree name; null if none.
  IndexTreeNodeC* findNode(const QString& text, SearchMethod method = searchByTreePath) const;
  // Splits a base tree path at its catalog: the catalog's classification and the rest of the path
  // below it. False (both empty) when no catalog's path starts the path.
  bool splitBasePathToClassificationAndItemPath(const QString& basePath, QString& classification,
                                                QString& itemPath) const;

  // The part tables' options of the fixture (TABLEOPTIONS); null when it gives none.
  MTableOptions* getTableOptions() const { return tableOptions_.get(); }
  // The project whose resolved data path is the path; null if none. For the search module.
  IndexTreeNodeC* findProjectByDataPath(const QString& path) const;

  // The search templates of the geometric index; null when the fixture has no GEOMINDEX.
  GeomIndexSettingsC* getGeomIndexSettings() const;
  // The geometric index itself, for the library's search; null without GEOMINDEX.
  const geomIndexDataC* geomIndexData() const { return geomIndex_.get(); }
  // The same, shared: while it is held, no later index can take its address.
  std::shared_ptr<const geomIndexDataC> heldGeomIndexData() const { return geomIndex_; }
  // The ERP link of the fixture (ERPLINK), a new counted pointer to it; empty without one. The
  // caller includes prxLinkDbIfaceC.h and links the search module, which defines it: the link is
  // made on the first call and held by the index from then on.
  mzComObjPtrT<prxLinkDbIfaceC> getLinkDbIface() const;

  // The settings of a class system of the fixture (CLASSSETTINGS) by the path "cls/<name>"; null
  // when it has none of the name.
  IndexTreeClassSystemSettingsC* getClassSystemSettings(const PString& path) const;

 private:
  friend class catalogReaderC;
  friend class catalogControlC;
  void clear();

  // The nodes by classification and class id: an open-addressing table of small slots that hold
  // the first node of their pair (its own texts are the key), so that a lookup makes no key and
  // reads a slot and the node its caller reads anyway. Later nodes of a pair are kept aside.
  class classIdIndexC {
   public:
    // Adds a node with a classification, after the nodes added before it.
    void add(IndexTreeNodeC* node);
    void clear();
    // The first node of the pair, null when none has both; the later ones in document order
    // (empty, or valid while the index lives).
    IndexTreeNodeC* find(const QString& classification, const QString& classId,
                         const std::vector<IndexTreeNodeC*>*& later) const;

   private:
    struct slotS {
      IndexTreeNodeC* first = nullptr;  // null: an empty slot
      uint32_t hash = 0;                // the pair's hash, high half
      uint32_t later = 0;               // 1 + the position of the later nodes in later_, 0: none
    };
    static uint64_t hashOf(const QString& classification, const QString& classId);
    // The slot of the pair: its own, or the empty one where it would go.
    size_t slotOf(uint64_t hash, const QString& classification, const QString& classId) const;
    void grow();

    std::vector<slotS> slots_;  // a power of two in size, at most two thirds used
    size_t used_ = 0;
    std::vector<std::vector<IndexTreeNodeC*>> later_;
  };

  IndexTreeNodeC* root_ = nullptr;
  std::string message_;
  std::vector<IndexTreeNodeC*> order_;  // one reference to each node
  classIdIndexC byClassId_;
  std::unordered_map<std::u16string, IndexTreeNodeC*> byPath_;
  std::unordered_map<std::u16string, IndexTreeNodeC*> byClassTree_;
  std::unordered_map<std::u16string, IndexTreeNodeC*> byDataPath_;  // projects only
  std::unique_ptr<MTableOptions> tableOptions_;
  std::vector<std::pair<QString, std::unique_ptr<IndexTreeClassSystemSettingsC>>> classSettings_;
  std::shared_ptr<geomIndexDataC> geomIndex_;
  bool erpEnabled_ = false;
  mutable mzIUnknown* erpLink_ = nullptr;  // the link handed out, one reference held; null before
  std::unique_ptr<PLinkDbC> erpMain_;      // the ERPLINK's main module; null without ERPLINK
};
