// The catalog's scriptable similarity search over the geometric index (SEARCH.md). An index
// search (prxIndexSearchC) over an index tree is limited to folders and gets one geometric
// search object ("GeomSearch", prxIndexGeomSearchC) that takes a template, a worst result, a
// result cap and a sample; an index tree object (prxIndexTreeC) starts the search and answers a
// result set whose results give a node, its display item and a distance, the nearest first.
//
// The objects live in the search module QuilGeomCoreSearch.so, beside QuilGeomCore.so, and are
// proxies of that module's own copy of the base library's lower two layers; they answer
// "mzIDispatch". A caller that holds one as proxyObjectC turns it into its class with
// prxCastTo<T>, which asks the object itself for its class by name (null for another class): a
// dynamic_cast would compare type information of two copies of the base library.
//
// Objects handed out by a call are new or held by the object called; a new one starts without a
// reference, so the caller's first mzComPtrC holds it. Every object is made, run and freed by the
// search module's code (its constructors, destructors and allocation are defined here), whichever module
// writes the new: each module's copy of the base library keeps its own allocations.
#pragma once

#include <memory>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/proxyobj/proxyObject.h"
#include "geomcore/GeomIndexCacheC.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class IndexTreeC;
class geomIndexDataC;
class geomSearchSpaceC;

// The object as class T (a proxy class with a descriptor), null when it is none or is null. The
// cast proxyCast would make, asked by the class name without making a text of it.
template <class T>
T* prxCastTo(proxyObjectC* object) {
  return object && object->inheritsFrom(T::descriptor.name) ? static_cast<T*>(object) : nullptr;
}

// The base of the search objects: their memory comes from and goes back to this library.
class QUILGEOMCORE_CLASS geomProxyObjectC : public proxyObjectC {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;

 protected:
  geomProxyObjectC();
  ~geomProxyObjectC() override;
};

// The settings an index search is made with; the fixture's search needs none of its own.
class QUILGEOMCORE_CLASS ProxyIndexSettingsC : public geomProxyObjectC {
 public:
  ProxyIndexSettingsC();
  ~ProxyIndexSettingsC() override;
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

// The sample of one part (or one line of its part table) for one template: its feature vector,
// normalised to [0, 1]. Its own identifier "prxGeomSampleDataC" lets mzComPtrT hold it.
class QUILGEOMCORE_CLASS prxGeomSampleDataC : public geomProxyObjectC {
 public:
  static const mzIIDS& iid();
  // A file's own sample has no node, line -1 and the file's path.
  QUILGEOMCORE_INTERNAL prxGeomSampleDataC(IndexTreeNodeC* node, int lineId, const PString& templateName,
                                           std::vector<double> values, const PString& filePath = PString());
  ~prxGeomSampleDataC() override;
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;

  // The line the sample was taken from; -1 for the part's own sample.
  int getSourceLineId() const { return lineId_; }
  // The part the sample was taken from; null for a file the index does not hold.
  IndexTreeNodeC* getSourceNode() const { return node_.data(); }
  // The file of a sample without part (empty otherwise).
  PString getFilePath() const { return filePath_; }
  PString getTemplateName() const { return templateName_; }
  // The template's algorithms' vectors one after the other, each component in [0, 1].
  const std::vector<double>& getValues() const { return values_; }

  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  PRefPtr<IndexTreeNodeC> node_;
  int lineId_;
  PString templateName_;
  std::vector<double> values_;
  PString filePath_;
};

class prxIndexSearchC;

// The geometric search object of an index search.
class QUILGEOMCORE_CLASS prxIndexGeomSearchC : public geomProxyObjectC {
 public:
  QUILGEOMCORE_INTERNAL explicit prxIndexGeomSearchC(prxIndexSearchC* owner);
  ~prxIndexGeomSearchC() override;
  // Results keep a similarity (100 - 100 * distance) of at least this percentage; default 0.
  void setWorstResult(double similarity);
  double getWorstResult() const { return worst_; }
  // The template by name; one the index does not hold gives no sample and no search.
  void setSearchTemplate(const PString& name);
  PString getSearchTemplate() const { return template_; }
  // At most this many results; 0 or less: none. Default: no cap.
  void setMaxResultCount(int count);
  int getMaxResultCount() const { return max_; }
  // The sample of the project whose data path is samplePath, for the template: its own, else
  // that of its first sample line. A new prxGeomSampleDataC, or null when the project is
  // unknown or has no vector of one of the template's algorithms.
  proxyObjectC* GetSampleData(const PString& samplePath);
  // The same for one line (lineId -1: as GetSampleData).
  proxyObjectC* GetSampleData2(const PString& samplePath, int lineId);
  // The sample the next search looks for; an empty pointer clears it.
  void setSample(mzComPtrT<prxGeomSampleDataC> sample);
  prxGeomSampleDataC* getSample() const { return sample_.iface(); }

