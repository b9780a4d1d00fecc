// Any text (UTF-8): parseFaceColorText answers the colour that the expression's steps give when
// they are done literally, splitting the text with Qt at each marker (a piece without a second
// part after the value delimiter leaving its channel as it was).
#include <QString>
#include <QStringList>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "translators/jt/faceColor.h"

namespace {

PColorF bySplitting(const QString& text) {
  const QString markers[3] = {"{\\\"R\\\"}", "{\\\"G\\\"}", "{\\\"B\\\"}"};
  float channels[3] = {-1, -1, -1};
  for (const QString& piece : text.split("RCIPD{NAME")) {
    for (int k = 0; k < 3; ++k) {
      if (!piece.contains(markers[k]) || !piece.contains("EXPR{\\\"")) continue;
      const QStringList values = piece.split("EXPR{")[1].split("\\\"");
      if (values.size() < 2) continue;
      const double value = values[1].toDouble();
      channels[k] = std::isnan(value) || std::fabs(value) <= FLT_MAX ? static_cast<float>(value)
                                                                     : (value > 0 ? INFINITY : -INFINITY);
    }
  }
  return PColorF(channels[0], channels[1], channels[2], 0);
}

// The same colour, NaN channels alike.
bool same(const PColorF& a, const PColorF& b) {
  float x[4], y[4];
  a.GetRGBA(x[0], x[1], x[2], x[3]);
  b.GetRGBA(y[0], y[1], y[2], y[3]);
  for (int k = 0; k < 4; ++k)
    if (!(x[k] == y[k] || (std::isnan(x[k]) && std::isnan(y[k])))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
  if (!same(parseFaceColorText(text), bySplitting(text))) std::abort();
  return 0;
}
