// The view files the CAD stand-ins write for their callers: an uncompressed bitmap (a preview
// image) and an ASCII STL copy of a body's faces. Both are written whole: to a temporary file
// beside the target, then renamed over it, so a reader never sees half a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cad/automation/autoGeometry.h"

namespace cadauto {

// Writes bytes as the file path, replacing it whole or not at all; false with a message.
bool writeFileWhole(const std::string& path, const std::string& bytes, std::string& error);

// A picture of width x height pixels, rows from the top: depth 24 holds three bytes (red, green,
// blue) a pixel, depth 8 one grey value a pixel (written with a grey palette of 256 entries).
struct bitmapS {
  int32_t width = 0, height = 0, depth = 24;
  std::vector<uint8_t> pixels;
  // A picture of one colour (depth 8 takes red as the grey value).
  static bitmapS filled(int32_t width, int32_t height, int32_t depth, uint8_t red, uint8_t green,
                        uint8_t blue);
};
// The bitmap file of the picture; false with a message for a size of 0 or less, a depth other
// than 8 or 24, or pixels of another count.
bool writeBitmap(const std::string& path, const bitmapS& picture, std::string& error);

// Faces cut into triangles: a planar face with a loop by ear clipping of the loop (arcs and
// circles by segmentsPerTurn segments a full turn), one without by its parameter range; a
// cylindrical face by the same segments over its angle range. Each triangle runs
// counter-clockwise about the face's outward normal, which it carries as a unit vector.
constexpr int segmentsPerTurn = 32;
struct facetS {
  vec3T normal;
  std::array<vec3T, 3> corners;
};
std::vector<facetS> facetsOf(const std::vector<faceS>& faces);
// The ASCII STL copy of the faces as one solid of the name (an empty solid for no faces).
bool writeStl(const std::string& path, const std::string& name, const std::vector<faceS>& faces,
              std::string& error);

}  // namespace cadauto
