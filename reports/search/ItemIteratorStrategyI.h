// The parts a make-or-buy search run takes as its samples, one after the other: the strategy
// gathers them when it is made, so that the run knows their number before it searches. Each item
// is a display item of the catalog with the path of the part's data file, which the geometric
// search takes as the sample. A strategy is a plain heap object owned (and deleted through this
// interface) by the run; the items are shared. GUI thread.
#pragma once

#include <QString>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "quilcore/PRefObject.h"

class ItemIteratorStrategyI {
 public:
  // The number of items the strategy hands out.
  virtual int count() = 0;
  // The next item, its data path written into path; null when the strategy is exhausted, path
  // then untouched.
  virtual PRefPtr<IndexTreeDisplayItemI> next(QString& path) = 0;
  virtual ~ItemIteratorStrategyI() = default;
};
