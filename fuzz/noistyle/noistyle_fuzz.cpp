// Reads the bytes as UTF-16 units (lone surrogates included) and writes them once as a model text
// into an attribute value and, when the style test accepts them, once as a style text into a
// style element. Traps when Qt's XML parser refuses the element written, when a character beyond
// ISO 8859-1 would reach the codec, or when the style element lacks its own attributes.
#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdint>

#include "allplan/noiXml.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The element's attribute count when the document parses, else -1. The element carries the
// value as "v" unless it is null.
int parsedAttributes(const QString& value, const QString& style) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QTextStream s(&buffer);
  prepareNoiStream(s);
  s << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  noiTagC tag(s, "STYLE");
  if (!value.isNull()) tag.attrText("v", value);
  tag.layer().raw(QStringLiteral(" ")).raw(style).byLayerFlags().empty();
  s.flush();
  QXmlStreamReader reader(bytes);
  int count = -1;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement) count = reader.attributes().size();
  }
  return reader.hasError() ? -1 : count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QString text;
  for (size_t i = 0; i + 1 < size; i += 2) text += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const QString safe = noiAttrText(text, "the fuzzed text");
  for (const QChar c : safe) check(c.unicode() < 0x100);
  check(parsedAttributes(safe.isNull() ? QStringLiteral("") : safe, QString()) == 7);
  if (isNoiStyleText(text)) {
    const QString style = noiStyleText(text);
    for (const QChar c : style) check(c.unicode() < 0x100);
    check(parsedAttributes(QString(), style) >= 6);
  }
  return 0;
}
