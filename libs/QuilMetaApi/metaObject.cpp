/*
 * Implements a view on one node of the tree store: a node pointer with a flag telling whether the
 * view releases the node. Children are found by name, by number among equal names or by position,
 * and the calls that add, replace, move or delete build on those lookups. Where a call has a copy
 * argument, nonzero hangs in a copy, which is released again if the store refuses it, while zero
 * hangs in the caller's own nodes. Copying with hooks, unlinking, loading and saving also run the
 * passes for custom nodes around the store's plain operation.
 */
#include "QuilMetaApi/metaObject.h"

#include <string>
#include <type_traits>

#include "QuilMetaApi/metaCustomHooks.h"
#include "QuilMetaApi/metaNodeCompare.h"
#include "QuilMetaApi/metaStoreOps.h"

// Target for callers that do not want the state. One per thread, so concurrent reads do not write
// to the same variable; its content has no meaning between calls.
constinit thread_local metaObjectVirtualDataBaseC::attrStateE metaObjectVirtualDataBaseC::ATTRVALUEREF =
    attrNotFound;
// With constant initialization and no destructor, the variable needs no setup on first use and can
// still be written while a thread is shutting down.
static_assert(std::is_trivially_destructible_v<decltype(metaObjectVirtualDataBaseC::ATTRVALUEREF)>);

metaObjectVirtualDataBaseC::metaObjectVirtualDataBaseC(const metaObjectVirtualDataBaseC& other,
                                                       int32_t ownership) {
  attachFrom(other, ownership);
}

metaObjectVirtualDataBaseC::~metaObjectVirtualDataBaseC() { drop(); }

// Releases the node only for an owning view. Clearing both fields makes a second drop, such as the
// destructor's, do nothing.
void metaObjectVirtualDataBaseC::drop() {
  if (owns() && node_) metaops::release(node_);
  node_ = nullptr;
  setOwns(false);
}

metaObjectVirtualDataBaseC& metaObjectVirtualDataBaseC::assign(const metaObjectVirtualDataBaseC& other) {
  // The second case is an owning view assigned from another view of the same node: dropping first
  // would release the very node about to be taken over.
  if (&other == this || (owns() && node_ && other.node_ == node_)) return *this;
  drop();
  if (!other.node_) return *this;
  // An owning source is copied, since two owners of one node would release it twice; a non-owning
  // source shares its pointer.
  node_ = other.owns() ? other.dup(0, 1) : other.node_;
  // If the copy failed, node_ is null and the view must not claim to own anything.
  setOwns(other.owns() && node_);
  return *this;
}

void metaObjectVirtualDataBaseC::attachFrom(const metaObjectVirtualDataBaseC& other, int32_t ownership) {
  // Does nothing for a view that already has a node, so an attached node is never replaced here.
  if (node_ || !other.node_) return;
  assign(other);
  // A negative ownership keeps the flag that assign chose; 0 clears it and a positive value sets
  // it.
  if (ownership >= 0 && node_) setOwns(ownership != 0);
}

void metaObjectVirtualDataBaseC::ovrThis(metaTreePtrT node, bool owns) {
  // For the node already held nothing is released and only the flag changes, so ownership can be
  // taken or given up this way.
  if (node != node_) drop();
  node_ = node;
  setOwns(owns);
}

void metaObjectVirtualDataBaseC::setNodeIfEmpty(metaTreePtrT node, bool owns) {
  // A view that has a node ignores the call; the passed node is then not taken over, even with
  // owns set.
  if (node_) return;
  node_ = node;
  setOwns(owns);
}

// ---- class key and navigation

bool metaObjectVirtualDataBaseC::hasClassKey() const { return metaops::isKey(node_); }

bool metaObjectVirtualDataBaseC::isValidClass(const mzComStringC& name) const {
  std::string key;
  // The name is converted to UTF-8 and compared with the stored key byte for byte, so case
  // matters.
  return metaops::keyTextInto(node_, key) && key == metaops::utf8(name);
}

