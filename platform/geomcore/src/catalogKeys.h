// The hash keys of the catalog index's lookups, shared by the reader that fills them and the index.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

// The key's characters, as long as the text lives.
inline std::u16string_view catalogKeyView(const QString& text) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                             static_cast<size_t>(text.size()));
}

inline std::u16string catalogKey(const QString& text) { return std::u16string(catalogKeyView(text)); }

// The hash of a key, also of a view of one, so that a lookup makes no key
// (std::unordered_map<std::u16string, T, catalogKeyHashS, std::equal_to<>>).
struct catalogKeyHashS {
  using is_transparent = void;
  size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>{}(key); }
};
