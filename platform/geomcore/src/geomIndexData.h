// The geometric index of a catalog index as its fixture gives it (CATALOG.md, SEARCH.md): the
// algorithms and templates, and per project its own sample and its sample lines, every vector
// normalised to [0, 1] by its algorithm's range.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "catalogKeys.h"
#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeNodeC.h"

// One sample: a vector per algorithm (by the algorithm's position), empty where it has none.
using geomSampleT = std::vector<std::vector<double>>;

struct geomSampleLineS {
  int lineId;
  int lineSubId;
  geomSampleT sample;
};

struct geomProjectS {
  geomSampleT own;  // empty: the project has no sample of its own
  std::vector<geomSampleLineS> lines;
};

// The first project with samples of each resolved data path, with its samples. A search looks
// one up per source, the sources in tree order: the paths and entries lie one after the other in
// the order they were added (the reading order), and an open table of the paths' hashes finds
// them, so that such lookups read the paths nearly in order.
class QUILGEOMCORE_CLASS geomPathTableC {
 public:
  struct pathS {
    const IndexTreeNodeC* node;
    const geomProjectS* project;
  };

  // Adds the path's entry unless the path has one; whether it was added.
  bool add(std::u16string_view path, const pathS& value);
  // The path's entry, null when it has none; valid until the next add.
  const pathS* find(std::u16string_view path) const;

 private:
  struct entryS {
    size_t hash;
    size_t begin;  // of the path in paths_
    size_t length;
    pathS value;
  };
  // The slot of the path: its entry's, or the empty one where it would go.
  size_t slotOf(std::u16string_view path, size_t hash) const;
  void grow();

  std::u16string paths_;
  std::vector<entryS> entries_;
  std::vector<uint32_t> slots_;  // entry + 1, 0 empty; a power of two in size, at most half full
};

class QUILGEOMCORE_CLASS geomIndexDataC {
 public:
  std::vector<PRefPtr<GeomIndexAlgoC>> algos;
  PRefPtr<GeomIndexSettingsC> settings{new GeomIndexSettingsC()};
  std::unordered_map<const IndexTreeNodeC*, geomProjectS> projects;
  using pathS = geomPathTableC::pathS;
  geomPathTableC byDataPath;

  // The position of an algorithm; -1 when there is none of the id.
  int algoIndex(const PString& id) const;
  const geomProjectS* project(const IndexTreeNodeC* node) const;
};

// A sample's vector for a template's algorithms (their positions), one after the other; empty
// when the sample lacks one of them.
QUILGEOMCORE_API std::vector<double> geomTemplateVector(const geomSampleT& sample,
                                                        const std::vector<int>& algos);
// The same vector appended to values; false (values unchanged) when the sample lacks an algorithm.
QUILGEOMCORE_API bool geomTemplateAppend(const geomSampleT& sample, const std::vector<int>& algos,
                                         std::vector<double>& values);
// The positions of a template's algorithms.
QUILGEOMCORE_API std::vector<int> geomTemplateAlgos(const geomIndexDataC& data,
                                                    const GeomSearchTemplateC& searchTemplate);

// The sample of a file the index does not hold, from its neutral-model tree (SEARCH.md, "Samples
// of files"): a vector for every algorithm; empty when the file does not read as a tree.
QUILGEOMCORE_API geomSampleT geomFileSample(const geomIndexDataC& data, const std::string& path);

// The readers of the fixture's GEOMINDEX (of the root) and GEOM (of a project); they refuse
// (treeApi.h) a field that breaks a rule, naming it after where.
void geomReadIndex(IMetaTreeApi& api, geomIndexDataC& data, metaTreePtrT element, const std::string& where);
void geomReadProject(IMetaTreeApi& api, geomIndexDataC& data, const IndexTreeNodeC* node,
                     metaTreePtrT element, const std::string& where);

// Whether the search journal (geomcoreSetSearchJournal) is on, and one line appended to it: for
// the index's own calls that the journal names beside the search objects'.
QUILGEOMCORE_API bool searchJournalOn();
QUILGEOMCORE_API void appendSearchJournal(const std::string& line);