mzComStringC metaObjectVirtualDataBaseC::getNodeClassKey() const {
  return metaTreeApiC::getClassKeyOfNode(node_);
}

int32_t metaObjectVirtualDataBaseC::setClassKey(const mzComStringC& name) const {
  IMetaTreeApi* api = metaops::api();
  if (!node_ || !api) return 0;
  (void)api->setKeyText(node_, metaops::utf8(name));
  // 1 tells that there was a node and a store to write to; the status of the write itself is not
  // passed on.
  return 1;
}

metaTreePtrT metaObjectVirtualDataBaseC::getParent() const { return metaops::parentOf(node_); }

metaTreePtrT metaObjectVirtualDataBaseC::findParentOfClass(const mzComStringC& name) const {
  metaTreePtrT parent = metaops::parentOf(node_);
  // An empty name asks for the direct parent. Otherwise the search climbs from the parent, so the
  // node itself is never the answer, even if it has the name.
  if (name.isEmpty()) return parent;
  metaNodeCompareKeyC isNamed(name);
  for (; parent; parent = metaops::parentOf(parent)) {
    if (isNamed.compare(parent)) return parent;
  }
  return nullptr;
}

metaObjEnumC metaObjectVirtualDataBaseC::getAttrEnum() const {
  return metaObjEnumC(metaops::firstChild(node_));
}

int32_t metaObjectVirtualDataBaseC::getAttrCount() const {
  return metaops::countChain(metaops::firstChild(node_));
}

int32_t metaObjectVirtualDataBaseC::countAttrs(const mzComStringC& name) const {
  if (!node_) return 0;
  metaNodeCompareKeyC isNamed(name);
  return metaCountNodes(metaops::firstChild(node_), isNamed, 0);
}

bool metaObjectVirtualDataBaseC::isEqualTree(const metaObjectVirtualDataBaseC& other) const {
  IMetaTreeApi* api = metaops::api();
  int32_t equal = 0;
  // Without a store, or when the comparison fails, the trees count as different.
  return api && api->compareTrees(node_, other.node_, 1, &equal) == 0 && equal;
}

// ---- child elements

metaTreePtrT metaObjectVirtualDataBaseC::findAttr(const mzComStringC& name) const {
  return node_ ? metaops::chainByKey(metaops::firstChild(node_), metaops::utf8(name)) : nullptr;
}

metaTreePtrT metaObjectVirtualDataBaseC::findAttrNr(int32_t nr, const mzComStringC& name) const {
  // A negative number finds nothing, which setAttrNr turns into a new element.
  if (!node_ || nr < 0) return nullptr;
  metaNodeCompareKeyNrC nth(name, nr);
  return metaFindNode(metaops::firstChild(node_), nth, 0);
}

metaTreePtrT metaObjectVirtualDataBaseC::getAttrAt(int32_t position) const {
  return node_ ? metaops::chainAt(metaops::firstChild(node_), position) : nullptr;
}

bool metaObjectVirtualDataBaseC::hasAttr(const mzComStringC& name) const { return findAttr(name) != nullptr; }

metaTreePtrT metaObjectVirtualDataBaseC::getSafeAttr(const mzComStringC& name) const {
  if (!node_) return nullptr;
  // The name is converted once for the search and the new element, which the store makes and
  // appends in one step.
  const std::string key = metaops::utf8(name);
  // An existing child is answered as it is, so repeated calls with one name give the same element
  // instead of adding more.
  if (metaTreePtrT found = metaops::chainByKey(metaops::firstChild(node_), key)) return found;
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT made = nullptr;
  return api && api->createChild(node_, key, -1, &made) == 0 ? made : nullptr;
}

void metaObjectVirtualDataBaseC::putContent(metaTreePtrT element, metaTreePtrT content, int32_t copy) const {
  if (!element || !content) return;
  // The copy takes in the content's following siblings too, so on failure the whole chain is
  // released. Without copy, refused content is left to the caller.
  metaTreePtrT put = copy ? metaCopyWithHooks(content, 0) : content;
  if (!metaops::appendChild(put, element) && copy) metaops::releaseChain(put);
}

