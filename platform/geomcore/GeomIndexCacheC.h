// The geometric index of a classification as its callers reach it: a cache hands out, per
// classification, the item whose GeometricIndexC answers the sample lines of a project. Every
// catalog of the index has such an index; it is valid and open when the catalog fixture holds a
// GEOMINDEX (CATALOG.md, SEARCH.md).
#pragma once

#include <QSet>
#include <QString>
#include <map>
#include <vector>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class IndexTreeC;

// One sample line of a project: the line id and sub-id of a part table line that has samples.
class QUILGEOMCORE_CLASS GeomIndexSampleLineC : public PRefObject {
 public:
  GeomIndexSampleLineC(int lineId, int lineSubId) : lineId_(lineId), lineSubId_(lineSubId) {}
  int getLineId() const { return lineId_; }
  int getLineSubId() const { return lineSubId_; }

 private:
  int lineId_, lineSubId_;
};

class QUILGEOMCORE_CLASS GeomIndexSampleLineListC : public PRefObject {
 public:
  const std::vector<PRefPtr<GeomIndexSampleLineC>>& getLineList() const { return lines_; }
  void addLine(const PRefPtr<GeomIndexSampleLineC>& line) { lines_.push_back(line); }

 private:
  std::vector<PRefPtr<GeomIndexSampleLineC>> lines_;
};

class QUILGEOMCORE_CLASS GeometricIndexC : public PRefObject {
 public:
  GeometricIndexC(const IndexTreeC* tree, const QString& classification)
      : tree_(tree), classification_(classification) {}
  // Both true when the index tree holds a GEOMINDEX.
  bool isValid() const;
  bool isOpen() const { return isValid(); }
  // The sample lines of the projects of the classification with the class id, in document
  // order, that hold a sample of every one of the algorithms (all lines when none is given) and
  // whose line id is one of lineIds (any when it is empty). Null when no project of the
  // classification has the class id or the index is not open; an empty list when none matches.
  PRefPtr<GeomIndexSampleLineListC> getAlgoList4Prj(const PString& classId, const QSet<PString>& algoIds,
                                                    const QSet<int>& lineIds) const;

 private:
  // The lines getAlgoList4Prj answers, which it journals (SEARCH.md, "Journal").
  PRefPtr<GeomIndexSampleLineListC> sampleLines(const PString& classId, const QSet<PString>& algoIds,
                                                const QSet<int>& lineIds) const;

  const IndexTreeC* tree_;
  QString classification_;
};

class QUILGEOMCORE_CLASS GeomIndexCacheItemI : public PRefObject {
 public:
  virtual PRefPtr<GeometricIndexC> getGeometricIndex() const = 0;
};

class QUILGEOMCORE_CLASS GeomIndexCacheC : public PRefObject {
 public:
  // size: how many indexes the cache keeps open; the fixture's indexes are all in memory, so
  // every one is kept.
  explicit GeomIndexCacheC(int size) : size_(size) {}
  ~GeomIndexCacheC() override;
  void setIndexTree(const IndexTreeC* tree);
  // The item of a classification that a catalog of the tree has; null for any other (and
  // before setIndexTree). The number and the switch are the cache's own lookup options and
  // change nothing here.
  PRefPtr<GeomIndexCacheItemI> getItemByClassification(const PString& classification, int options,
                                                       bool create);
  int size() const { return size_; }

 private:
  int size_;
  const IndexTreeC* tree_ = nullptr;
  std::map<QString, PRefPtr<GeomIndexCacheItemI>> items_;
};
