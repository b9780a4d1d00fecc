// Texts of the mesh documents the mesh benchmarks build.
#pragma once

#include <cstdint>
#include <string>

// A "MESHPART" of n points on a grid, n normals and n/2 triangles, with unit 1 and a box.
inline std::string meshPartText(int64_t n) {
  std::string text =
      "MESHPART( MESHPARTPREFS( UNITBASE(1.0) ) MESHSIZE( MINPK(0.0 0.0 0.0) MAXPK(1000.0 1000.0 13.0) )";
  text += " MESH3DPKS(";
  for (int64_t k = 0; k < n; ++k) {
    text += " POINT3D(" + std::to_string(k % 1000) + ".0 " + std::to_string(k / 1000) + ".0 " +
            std::to_string((k * 7) % 13) + ".0)";
  }
  text += " ) MESH3DNORS(";
  for (int64_t k = 0; k < n; ++k) text += " POINT3D(0.0 0.0 1.0)";
  text += " ) MESHPATCHES(";
  for (int64_t k = 0; k + 2 < n; k += 2) {
    text += " MESHPATCH( MPKNRS(" + std::to_string(k) + " " + std::to_string(k + 1) + " " +
            std::to_string(k + 2) + ") MNORNRS(" + std::to_string(k) + ") )";
  }
  text += " ) )";
  return text;
}
