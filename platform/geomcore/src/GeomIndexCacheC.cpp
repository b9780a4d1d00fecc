// The geometric index's templates, its cache and the sample lines of a project.
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "catalogKeys.h"
#include "geomIndexData.h"
#include "geomcore/GeomIndexCacheC.h"
#include "geomcore/IndexTreeC.h"
#include "treeApi.h"

PRefPtr<GeomIndexUsedAliasC> GeomSearchTemplateC::getUsedAlias(int n) const {
  return n >= 0 && n < usedAliasCount() ? used_[static_cast<size_t>(n)] : PRefPtr<GeomIndexUsedAliasC>();
}

// Each algorithm once, in the order of its first use. geomTemplateAlgos keeps this order, and it
// decides how the parts of a template's vector follow each other.
std::vector<PRefPtr<GeomIndexAlgoC>> GeomSearchTemplateC::algorithms() const {
  std::vector<PRefPtr<GeomIndexAlgoC>> algos;
  for (const PRefPtr<GeomIndexUsedAliasC>& use : used_) {
    const PRefPtr<GeomIndexAlgoC> algo = use->getAlias()->getAlgo();
    if (std::find(algos.begin(), algos.end(), algo) == algos.end()) algos.push_back(algo);
  }
  return algos;
}

PRefPtr<GeomSearchTemplateC> GeomIndexSettingsC::getSearchTemplate(int n) const {
  return n >= 0 && n < getSearchTemplateCount() ? templates_[static_cast<size_t>(n)]
                                                : PRefPtr<GeomSearchTemplateC>();
}

PRefPtr<GeomSearchTemplateC> GeomIndexSettingsC::getSearchTemplate(const PString& name) const {
  for (const PRefPtr<GeomSearchTemplateC>& t : templates_)
    if (t->getName() == name) return t;
  return PRefPtr<GeomSearchTemplateC>();
}

int geomIndexDataC::algoIndex(const PString& id) const {
  for (size_t n = 0; n < algos.size(); ++n)
    if (algos[n]->getAlgoId() == id) return static_cast<int>(n);
  // Not a valid index: sampleLines tests for it, and geomTemplateAppend refuses it by its cast to
  // size_t.
  return -1;
}

const geomProjectS* geomIndexDataC::project(const IndexTreeNodeC* node) const {
  const auto found = projects.find(node);
  return found == projects.end() ? nullptr : &found->second;
}

namespace {

// The first element of the key in pre-order, from node on; null when there is none.
metaTreePtrT firstElement(IMetaTreeApi& api, metaTreePtrT node, const std::string& key, int depth) {
  for (; node && depth < 256; (void)api.getNextSibling(node, &node)) {
    std::string text;
    int32_t isKey = 0;
    if (api.isKey(node, &isKey) == 0 && isKey && api.getKeyText(node, &text) == 0 && text == key) return node;
    metaTreePtrT child = nullptr;
    // Children come before the next sibling, which makes the order pre-order; the depth limit
    // bounds the recursion.
    if (api.getFirstChild(node, &child) == 0 && child)
      if (metaTreePtrT found = firstElement(api, child, key, depth + 1)) return found;
  }
  return nullptr;
}

// The numbers (integers and doubles) of the node's subtree in pre-order, at most limit of them.
void numbersOf(IMetaTreeApi& api, metaTreePtrT node, std::vector<double>& numbers, size_t limit, int depth) {
  int32_t cls = -1;
  double value = 0;
  // The limit is tested here and in the loop below, so the walk ends as soon as enough numbers are
  // found.
  if (depth > 256 || numbers.size() >= limit || api.getNodeClass(node, &cls) != 0) return;
  if ((cls == metaNodeInteger || cls == metaNodeDouble) && api.getNumber(node, &value) == 0)
    numbers.push_back(value);
  metaTreePtrT child = nullptr;
  for ((void)api.getFirstChild(node, &child); child && numbers.size() < limit;
       (void)api.getNextSibling(child, &child))
    numbersOf(api, child, numbers, limit, depth + 1);
}

}  // namespace

