// The key of one value of a display item: one to three QVariant keys, or a text (its one key).
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"

class QUILGEOMCORE_CLASS DisplayIndexC : public PRefObject {
 public:
  explicit DisplayIndexC(const QVariant& key0) : keys_{key0} {}
  DisplayIndexC(const QVariant& key0, const QVariant& key1) : keys_{key0, key1} {}
  DisplayIndexC(const QVariant& key0, const QVariant& key1, const QVariant& key2) : keys_{key0, key1, key2} {}
  explicit DisplayIndexC(const QString& text) : keys_{QVariant(text)} {}

  int keyCount() const { return keys_.size(); }
  // Key n; an invalid QVariant outside the keys.
  QVariant getKey(int n) const { return n >= 0 && n < keys_.size() ? keys_[n] : QVariant(); }
  // Whether the keys are (key0) or (key0, key1) as integers.
  bool is(int key0) const { return keyCount() == 1 && keys_[0].toInt() == key0; }
  bool is(int key0, int key1) const {
    return keyCount() == 2 && keys_[0].toInt() == key0 && keys_[1].toInt() == key1;
  }
  // A text that is the same for equal keys, for value maps.
  QString text() const;

 private:
  QVariantList keys_;
};
