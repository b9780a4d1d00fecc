/*
 * Turns the bytes of an STL file into triangles and paints them into a picture. geomcoreDrawStl
 * runs stlRead and then stlDraw; stlRead chooses between the binary reader, picked by the exact
 * file size, and the text reader, picked by a first word "solid". Both readers fill the same
 * vector and report failure through a message, and stlRead empties the vector when either fails.
 * stlDraw projects the corners onto a fixed view plane, fits them to the image and paints from far
 * to near.
 */
#include "stlMesh.h"

#include "geomcore/geomcoreCatalog.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

constexpr size_t headerSize = 80;
constexpr size_t triangleSize = 50;  // normal, three corners (12 floats) and two attribute bytes

uint32_t littleEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Precondition: the caller has checked that the size is exactly 84 + 50 * count, so neither the
// count nor any corner is read past the end and the resize is bounded by the file's own length.
bool readBinary(std::string_view bytes, std::vector<stlTriangleT>& triangles, std::string& message) {
  const size_t count = littleEndian32(bytes.data() + headerSize);
  triangles.resize(count);
  for (size_t n = 0; n < count; ++n) {
    // The last 12 passes over the stored normal. For the second triangle (n = 1) the corners start
    // at byte 80 + 4 + 50 + 12 = 146.
    const char* corners = bytes.data() + headerSize + 4 + n * triangleSize + 12;
    for (size_t k = 0; k < 9; ++k) {
      const float value = std::bit_cast<float>(littleEndian32(corners + 4 * k));
      if (!std::isfinite(value)) {
        message = "triangle " + std::to_string(n + 1) + ": a corner is not finite";
        return false;
      }
      triangles[n][k] = value;
    }
  }
  return true;
}

// The words of a text mesh, with the line each stands on.
class wordsC {
 public:
  explicit wordsC(std::string_view text) : text_(text) {}

