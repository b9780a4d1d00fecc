// The view files of the CAD stand-ins (autoViewFiles.h).

#include "cad/automation/autoViewFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace cadauto {

namespace {

// Turns loop sweeps into segment counts; all angles here are in radians.
constexpr double fullTurn = 2 * std::numbers::pi;

// Appends the low 16 bits with the low byte first, whatever the byte order of the machine; put32
// builds on it, so 0x0102 comes out as 02 01.
void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The segments of a sweep of the angle: at least one.
int segmentsOf(double sweep) {
  // A quarter turn gives 32 / 4 = 8 segments. The 1e-9 taken off keeps a sweep that rounding left
  // a hair above a whole count from getting one more, and the lower bound of 1 lets even a zero
  // sweep give a point.
  return std::max(1, static_cast<int>(std::ceil(segmentsPerTurn * std::fabs(sweep) / fullTurn - 1e-9)));
}

// The loop as a polygon: each element's points from its start, its end left to the next one.
std::vector<vec2T> polygonOf(const loopT& loop) {
  std::vector<vec2T> points;
  for (const loopElementS& element : loop) {
    if (element.kind == loopElementS::line) {
      points.push_back(element.start);
      continue;
    }
    // A circle element ignores its own sweep and takes a full turn. Because i stops short of n,
    // the closing point, which would equal the first, is left out; a repeated point would get in
    // the way of the ear search.
    const double sweep = element.kind == loopElementS::circle ? fullTurn : element.sweep;
    const int n = element.kind == loopElementS::circle ? segmentsPerTurn : segmentsOf(sweep);
    for (int i = 0; i < n; ++i) {
      const double angle = element.startAngle + sweep * i / n;
      points.push_back({element.centre[0] + element.radius * std::cos(angle),
                        element.centre[1] + element.radius * std::sin(angle)});
    }
  }
  return points;
}

// Twice the signed area of the triangle o, a, b: positive when it runs counter-clockwise, zero
// when the points lie on one line. For (0,0), (1,0), (0,1) it is 1.
double cross2(const vec2T& o, const vec2T& a, const vec2T& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Holds only for a counter-clockwise triangle. Points on an edge or a corner count as inside, so
// earClip does not cut along a line that another vertex touches.
bool insideTriangle(const vec2T& p, const vec2T& a, const vec2T& b, const vec2T& c) {
  return cross2(a, b, p) >= 0 && cross2(b, c, p) >= 0 && cross2(c, a, p) >= 0;
}

// Ear clipping of a simple polygon: triangles as indices into it, counter-clockwise.
std::vector<std::array<vec2T, 3>> earClip(std::vector<vec2T> polygon) {
  // The shoelace sum, twice the signed area. A negative one means a clockwise polygon, which is
  // reversed because the corner test and insideTriangle below both expect counter-clockwise order.
  double area = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const vec2T& a = polygon[i];
    const vec2T& b = polygon[(i + 1) % polygon.size()];
    area += a[0] * b[1] - b[0] * a[1];
  }
  if (area < 0) std::reverse(polygon.begin(), polygon.end());
  std::vector<std::array<vec2T, 3>> triangles;
  // Each round cuts off one corner whose triangle holds no other vertex, so n points give n - 2
  // triangles: a square loses one ear here and its last three points become the second triangle
  // below. The triangles hold copies of the points, so erasing from the polygon does not disturb
  // them.
  while (polygon.size() > 3) {
    const size_t n = polygon.size();
    size_t ear = n;
    for (size_t i = 0; i < n && ear == n; ++i) {
      const vec2T &a = polygon[(i + n - 1) % n], &b = polygon[i], &c = polygon[(i + 1) % n];
      // A reflex or straight corner is no ear: its triangle would lie outside the polygon or have
      // no area.
      if (cross2(a, b, c) <= 0) continue;
      bool empty = true;
      for (size_t k = 0; k < n && empty; ++k)
        if (k != i && k != (i + 1) % n && k != (i + n - 1) % n && insideTriangle(polygon[k], a, b, c))
          empty = false;
      if (empty) ear = i;
    }
    // Without this break the loop would never end, as nothing more would be erased.
    if (ear == n) break;  // no ear (a degenerate polygon): fan out what is left
    triangles.push_back({polygon[(ear + n - 1) % n], polygon[ear], polygon[(ear + 1) % n]});
    polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(ear));
  }
  // Normally handles just the last three points; with fewer than three it adds nothing.
  for (size_t i = 1; i + 1 < polygon.size(); ++i)
    triangles.push_back({polygon[0], polygon[i], polygon[i + 1]});
  return triangles;
}

