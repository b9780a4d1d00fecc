/*
 * Wraps a QString with conversions, splitting, translation and the resolving of variables in a
 * text. The last two convert to standard strings and hand the work to other services.
 */
#include "quilcore/PString.h"

#include <cwchar>
#include <string>

#include "engineTranslations.h"
#include "resolverService.h"

PString::PString(const char* text) : text_(text ? QString::fromUtf8(text) : QString()) {}

PString::PString(const wchar_t* text)
    : text_(text ? QString::fromWCharArray(text, static_cast<int>(std::wcslen(text))) : QString()) {}

PString PString::toUpperCase() const { return PString(text_.toUpper()); }

// An empty separator gives the whole text as one piece. Empty pieces are kept, so "a,,b" gives
// three.
QList<PString> PString::split(const PString& separator) const {
  QList<PString> pieces;
  if (separator.text_.isEmpty()) {
    pieces.append(*this);
    return pieces;
  }
  for (const QString& piece : text_.split(separator.text_, Qt::KeepEmptyParts, Qt::CaseSensitive))
    pieces.append(PString(piece));
  return pieces;
}

bool PString::contains(const PString& needle, Qt::CaseSensitivity cs) const {
  return text_.contains(needle.text_, cs);
}

PString PString::ResolveEnvirons(const PString& text) {
  return PString(QString::fromStdWString(quilcoreResolveAll(text.text_.toStdWString())));
}

PString PString::translate(const PString& source, const PString& context) {
  std::u16string out;
  // Without a translation the source text itself comes back, so callers always have something to
  // show.
  if (!quilcore::translateText(source.text_.toStdU16String(), context.text_.toStdU16String(), out))
    return source;
  return PString(QString::fromStdU16String(out));
}

PString PString::Integer2String(int value) { return PString(QString::number(value)); }

// Splits at separators outside quotes and drops the quotes: a,"b,c",d gives a, then b,c, then d.
// An empty text gives one empty field, and a quote left open runs to the end of the text.
QList<PString> PString::SeparateString(const PString& separator, const PString& quote, int) const {
  QList<PString> fields;
  const QString& sep = separator.text_;
  const QString& q = quote.text_;
  if (sep.isEmpty()) {
    fields.append(*this);
    return fields;
  }
  QString field;
  bool quoted = false;
  for (int at = 0; at < text_.size();) {
    // Quotes are tested before separators, so where both match at one position the quote wins. An
    // empty quote switches quoting off.
    if (!q.isEmpty() && text_.midRef(at, q.size()) == q) {
      // Inside quotes a doubled quote is one quote; otherwise a quote opens or closes.
      if (quoted && text_.midRef(at + q.size(), q.size()) == q) {
        field += q;
        at += 2 * q.size();
      } else {
        quoted = !quoted;
        at += q.size();
      }
    } else if (!quoted && text_.midRef(at, sep.size()) == sep) {
      fields.append(PString(field));
      field.clear();
      at += sep.size();
    } else {
      field += text_.at(at++);
    }
  }
  fields.append(PString(field));
  return fields;
}