// Turns a part file into one vector for each algorithm of the index, in the order of data.algos. A
// file that cannot be read, or whose first node has no child, gives an empty sample, which
// geomTemplateAppend refuses for any algorithm.
geomSampleT geomFileSample(const geomIndexDataC& data, const std::string& path) {
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT first = nullptr;
  if (api.readFile(path.c_str(), &first) != 0 || !first) return {};
  const treeChainC chain(first);
  // An element, as a part file's tree is (an ASCII STL file reads as a chain of bare words).
  metaTreePtrT content = nullptr;
  if (api.getFirstChild(first, &content) != 0 || !content) return {};
  // The first tree's ITEMS: the tree itself, or the first below it (not one of a later tree).
  std::string key;
  int32_t isKey = 0;
  metaTreePtrT items =
      api.isKey(first, &isKey) == 0 && isKey && api.getKeyText(first, &key) == 0 && key == "ITEMS"
          ? first
          : firstElement(api, content, "ITEMS", 1);
  size_t longest = 0;
  // The longest vector tells how many numbers are needed at all; later ones in the file are not
  // collected.
  for (const PRefPtr<GeomIndexAlgoC>& algo : data.algos) longest = std::max(longest, size_t(algo->getSize()));
  std::vector<double> numbers;
  // Without ITEMS the numbers come from the whole first tree. The siblings of the starting node
  // are not visited in either case.
  if (items)
    numbersOf(api, items, numbers, longest, 0);
  else
    numbersOf(api, first, numbers, longest, 0);
  // Every algorithm reads the same numbers from the first: its k-th component is the k-th
  // number, brought into its range, the range's low for a number missing.
  geomSampleT sample;
  for (const PRefPtr<GeomIndexAlgoC>& algo : data.algos) {
    std::vector<double> vector;
    const double low = algo->getLow(), high = algo->getHigh();
    for (size_t k = 0; k < size_t(algo->getSize()); ++k) {
      const double value =
          k < numbers.size() && std::isfinite(numbers[k]) ? std::clamp(numbers[k], low, high) : low;
      // Scaled to 0..1 and rounded to float precision. In a range of 10 to 30, the number 15 gives
      // 0.25, 50 is clamped to 30 and gives 1, and a missing or non-finite one gives 0. The range
      // must have a width, as it is the divisor.
      vector.push_back(static_cast<float>((value - low) / (high - low)));
    }
    sample.push_back(std::move(vector));
  }
  return sample;
}

// Appends the vectors of the given algorithms one behind the other. All of them are checked before
// the first is copied, so on false the values are unchanged. The cast makes a very large number of
// -1, so an algorithm unknown to the index fails the same test.
bool geomTemplateAppend(const geomSampleT& sample, const std::vector<int>& algos,
                        std::vector<double>& values) {
  size_t size = 0;
  for (const int algo : algos) {
    if (static_cast<size_t>(algo) >= sample.size() || sample[static_cast<size_t>(algo)].empty()) return false;
    size += sample[static_cast<size_t>(algo)].size();
  }
  // An exact reserve for every sample would copy the whole array each time. With 90 values, a
  // capacity of 100 and 20 more to come, the new capacity is at least max(110, 200) = 200.
  if (values.capacity() < values.size() + size)  // grown as insert grows it, not to the exact size
    values.reserve(std::max(values.size() + size, 2 * values.capacity()));
  for (const int algo : algos) {
    const std::vector<double>& part = sample[static_cast<size_t>(algo)];
    values.insert(values.end(), part.begin(), part.end());
  }
  return true;
}