// A facet of the face through three parameter points, turned to run about the face's normal.
void addFacet(std::vector<facetS>& facets, const faceS& face, const vec2T& a, const vec2T& b,
              const vec2T& c) {
  facetS facet{{}, {face.point(a), face.point(b), face.point(c)}};
  const vec3T turning = cross(facet.corners[1] - facet.corners[0], facet.corners[2] - facet.corners[0]);
  // Corners that fall together or on one line span no area and have no direction to scale to a
  // unit normal, so the triangle is dropped.
  if (length(turning) < 1e-300) return;
  // The normal is taken at the middle of the parameter triangle because on a curved face it
  // changes from point to point. Swapping two corners reverses the turning, and the stored normal
  // is then computed from the final order, so the two agree.
  const vec2T middle{(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3};
  if (dot(turning, face.normal(middle)) < 0) std::swap(facet.corners[1], facet.corners[2]);
  facet.normal = unit(cross(facet.corners[1] - facet.corners[0], facet.corners[2] - facet.corners[0]));
  facets.push_back(facet);
}

// Splits the parameter rectangle along the diagonal from low to high; both triangles use the same
// two corner points there, so they meet without a gap.
void addQuad(std::vector<facetS>& facets, const faceS& face, const vec2T& low, const vec2T& high) {
  addFacet(facets, face, low, {high[0], low[1]}, high);
  addFacet(facets, face, low, high, {low[0], high[1]});
}

// Twelve significant digits. Values next to zero, negative zero among them, are written as plain
// 0.
std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", std::fabs(value) < 1e-300 ? 0.0 : value);
  return text;
}

}  // namespace

bool writeFileWhole(const std::string& path, const std::string& bytes, std::string& error) {
  // The process number keeps two processes that write the same target from sharing a temporary
  // file, and the same folder lets the rename replace the target in one step.
  const std::string temporary = path + ".~" + std::to_string(::getpid());
  bool ok = false;
  {
    // The inner block closes the stream before the rename. The flush is tested because a full disk
    // may show only when the buffered bytes go out.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    ok = out && out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush();
  }
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    error = "cannot write " + path;
  }
  return ok;
}

bitmapS bitmapS::filled(int32_t width, int32_t height, int32_t depth, uint8_t red, uint8_t green,
                        uint8_t blue) {
  bitmapS picture{width, height, depth, {}};
  // A negative side counts as 0 and gives no pixels, while the picture keeps the sides as given;
  // writeBitmap then refuses it.
  const int32_t count = std::max(0, width) * std::max(0, height);
  if (depth == 8) {
    picture.pixels.assign(static_cast<size_t>(count), red);
  } else {
    picture.pixels.reserve(static_cast<size_t>(count) * 3);
    for (int32_t i = 0; i < count; ++i) picture.pixels.insert(picture.pixels.end(), {red, green, blue});
  }
  return picture;
}

