// The display value keys every report item reads and sets, and the display indices made of them.
#pragma once

#include <QVariant>

#include "geomcore/DisplayIndexC.h"
#include "quilcore/PRefObject.h"

namespace displayKeys {

// The mark of a result item: 1 on every result line, 2 on every file item.
constexpr int mark = 40;
// The catalog line id and sub-line id of a result.
constexpr int lineId = 48;
constexpr int subLineId = 49;
// (16, 2): the best (smallest) similarity distance of a result line.
constexpr int distance = 16;
constexpr int distanceBest = 2;

}  // namespace displayKeys

// A new display index of one or two integer keys.
inline PRefPtr<DisplayIndexC> displayIndex(int key) {
  return PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant(key)));
}
inline PRefPtr<DisplayIndexC> displayIndex(int key0, int key1) {
  return PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant(key0), QVariant(key1)));
}
// A new display index of a named value (Latin-1 text).
inline PRefPtr<DisplayIndexC> displayIndex(const char* name) {
  return PRefPtr<DisplayIndexC>(new DisplayIndexC(QString::fromLatin1(name)));
}