  // The forms scripts call, with texts as mzComStringC.
  void setTemplateText(const mzComStringC& name);
  proxyObjectC* sampleOfText(const mzComStringC& path, int32_t lineId);

  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  // The sample of GetSampleData2, without the journal's line.
  prxGeomSampleDataC* sampleOf(const PString& samplePath, int lineId) const;

  prxIndexSearchC* owner_;  // holds this object
  double worst_ = 0;
  int max_ = 0x7fffffff;
  PString template_;
  mzComPtrT<prxGeomSampleDataC> sample_;
};

// A search over the index tree, limited to folders.
class QUILGEOMCORE_CLASS prxIndexSearchC : public geomProxyObjectC {
 public:
  prxIndexSearchC(IndexTreeC* tree, ProxyIndexSettingsC* settings);
  ~prxIndexSearchC() override;
  // The subtrees searched, by their tree paths; none: every catalog. A path the index does not
  // hold adds nothing.
  void SetFolders(const PStringList& folders);
  void SetFolder(const PString& folder) { SetFolders(PStringList{folder}); }
  // Line search: every sample line is a result of its own (1), or every part one result (0).
  void setLineSearch(int on);
  bool getLineSearch() const { return lineSearch_; }
  // "GeomSearch" gives the index search's geometric search object (always the same one); any
  // other kind null.
  proxyObjectC* AddSearchObject(const PString& kind);
  // The geometric search object; null before AddSearchObject.
  prxIndexGeomSearchC* geomSearch() const { return geom_.iface() ? geomObject_ : nullptr; }
  IndexTreeC* getIndexTree() const { return tree_; }

  // The prepared index of the folders for a template, made once per index search and template
  // (and again when the folders change); null when the index tree has no such template.
  const geomSearchSpaceC* searchSpace(const PString& templateName);
  // The positions of a template's algorithms in the index tree's geometric index, looked up once
  // per index search, template and index; null when the index tree has no such template. Valid
  // until the next call.
  const std::vector<int>* templateAlgos(const PString& templateName);
  // The same search by walking every sample (for comparisons); switched off by default.
  void setLinearScan(bool on) { linearScan_ = on; }
  bool getLinearScan() const { return linearScan_; }

  // The forms scripts call, with texts as mzComStringC.
  proxyObjectC* addText(const mzComStringC& kind);
  void setFolderText(const mzComStringC& folder);

  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  IndexTreeC* tree_;
  mzComPtrC settings_;
  PStringList folders_;
  bool lineSearch_ = false;
  bool linearScan_ = false;
  mzComPtrC geom_;
  prxIndexGeomSearchC* geomObject_ = nullptr;
  // The geometric index's data, once the caches below are emptied for it (a reloaded catalog
  // gives new data); null without a geometric index.
  const geomIndexDataC* currentData();
  // The geometric index the caches below are of, held so that a reloaded catalog's index never
  // takes its address while the caches point into it.
  std::shared_ptr<const geomIndexDataC> cachedData_;
  std::vector<std::pair<PString, std::unique_ptr<geomSearchSpaceC>>> spaces_;
  std::vector<std::pair<PString, std::vector<int>>> algos_;
};

// What a project result found: its distance and the nearest of its sample lines.
class QUILGEOMCORE_CLASS IndexTreeSearchResultDataC : public PRefObject {
 public:
  IndexTreeSearchResultDataC(double distance, const PRefPtr<GeomIndexSampleLineC>& bestLine)
      : distance_(distance), bestLine_(bestLine) {}
  double getDistance() const { return distance_; }
  // Null when the part's own sample was the nearest or the part has no sample lines.
  PRefPtr<GeomIndexSampleLineC> getBestLine() const { return bestLine_; }

