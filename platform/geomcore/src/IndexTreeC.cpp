/*
 * Finds the nodes of a catalog tree by tree path, class tree name, data path, or classification
 * and class id together. The text lookups use maps keyed by catalogKey; the pair has its own hash
 * table, classIdIndexC, which also keeps further nodes of the same pair. The tables hold bare
 * pointers to the nodes in order_, so clear empties them all together. Two functions at the end
 * write an index as text and generate a catalog of a given size.
 */
#include "geomcore/IndexTreeC.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "QuilCore/loader/mzIUnknown.h"
#include "catalogKeys.h"
#include "geomcore/PLinkDbC.h"
#include "geomcore/QuilTab.h"
#include "geomcore/geomcoreCatalog.h"
#include "quilTabFile.h"
#include "treeApi.h"

IndexTreeNodeC::IndexTreeNodeC() : children_(new IndexTreeNodeListC()) {}

IndexTreeNodeC::~IndexTreeNodeC() { delete children_; }

// Null without a table path. Otherwise the first call reads the file, and other threads wait in
// call_once until it is done. The outcome of the read is dropped, so the caller gets a table
// object even when reading failed, and the file is not tried again.
QuilTab* IndexTreeNodeC::getQuilTab() const {
  if (quilTab_.isEmpty()) return nullptr;
  std::call_once(tableRead_, [this] {
    table_ = std::make_unique<QuilTab>();
    (void)quilTabReadFile(*table_, quilTab_);
  });
  return table_.get();
}

const IndexTreeNodeListC& IndexTreeNodeC::getChilds() const { return *children_; }

QString IndexTreeNodeC::getShortDesc(const QString& language) const {
  for (const auto& [lang, text] : descriptions_)
    if (lang == language) return text;
  return QString();
}

QString IndexTreeNodeC::getResolvedDirectory() const {
  // A project's data path names a file, so "/a/b.prj" gives "/a"; for other nodes the path is
  // answered as it is.
  return isPrj() && !dataPath_.isEmpty() ? QFileInfo(dataPath_).path() : dataPath_;
}

IndexTreeC::IndexTreeC() = default;

IndexTreeC::~IndexTreeC() { clear(); }

void IndexTreeC::clear() {
  for (IndexTreeNodeC* node : order_) node->release();
  order_.clear();
  root_ = nullptr;
  byClassId_.clear();
  byPath_.clear();
  byClassTree_.clear();
  byDataPath_.clear();
  tableOptions_.reset();
  classSettings_.clear();
  geomIndex_.reset();
  erpMain_.reset();
  erpEnabled_ = false;
  // The member is null before the release runs, so nothing called from there can find the link
  // again.
  if (mzIUnknown* link = std::exchange(erpLink_, nullptr)) link->release();
}

IndexTreeClassSystemSettingsC* IndexTreeC::getClassSystemSettings(const PString& path) const {
  const QString wanted = path.toQString();
  for (const auto& [name, settings] : classSettings_)
    if (wanted == "cls/" + name) return settings.get();
  return nullptr;
}

IndexTreeNodeC* IndexTreeC::findProjectByDataPath(const QString& path) const {
  const auto found = byDataPath_.find(catalogKey(path));
  return found != byDataPath_.end() ? found->second : nullptr;
}

// The first hash is mixed into the second, so swapping classification and class id gives another
// result as a rule. The low bits choose the slot, and the upper 32 are kept in it as a tag.
uint64_t IndexTreeC::classIdIndexC::hashOf(const QString& classification, const QString& classId) {
  const std::hash<std::u16string_view> hash;
  const uint64_t first = hash(catalogKeyView(classification));
  return (first ^ (hash(catalogKeyView(classId)) + 0x9e3779b97f4a7c15ull + (first << 6) + (first >> 2))) *
         0x9e3779b97f4a7c15ull;
}

// Answers the slot of the pair or the free one where it belongs. The loop ends only because add
// keeps about a third of the slots free. The tag is compared first, so a node's strings are seldom
// read for nothing.
size_t IndexTreeC::classIdIndexC::slotOf(uint64_t hash, const QString& classification,
                                         const QString& classId) const {
  const size_t mask = slots_.size() - 1;
  const auto tag = static_cast<uint32_t>(hash >> 32);
  for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
    const slotS& slot = slots_[at];
    if (!slot.first || (slot.hash == tag && slot.first->getClassId() == classId &&
                        slot.first->getClassification() == classification))
      return at;
  }
}

// Slots move as a whole, tag and list number included, so later_ stays as it is. The hash is
// computed again because a slot keeps only its upper half, while the place depends on the lower.
// From 64 slots the table grows when 42 are used: 3 * 43 is more than 128.
void IndexTreeC::classIdIndexC::grow() {
  std::vector<slotS> old(std::max<size_t>(64, 2 * slots_.size()));
  old.swap(slots_);
  for (const slotS& slot : old)
    if (slot.first)
      slots_[slotOf(hashOf(slot.first->getClassification(), slot.first->getClassId()),
                    slot.first->getClassification(), slot.first->getClassId())] = slot;
}