metaTreePtrT metaObjectVirtualDataBaseC::appendElement(std::string_view name) const {
  metaTreePtrT element = metaops::newElement(name);
  if (element && !metaops::appendChild(element, node_)) {
    // The new element is not yet in any tree, so it has to be released when it cannot be appended.
    metaops::release(element);
    return nullptr;
  }
  return element;
}

metaTreePtrT metaObjectVirtualDataBaseC::addAttr(const mzComStringC& name, metaTreePtrT content,
                                                 int32_t copy) const {
  // Adds an element even when one of that name exists, unlike getSafeAttr and setAttr. The element
  // is answered even if its content could not be put in.
  if (!node_) return nullptr;
  metaTreePtrT element = appendElement(metaops::utf8(name));
  putContent(element, content, copy);
  return element;
}

metaTreePtrT metaObjectVirtualDataBaseC::appendAttr(metaTreePtrT node, int32_t copy) const {
  if (!node_ || !node) return nullptr;
  metaTreePtrT put = copy ? metaCopyWithHooks(node, 0) : node;
  if (!metaops::appendChild(put, node_)) {
    if (copy) metaops::releaseChain(put);
    return nullptr;
  }
  // With copy this is the head of the copied chain, not the node passed in.
  return put;
}

metaTreePtrT metaObjectVirtualDataBaseC::insertAttr(metaTreePtrT before, metaTreePtrT after,
                                                    metaTreePtrT node, int32_t copy) const {
  IMetaTreeApi* api = metaops::api();
  if (!node_ || !node || !api) return nullptr;
  // The node alone is inserted, so its copy is of the node alone too: a copied chain would leave
  // its other nodes detached and owned by nobody.
  metaTreePtrT put = copy ? metaCopyWithHooks(node, 1) : node;
  unsigned status;
  // before wins when both anchors are given, and with neither the node goes to the end. An anchor
  // is expected to be a child of this node; that is not checked here.
  if (before) {
    status = api->insertBefore(put, before);
  } else if (after) {
    status = api->insertAfter(put, after);
  } else {
    // appendChild takes a node together with the siblings after it, so the node is cut out of its
    // chain first to go in alone.
    metaTreePtrT alone = metaops::unlink(put);
    status = alone ? api->appendChild(alone, node_) : 1u;
  }
  if (status != 0) {
    // Only the copy made above is released; a node passed in without copy remains the caller's.
    if (copy) metaops::release(put);
    return nullptr;
  }
  return put;
}

metaTreePtrT metaObjectVirtualDataBaseC::setContentOf(metaTreePtrT element, metaTreePtrT content,
                                                      int32_t copy) const {
  IMetaTreeApi* api = metaops::api();
  // The old children go before content is copied or hung in, so content must not lie among them.
  // replaceAttrs, in contrast, copies first.
  if (!element || !api) return nullptr;
  (void)api->clearChildren(element);
  putContent(element, content, copy);
  return element;
}

metaTreePtrT metaObjectVirtualDataBaseC::setAttr(const mzComStringC& name, metaTreePtrT content,
                                                 int32_t copy) const {
  // Number 0 stands for the first child of that name.
  return setAttrNr(0, name, content, copy);
}

metaTreePtrT metaObjectVirtualDataBaseC::setAttrNr(int32_t nr, const mzComStringC& name, metaTreePtrT content,
                                                   int32_t copy) const {
  IMetaTreeApi* api = metaops::api();
  if (!node_ || !api) return nullptr;
  metaTreePtrT element = findAttrNr(nr, name);
  // When there is no such child, a single element is appended, whatever nr is: asking for a far
  // higher number than there are children of that name does not fill the gap.
  if (!element && api->createChild(node_, metaops::utf8(name), -1, &element) != 0) return nullptr;
  return setContentOf(element, content, copy);
}

metaTreePtrT metaObjectVirtualDataBaseC::setAttrAt(int32_t position, metaTreePtrT content,
                                                   int32_t copy) const {
  // A position without a child gives a null element, for which setContentOf answers null; unlike
  // setAttrNr, no element is made.
  return setContentOf(getAttrAt(position), content, copy);
}

