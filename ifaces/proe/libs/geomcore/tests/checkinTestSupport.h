// Helpers of the native check-in's tests: a file's text and a text with a folder masked.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace checkintest {

inline std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every occurrence of from in text replaced by to.
inline void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace checkintest
