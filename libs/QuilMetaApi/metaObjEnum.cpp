/*
 * Moves a cursor along a chain of siblings and lets it carry on when its current node is taken
 * out. Beside the current node it keeps the sibling before it; when that sibling no longer leads
 * to the current node, the cursor falls back to it. The stepping, validity and counting calls make
 * this check before they answer.
 */
#include "QuilMetaApi/metaObjEnum.h"

#include <string>

#include "QuilMetaApi/metaStoreOps.h"

metaObjEnumC::metaObjEnumC() : d_(new metaObjEnumCPrivate(this)) {}

metaObjEnumC::metaObjEnumC(metaTreePtrT node) : d_(new metaObjEnumCPrivate(this)) { setCurrent(node); }

metaObjEnumC::metaObjEnumC(const metaObjEnumC& other) : d_(new metaObjEnumCPrivate(this)) {
  // Only the position is taken over; the saved sibling is read afresh from the tree.
  setCurrent(other.d_->current);
}

metaObjEnumC::~metaObjEnumC() { delete d_; }

metaObjEnumC& metaObjEnumC::assign(const metaObjEnumC& other) {
  setCurrent(other.d_->current);
  return *this;
}

void metaObjEnumC::setCurrent(metaTreePtrT node) {
  d_->current = node;
  refresh();
}

// Must follow every change of current, or the next check would compare it with an unrelated
// sibling and move the cursor.
void metaObjEnumC::refresh() { d_->savedPrev = metaops::prevSibling(d_->current); }

// With A, B, C and the cursor on B, removing B makes A's next sibling C, so the cursor goes back
// to A and next() then reaches C. On a first node there is no saved sibling, and nothing is
// checked.
void metaObjEnumC::repair() {
  if (d_->savedPrev && metaops::nextSibling(d_->savedPrev) != d_->current) {
    d_->current = d_->savedPrev;
    refresh();
  }
}

bool metaObjEnumC::next() {
  repair();
  metaTreePtrT following = metaops::nextSibling(d_->current);
  // At the last node the cursor stays where it is and the answer is false.
  if (following) d_->current = following;
  refresh();
  return following != nullptr;
}

bool metaObjEnumC::prev() {
  // A removed current node: the node that preceded it is the answer. (Stepping to the saved
  // sibling's new next one first and back from there ends there too, except when the removed
  // node was the last, where that next one does not exist.)
  if (d_->savedPrev && metaops::nextSibling(d_->savedPrev) != d_->current) {
    d_->current = d_->savedPrev;
    refresh();
    return true;
  }
  metaTreePtrT before = metaops::prevSibling(d_->current);
  if (before) d_->current = before;
  refresh();
  return before != nullptr;
}

bool metaObjEnumC::isValid() {
  repair();
  return d_->current != nullptr;
}

bool metaObjEnumC::isValidClass(const mzComStringC& name) {
  repair();
  std::string key;
  return metaops::keyTextInto(d_->current, key) && key == metaops::utf8(name);
}

metaTreePtrT metaObjEnumC::getCurrent() {
  refresh();
  return d_->current;
}

void metaObjEnumC::toFirst() {
  if (d_->current) d_->current = metaops::firstSibling(d_->current);
  refresh();
}

void metaObjEnumC::toLast() {
  if (d_->current) d_->current = metaops::lastSibling(d_->current);
  refresh();
}

int32_t metaObjEnumC::countAll() {
  repair();
  return d_->current ? metaops::countChain(metaops::firstSibling(d_->current)) : 0;
}

// The current node is included: on B of A, B, C the answer is 2.
int32_t metaObjEnumC::countFromCurrent() {
  repair();
  return metaops::countChain(d_->current);
}

bool metaObjEnumC::hasNext() {
  repair();
  return metaops::nextSibling(d_->current) != nullptr;
}
