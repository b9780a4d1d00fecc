/*
 * Hands UTF-16 units across as pointer and count, so a zero unit inside a text does not end it.
 */
#include "QuilCore/qt/mzComStringQt.h"

mzComStringC mzComStringFromQString(const QString& text) {
  return mzComStringC::fromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

QString toQString(const mzComStringC& text) {
  const std::u16string units = text.toUtf16();
  return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<int>(units.size()));
}