// Stores a path with its value, or answers false and keeps the old value if the path is there. All
// paths lie back to back in one string, and an entry has only its begin and length, so the string
// may move as it grows. Growing comes before the search, because slotOf needs a table with a free
// slot and a new table has other slots.
bool geomPathTableC::add(std::u16string_view path, const pathS& value) {
  if (2 * (entries_.size() + 1) > slots_.size()) grow();
  const size_t hash = catalogKeyHashS{}(path);
  const size_t slot = slotOf(path, hash);
  if (slots_[slot] != 0) return false;
  // Made before the append, as the old length of paths_ is where this path begins.
  entries_.push_back(entryS{hash, paths_.size(), path.size(), value});
  paths_.append(path);
  // A slot holds the entry's position plus one, because 0 marks a free slot.
  slots_[slot] = static_cast<uint32_t>(entries_.size());
  return true;
}

// The answer points into entries_, so it must not be kept over a later add.
const geomPathTableC::pathS* geomPathTableC::find(std::u16string_view path) const {
  if (slots_.empty()) return nullptr;
  const uint32_t at = slots_[slotOf(path, catalogKeyHashS{}(path))];
  return at != 0 ? &entries_[at - 1].value : nullptr;
}

// Answers the slot of the path or, if it is absent, the free slot where it belongs. The search
// steps on from slot to slot and ends because at least half of them are free. The stored hash is
// compared first, which spares most string comparisons.
size_t geomPathTableC::slotOf(std::u16string_view path, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t at = slots_[slot];
    if (at == 0) return slot;
    const entryS& entry = entries_[at - 1];
    if (entry.hash == hash && std::u16string_view(paths_).substr(entry.begin, entry.length) == path)
      return slot;
  }
}

// Only the slots are built anew, from the stored hashes; entries and paths stay where they are. No
// paths are compared, since the entries are already distinct. The size starts at 64 and doubles,
// which keeps it a power of two for the mask; the 33rd path brings the step to 128.
void geomPathTableC::grow() {
  slots_.assign(std::max<size_t>(64, 2 * slots_.size()), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t n = 0; n < entries_.size(); ++n) {
    size_t slot = entries_[n].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(n + 1);
  }
}

std::vector<double> geomTemplateVector(const geomSampleT& sample, const std::vector<int>& algos) {
  std::vector<double> values;
  // The answer can be dropped: on failure nothing was appended, and the caller gets an empty
  // vector.
  geomTemplateAppend(sample, algos, values);
  return values;
}

// The result has -1 where the index does not know an algorithm, so the positions still match the
// template's algorithms one to one.
std::vector<int> geomTemplateAlgos(const geomIndexDataC& data, const GeomSearchTemplateC& searchTemplate) {
  std::vector<int> positions;
  for (const PRefPtr<GeomIndexAlgoC>& algo : searchTemplate.algorithms())
    positions.push_back(data.algoIndex(algo->getAlgoId()));
  return positions;
}

GeomIndexSettingsC* IndexTreeC::getGeomIndexSettings() const {
  // Null while there is no geometric index. The pointer is not counted, and IndexTreeC::clear lets
  // go of the index behind it.
  return geomIndex_ ? geomIndex_->settings.data() : nullptr;
}

bool GeometricIndexC::isValid() const { return tree_ && tree_->geomIndexData(); }

