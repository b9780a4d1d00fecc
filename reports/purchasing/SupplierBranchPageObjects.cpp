/*
 * Fills the report's templates from the tree of catalog groups and country items. The loops hand
 * the engine a node item and a line item per pass; the instance loop and "has_branch" then take
 * the catalog from the node and the country from the line's class id. Branch data comes through
 * findCountryClassSystem, with one cache in the instance loop and another in the evaluator. The
 * instance loop also keeps the entry of the running pass as state that its own tags read.
 */
#include "purchasing/SupplierBranchPageObjects.h"

#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "manager/reportFolders.h"
#include "pages/reportTemplateObjects.h"
#include "purchasing/countryClassSystem.h"
#include "quilcore/PPathName.h"

namespace {

// The catalog group of a node item and its first source (the catalog's item); null when the
// item is no group or has no source.
const IndexTreeDisplayItemCustomSourcesC* catalogGroup(const PStaticItemT& node, PStaticItemT* catalog) {
  // A null node item ends here too, as casting a null pointer gives null. The catalog is written
  // only when a group is returned, and the item stored there may itself be null.
  const auto* group = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(node.data());
  if (!group) return nullptr;
  const PRefPtr<IndexTreeDisplayItemListC> sources = group->getSources();
  if (!sources || sources->count() == 0) return nullptr;
  *catalog = sources->getItem(0);
  return group;
}

// Whether the system has an entry of the class id.
bool hasEntryOf(const PrjClassClassSys& system, const QString& classId) {
  for (int i = 0; i < system.Count(); ++i)
    if (system.Item(i).getClassId() == classId) return true;
  return false;
}

}  // namespace

const countryClassSystemCache::entryS* countryClassSystemCache::find(
    const IndexTreeDisplayItemI* item) const {
  const auto found = entries_.constFind(item);
  return found != entries_.constEnd() ? &found.value() : nullptr;
}

void countryClassSystemCache::store(const PRefPtr<IndexTreeDisplayItemI>& item,
                                    const PRefPtr<PrjClass>& data) {
  entries_.insert(item.data(), entryS{item, data});
}

PrjClassClassSys* findCountryClassSystem(countryClassSystemCache& cache,
                                         const PRefPtr<IndexTreeDisplayItemI>& item) {
  if (!item) return nullptr;
  // A hit settles the answer even when its data lacks the system. A lookup that ends without data
  // is not stored, so it is tried again on the next call.
  if (const countryClassSystemCache::entryS* cached = cache.find(item.data()))
    return cached->data ? countrySystemOf(*cached->data) : nullptr;
  const PRefPtr<IndexTreeNodeC> node = item->getNode();
  if (!node) return nullptr;
  const PRefPtr<PrjClass> data = countryClassData(*node);
  if (!data) return nullptr;
  // Kept also without the system, so the categories file is read once.
  cache.store(item, data);
  // The pointer leads into data the cache keeps alive: callers must not delete it or use it after
  // the cache is gone.
  return countrySystemOf(*data);
}

void CountriesLoopC::ExpandLoop(const PStaticItemT&, const PStaticItemT& line, PStaticLoopDataC* loopData) {
  if (!line) return;
  const PRefPtr<IndexTreeDisplayItemListC> groups = line->getChildList(IndexTreeDisplayItemI::childsAll);
  if (!groups || groups->count() == 0) return;
  // One group is enough, because the report puts the same country items into every group.
  const PStaticItemT first = groups->getItem(0);
  const PRefPtr<IndexTreeDisplayItemListC> countries =
      first ? first->getChildList(IndexTreeDisplayItemI::childsAll) : PRefPtr<IndexTreeDisplayItemListC>();
  for (int i = 0; countries && i < countries->count(); ++i) {
    const PStaticItemT country = countries->getItem(i);
    // The country is passed as the line too, because Country_preview reads its class id and
    // preview from the line. With three countries the last flag is true for index 2 alone.
    MakeHtmlForLoop(country, country, loopData, i == countries->count() - 1);
  }
}

