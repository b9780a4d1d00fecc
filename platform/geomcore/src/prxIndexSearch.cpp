// The scriptable similarity search over the geometric index (prxIndexSearch.h, SEARCH.md).
#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "catalogKeys.h"
#include "geomIndexData.h"
#include "geomSearchSpace.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreSearch.h"
#include "geomcore/prxIndexSearch.h"

namespace {

PString textOf(const mzComStringC& text) { return PString(text.toUtf8().c_str()); }

// A line of the journal of the search objects' calls (geomcoreSetSearchJournal), only made while
// it is on.
template <class lineF>
void journal(lineF line) {
  if (searchJournalOn()) appendSearchJournal(line());
}

std::string utf8(const PString& text) { return text.toQString().toStdString(); }

// Seventeen significant digits are enough to read the same double back.
std::string numberText(double value) { return QString::number(value, 'g', 17).toStdString(); }

// A sample as the journal names it: its part's tree path and its line, or "null".
std::string sampleText(const prxGeomSampleDataC* sample) {
  if (!sample) return "null";
  const IndexTreeNodeC* node = sample->getSourceNode();
  const std::string part = node ? node->getBaseTreePath().toStdString()
                                : "file " + sample->getFilePath().toQString().toStdString();
  return part +
         (sample->getSourceLineId() < 0 ? " own" : " line " + std::to_string(sample->getSourceLineId()));
}

// One line per similarity search that runs, for the tests of the reports that search.
void journalSearch(const prxIndexSearchC& index, const prxIndexGeomSearchC& geom,
                   const prxGeomSampleDataC& sample) {
  journal([&] {
    const IndexTreeNodeC* node = sample.getSourceNode();
    return QString("search %1 line=%2 lines=%3 template=%4 worst=%5 max=%6")
        .arg(node ? node->getBaseTreePath() : "file " + sample.getFilePath().toQString())
        .arg(sample.getSourceLineId())
        .arg(index.getLineSearch() ? 1 : 0)
        .arg(geom.getSearchTemplate().toQString())
        .arg(geom.getWorstResult())
        .arg(geom.getMaxResultCount())
        .toStdString();
  });
}

// A new object's first holder.
template <class T>
T* held(mzComPtrC& holder, T* object) {
  // The holder keeps the object through its controlling object; the typed pointer handed back is
  // for use while the holder has it.
  holder = mzComPtrC(object->getControllingObject());
  return object;
}

}  // namespace

// Both operators go through PMemManager, so a block returns to the allocator it came from.
void* geomProxyObjectC::operator new(size_t size) { return PMemManager::operator new(size); }
void geomProxyObjectC::operator delete(void* block) noexcept { PMemManager::operator delete(block); }
geomProxyObjectC::geomProxyObjectC() = default;
geomProxyObjectC::~geomProxyObjectC() = default;

ProxyIndexSettingsC::ProxyIndexSettingsC() = default;
ProxyIndexSettingsC::~ProxyIndexSettingsC() = default;

// No member is passed, so the descriptor adds none of its own to those of proxyObjectC.
constexpr auto settingsMembers = proxyMemberTable<ProxyIndexSettingsC>();
const proxyMemberDescListS ProxyIndexSettingsC::descriptor =
    proxyDescribe<ProxyIndexSettingsC, proxyObjectC>("ProxyIndexSettingsC", settingsMembers);

// ---- the sample ----

const mzIIDS& prxGeomSampleDataC::iid() {
  static constexpr mzIIDS id{"prxGeomSampleDataC"};
  return id;
}

// The template name is kept with the vector because run() refuses a sample made for another
// template. A null node means the sample comes from a file outside the index, and filePath then
// names it.
prxGeomSampleDataC::prxGeomSampleDataC(IndexTreeNodeC* node, int lineId, const PString& templateName,
                                       std::vector<double> values, const PString& filePath)
    : node_(node),
      lineId_(lineId),
      templateName_(templateName),
      values_(std::move(values)),
      filePath_(filePath) {}

prxGeomSampleDataC::~prxGeomSampleDataC() = default;

unsigned prxGeomSampleDataC::queryInterface(const mzIIDS& id, mzComPtrC& out) {
  if (id == iid()) {
    // The inner cast picks the mzIDispatch base as the way to mzIUnknown, so the pointer is the
    // one of that base.
    out.attach(static_cast<mzIUnknown*>(static_cast<mzIDispatch*>(this)));
    return 0;
  }
  return proxyObjectC::queryInterface(id, out);
}

constexpr auto sampleMembers =
    proxyMemberTable<prxGeomSampleDataC>(proxyGet<&prxGeomSampleDataC::getSourceLineId>("SourceLineId"));