  // The next word; empty at the end of the text.
  std::string_view next() {
    // Line feeds are counted only while passing over blanks before a word, so line() names the
    // line of the word just returned, which is what the error messages need. skipLine stops in
    // front of the line feed so that it is counted here too.
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    const size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // Passes over the rest of the current line (the name after "solid" and "endsolid").
  void skipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }
  size_t line() const { return line_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t line_ = 1;
};

// Names a word in an error message; cut to 40 characters so that a file without blanks does not
// end up in the message whole.
std::string shown(std::string_view word) {
  return word.empty() ? std::string("the end of the file") : "'" + std::string(word.substr(0, 40)) + "'";
}

bool readText(std::string_view text, std::vector<stlTriangleT>& triangles, std::string& message) {
  wordsC words(text);
  auto fail = [&](const std::string& what) {
    message = "line " + std::to_string(words.line()) + ": " + what;
    return false;
  };
  auto expect = [&](std::string_view keyword) {
    const std::string_view word = words.next();
    return word == keyword ? true : fail("'" + std::string(keyword) + "' expected, found " + shown(word));
  };
  auto number = [&](float& value) {
    const std::string_view word = words.next();
    const char* end = word.data() + word.size();
    // from_chars ignores the locale and stops at the first character it cannot use, so last must
    // reach the end of the word: "1.5x" is refused. It also accepts "inf" and "nan", hence the
    // separate finite test.
    const auto [last, error] = std::from_chars(word.data(), end, value);
    if (word.empty() || error != std::errc() || last != end || !std::isfinite(value))
      return fail("a finite number expected, found " + shown(word));
    return true;
  };
  if (!expect("solid")) return false;
  words.skipLine();
  // At the end of the text next() gives an empty word, which is not "facet", so a file without
  // "endsolid" fails here instead of looping on.
  for (std::string_view word = words.next(); word != "endsolid"; word = words.next()) {
    if (word != "facet") return fail("'facet' or 'endsolid' expected, found " + shown(word));
    // The normal must be well formed but is then dropped; stlDraw computes its own from the
    // corners.
    float normal[3];
    if (!expect("normal") || !number(normal[0]) || !number(normal[1]) || !number(normal[2])) return false;
    if (!expect("outer") || !expect("loop")) return false;
    stlTriangleT triangle;
    for (size_t corner = 0; corner < 3; ++corner)
      if (!expect("vertex") || !number(triangle[3 * corner]) || !number(triangle[3 * corner + 1]) ||
          !number(triangle[3 * corner + 2]))
        return false;
    if (!expect("endloop") || !expect("endfacet")) return false;
    triangles.push_back(triangle);
  }
  words.skipLine();
  const std::string_view rest = words.next();
  return rest.empty() ? true : fail("nothing expected after 'endsolid', found " + shown(rest));
}

struct vecS {
  double x, y, z;
};
double dot(const vecS& a, const vecS& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vecS corner(const stlTriangleT& t, size_t k) { return {t[3 * k], t[3 * k + 1], t[3 * k + 2]}; }

}  // namespace

bool stlRead(std::string_view bytes, std::vector<stlTriangleT>& triangles, std::string& message) {
  triangles.clear();
  message.clear();
  const bool counted = bytes.size() >= headerSize + 4;
  const uint64_t count = counted ? littleEndian32(bytes.data() + headerSize) : 0;
  // Computed in 64 bits, where even the largest 32-bit count times 50 cannot overflow. Two
  // triangles give 80 + 4 + 100 = 184 bytes.
  const uint64_t binarySize = headerSize + 4 + count * triangleSize;
  bool ok = false;
  // The size is tested before the word "solid" because the free-form header of a binary file may
  // itself begin with that word.
  if (counted && bytes.size() == binarySize)
    ok = readBinary(bytes, triangles, message);
  else if (wordsC(bytes).next() == "solid")
    ok = readText(bytes, triangles, message);
  else if (!counted)
    message = "the file holds " + std::to_string(bytes.size()) +
              " bytes: too few for a binary mesh, and it is no text mesh (\"solid\")";
  else
    message = "the file holds " + std::to_string(bytes.size()) + " bytes, a binary mesh of its " +
              std::to_string(count) + " triangles " + std::to_string(binarySize) +
              ", and it is no text mesh (\"solid\")";
  // A reader may fail after storing some triangles; none of them are passed on.
  if (!ok) triangles.clear();
  return ok;
}

void stlDraw(const std::vector<stlTriangleT>& triangles, QImage& image) {
  image.fill(Qt::white);
  if (triangles.empty() || image.isNull()) return;
  // The view: right (1, 1, 0), up (-1, 1, 2), towards the viewer (1, -1, 1); the light from the
  // front left above (-1, -2, 3).
  const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r6 = std::sqrt(6.0), r14 = std::sqrt(14.0);
  // The three axes are perpendicular and divided by their lengths, so the projection keeps
  // proportions and the depths share one scale.
  const vecS right{1 / r2, 1 / r2, 0}, up{-1 / r6, 1 / r6, 2 / r6}, toViewer{1 / r3, -1 / r3, 1 / r3};
  const vecS light{-1 / r14, -2 / r14, 3 / r14};

  double minU = HUGE_VAL, maxU = -HUGE_VAL, minV = HUGE_VAL, maxV = -HUGE_VAL;
  for (const stlTriangleT& t : triangles)
    for (size_t k = 0; k < 3; ++k) {
      const vecS p = corner(t, k);
      minU = std::min(minU, dot(p, right)), maxU = std::max(maxU, dot(p, right));
      minV = std::min(minV, dot(p, up)), maxV = std::max(maxV, dot(p, up));
    }
  const int width = image.width(), height = image.height();
  // A 160 by 120 image gets a margin of 120 / 16 = 7 pixels on each side. The next line drops the
  // margin where it would use up a side of one or two pixels.
  int margin = std::max(1, std::min(width, height) / 16);
  if (std::min(width, height) <= 2 * margin) margin = 0;
  double scale = HUGE_VAL;
  // The smaller of the two scales wins, so the mesh fits both ways undistorted. A direction
  // without extent is left out, which avoids a division by zero; if both are, the scale becomes 1.
  if (maxU > minU) scale = std::min(scale, (width - 2 * margin) / (maxU - minU));
  if (maxV > minV) scale = std::min(scale, (height - 2 * margin) / (maxV - minV));
  if (scale == HUGE_VAL) scale = 1;
  const double midU = (minU + maxU) / 2, midV = (minV + maxV) / 2;

  // Far triangles first, so that nearer ones cover them.
  std::vector<double> depth(triangles.size());
  // The sum over the three corners orders triangles just as their mean depth would.
  for (size_t n = 0; n < triangles.size(); ++n)
    depth[n] = dot(corner(triangles[n], 0), toViewer) + dot(corner(triangles[n], 1), toViewer) +
               dot(corner(triangles[n], 2), toViewer);
  std::vector<size_t> order(triangles.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // A stable sort keeps triangles of equal depth in file order, so the same mesh gives the same
  // picture.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });

  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  for (size_t n : order) {
    const vecS a = corner(triangles[n], 0), b = corner(triangles[n], 1), c = corner(triangles[n], 2);
    const vecS e{b.x - a.x, b.y - a.y, b.z - a.z}, f{c.x - a.x, c.y - a.y, c.z - a.z};
    const vecS normal{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
    const double length = std::sqrt(dot(normal, normal));
    // Triangles without area have no normal to shade by; the negated comparison also catches NaN.
    if (!(length > 0) || !std::isfinite(length)) continue;
    // The absolute value makes the shade independent of the order of the corners. It runs from 0.3
    // to 1: a level triangle has 3 / sqrt(14) = 0.80, so shade 0.86 and colour (60, 95, 146).
    const double shade = 0.3 + 0.7 * std::fabs(dot(normal, light)) / length;
    painter.setBrush(
        QColor(int(std::lround(70 * shade)), int(std::lround(110 * shade)), int(std::lround(170 * shade))));
    QPolygonF outline;
    // The middle of the bounds lands on the middle of the image; up is subtracted because image
    // rows count downwards.
    for (const vecS& p : {a, b, c})
      outline << QPointF(width / 2.0 + (dot(p, right) - midU) * scale,
                         height / 2.0 - (dot(p, up) - midV) * scale);
    painter.drawPolygon(outline);
  }
}

// When the read fails, the image is left as it was.
bool geomcoreDrawStl(std::string_view bytes, QImage& image, std::string& message) {
  std::vector<stlTriangleT> triangles;
  if (!stlRead(bytes, triangles, message)) return false;
  stlDraw(triangles, image);
  return true;
}
