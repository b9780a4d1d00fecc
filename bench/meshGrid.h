// The mesh export benchmarks' fixture: one part of a flat grid of squares, two triangles per
// square, every triangle with its colour expression; a cache of the scenes made of it per size,
// and a temporary folder for the files the benchmarks write.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace bench {

// The corners of a triangle of the grid: x and y of each, in corner order.
using gridTriangleT = std::array<std::array<int, 2>, 3>;

// The fixture text (platform/geomcore/FIXTURE.md) of a part named "plate" of triangles triangles
// in rows of columns squares: points (x, y, 0) numbered row by row, one normal (0, 0, 1), and
// triangle t in the colour color(t), whose corners and channels each also go to onTriangle.
inline std::string gridFixture(
    int triangles, int columns, const std::function<std::array<int, 3>(int)>& color,
    const std::function<void(const gridTriangleT&, const std::array<int, 3>&)>& onTriangle) {
  const int rows = triangles / (2 * columns);
  std::string text =
      "GCASSEMBLY( GCPART( NAME(\"plate\") COLOR(7 7 7 255) "
      "MATRIX(1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1) POINTS(";
  for (int y = 0; y <= rows; ++y)
    for (int x = 0; x <= columns; ++x) text += " P(" + std::to_string(x) + " " + std::to_string(y) + " 0)";
  text += " ) NORMALS( N(0 0 1) ) TRIANGLES(";
  int t = 0;
  const auto add = [&](const gridTriangleT& corners) {
    const std::array<int, 3> rgb = color(t++);
    const auto point = [&](int n) { return std::to_string(corners[n][1] * (columns + 1) + corners[n][0]); };
    text += " T(" + point(0) + " " + point(1) + " " + point(2) +
            " 0 0 0 \"RCIPL{RCIPD{NAME{\\\\\\\"R\\\\\\\"}EXPR{\\\\\\\"" + std::to_string(rgb[0]) +
            "\\\\\\\"}}RCIPD{NAME{\\\\\\\"G\\\\\\\"}EXPR{\\\\\\\"" + std::to_string(rgb[1]) +
            "\\\\\\\"}}RCIPD{NAME{\\\\\\\"B\\\\\\\"}EXPR{\\\\\\\"" + std::to_string(rgb[2]) +
            "\\\\\\\"}}}\")";
    onTriangle(corners, rgb);
  };
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      add({{{x, y}, {x + 1, y}, {x + 1, y + 1}}});
      add({{{x, y}, {x + 1, y + 1}, {x, y + 1}}});
    }
  return text + " ) ) )";
}

// The fixture text of an assembly of parts parts, each a grid of two triangles named "plate <k>"
// (k from 0) in the colour color(k) of its own.
inline std::string partsFixture(int parts, const std::function<std::array<int, 3>(int)>& color) {
  const std::string head = "GCASSEMBLY(";
  std::string text = head;
  for (int k = 0; k < parts; ++k) {
    std::string part = gridFixture(
        2, 1, [&](int) { return color(k); }, [](const gridTriangleT&, const std::array<int, 3>&) {});
    // Without the assembly's own brackets, named by its number.
    part = part.substr(head.size(), part.size() - head.size() - 2);
    const std::string name = "NAME(\"plate\")";
    part.replace(part.find(name), name.size(), "NAME(\"plate " + std::to_string(k) + "\")");
    text += part;
  }
  return text + " )";
}

// The scene of the size, made once by make(triangles).
template <class Scene, class Make>
const Scene& cachedScene(int triangles, Make&& make) {
  static std::map<int, Scene> scenes;
  auto found = scenes.find(triangles);
  if (found == scenes.end()) found = scenes.emplace(triangles, make(triangles)).first;
  return found->second;
}

// A folder of the benchmark's own under the temporary folder, with a slash at its end.
inline std::string outputFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

}  // namespace bench
