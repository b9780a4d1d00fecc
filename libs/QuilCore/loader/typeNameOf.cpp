/*
 * Demangles a run-time type name and cuts it down by plain text removal: typeNameOf obtains the
 * readable form and typeNameOfReadable cleans it.
 */
#include "QuilCore/loader/typeNameOf.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "QuilCore/loader/mzComString.h"

namespace {

void removeAll(std::string& text, const std::string& word) {
  // The search resumes at the erased place, so words that directly follow each other are all
  // caught.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at))
    text.erase(at, word.size());
}

}  // namespace

std::string typeNameOfReadable(const std::string& readable) {
  std::string name = readable;
  removeAll(name, "class ");
  removeAll(name, "struct ");
  removeAll(name, "const ");
  // Demangled names write const after the type ("A const*"): the same word, the other side.
  removeAll(name, " const");
  // Blanks go last because the words above are matched together with theirs: "struct A const*"
  // becomes "A const*", then "A*".
  removeAll(name, " ");
  return name;
}

mzComStringC typeNameOf(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  // A name that fails to demangle is cleaned as it stands.
  const std::string readable = (status == 0 && demangled) ? demangled.get() : type.name();
  const std::string name = typeNameOfReadable(readable);
  return mzComStringC(name.c_str(), static_cast<int>(name.size()));
}
