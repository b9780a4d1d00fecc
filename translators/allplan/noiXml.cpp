/*
 * Makes texts fit for an ISO 8859-1 XML attribute and writes tags piece by piece to a text stream.
 * A model text goes through noiAttrText, which escapes or drops characters; a style text is first
 * checked by isNoiStyleText, then converted by noiStyleText. noiTagC writes straight to the
 * stream, so its calls have to follow attribute order and end with one of the three tag ends.
 * Numbers and encoding depend on the stream settings that prepareNoiStream makes beforehand.
 */
#include "noiXml.h"

#include <QLocale>
#include <QSet>
#include <QTextCodec>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/qt/mzComStringQt.h"

namespace {

StaticLogger noiLog("tavorin.libs.Translators.allplan");

// The attributes a style element writes itself; a style text may not name them again.
const char* const kByLayerFlags[] = {"colorByLayer", "strokeByLayer", "penByLayer", "byLayerAllowed",
                                     "useConstructionLineMode"};

// Pads to four hex digits, so 0xB gives "U+000B"; longer code points keep all their digits.
QString codePoint(char32_t c) {
  return QStringLiteral("U+%1").arg(static_cast<uint32_t>(c), 4, 16, QLatin1Char('0')).toUpper();
}

// Covers 0x7F to 0x9F as well, which isXmlChar lets through, so callers need both tests.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code point at text[i] (a pair of surrogates counts as one, i moves past it); 0xFFFFFFFF for
// a lone surrogate.
char32_t codePointAt(const QString& text, int32_t& i) {
  const QChar c = text.at(i++);
  // The size check keeps a high surrogate at the very end of the text from reading past it; it
  // then counts as lone.
  if (c.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, text.at(i++));
  }
  if (c.isSurrogate()) return 0xFFFFFFFF;
  return c.unicode();
}

bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void appendReference(QString& out, char32_t c) {
  out += QLatin1String("&#");
  out += QString::number(static_cast<uint32_t>(c));
  out += QLatin1Char(';');
}

// A character of ISO 8859-1 as it is, any other as a numeric reference.
void appendCharacter(QString& out, char32_t c) {
  // ISO 8859-1 equals the first 256 code points, so U+00E9 stays one character while U+20AC
  // becomes "&#8364;".
  if (c > 0xFF) {
    appendReference(out, c);
  } else {
    out += QChar(static_cast<char16_t>(c));
  }
}

// The reference that stands for the character in an attribute value, or null.
const char* entityOf(char32_t c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    // Carriage return has no case here, so noiAttrText drops it as a control character: "\r\n"
    // ends up as "&#10;".
    default:
      return nullptr;
  }
}

bool isNameStart(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isNameChar(QChar c) {
  return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
         c == QLatin1Char('.');
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

}  // namespace

void noiLogDropped(const QString& text) {
  noiLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__,
               [&] { return mzComStringFromQString(QStringLiteral("NOI writer: ") + text); });
}

void prepareNoiStream(QTextStream& stream) {
  stream.setCodec(QTextCodec::codecForName("ISO-8859-1"));
  // The C locale keeps the decimal point a "." whatever the user's locale; a comma would change
  // the numbers in the file.
  stream.setLocale(QLocale::c());
  stream.setRealNumberNotation(QTextStream::SmartNotation);
  // Ten significant digits in all, not decimals: 1234567.891234 is written as 1234567.891.
  stream.setRealNumberPrecision(10);
}

QString noiAttrText(const QString& text, const char* what) {
  QString out;
  out.reserve(text.size());
  for (int32_t i = 0; i < text.size();) {
    const char32_t c = codePointAt(text, i);
    // Has to come before the control test below, which would otherwise drop tab and line feed.
    if (const char* entity = entityOf(c)) {
      out += QLatin1String(entity);
      continue;
    }
    if (c == 0xFFFFFFFF || !isXmlChar(c) || isControl(c)) {
      noiLogDropped(QStringLiteral("%1 dropped from %2: it cannot stand in the file")
                        .arg(c == 0xFFFFFFFF ? QStringLiteral("a lone surrogate") : codePoint(c),
                             QString::fromUtf8(what)));
      continue;
    }
    appendCharacter(out, c);
  }
  return out;
}

