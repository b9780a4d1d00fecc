// The CAD stand-ins' tests read their view files back with these: identify for bitmaps, and an
// STL reader that parses an ASCII STL file into its solid's name and facets, with a message for
// the first thing that is not in the form (solid, facet normal, outer loop, three vertices,
// endloop, endfacet, endsolid).
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stltest {

// What identify prints for the file with the format (and its messages).
inline std::string identify(const std::string& format, const std::string& file) {
  const std::string command = "identify -format '" + format + "' '" + file + "' 2>&1";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  return text;
}

struct stlFacetS {
  std::array<double, 3> normal{};
  std::array<std::array<double, 3>, 3> corners{};
};

struct stlSolidS {
  std::string name, endName;
  std::vector<stlFacetS> facets;
  std::string error;  // empty when the whole file was read
};

inline stlSolidS readStl(const std::string& path) {
  stlSolidS solid;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    solid.error = "cannot read " + path;
    return solid;
  }
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    solid.error = path + ": line " + std::to_string(lineNumber) + ": " + what;
    return solid;
  };
  // The next line's words; false at the end of the file.
  auto next = [&](std::istringstream& words) {
    ++lineNumber;
    if (!std::getline(in, line)) return false;
    words = std::istringstream(line);
    return true;
  };
  auto numbers = [](std::istringstream& words, std::array<double, 3>& out) {
    for (double& value : out)
      if (!(words >> value)) return false;
    std::string rest;
    return !(words >> rest);
  };
  std::istringstream words;
  std::string word, second;
  if (!next(words) || !(words >> word) || word != "solid") return fail("no solid");
  std::getline(words >> std::ws, solid.name);
  for (;;) {
    if (!next(words)) return fail("no endsolid");
    if (!(words >> word)) return fail("an empty line");
    if (word == "endsolid") {
      std::getline(words >> std::ws, solid.endName);
      break;
    }
    stlFacetS facet;
    if (word != "facet" || !(words >> second) || second != "normal" || !numbers(words, facet.normal))
      return fail("no facet normal");
    if (!next(words) || !(words >> word >> second) || word != "outer" || second != "loop")
      return fail("no outer loop");
    for (auto& corner : facet.corners)
      if (!next(words) || !(words >> word) || word != "vertex" || !numbers(words, corner))
        return fail("no vertex");
    if (!next(words) || !(words >> word) || word != "endloop") return fail("no endloop");
    if (!next(words) || !(words >> word) || word != "endfacet") return fail("no endfacet");
    solid.facets.push_back(facet);
  }
  while (++lineNumber, std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) return fail("text after endsolid");
  return solid;
}

}  // namespace stltest