const proxyMemberDescListS prxGeomSampleDataC::descriptor =
    proxyDescribe<prxGeomSampleDataC, proxyObjectC>("prxGeomSampleDataC", sampleMembers);

// ---- the geometric search object ----

prxIndexGeomSearchC::prxIndexGeomSearchC(prxIndexSearchC* owner) : owner_(owner) {}

prxIndexGeomSearchC::~prxIndexGeomSearchC() = default;

void prxIndexGeomSearchC::setWorstResult(double similarity) {
  // Stored as given. The value is read when a search runs, so changing it later does not touch
  // results already found.
  worst_ = similarity;
  journal([&] { return "setWorstResult(" + numberText(similarity) + ")"; });
}

void prxIndexGeomSearchC::setSearchTemplate(const PString& name) {
  // A sample set earlier keeps the template it was made for, so after a change of template a new
  // sample is needed before a search runs again.
  template_ = name;
  journal([&] { return "setSearchTemplate(" + utf8(name) + ")"; });
}

void prxIndexGeomSearchC::setMaxResultCount(int count) {
  max_ = count;
  journal([&] { return "setMaxResultCount(" + std::to_string(count) + ")"; });
}

void prxIndexGeomSearchC::setSample(mzComPtrT<prxGeomSampleDataC> sample) {
  sample_ = std::move(sample);
  // Reads sample_, not the parameter, which has been moved from.
  journal([&] { return "setSample(" + sampleText(sample_.iface()) + ")"; });
}

proxyObjectC* prxIndexGeomSearchC::GetSampleData(const PString& samplePath) {
  // The line id -1 asks for the part's own sample, with its lines as the fallback described at
  // sampleOf(). Each successful call makes a new object.
  prxGeomSampleDataC* sample = sampleOf(samplePath, -1);
  journal([&] { return "GetSampleData(" + utf8(samplePath) + ") = " + sampleText(sample); });
  return sample;
}

proxyObjectC* prxIndexGeomSearchC::GetSampleData2(const PString& samplePath, int lineId) {
  prxGeomSampleDataC* sample = sampleOf(samplePath, lineId);
  journal([&] {
    return "GetSampleData2(" + utf8(samplePath) + ", " + std::to_string(lineId) + ") = " + sampleText(sample);
  });
  return sample;
}

// Makes the sample of a part, or of one of its lines, as a vector for the current template. Null
// is the answer when there is no index data, the template is unknown, or no vector can be made.
// The template's algorithms come from the owner, so they are the same ones the search space is
// built with and the vectors' components correspond.
prxGeomSampleDataC* prxIndexGeomSearchC::sampleOf(const PString& samplePath, int lineId) const {
  const IndexTreeC* tree = owner_->getIndexTree();
  const geomIndexDataC* data = tree ? tree->geomIndexData() : nullptr;
  if (!data) return nullptr;
  const std::vector<int>* found = owner_->templateAlgos(template_);
  if (!found) return nullptr;
  const std::vector<int>& algos = *found;
  const QString path = samplePath.toQString();
  const geomIndexDataC::pathS* part = data->byDataPath.find(catalogKeyView(path));
  if (!part) {
    // A file the index does not hold: its own sample, from its neutral-model tree (SEARCH.md).
    if (lineId >= 0 || tree->findProjectByDataPath(path)) return nullptr;
    std::vector<double> values = geomTemplateVector(geomFileSample(*data, path.toStdString()), algos);
    if (values.empty()) return nullptr;
    // With no node and line id -1, the path is what names this sample in the journal.
    return new prxGeomSampleDataC(nullptr, -1, template_, std::move(values), samplePath);
  }
  const geomProjectS* project = part->project;
  std::vector<double> values;
  int source = -1;
  if (lineId < 0) values = geomTemplateVector(project->own, algos);
  for (size_t n = 0; values.empty() && n < project->lines.size(); ++n) {
    const geomSampleLineS& line = project->lines[n];
    if (lineId >= 0 && line.lineId != lineId) continue;
    values = geomTemplateVector(line.sample, algos);
    source = line.lineId;
  }
  // source may name a line tried without success, but it is not used then.
  if (values.empty()) return nullptr;
  return new prxGeomSampleDataC(const_cast<IndexTreeNodeC*>(part->node), source, template_,
                                std::move(values));
}

// Scripts hand over mzComStringC; this and sampleOfText() convert it and go through the PString
// methods, so both ways are journalled alike.
void prxIndexGeomSearchC::setTemplateText(const mzComStringC& name) { setSearchTemplate(textOf(name)); }