QString noiAttrText(const mzComStringC& text, const char* what) { return noiAttrText(toQString(text), what); }

bool isNoiStyleText(const QString& style) {
  QSet<QString> names{QStringLiteral("layerId")};
  // Taken from the same array that byLayerFlags writes, so a flag added there is refused here too;
  // a repeated attribute would make the tag ill-formed.
  for (const char* flag : kByLayerFlags) names.insert(QString::fromLatin1(flag));
  int32_t i = 0;
  const int32_t n = style.size();
  while (true) {
    const int32_t before = i;
    while (i < n && isBlank(style.at(i))) ++i;
    if (i == n) return true;
    // A pair needs a blank before it, except the first.
    if (before > 0 && i == before) return false;
    const int32_t nameStart = i;
    if (!isNameStart(style.at(i))) return false;
    while (i < n && isNameChar(style.at(i))) ++i;
    const QString name = style.mid(nameStart, i - nameStart);
    if (names.contains(name)) return false;
    names.insert(name);
    // Testing i + 1 first covers both reads that follow. Blanks around "=" are refused.
    if (i + 1 >= n || style.at(i) != QLatin1Char('=') || style.at(i + 1) != QLatin1Char('"')) return false;
    i += 2;
    while (true) {
      // The text ended before the closing quote.
      if (i == n) return false;
      const char32_t c = codePointAt(style, i);
      if (c == '"') break;
      if (c == '<' || c == '>' || c == '&' || c == 0xFFFFFFFF || isControl(c) || !isXmlChar(c)) return false;
    }
  }
}

QString noiStyleText(const QString& style) {
  QString out;
  out.reserve(style.size());
  for (int32_t i = 0; i < style.size();) {
    // Quotes are left unescaped because they delimit the values; this relies on isNoiStyleText
    // having accepted the text.
    appendCharacter(out, codePointAt(style, i));
  }
  return out;
}

// Keeps only a reference, so the stream has to outlive the tag.
noiTagC::noiTagC(QTextStream& stream, const char* name) : stream_(stream) { stream_ << '<' << name; }

noiTagC& noiTagC::attr(const char* name, const char* fixed) {
  // Nothing is escaped here, so the caller answers for the value.
  stream_ << ' ' << name << "=\"" << fixed << '"';
  return *this;
}

noiTagC& noiTagC::attr(const char* name, int32_t value) {
  stream_ << ' ' << name << "=\"" << value << '"';
  return *this;
}

noiTagC& noiTagC::attr(const char* name, double value) {
  stream_ << ' ' << name << "=\"" << value << '"';
  return *this;
}

noiTagC& noiTagC::attrText(const char* name, const QString& safe) {
  stream_ << ' ' << name << "=\"" << safe << '"';
  return *this;
}

noiTagC& noiTagC::layer() { return attr("layerId", "3884"); }

noiTagC& noiTagC::byLayerFlags() {
  for (const char* flag : kByLayerFlags) attr(flag, "false");
  return *this;
}

noiTagC& noiTagC::raw(const QString& text) {
  stream_ << text;
  return *this;
}

// No destructor closes the tag: without one of these three calls it stays unfinished in the
// stream.
void noiTagC::empty() { stream_ << " />"; }
void noiTagC::open() { stream_ << " >"; }
void noiTagC::tight() { stream_ << '>'; }

void noiEndTag(QTextStream& stream, const char* name) { stream << "</" << name << '>'; }

void noiUuid(QTextStream& stream) {
  noiTagC(stream, "noi:UUID")
      .attr("drawingId", "00000000-0000-0000-0000-000000000000")
      .attr("elementId", "0")
      .empty();
}
