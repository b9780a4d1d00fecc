/*
 * Manages lists of option pages: it finds pages by "ID", copies or merges pages from elsewhere,
 * and moves option values between matching pages. Single-page operations do the work, and the
 * list-wide ones run them over another list through forEachPage. Copying and merging pass through
 * namingId, which demands a non-empty "ID", while the value operations find their partner with
 * matchOf.
 */
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"

#include "QuilMetaApi/dlliface/dllifaceFields.h"

mDllIfaceLocalOptionPagesC mDllIfaceOptionsC::getTransferOptions() const {
  return mDllIfaceLocalOptionPagesC(getSafeAttr(mDllIfaceLocalOptionPagesC::getClassKey()), false);
}

mDllIfaceOptionPageC mDllIfaceOptionPageListBaseC::findPage(const mzComStringC& id) const {
  bool found = false;
  return mDllIfaceOptionPageC(
      dllfield::findById(
          countItems(), [&](int32_t k) { return getItem(k, found); }, id, mzComStringC::caseInsensitive),
      false);
}

bool mDllIfaceOptionPageListBaseC::hasPage(const mzComStringC& id) const { return findPage(id).isValidObj(); }

bool mDllIfaceOptionPageListBaseC::delPage(const mzComStringC& id) const {
  return dllfield::detachAndRelease(findPage(id).getThis());
}

mDllIfaceOptionPageC mDllIfaceOptionPageListBaseC::addPage(const mzComStringC& id,
                                                           const mzComStringC& desc) const {
  mDllIfaceOptionPageC page = findPage(id);
  // A page that is already there keeps its description; desc is used only for a new one.
  if (page.isValidObj() || !isValidObj()) return page;
  page = addItem(mDllIfaceOptionPageC::getClassKey());
  page.setId(id);
  page.setDesc(desc);
  return page;
}

namespace {

// The "ID" a page is copied or merged under; false for a page without node or "ID", and for an
// empty "ID", which would name a new element with an empty name.
bool namingId(const mDllIfaceOptionPageC& page, mzComStringC& id) {
  // hasId must come before getId, because getId would append an empty "ID" to a page that lacks
  // one.
  if (!page.isValidObj() || !page.hasId()) return false;
  id = page.getId();
  return !id.isEmpty();
}

// Calls take(page) for every page of the list, counting it again before each step.
template <class Take>
bool forEachPage(const mDllIfaceOptionPageListBaseC& list, Take take) {
  if (!list.isValidObj()) return false;
  bool found = false;
  for (int32_t k = 0; k < list.countItems(); ++k) take(list.getItem(k, found));
  // True says only that the list had a node. What take answered for single pages is not reported.
  return true;
}

}  // namespace

void mDllIfaceOptionPageListBaseC::appendCopy(const mDllIfaceOptionPageC& page,
                                              const mzComStringC& id) const {
  // The element is named by the identifier, but findPage goes by the "ID" child, which arrives
  // with the copied children.
  metaObjectC made(addAttr(id), false);
  made.replaceAttrs(page.getThis(), 1);
}

bool mDllIfaceOptionPageListBaseC::addPageIfMissing(const mDllIfaceOptionPageC& page) const {
  mzComStringC id;
  if (!isValidObj() || !namingId(page, id) || hasPage(id)) return false;
  appendCopy(page, id);
  return true;
}

bool mDllIfaceOptionPageListBaseC::addPagesIfMissing(const mDllIfaceOptionPageListBaseC& other) const {
  // When other holds two pages with the same "ID" and this list has none, the first is copied and
  // the second is skipped; mergePages would add the second one's missing definitions to that copy.
  return forEachPage(other, [&](const mDllIfaceOptionPageC& page) { (void)addPageIfMissing(page); });
}

bool mDllIfaceOptionPageListBaseC::mergePage(const mDllIfaceOptionPageC& page) const {
  mzComStringC id;
  if (!isValidObj() || !namingId(page, id)) return false;
  const mDllIfaceOptionPageC found = findPage(id);
  if (found.isValidObj()) {
    // Values already in the list win: if its page has A=1 and page brings A=2 and B=3, the result
    // is A=1 and B=3.
    found.addMissingDefinitions(page);
  } else {
    appendCopy(page, id);
  }
  return true;
}

bool mDllIfaceOptionPageListBaseC::mergePages(const mDllIfaceOptionPageListBaseC& other) const {
  return forEachPage(other, [&](const mDllIfaceOptionPageC& page) { (void)mergePage(page); });
}

metaTreePtrT mDllIfaceOptionPageListBaseC::matchOf(const mDllIfaceOptionPageC& page) const {
  // Unlike namingId, this lets an empty "ID" through to the lookup, since nothing is named after
  // it here.
  if (!page.isValidObj() || !page.hasId()) return nullptr;
  return findPage(page.getId()).getThis();
}

bool mDllIfaceOptionPageListBaseC::applyValuesTo(const mDllIfaceOptionPageC& page) const {
  const mDllIfaceOptionPageC found(matchOf(page), false);
  if (!found.isValidObj()) return false;
  // Values flow from the list into page; takeValuesFrom goes the other way. In both, the
  // receiver's items and types stay as they are.
  page.takeValues(found);
  return true;
}

bool mDllIfaceOptionPageListBaseC::applyValuesToAll(const mDllIfaceOptionPageListBaseC& other) const {
  return forEachPage(other, [&](const mDllIfaceOptionPageC& page) { (void)applyValuesTo(page); });
}

bool mDllIfaceOptionPageListBaseC::takeValuesFrom(const mDllIfaceOptionPageC& page) const {
  const mDllIfaceOptionPageC found(matchOf(page), false);
  if (!found.isValidObj()) return false;
  found.takeValues(page);
  return true;
}