proxyObjectC* prxIndexGeomSearchC::sampleOfText(const mzComStringC& path, int32_t lineId) {
  return GetSampleData2(textOf(path), lineId);
}

// The text variants are registered under the names of the methods they forward to, so scripts see
// setSearchTemplate and GetSampleData2.
constexpr auto geomMembers = proxyMemberTable<prxIndexGeomSearchC>(
    proxyMethod<&prxIndexGeomSearchC::setWorstResult>("setWorstResult"),
    proxyMethod<&prxIndexGeomSearchC::setMaxResultCount>("setMaxResultCount"),
    proxyMethod<&prxIndexGeomSearchC::setTemplateText>("setSearchTemplate"),
    proxyMethod<&prxIndexGeomSearchC::sampleOfText>("GetSampleData2"));
const proxyMemberDescListS prxIndexGeomSearchC::descriptor =
    proxyDescribe<prxIndexGeomSearchC, proxyObjectC>("prxIndexGeomSearchC", geomMembers);

// ---- the index search ----

prxIndexSearchC::prxIndexSearchC(IndexTreeC* tree, ProxyIndexSettingsC* settings) : tree_(tree) {
  // Keeps the settings object referenced for as long as this search exists; null settings are
  // allowed.
  if (settings) settings_ = mzComPtrC(settings->getControllingObject());
}

prxIndexSearchC::~prxIndexSearchC() = default;

void prxIndexSearchC::SetFolders(const PStringList& folders) {
  folders_ = folders;
  // A space holds only the samples below the folders, so each one is out of date now. The
  // algorithm positions depend on the template and the data alone and stay.
  spaces_.clear();
  journal([&] {
    std::string list;
    for (const PString& folder : folders) list += (list.empty() ? "" : ", ") + utf8(folder);
    return "SetFolders(" + list + ")";
  });
}

void prxIndexSearchC::setLineSearch(int on) {
  // No space is dropped: the same space answers line and project searches, the mode being passed
  // with each query.
  lineSearch_ = on != 0;
  journal([&] { return "setLineSearch(" + std::to_string(on) + ")"; });
}

proxyObjectC* prxIndexSearchC::AddSearchObject(const PString& kind) {
  proxyObjectC* found = nullptr;
  // Another kind, or a tree without geometric index data, gives null.
  if (kind == "GeomSearch" && tree_ && tree_->geomIndexData()) {
    // Made once and then returned again, so the template, sample and limits set on it last across
    // calls. It points back to this search for the tree and the caches.
    if (!geom_.isValid()) geomObject_ = held(geom_, new prxIndexGeomSearchC(this));
    found = geomObject_;
  }
  journal(
      [&] { return "AddSearchObject(" + utf8(kind) + ") = " + (found ? "prxIndexGeomSearchC" : "null"); });
  return found;
}

// The gate to both caches: it compares the tree's index data with the data they were made from and
// empties them when it has been replaced. Whatever reads spaces_ or algos_ must call it first, or
// it could get positions and samples of the former data.
const geomIndexDataC* prxIndexSearchC::currentData() {
  const geomIndexDataC* data = tree_ ? tree_->geomIndexData() : nullptr;
  if (cachedData_.get() != data) {
    spaces_.clear();
    algos_.clear();
    // Holding the data keeps its address from being used again while the caches exist, so
    // comparing pointers is enough to notice a new index. The caches are emptied before the former
    // data is let go.
    cachedData_ = tree_ ? tree_->heldGeomIndexData() : nullptr;
  }
  return data;
}

// Returns the prepared space of a template, building it on first use and keeping one per template
// name. The pointer holds until SetFolders() or a change of the index data empties spaces_.
const geomSearchSpaceC* prxIndexSearchC::searchSpace(const PString& templateName) {
  if (!currentData()) return nullptr;
  for (const auto& [name, space] : spaces_)
    if (name == templateName) return space.get();
  const std::vector<int>* algos = templateAlgos(templateName);
  if (!algos) return nullptr;
  // Folders the tree does not know are left out. The last argument of the space tells roots empty
  // because no folder was set from roots empty because none was found.
  std::vector<const IndexTreeNodeC*> roots;
  for (const PString& folder : folders_)
    if (const IndexTreeNodeC* node = tree_->findNode(folder.toQString())) roots.push_back(node);
  spaces_.emplace_back(templateName, std::make_unique<geomSearchSpaceC>(*tree_, *tree_->geomIndexData(),
                                                                        *algos, roots, !folders_.isEmpty()));
  // The space lives behind a unique_ptr, so its address stays the same when spaces_ grows.
  return spaces_.back().second.get();
}

