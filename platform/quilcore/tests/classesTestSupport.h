// Helpers of the core classes' tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "quilcore/PString.h"

// GoogleTest shows a PString as its UTF-8 text.
inline void PrintTo(const PString& text, std::ostream* out) {
  *out << '"' << text.toQString().toStdString() << '"';
}

// The whole content of a file (empty when it cannot be read).
inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A new empty folder of that name below the test program's folder.
inline std::string freshTestFolder(const char* name) {
  const std::string folder = std::string(QUIL_TEST_BIN_DIR) + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The names in a folder, sorted (so that a test sees no temporary file stayed).
inline std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