 private:
  double distance_;
  PRefPtr<GeomIndexSampleLineC> bestLine_;
};

// The display item of a project result: the project's item, line id -1, its distance under (16, 2)
// (unless a value is set there), with its result data.
class QUILGEOMCORE_CLASS IndexTreeSearchResultC : public IndexTreeDisplayItemC {
 public:
  IndexTreeSearchResultC(IndexTreeNodeC* node, const PRefPtr<IndexTreeSearchResultDataC>& data)
      : IndexTreeDisplayItemC(node), data_(data) {}
  PRefPtr<IndexTreeSearchResultDataC> getResultData() const { return data_; }

 protected:
  QVariant ownValue(const DisplayIndexC& index) const override;

 private:
  PRefPtr<IndexTreeSearchResultDataC> data_;
};

// A found node.
class QUILGEOMCORE_CLASS prxIndexNodeC : public geomProxyObjectC {
 public:
  explicit prxIndexNodeC(const PRefPtr<IndexTreeDisplayItemI>& item);
  ~prxIndexNodeC() override;
  // A line item for a line result, an IndexTreeSearchResultC for a project result.
  PRefPtr<IndexTreeDisplayItemI> getDisplayItem() const { return item_; }

  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  PRefPtr<IndexTreeDisplayItemI> item_;
};

class QUILGEOMCORE_CLASS prxIndexSearchResultC : public geomProxyObjectC {
 public:
  prxIndexSearchResultC(const PRefPtr<IndexTreeDisplayItemI>& item, double distance);
  ~prxIndexSearchResultC() override;
  // The node; held by this result.
  prxIndexNodeC* GetNode() const { return node_; }
  // The distance d in [0, 1]: the mean absolute difference of the normalised vectors.
  double GetDistance() const { return distance_; }

  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  mzComPtrC held_;
  prxIndexNodeC* node_;
  double distance_;
};

class QUILGEOMCORE_CLASS prxIndexSearchResultSetC : public geomProxyObjectC {
 public:
  prxIndexSearchResultSetC();
  ~prxIndexSearchResultSetC() override;
  // Runs the search the index search describes: 1 when it ran (with or without results), 0
  // when the search is no prxIndexSearchC, has no geometric search object, template or sample
  // for that template.
  int StartSearch(proxyObjectC* search);
  int Count() const { return static_cast<int>(found_.size()); }
  // Result n, nearest first, made when first asked for; held by the set; null outside.
  prxIndexSearchResultC* GetResult(int n) const;

  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  // StartSearch without the journal's line.
  int run(proxyObjectC* search);

  struct foundS {
    IndexTreeNodeC* project;
    int lineId;  // -1: the part's own sample
    int lineSubId;
    bool lineResult;
    double distance;
  };
  std::vector<foundS> found_;
  mutable std::vector<mzComPtrC> held_;
  mutable std::vector<prxIndexSearchResultC*> results_;
};

// The index tree as the search sees it.
class QUILGEOMCORE_CLASS prxIndexTreeC : public geomProxyObjectC {
 public:
  prxIndexTreeC();
  ~prxIndexTreeC() override;
  // A new, empty result set for the index search (StartSearch of the set runs it); null when
  // the object is no prxIndexSearchC.
  proxyObjectC* StartSearch(proxyObjectC* search);

  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};