int CountriesLoopC::ResolveTag(const PStaticItemT&, const PStaticItemT& line, const PString& tag,
                               PString& result) {
  if (!engine_->CompareKey(tag, "Country_preview") || !line) return 0;
  const PRefPtr<IndexTreeNodeC> node = line->getNode();
  if (!node || !node->isValid()) return 0;
  const QString preview = node->getPreviewPath(line->getLineId(), line->getLineIdLow());
  const QString classId = line->getClassId().toQString();
  // A plain class id keeps "<classId>.<ext>" a file of the pictures folder itself.
  if (preview.isEmpty() || !isPlainFileName(classId)) return 0;
  // The extension follows the preview file: class id "DE" with a preview "flag.png" gives
  // "DE.png".
  const QString name = classId + "." + PPathName(PString(preview)).GetExtension().toQString();
  // When the copy does not succeed the tag stays unresolved, so the page gets no name for a
  // picture that was not stored.
  if (!copyOnce(engine_, preview, name)) return 0;
  result = PString(name);
  return 1;
}

// The node item stays the catalog group in each pass, since the instance loop and "has_branch"
// inside it find the catalog through the node.
void ClassesLoopC::ExpandLoop(const PStaticItemT& node, const PStaticItemT&, PStaticLoopDataC* loopData) {
  if (!node) return;
  const PRefPtr<IndexTreeDisplayItemListC> children = node->getChildList(IndexTreeDisplayItemI::childsAll);
  for (int i = 0; children && i < children->count(); ++i) {
    const PStaticItemT child = children->getItem(i);
    // A skipped last child leaves no pass with the last flag.
    if (child && child->isDir() && !engine_->isInvalid(child))
      MakeHtmlForLoop(node, child, loopData, i == children->count() - 1);
  }
}

void InstanceLoopC::ExpandLoop(const PStaticItemT& node, const PStaticItemT& line,
                               PStaticLoopDataC* loopData) {
  PStaticItemT catalog;
  if (!catalogGroup(node, &catalog) || !line) return;
  const PrjClassClassSys* system = findCountryClassSystem(cache_, catalog);
  if (!system) return;
  const QString country = line->getClassId().toQString();
  for (int i = 0; i < system->Count(); ++i) {
    // Several entries may carry the same class id, one per branch. Entries of the classes DE, FR,
    // DE with a line item DE give two passes, in the system's order.
    if (system->Item(i).getClassId() != country) continue;
    // Must be set before the pass is expanded, because "attr_value" reads its variable from this
    // entry and not from the node or line.
    current_ = system->Item(i);
    // Whether a later entry matches is not known yet, so each pass goes out without the last flag.
    MakeHtmlForLoop(node, line, loopData, false);
  }
  // Outside a pass no entry is current: a later catalog's block must not show this one's.
  current_ = PrjClassClassInfo();
}

int InstanceLoopC::ResolveTag(const PStaticItemT& node, const PStaticItemT&, const PString& tag,
                              PString& result) {
  if (engine_->CompareKey(tag, "attr_value")) {
    PStringList params;
    // Only the first parameter names the variable; further ones are ignored.
    if (engine_->GetKeyParams(tag, params) < 1 || params.empty()) return 0;
    QString value;
    if (!branchVariable(current_, params.front(), value)) return 0;
    result = PString(value);
    return 1;
  }
  if (engine_->CompareKey(tag, "catalog")) {
    // Reads the group and not the current entry, so this tag also resolves outside a pass.
    PStaticItemT catalog;
    if (!catalogGroup(node, &catalog) || !catalog) return 0;
    const PRefPtr<IndexTreeNodeC> catalogNode = catalog->getNode();
    if (!catalogNode) return 0;
    result = PString(catalogNode->getName());
    return 1;
  }
  return 0;
}

int SupplierBranchValueEvaluatorC::ResolveTag(const PStaticItemT& node, const PStaticItemT& line,
                                              const PString& tag, PString& result) {
  const bool one = engine_->CompareKey(tag, "has_branch");
  if (!one && !engine_->CompareKey(tag, "has_branches")) return 0;
  PStaticItemT catalog;
  const IndexTreeDisplayItemCustomSourcesC* group = catalogGroup(node, &catalog);
  if (!group) return 0;
  const PrjClassClassSys* system = findCountryClassSystem(cache_, catalog);
  if (!system) return 0;
  bool found = false;
  if (one) {
    found = line && hasEntryOf(*system, line->getClassId().toQString());
  } else {
    const PRefPtr<IndexTreeDisplayItemListC> countries =
        group->getChildList(IndexTreeDisplayItemI::childsAll);
    // Stops at the first country with an entry. The line item plays no part, so the tag can be
    // used before a country loop has begun.
    for (int i = 0; !found && countries && i < countries->count(); ++i) {
      const PStaticItemT country = countries->getItem(i);
      found = country && hasEntryOf(*system, country->getClassId().toQString());
    }
  }
  if (!found) return 0;
  result = PString("1");
  return 1;
}