// Finds the positions of a template's algorithms in the index data, by name in the cache first.
// The pointer leads into algos_, which currentData() empties when the data changes, so use it at
// once rather than keep it.
const std::vector<int>* prxIndexSearchC::templateAlgos(const PString& templateName) {
  const geomIndexDataC* data = currentData();
  if (!data) return nullptr;
  for (const auto& [name, positions] : algos_)
    if (name == templateName) return &positions;
  const PRefPtr<GeomSearchTemplateC> found = data->settings->getSearchTemplate(templateName);
  // An unknown name is not cached, so it is looked up again on the next call.
  if (found.isNull()) return nullptr;
  algos_.emplace_back(templateName, geomTemplateAlgos(*data, *found));
  return &algos_.back().second;
}

proxyObjectC* prxIndexSearchC::addText(const mzComStringC& kind) { return AddSearchObject(textOf(kind)); }

void prxIndexSearchC::setFolderText(const mzComStringC& folder) { SetFolder(textOf(folder)); }

// As with the geometric object, the text variants stand under the public names SetFolder and
// AddSearchObject.
constexpr auto searchMembers =
    proxyMemberTable<prxIndexSearchC>(proxyMethod<&prxIndexSearchC::setFolderText>("SetFolder"),
                                      proxyMethod<&prxIndexSearchC::setLineSearch>("SetLineSearch"),
                                      proxyMethod<&prxIndexSearchC::addText>("AddSearchObject"));
const proxyMemberDescListS prxIndexSearchC::descriptor =
    proxyDescribe<prxIndexSearchC, proxyObjectC>("prxIndexSearchC", searchMembers);

// ---- results ----

QVariant IndexTreeSearchResultC::ownValue(const DisplayIndexC& index) const {
  // Key 48 carries the line id on a line result, see GetResult(), so -1 marks this one as a
  // project's.
  if (index.is(48)) return QVariant(-1);
  // Without result data the question goes on to the base class.
  if (index.is(16, 2) && !data_.isNull()) return QVariant(data_->getDistance());
  return IndexTreeDisplayItemC::ownValue(index);
}

prxIndexNodeC::prxIndexNodeC(const PRefPtr<IndexTreeDisplayItemI>& item) : item_(item) {}

prxIndexNodeC::~prxIndexNodeC() = default;

constexpr auto nodeMembers = proxyMemberTable<prxIndexNodeC>();
const proxyMemberDescListS prxIndexNodeC::descriptor =
    proxyDescribe<prxIndexNodeC, proxyObjectC>("prxIndexNodeC", nodeMembers);

// held() fills held_ while node_ is being initialised, so held_ must be declared before node_:
// members are initialised in the order of their declaration.
prxIndexSearchResultC::prxIndexSearchResultC(const PRefPtr<IndexTreeDisplayItemI>& item, double distance)
    : node_(held(held_, new prxIndexNodeC(item))), distance_(distance) {}

prxIndexSearchResultC::~prxIndexSearchResultC() = default;

prxIndexSearchResultSetC::prxIndexSearchResultSetC() = default;

prxIndexSearchResultSetC::~prxIndexSearchResultSetC() = default;

constexpr auto resultMembers =
    proxyMemberTable<prxIndexSearchResultC>(proxyGet<&prxIndexSearchResultC::GetNode>("Node"),
                                            proxyGet<&prxIndexSearchResultC::GetDistance>("Distance"));
const proxyMemberDescListS prxIndexSearchResultC::descriptor =
    proxyDescribe<prxIndexSearchResultC, proxyObjectC>("prxIndexSearchResultC", resultMembers);

// Returns 1 when the search ran, even with no results, and 0 when it could not. run() journals the
// search itself, so that line comes before this one.
int prxIndexSearchResultSetC::StartSearch(proxyObjectC* search) {
  const int started = run(search);
  journal([&] {
    return "StartSearch = " + std::to_string(started) + ", " + std::to_string(Count()) + " results";
  });
  return started;
}

