#include "tsn/tsnText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Qt's fixed form rounds a value exactly halfway between two six-digit results away from zero
// and writes a zero without its sign; std::to_chars rounds such a value to even and keeps the
// sign. Halfway values are the odd multiples of 1/128 (v·2·10^6 odd needs v = m/2^7, m odd).
bool toCharsMatchesQt(double value) {
  if (value == 0 || !std::isfinite(value) || std::fabs(value) >= 1e15) return false;
  const double scaled = value * 128;  // exact: a power of two
  return !(scaled == std::floor(scaled) && std::fmod(scaled, 2.0) != 0);
}

void appendAscii(QString& text, const char* begin, const char* end) {
  text.append(QLatin1String(begin, static_cast<int>(end - begin)));
}

// The fixed form without a QString per number where std::to_chars writes Qt's digits.
void appendFixed(QString& text, double value) {
  if (!toCharsMatchesQt(value)) {
    text.append(QString::number(value, 'f', 6));
    return;
  }
  char buffer[32];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  appendAscii(text, buffer, r.ptr);
}

}  // namespace

QString tsnFixedNumber(double value) {
  QString text;
  appendFixed(text, value);
  return text;
}

QString tsnShortNumber(double value) { return QString::number(value, 'g', 6); }

void tsnTextC::ascii(const char* text) {
  text_.append(QLatin1String(text, static_cast<int>(std::strlen(text))));
}

void tsnTextC::fixed(double value) { appendFixed(text_, value); }

void tsnTextC::shortNumber(double value) { text_.append(tsnShortNumber(value)); }

void tsnTextC::integer(int32_t value) {
  char buffer[16];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  appendAscii(text_, buffer, r.ptr);
}

void tsnTextC::point(const pointT& p) {
  fixed(p.x);
  text_.append(QLatin1Char(' '));
  fixed(p.y);
}

void tsnTextC::beginDrawing() { ascii("D{\nB{\nP{0 0 0}\n"); }

void tsnTextC::endDrawing() { ascii("}\n}\n"); }

int32_t tsnTextC::mapLineType(int32_t type) {
  if (type == 1) return 2;
  if (type == 2) return 1;
  return type;
}

void tsnTextC::shapeAttribute(int32_t width, int32_t type) {
  ascii("S{ ");
  integer(width);
  ascii(" ");
  integer(mapLineType(type));
  ascii(" 000000000 }\n");
}

void tsnTextC::arc(const pointT& first, const pointT& second, const pointT& third) {
  ascii("A{ \n");
  point(first);
  ascii(" ");
  point(second);
  ascii(" ");
  point(third);
  ascii(" }\n");
}

void tsnTextC::line(const pointT& first, const pointT& second) {
  ascii("L{ ");
  point(first);
  ascii(" ");
  point(second);
  ascii(" }\n");
}

void tsnTextC::circle(const pointT& centre, double radius) {
  ascii("C{ ");
  point(centre);
  ascii(" ");
  fixed(radius);
  ascii(" }\n");
}

void tsnTextC::text(const QString& quoted, const pointT& position, double height, double angle,
                    int32_t relPos, int32_t align) {
  ascii("T{\"");
  text_.append(quoted);
  ascii("\" ");
  for (const double value : {position.x, position.y, height, angle}) {
    shortNumber(value);
    ascii(" ");
  }
  integer(relPos);
  ascii(" ");
  integer(align);
  ascii(" }\n");
}

void tsnTextC::segment(const pointT& first, const pointT& second) {
  ascii("L{ ");
  for (const double value : {first.x, first.y, second.x, second.y}) {
    shortNumber(value);
    ascii(" ");
  }
  ascii(" }\n");
}

void tsnTextC::explodedDimensions() { ascii("S{ 1 0 000000000 }\n"); }
