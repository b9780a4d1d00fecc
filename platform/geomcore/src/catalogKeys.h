// The hash keys of the catalog index's lookups, shared by the reader that fills them and the index.
#pragma once

#include <QString>
#include <string>

inline std::u16string catalogKey(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// The key of a (classification, class id) pair.
inline std::u16string catalogClassKey(const QString& classification, const QString& classId) {
  return catalogKey(classification) + u'\0' + catalogKey(classId);
}
