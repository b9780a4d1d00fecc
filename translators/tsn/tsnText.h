// tsnTextC: the TSN text of one run, built in memory: the header, the records and the closing
// lines, each line ended by a line feed alone. Numbers take the format's three forms, none of
// which a process or Qt locale changes:
//   fixed   decimal with six digits after the point (QString::number(v, 'f', 6): 1.5 → 1.500000)
//   short   six significant digits without trailing zeros, an exponent for very large or small
//           values (QString::number(v, 'g', 6): 1.5 → 1.5, 1234567 → 1.23457e+06)
//   integer decimal with a minus sign when negative
// One thread at a time.
#pragma once

#include <QString>
#include <cstdint>

#include "QuilMetaApi/math/vectorC2d.h"

// The number forms on their own, as the records write them.
QString tsnFixedNumber(double value);
QString tsnShortNumber(double value);

class tsnTextC {
 public:
  using pointT = vectorC2d<double>;

  // "D{", "B{", "P{0 0 0}".
  void beginDrawing();
  // "}" twice.
  void endDrawing();

  // "S{ width type 000000000 }", the neutral model's line type mapped to the format's
  // (mapLineType).
  void shapeAttribute(int32_t width, int32_t type);
  // "A{ " on a line of its own, then the three points and " }"; fixed numbers.
  void arc(const pointT& first, const pointT& second, const pointT& third);
  // "L{ x1 y1 x2 y2 }"; fixed numbers.
  void line(const pointT& first, const pointT& second);
  // "C{ cx cy r }"; fixed numbers.
  void circle(const pointT& centre, double radius);
  // T{"quoted" x y height angle relPos align }: quoted is the text already escaped for the
  // double quotes; short numbers, then integers.
  void text(const QString& quoted, const pointT& position, double height, double angle, int32_t relPos,
            int32_t align);
  // "L{ x1 y1 x2 y2  }": each number followed by a blank; short numbers.
  void segment(const pointT& first, const pointT& second);
  // "S{ 1 0 000000000 }", the line that opens a figure's exploded dimensions.
  void explodedDimensions();

  // The neutral model's types are 0 solid, 1 dashed, 2 centre line; the format has 2 for dashed
  // and 1 for a centre line. Other values pass unchanged.
  static int32_t mapLineType(int32_t type);

  const QString& str() const { return text_; }
  // Room for about so many more characters, so that long runs grow the text seldom.
  void reserve(int32_t characters) { text_.reserve(characters); }

 private:
  void ascii(const char* text);
  void fixed(double value);
  void shortNumber(double value);
  void integer(int32_t value);
  void point(const pointT& p);

  QString text_;
};