bool writeBitmap(const std::string& path, const bitmapS& picture, std::string& error) {
  const int bytesPerPixel = picture.depth / 8;
  // The signs are tested before the pixel count, since a negative side cast to size_t would turn
  // into a huge number.
  if (picture.width <= 0 || picture.height <= 0 || (picture.depth != 8 && picture.depth != 24) ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * bytesPerPixel) {
    error = "no bitmap of that size, depth or pixel count: " + path;
    return false;
  }
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes and become 12.
  // The pixels start after both headers and the palette, at 54 for depth 24 and at 14 + 40 + 1024
  // = 1078 for depth 8.
  const uint32_t row = (static_cast<uint32_t>(picture.width) * bytesPerPixel + 3) / 4 * 4;
  const uint32_t palette = picture.depth == 8 ? 256 * 4 : 0;
  const uint32_t offset = 14 + 40 + palette, image = row * static_cast<uint32_t>(picture.height);
  std::string out;
  out.reserve(offset + image);
  out += "BM";
  put32(out, offset + image);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(picture.width));
  put32(out, static_cast<uint32_t>(picture.height));  // rows from the bottom
  put16(out, 1);
  put16(out, static_cast<uint32_t>(picture.depth));
  put32(out, 0);  // uncompressed
  put32(out, image);
  put32(out, 2835);  // 72 pixels an inch
  put32(out, 2835);
  put32(out, palette ? 256 : 0);
  put32(out, 0);
  // Sets blue, green and red to the same level and the fourth byte to 0, so a pixel's grey value
  // is its own palette index. Runs for depth 8 only.
  for (uint32_t grey = 0; palette && grey < 256; ++grey) put32(out, grey * 0x010101);
  // The picture holds its top row first and the file its bottom row first, so the rows are walked
  // backwards.
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    const size_t start = out.size();
    const uint8_t* pixel = picture.pixels.data() + static_cast<size_t>(y) * picture.width * bytesPerPixel;
    for (int32_t x = 0; x < picture.width; ++x, pixel += bytesPerPixel) {
      if (bytesPerPixel == 1) {
        out += static_cast<char>(pixel[0]);
      } else {
        // The file wants blue, green, red; the picture holds red, green, blue.
        out += static_cast<char>(pixel[2]);
        out += static_cast<char>(pixel[1]);
        out += static_cast<char>(pixel[0]);
      }
    }
    // Fills the row up to its padded length with 0 to 3 zero bytes; without them the later rows
    // would be read shifted.
    out.append(row - (out.size() - start), '\0');
  }
  return writeFileWhole(path, out, error);
}

std::vector<facetS> facetsOf(const std::vector<faceS>& faces) {
  std::vector<facetS> facets;
  for (const faceS& face : faces) {
    if (face.surface.kind == surfaceS::plane && face.loop) {
      for (const auto& t : earClip(polygonOf(*face.loop))) addFacet(facets, face, t[0], t[1], t[2]);
    } else if (face.surface.kind == surfaceS::plane) {
      addQuad(facets, face, face.low, face.high);
    } else {
      // The first parameter is the angle, cut into strips of two triangles each: half a turn gives
      // 16 strips and 32 facets. A strip's end uses the same formula as the next one's start, so
      // neighbours share their edge.
      const int n = segmentsOf(face.high[0] - face.low[0]);
      for (int i = 0; i < n; ++i) {
        const double from = face.low[0] + (face.high[0] - face.low[0]) * i / n;
        const double to = face.low[0] + (face.high[0] - face.low[0]) * (i + 1) / n;
        addQuad(facets, face, {from, face.low[1]}, {to, face.high[1]});
      }
    }
  }
  return facets;
}

bool writeStl(const std::string& path, const std::string& name, const std::vector<faceS>& faces,
              std::string& error) {
  // The whole text is built in memory first, so a failure to write leaves an existing target as it
  // was.
  std::string out = "solid " + name + "\n";
  for (const facetS& facet : facetsOf(faces)) {
    out += "  facet normal " + number(facet.normal[0]) + " " + number(facet.normal[1]) + " " +
           number(facet.normal[2]) + "\n    outer loop\n";
    for (const vec3T& corner : facet.corners)
      out += "      vertex " + number(corner[0]) + " " + number(corner[1]) + " " + number(corner[2]) + "\n";
    out += "    endloop\n  endfacet\n";
  }
  out += "endsolid " + name + "\n";
  return writeFileWhole(path, out, error);
}

}  // namespace cadauto