namespace {

// The journal's line of a query of a project's sample lines: the class id, the algorithm ids and
// the line ids (each sorted), and the number of lines answered or null.
std::string algoListText(const PString& classId, const QSet<PString>& algoIds, const QSet<int>& lineIds,
                         const GeomIndexSampleLineListC* list) {
  // A QSet has no fixed order, so both lists are sorted to give the same line for the same query.
  // Line ids are compared as numbers: 9 comes before 10, which text order would turn round.
  QStringList algos, lines;
  for (const PString& id : algoIds) algos << id.toQString();
  for (int id : lineIds) lines << QString::number(id);
  algos.sort();
  std::sort(lines.begin(), lines.end(),
            [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
  const QString answer = list ? QString("%1 lines").arg(list->getLineList().size()) : QString("null");
  // One arg call with all four texts fills them in together, so a "%2" inside a class id is not
  // replaced in its turn.
  return QString("getAlgoList4Prj(%1, [%2], [%3]) = %4")
      .arg(classId.toQString(), algos.join(", "), lines.join(", "), answer)
      .toStdString();
}

}  // namespace

PRefPtr<GeomIndexSampleLineListC> GeometricIndexC::getAlgoList4Prj(const PString& classId,
                                                                   const QSet<PString>& algoIds,
                                                                   const QSet<int>& lineIds) const {
  const PRefPtr<GeomIndexSampleLineListC> list = sampleLines(classId, algoIds, lineIds);
  if (searchJournalOn()) appendSearchJournal(algoListText(classId, algoIds, lineIds, list.data()));
  return list;
}

// Null and an empty list mean different things: null when the index is not open or no project has
// the class id, empty when there is a project but no line fits. An empty lineIds lets every line
// through, and an empty algoIds asks for no algorithm, so each line counts as complete.
PRefPtr<GeomIndexSampleLineListC> GeometricIndexC::sampleLines(const PString& classId,
                                                               const QSet<PString>& algoIds,
                                                               const QSet<int>& lineIds) const {
  if (!isOpen()) return PRefPtr<GeomIndexSampleLineListC>();
  const geomIndexDataC& data = *tree_->geomIndexData();
  const IndexTreeNodeListC nodes = tree_->findNodesByClassId(classification_, classId.toQString());
  std::vector<int> algos;
  for (const PString& id : algoIds) algos.push_back(data.algoIndex(id));
  PRefPtr<GeomIndexSampleLineListC> list;
  for (const IndexTreeNodeC* node : nodes) {
    if (!node->isPrj()) continue;
    // Made before the project's data is looked up, so a project without sample lines gives an
    // empty list and not null.
    if (list.isNull()) list = PRefPtr<GeomIndexSampleLineListC>(new GeomIndexSampleLineListC());
    const geomProjectS* project = data.project(node);
    if (!project) continue;
    for (const geomSampleLineS& line : project->lines) {
      if (!lineIds.isEmpty() && !lineIds.contains(line.lineId)) continue;
      // An algorithm the index does not know is one no line has.
      const bool complete = std::all_of(algos.begin(), algos.end(), [&](int algo) {
        return algo >= 0 && static_cast<size_t>(algo) < line.sample.size() &&
               !line.sample[static_cast<size_t>(algo)].empty();
      });
      if (complete)
        list->addLine(PRefPtr<GeomIndexSampleLineC>(new GeomIndexSampleLineC(line.lineId, line.lineSubId)));
    }
  }
  return list;
}

namespace {

// Holds its index counted, so the index lives at least as long as the item.
class cacheItemC : public GeomIndexCacheItemI {
 public:
  explicit cacheItemC(const PRefPtr<GeometricIndexC>& index) : index_(index) {}
  PRefPtr<GeometricIndexC> getGeometricIndex() const override { return index_; }

 private:
  PRefPtr<GeometricIndexC> index_;
};

}  // namespace

GeomIndexCacheC::~GeomIndexCacheC() = default;

void GeomIndexCacheC::setIndexTree(const IndexTreeC* tree) {
  tree_ = tree;
  // The items' indexes were built on the former tree, so they must not be answered for the new
  // one.
  items_.clear();
}

// Makes a catalog's item on the first call and answers the same one afterwards. The last two
// parameters have no effect. A classification that is not found is not remembered, so each such
// call walks all nodes again.
PRefPtr<GeomIndexCacheItemI> GeomIndexCacheC::getItemByClassification(const PString& classification, int,
                                                                      bool) {
  const QString key = classification.toQString();
  if (!tree_ || key.isEmpty()) return PRefPtr<GeomIndexCacheItemI>();
  const auto found = items_.find(key);
  if (found != items_.end()) return found->second;
  for (const IndexTreeNodeC* node : tree_->getAllNodes()) {
    if (node->isCatalogRoot() && node->getClassification() == key) {
      PRefPtr<GeomIndexCacheItemI> item(
          new cacheItemC(PRefPtr<GeometricIndexC>(new GeometricIndexC(tree_, key))));
      items_.emplace(key, item);
      return item;
    }
  }
  return PRefPtr<GeomIndexCacheItemI>();
}