int prxIndexSearchResultSetC::run(proxyObjectC* search) {
  // Cleared before anything is checked, so a refused search leaves an empty set rather than the
  // results of the one before. Clearing held_ also gives up this set's references to the result
  // objects made so far.
  found_.clear();
  held_.clear();
  results_.clear();
  // Each step passes a null on, so a foreign object, a search without a geometric object and one
  // without a sample all end at the same check.
  prxIndexSearchC* index = prxCastTo<prxIndexSearchC>(search);
  prxIndexGeomSearchC* geom = index ? index->geomSearch() : nullptr;
  const prxGeomSampleDataC* sample = geom ? geom->getSample() : nullptr;
  // Vectors of different templates may differ in size and in the meaning of their components, so
  // the names must agree before any distance is computed.
  if (!sample || sample->getTemplateName() != geom->getSearchTemplate()) return 0;
  const geomSearchSpaceC* space = index->searchSpace(geom->getSearchTemplate());
  if (!space) return 0;
  const bool lines = index->getLineSearch();
  journalSearch(*index, *geom, *sample);
  const std::vector<geomHitS> hits = space->search(sample->getValues(), geom->getWorstResult(),
                                                   geom->getMaxResultCount(), lines, index->getLinearScan());
  // The hits are copied out of the space, so the set stays usable after SetFolders() drops that
  // space. The project nodes are still plain pointers into the tree.
  found_.reserve(hits.size());
  for (const geomHitS& hit : hits) {
    const geomSearchSpaceC::entryS& entry = space->entry(hit.entry);
    found_.push_back(
        foundS{entry.project, entry.lineId, entry.lineSubId, lines && entry.lineId >= 0, hit.distance});
  }
  return 1;
}

// Makes the result object of a hit when it is first asked for and returns the same one afterwards.
// An index outside 0 to Count() - 1 gives null.
prxIndexSearchResultC* prxIndexSearchResultSetC::GetResult(int n) const {
  if (n < 0 || n >= Count()) return nullptr;
  // held_ and results_ are sized together, one slot per hit: results_ has the typed pointer and
  // held_ the reference behind it.
  if (results_.empty()) {  // made on the first call: a search often only counts
    held_.resize(found_.size());
    results_.resize(found_.size(), nullptr);
  }
  // A reference into results_, so the assignment at the end fills the slot for later calls.
  prxIndexSearchResultC*& result = results_[static_cast<size_t>(n)];
  if (result) return result;
  const foundS& f = found_[static_cast<size_t>(n)];
  // Either item answers its distance under (16, 2), as a similarity result's display item does.
  PRefPtr<IndexTreeDisplayItemI> item;
  if (f.lineResult) {
    // A line result is a line item on its project's item, the line id 48 and sub-id 49 set on it.
    static const PRefPtr<DisplayIndexC> lineKey(new DisplayIndexC(48)), subLineKey(new DisplayIndexC(49)),
        distanceKey(new DisplayIndexC(16, 2));
    item = PRefPtr<IndexTreeDisplayItemI>(
        new IndexTreeDisplayItemLineC(IndexTreeDisplayItemC::createFromNode(f.project)));
    item->setDisplayValue(lineKey, QVariant(f.lineId));
    item->setDisplayValue(subLineKey, QVariant(f.lineSubId));
    item->setDisplayValue(distanceKey, QVariant(f.distance));
  } else {
    // A project result answers the distance from its result data.
    const PRefPtr<GeomIndexSampleLineC> best(f.lineId >= 0 ? new GeomIndexSampleLineC(f.lineId, f.lineSubId)
                                                           : nullptr);
    // best is null when the nearest sample was the project's own; otherwise it names the line that
    // gave the distance.
    item = PRefPtr<IndexTreeDisplayItemI>(new IndexTreeSearchResultC(
        f.project, PRefPtr<IndexTreeSearchResultDataC>(new IndexTreeSearchResultDataC(f.distance, best))));
  }
  // The set holds the result until its next search, which clears held_.
  result = held(held_[static_cast<size_t>(n)], new prxIndexSearchResultC(item, f.distance));
  return result;
}

// Count reads as a property, while GetResult is a method as it takes the position, counted from 0.
constexpr auto setMembers = proxyMemberTable<prxIndexSearchResultSetC>(
    proxyGet<&prxIndexSearchResultSetC::Count>("Count"),
    proxyMethod<&prxIndexSearchResultSetC::GetResult>("GetResult"));
const proxyMemberDescListS prxIndexSearchResultSetC::descriptor =
    proxyDescribe<prxIndexSearchResultSetC, proxyObjectC>("prxIndexSearchResultSetC", setMembers);

prxIndexTreeC::prxIndexTreeC() = default;

prxIndexTreeC::~prxIndexTreeC() = default;

proxyObjectC* prxIndexTreeC::StartSearch(proxyObjectC* search) {
  if (!prxCastTo<prxIndexSearchC>(search)) return nullptr;
  return new prxIndexSearchResultSetC();
}

constexpr auto treeMembers = proxyMemberTable<prxIndexTreeC>();
const proxyMemberDescListS prxIndexTreeC::descriptor =
    proxyDescribe<prxIndexTreeC, proxyObjectC>("prxIndexTreeC", treeMembers);