void metaObjectVirtualDataBaseC::replaceAttrs(metaTreePtrT source, int32_t copy) const {
  IMetaTreeApi* api = metaops::api();
  if (!node_ || !source || !api) return;
  // The copy is made before the children go, so a source among them is copied whole.
  metaTreePtrT copied = copy ? metaCopyWithHooks(metaops::firstChild(source), 0) : nullptr;
  (void)api->clearChildren(node_);
  // Without copy the source's children are moved over and the source is left without them. The
  // source must then lie outside this node's old children, which have just been released.
  if (!copy) {
    (void)api->moveChildren(node_, source);
  } else if (copied && !metaops::appendChild(copied, node_)) {
    metaops::releaseChain(copied);
  }
}

metaTreePtrT metaObjectVirtualDataBaseC::moveAttr(int32_t from, int32_t to) const {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT node = getAttrAt(from);
  if (!node || !api) return nullptr;
  if (from == to) return node;
  // -1 means the end of the chain; the node is unlinked first so that its following siblings are
  // not appended with it.
  if (to == -1) {
    metaops::unlink(node);
    return metaops::appendChild(node, node_) ? node : nullptr;
  }
  // The target is looked up while the node is still in place. In A B C D, moving A to the position
  // of C gives B A C D, since A goes directly before C.
  metaTreePtrT target = getAttrAt(to);
  // Answering before the unlink leaves the children untouched when the target does not exist.
  if (!target) return nullptr;
  metaops::unlink(node);
  return api->insertBefore(node, target) == 0 ? node : nullptr;
}

namespace {

bool releaseFound(metaTreePtrT found) {
  if (!found) return false;
  // Unlinking first joins the neighbours to each other, so the chain holds no link to the released
  // node.
  metaops::release(metaops::unlink(found));
  return true;
}

}  // namespace

// Deletes at most one child, the one findAttr finds. The delAttr calls do not run the unlink pass
// that removeAttrsOfClass runs for each child.
bool metaObjectVirtualDataBaseC::delAttr(const mzComStringC& name) const {
  return releaseFound(findAttr(name));
}

bool metaObjectVirtualDataBaseC::delAttrNr(int32_t nr, const mzComStringC& name) const {
  return releaseFound(findAttrNr(nr, name));
}

bool metaObjectVirtualDataBaseC::delAttrAt(int32_t position) const {
  return releaseFound(getAttrAt(position));
}

int32_t metaObjectVirtualDataBaseC::removeAttrsOfClass(const mzComStringC& name) const {
  if (!node_) return 0;
  metaNodeCompareKeyC isNamed(name);
  int32_t removed = 0;
  for (metaTreePtrT from = metaops::firstChild(node_); metaTreePtrT match = metaFindNode(from, isNamed, 0);) {
    // Taken before the match is unlinked, since afterwards the match no longer leads to the rest
    // of the chain.
    from = metaops::nextSibling(match);
    metaObjectC detached(match, false);
    // Runs the unlink pass and hands the node to the view, which began as non-owning; the view's
    // destructor releases the node at the end of each round.
    detached.unlink(true);
    ++removed;
  }
  return removed;
}

void metaObjectVirtualDataBaseC::clearAttrs() const {
  IMetaTreeApi* api = metaops::api();
  if (node_ && api) (void)api->clearChildren(node_);
}

// ---- copy, detach, create and write

metaTreePtrT metaObjectVirtualDataBaseC::dup(int32_t single, int32_t custom) const {
  IMetaTreeApi* api = metaops::api();
  if (!node_ || !api) return nullptr;
  // With custom set, the copy runs through the hooks; otherwise the store copies directly. In both
  // cases single limits the copy to this node, without its following siblings.
  if (custom) return metaCopyWithHooks(node_, single);
  metaTreePtrT copy = nullptr;
  (void)(single ? api->copyNode(node_, &copy) : api->copyChain(node_, &copy));
  return copy;
}

