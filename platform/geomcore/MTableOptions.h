// The options of the catalog's part tables (the fixture's TABLEOPTIONS, CATALOG.md): the bitmap
// conditions that mark table lines, and which visible line stands for a part without a line.
#pragma once

#include <QList>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

// A condition on a table line's values (an expression), the bitmap that marks a line it holds
// for, and the text shown with it.
class QUILGEOMCORE_CLASS BitmapCondition {
 public:
  BitmapCondition() = default;
  BitmapCondition(const PString& condition, const PString& bitmap, const PString& text)
      : condition_(condition), bitmap_(bitmap), text_(text) {}
  const PString& getCondition() const { return condition_; }
  // The bitmap file, resolved against the fixture's folder.
  const PString& getBitmap() const { return bitmap_; }
  const PString& getText() const { return text_; }

 private:
  PString condition_, bitmap_, text_;
};

class QUILGEOMCORE_CLASS MTableOptions {
 public:
  int countBitmapConditions() const { return conditions_.size(); }
  // The conditions in the fixture's order.
  const QList<BitmapCondition>& getBitmpapConditions() const { return conditions_; }
  // 1: a part without a line stands for its first visible line; 0: for its middle one.
  int getFirstVisibleLineOption() const { return firstVisibleLine_; }

 private:
  friend class catalogReaderC;
  QList<BitmapCondition> conditions_;
  int firstVisibleLine_ = 0;
};