void IndexTreeC::classIdIndexC::add(IndexTreeNodeC* node) {
  if (3 * (used_ + 1) > 2 * slots_.size()) grow();
  const uint64_t hash = hashOf(node->getClassification(), node->getClassId());
  // The reference is taken after grow, which would have moved the slot.
  slotS& slot = slots_[slotOf(hash, node->getClassification(), node->getClassId())];
  if (!slot.first) {
    slot = slotS{node, static_cast<uint32_t>(hash >> 32), 0};
    ++used_;
    return;
  }
  // The first node of a pair sits in the slot, and only a second one opens a list. The slot keeps
  // the list's position plus one, so 0 can mean that there is none.
  if (slot.later == 0) {
    later_.emplace_back();
    slot.later = static_cast<uint32_t>(later_.size());
  }
  later_[slot.later - 1].push_back(node);
}

void IndexTreeC::classIdIndexC::clear() {
  slots_.clear();
  used_ = 0;
  later_.clear();
}

// Answers the first node and sets later to the further ones, or to null if there are none. That
// list lies inside later_, so it must be read before the next add.
IndexTreeNodeC* IndexTreeC::classIdIndexC::find(const QString& classification, const QString& classId,
                                                const std::vector<IndexTreeNodeC*>*& later) const {
  later = nullptr;
  if (slots_.empty()) return nullptr;
  const slotS& slot = slots_[slotOf(hashOf(classification, classId), classification, classId)];
  if (slot.later != 0) later = &later_[slot.later - 1];
  return slot.first;
}

IndexTreeNodeListC IndexTreeC::findNodesByClassId(const QString& classification,
                                                  const QString& classId) const {
  IndexTreeNodeListC result;
  const std::vector<IndexTreeNodeC*>* later = nullptr;
  // The nodes come in the order they were added, the slot's own first.
  if (IndexTreeNodeC* first = byClassId_.find(classification, classId, later)) {
    result.append(first);
    if (later)
      for (IndexTreeNodeC* node : *later) result.append(node);
  }
  return result;
}

IndexTreeNodeC* IndexTreeC::findNode(const QString& text, SearchMethod method) const {
  // Every method other than searchByClassTreeName uses the map of tree paths.
  const auto& map = method == searchByClassTreeName ? byClassTree_ : byPath_;
  const auto found = map.find(catalogKey(text));
  if (found != map.end()) return found->second;
  // A class system of the settings stands outside the tree under "cls/<name>".
  if (method == searchByTreePath && text.startsWith(QLatin1String("cls/")))
    if (const IndexTreeClassSystemSettingsC* settings = getClassSystemSettings(PString(text)))
      return settings->getSystemNode();
  return nullptr;
}

bool IndexTreeC::splitBasePathToClassificationAndItemPath(const QString& basePath, QString& classification,
                                                          QString& itemPath) const {
  classification.clear();
  itemPath.clear();
  // The catalog is the deepest node of the path's prefixes that is one.
  for (int cut = basePath.size(); cut > 0; cut = basePath.lastIndexOf('/', cut - 1)) {
    // For "cat/Gen/F0/P5" the whole path is tried, then "cat/Gen/F0", then "cat/Gen"; if that is a
    // catalog root, the item path is "F0/P5". When the whole path is the root itself, the item
    // path is empty. On false both outputs are empty.
    const IndexTreeNodeC* node = findNode(basePath.left(cut));
    if (node && node->isCatalogRoot()) {
      classification = node->getClassification();
      itemPath = basePath.mid(cut + 1);
      return true;
    }
    if (cut == 0) break;
  }
  return false;
}

// Writes one NODE element for each node, with kind, tree path, classification and class id, in the
// order of getAllNodes. An empty string means that the tree could not be made or written.
std::string geomcoreDumpCatalog(const IndexTreeC& index) {
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT root = nullptr;
  if (api.newElementNode("CATDUMP", &root) != 0) return std::string();
  const treeChainC tree(root);
  treeWriterC out(api);
  for (const IndexTreeNodeC* node : index.getAllNodes()) {
    metaTreePtrT line = out.element(root, "NODE");
    out.integer(line, node->getKind());
    out.text(line, node->getBaseTreePath().toUtf8().toStdString());
    out.text(line, node->getClassification().toUtf8().toStdString());
    out.text(line, node->getClassId().toUtf8().toStdString());
  }
  std::string text;
  if (api.writeString(root, &text, 1, 1) != 0) return std::string();
  return text;
}

std::string geomcoreGenerateCatalog(int parts) {
  std::string text = "CATROOT( NAME(\"cat\") CATALOG( NAME(\"Gen\") CLASSIFICATION(\"GEN\")";
  for (int n = 0; n < parts; ++n) {
    // A new folder every 100 parts, closing the one before it if there is one. 250 parts give F0
    // and F1 with 100 projects each and F2 with P200 to P249.
    if (n % 100 == 0)
      text += (n ? " )" : "") + std::string("\n  FOLDER( NAME(\"F") + std::to_string(n / 100) + "\")";
    text += " PROJECT( NAME(\"P" + std::to_string(n) + "\") )";
  }
  // With parts there is one more bracket to close, that of the last folder.
  return text + (parts > 0 ? " ) ) )\n" : " ) )\n");
}
