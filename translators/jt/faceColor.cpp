#include "translators/jt/faceColor.h"

#include <QStringView>

#include <cfloat>
#include <cmath>
#include <optional>

namespace {

constexpr QStringView pieceSeparator = u"RCIPD{NAME";
constexpr QStringView expressionOpener = u"EXPR{\\\"";
constexpr QStringView expressionStart = u"EXPR{";
constexpr QStringView valueDelimiter = u"\\\"";
constexpr QStringView channelMarkers[3] = {u"{\\\"R\\\"}", u"{\\\"G\\\"}", u"{\\\"B\\\"}"};

float toFloat(double value) {
  if (std::isnan(value) || std::fabs(value) <= FLT_MAX) return static_cast<float>(value);
  return value > 0 ? INFINITY : -INFINITY;
}

// The number of a piece that holds the expression opener: the text between the first two value
// delimiters after its first "EXPR{", the part up to a next "EXPR{" only; nothing when that part
// holds no delimiter.
std::optional<float> expressionValue(QStringView piece) {
  QStringView rest = piece.mid(piece.indexOf(expressionStart) + expressionStart.size());
  const qsizetype next = rest.indexOf(expressionStart);
  if (next >= 0) rest = rest.left(next);
  const qsizetype open = rest.indexOf(valueDelimiter);
  if (open < 0) return std::nullopt;
  rest = rest.mid(open + valueDelimiter.size());
  const qsizetype close = rest.indexOf(valueDelimiter);
  if (close >= 0) rest = rest.left(close);
  return toFloat(rest.toDouble());
}

}  // namespace

PColorF parseFaceColorText(const PString& attributeText) {
  const QString text = attributeText.toQString();
  const QStringView all(text);
  float channels[3] = {-1.0f, -1.0f, -1.0f};
  qsizetype start = 0;
  while (true) {
    const qsizetype end = all.indexOf(pieceSeparator, start);
    const QStringView piece = all.mid(start, end < 0 ? all.size() - start : end - start);
    if (piece.contains(expressionOpener)) {
      std::optional<std::optional<float>> value;  // computed once, for the first channel found
      for (int k = 0; k < 3; ++k) {
        if (!piece.contains(channelMarkers[k])) continue;
        if (!value) value = expressionValue(piece);
        if (*value) channels[k] = **value;
      }
    }
    if (end < 0) break;
    start = end + pieceSeparator.size();
  }
  return PColorF(channels[0], channels[1], channels[2], 0.0f);
}

PColorF parseFaceColor(const FETriMeshTriangleS& triangle) {
  if (!triangle.attribute) return noFaceColor;
  return parseFaceColorText(triangle.attribute->GetText());
}
