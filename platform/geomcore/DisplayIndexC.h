// The key of one value of a display item: one to three QVariant keys, or a text (its one key).
#pragma once

#include <QString>
#include <QVariant>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"

class QUILGEOMCORE_CLASS DisplayIndexC : public PRefObject {
 public:
  explicit DisplayIndexC(const QVariant& key0) : keys_{key0}, count_(1), text_(textOf(keys_, count_)) {}
  DisplayIndexC(const QVariant& key0, const QVariant& key1)
      : keys_{key0, key1}, count_(2), text_(textOf(keys_, count_)) {}
  DisplayIndexC(const QVariant& key0, const QVariant& key1, const QVariant& key2)
      : keys_{key0, key1, key2}, count_(3), text_(textOf(keys_, count_)) {}
  explicit DisplayIndexC(const QString& text)
      : keys_{QVariant(text)}, count_(1), text_(textOf(keys_, count_)) {}

  int keyCount() const { return count_; }
  // Key n; an invalid QVariant outside the keys.
  QVariant getKey(int n) const { return n >= 0 && n < count_ ? keys_[n] : QVariant(); }
  // Whether the keys are (key0) or (key0, key1) as integers.
  bool is(int key0) const { return count_ == 1 && keys_[0].toInt() == key0; }
  bool is(int key0, int key1) const {
    return count_ == 2 && keys_[0].toInt() == key0 && keys_[1].toInt() == key1;
  }
  // A text that is the same for equal keys, for value maps: each key's type name, ":", its text
  // and "\x1f". Made with the index, as every value map reads it on each call.
  const QString& text() const { return text_; }

 private:
  static QString textOf(const QVariant* keys, int count);

  // In place: an index is made for nearly every value read or set.
  QVariant keys_[3];
  int count_;
  QString text_;
};
