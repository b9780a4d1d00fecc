/*
 * Keeps a list of source items in a private data object, next to the mutex that guards it.
 * addSource and getSources take the mutex before they call list().
 */
#include "items/IndexTreeDisplayItemCustomSourcesC.h"

#include <QMutexLocker>

#include "QuilCore/loader/PPrivateData.h"
#include "items/displayKeys.h"

// The lock and the source list, which exists from its first use on.
class IndexTreeDisplayItemCustomSourcesCPrivate : public PPrivateData<IndexTreeDisplayItemCustomSourcesC> {
 public:
  using PPrivateData<IndexTreeDisplayItemCustomSourcesC>::PPrivateData;

  // The list, made when there is none; the caller holds the mutex.
  const PRefPtr<IndexTreeDisplayItemListC>& list() {
    // Without the mutex, two threads could each make a list here, and an item added to the one
    // replaced would be lost.
    if (!sources_) sources_ = PRefPtr<IndexTreeDisplayItemListC>(new IndexTreeDisplayItemListC());
    return sources_;
  }

  PMutex mutex;

 private:
  PRefPtr<IndexTreeDisplayItemListC> sources_;
};

IndexTreeDisplayItemCustomSourcesC::IndexTreeDisplayItemCustomSourcesC()
    : d_(new IndexTreeDisplayItemCustomSourcesCPrivate(this)) {}

IndexTreeDisplayItemCustomSourcesC::~IndexTreeDisplayItemCustomSourcesC() = default;

void IndexTreeDisplayItemCustomSourcesC::addSource(const PRefPtr<IndexTreeDisplayItemI>& item) {
  QMutexLocker guard(&d_->mutex);
  d_->list()->addItem(item);
}

PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemCustomSourcesC::getSources() const {
  QMutexLocker guard(&d_->mutex);
  // This is the list itself and not a copy, so sources added later show up in it too.
  return d_->list();
}

void setDisplayMark(IndexTreeDisplayItemI* item, bool mark) {
  // The index is made on the first call and shared by later ones.
  static const PRefPtr<DisplayIndexC> markIndex = displayIndex(displayKeys::mark);
  // False sets nothing, so a value set before stays.
  if (mark) item->setDisplayValue(markIndex, QVariant(1));
}