int32_t metaObjectVirtualDataBaseC::unlink(bool owns) {
  if (!node_) return 0;
  // Runs before the node is cut out, while its parent and siblings can still be reached from it.
  metaRunUnlinkPass(node_);
  metaops::unlink(node_);
  // The view keeps pointing at the detached node. With owns false, somebody else must hang it in
  // or release it.
  setOwns(owns);
  return 1;
}

metaObjectC metaObjectVirtualDataBaseC::create(const mzComStringC& name, bool owns) {
  return metaObjectC(metaops::newElement(metaops::utf8(name)), owns);
}

namespace {

// The view on a tree the store read (root null when it did not read).
metaObjectC viewOfRead(metaTreePtrT root, bool owns, int32_t loadPasses) {
  if (!root) return metaObjectC();
  // The load passes run on the bare root before any view of it is handed out, so the caller sees
  // the tree as they leave it.
  if (loadPasses) metaRunLoadPasses(root, 0);
  return metaObjectC(root, owns);
}

}  // namespace

metaObjectC metaObjectVirtualDataBaseC::createFromString(const mzComStringC& text, bool owns,
                                                         int32_t loadPasses) {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT root = nullptr;
  // The status is not used: a root that is still null tells viewOfRead that nothing was read, and
  // the answer is a view without node.
  if (api) (void)api->parseString(metaops::utf8(text), &root);
  return viewOfRead(root, owns, loadPasses);
}

metaObjectC metaObjectVirtualDataBaseC::createFromFile(const mzComStringC& path, bool owns,
                                                       int32_t loadPasses) {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT root = nullptr;
  // The path goes to the store in the local 8-bit encoding, while tree text is passed as UTF-8.
  if (api) (void)api->readFile(path.toLocal8Bit().c_str(), &root);
  return viewOfRead(root, owns, loadPasses);
}

namespace {

// Writes the stored copy the save preparation makes, or the live tree.
template <class Write>
unsigned writeSaved(metaTreePtrT node, int32_t single, Write write) {
  // Null means there is no separate copy to write, and the live tree is written directly.
  metaTreePtrT stored = metaPrepareSave(node, single);
  unsigned status = write(stored ? stored : node);
  if (stored) {
    // The release mirrors the extent of the copy: one node for single, otherwise the chain. It
    // comes after the write, and also when the write failed.
    if (single) {
      metaops::release(stored);
    } else {
      metaops::releaseChain(stored);
    }
  }
  return status;
}

}  // namespace

int32_t metaObjectVirtualDataBaseC::saveToFile(const mzComStringC& path, int32_t single,
                                               int32_t option) const {
  IMetaTreeApi* api = metaops::api();
  if (!node_ || !api) return 0;
  std::string file = path.toLocal8Bit();
  // The store fills in the answer through this variable; if writeFile leaves it alone, the caller
  // gets 0.
  int32_t result = 0;
  (void)writeSaved(node_, single, [&](metaTreePtrT tree) {
    return api->writeFile(tree, file.c_str(), single, option, &result);
  });
  return result;
}

int32_t metaObjectVirtualDataBaseC::saveToString(mzComStringC& text, int32_t single, int32_t option) const {
  // Cleared before any check, so each failure leaves an empty text and not the caller's old one.
  text.clear();
  IMetaTreeApi* api = metaops::api();
  if (!node_ || !api) return 0;
  std::string written;
  unsigned status = writeSaved(
      node_, single, [&](metaTreePtrT tree) { return api->writeString(tree, &written, single, option); });
  // Unlike saveToFile, success is judged by the status, and text is filled only after a complete
  // write.
  if (status != 0) return 0;
  text = metaops::fromUtf8(written);
  return 1;
}

// A failed save gives an empty text; callers that must tell failure apart use saveToString and its
// answer.
mzComStringC metaObjectVirtualDataBaseC::toText(int32_t single, int32_t option) const {
  mzComStringC text;
  (void)saveToString(text, single, option);
  return text;
}

metaTreePtrT metaObjectVirtualDataBaseC::getRoot() const { return metaops::rootOf(node_); }
