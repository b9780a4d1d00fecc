// A reader of TSN files for the tests: the bytes back into records, every line checked against the
// format's forms (header, records, closing lines, number forms, line feeds only), so that a test
// states what a file holds instead of how its text looks. It reads files this system wrote.
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

struct tsnRecordS {
  // 'S' shape attribute (or the line opening the exploded dimensions), 'A' arc, 'L' line or
  // segment, 'C' circle, 'T' text.
  char kind = 0;
  // An 'L' written in the segment form (short numbers, each followed by a blank).
  bool segment = false;
  // The numbers in their order (integers too); for 'S' width, type and the nine zeros.
  std::vector<double> numbers;
  // 'T': the text with the quoting undone.
  QString text;
  // 1-based line of the record's first line.
  int32_t line = 0;
};

struct tsnFileS {
  std::vector<tsnRecordS> records;
  int32_t lineCount = 0;
};

namespace tsnread {

inline const QRegularExpression& fixedForm() {
  static const QRegularExpression form(QStringLiteral("^(-?\\d+\\.\\d{6}|-?inf|nan)$"));
  return form;
}
// Six significant digits at most, no trailing zeros, an exponent of at least two digits.
inline const QRegularExpression& shortForm() {
  static const QRegularExpression form(
      QStringLiteral("^(-?(0|[1-9]\\d*)(\\.\\d*[1-9])?(e[+-]\\d{2,3})?|-?inf|nan)$"));
  return form;
}
inline const QRegularExpression& integerForm() {
  static const QRegularExpression form(QStringLiteral("^-?\\d+$"));
  return form;
}

// Undoes the quoting of a text field: \\, \" and \n; false for any other escape or an unescaped
// double quote.
inline bool unquote(const QString& quoted, QString& out) {
  out.clear();
  for (int k = 0; k < quoted.size(); ++k) {
    const QChar c = quoted[k];
    if (c == QLatin1Char('"')) return false;
    if (c != QLatin1Char('\\')) {
      out += c;
      continue;
    }
    if (++k == quoted.size()) return false;
    const QChar e = quoted[k];
    if (e == QLatin1Char('\\') || e == QLatin1Char('"')) {
      out += e;
    } else if (e == QLatin1Char('n')) {
      out += QLatin1Char('\n');
    } else {
      return false;
    }
  }
  return true;
}

// fields in the form, appended to record.numbers.
inline bool takeNumbers(const QStringList& fields, const QRegularExpression& form, tsnRecordS& record) {
  for (const QString& field : fields) {
    if (!form.match(field).hasMatch()) return false;
    record.numbers.push_back(field.toDouble());
  }
  return true;
}

// body: the text between the opening "X{ " and the closing "}" of a record, "n1 n2 ... nk " for
// the blank-separated forms. The count of fields must be count.
inline bool numbersOf(const QString& body, int count, const QRegularExpression& form, tsnRecordS& record) {
  const QStringList fields = body.split(QLatin1Char(' '), Qt::KeepEmptyParts);
  if (fields.size() != count) return false;
  return takeNumbers(fields, form, record);
}

}  // namespace tsnread

// Reads bytes (ISO 8859-1) into out; false with the line and the reason in error.
inline bool readTsn(const QByteArray& bytes, tsnFileS& out, std::string& error) {
  using namespace tsnread;
  out = {};
  const auto failAt = [&](int32_t line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  if (bytes.contains('\r')) return failAt(0, "a carriage return");
  if (!bytes.endsWith('\n')) return failAt(0, "the last line has no line feed");
  QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
  lines.removeLast();
  out.lineCount = lines.size();
  if (lines.size() < 5) return failAt(lines.size(), "fewer than five lines");
  const char* header[] = {"D{", "B{", "P{0 0 0}"};
  for (int k = 0; k < 3; ++k) {
    if (lines[k] != QLatin1String(header[k])) return failAt(k + 1, std::string("not ") + header[k]);
  }
  const int end = lines.size() - 2;
  if (lines[end] != QLatin1String("}") || lines[end + 1] != QLatin1String("}"))
    return failAt(end + 1, "the two closing lines are missing");
  for (int k = 3; k < end; ++k) {
    const QString& text = lines[k];
    tsnRecordS record;
    record.line = k + 1;
    bool ok = false;
    if (text.startsWith(QLatin1String("S{ ")) && text.endsWith(QLatin1String(" }"))) {
      record.kind = 'S';
      const QString body = text.mid(3, text.size() - 5);
      const QStringList fields = body.split(QLatin1Char(' '));
      ok = fields.size() == 3 && fields[2] == QLatin1String("000000000") &&
           takeNumbers(fields.mid(0, 2), integerForm(), record);
      if (ok) record.numbers.push_back(0);
    } else if (text == QLatin1String("A{ ")) {
      record.kind = 'A';
      if (++k >= end) return failAt(record.line, "an arc without its points");
      ok = lines[k].endsWith(QLatin1String(" }")) &&
           numbersOf(lines[k].left(lines[k].size() - 2), 6, fixedForm(), record);
    } else if (text.startsWith(QLatin1String("L{ ")) && text.endsWith(QLatin1String("  }"))) {
      record.kind = 'L';
      record.segment = true;
      ok = numbersOf(text.mid(3, text.size() - 6), 4, shortForm(), record);
    } else if (text.startsWith(QLatin1String("L{ ")) && text.endsWith(QLatin1String(" }"))) {
      record.kind = 'L';
      ok = numbersOf(text.mid(3, text.size() - 5), 4, fixedForm(), record);
    } else if (text.startsWith(QLatin1String("C{ ")) && text.endsWith(QLatin1String(" }"))) {
      record.kind = 'C';
      ok = numbersOf(text.mid(3, text.size() - 5), 3, fixedForm(), record);
    } else if (text.startsWith(QLatin1String("T{\"")) && text.endsWith(QLatin1String(" }"))) {
      record.kind = 'T';
      // The text ends at the first double quote that no backslash escapes.
      int close = -1;
      for (int j = 3; j < text.size(); ++j) {
        if (text[j] == QLatin1Char('\\')) {
          ++j;
        } else if (text[j] == QLatin1Char('"')) {
          close = j;
          break;
        }
      }
      if (close > 0 && text.mid(close, 2) == QLatin1String("\" ") &&
          unquote(text.mid(3, close - 3), record.text)) {
        const QStringList fields = text.mid(close + 2, text.size() - close - 3).split(QLatin1Char(' '));
        ok = fields.size() == 7 && fields[6].isEmpty() &&
             takeNumbers(fields.mid(0, 4), shortForm(), record) &&
             takeNumbers(fields.mid(4, 2), integerForm(), record);
      }
    }
    if (!ok) return failAt(record.line, "no record: " + text.toStdString());
    out.records.push_back(record);
  }
  return true;
}
