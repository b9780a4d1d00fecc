/*
 * Cuts a given name down to its last path component and recognizes plain names by comparing them
 * with that result.
 */
#include "QuilCore/loader/mzFileName.h"

#include <string>

mzComStringC mzLastFileNameComponent(const mzComStringC& name) {
  const std::u16string text = name.toUtf16();
  const size_t cut = text.find_last_of(u"/\\:");
  const std::u16string last = cut == std::u16string::npos ? text : text.substr(cut + 1);
  // The NUL search covers the whole text, so a NUL in a discarded folder part also gives an empty
  // answer.
  if (last.empty() || last == u"." || last == u".." || text.find(u'\0') != std::u16string::npos)
    return mzComStringC();
  return mzComStringC::fromUtf16(last.data(), static_cast<int32_t>(last.size()));
}

bool mzIsPlainFileName(const mzComStringC& name) {
  const mzComStringC last = mzLastFileNameComponent(name);
  return !last.isEmpty() && last == name;
}
