// The text layer: model texts in attribute values read back by Qt's XML parser as they were
// (less the characters XML cannot hold, which are dropped and logged), and the style texts the
// style element accepts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QTextStream>
#include <QXmlStreamReader>

#include <string>

#include "allplan/noiXml.h"
#include "noiLogFile.h"

namespace {

// A one-element document with the attribute value and the style text, written through a stream
// set up as the writer's, and its bytes.
QByteArray documentWith(const QString& safeValue, const QString& style = QString()) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
  QTextStream s(&buffer);
  prepareNoiStream(s);
  s << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  noiTagC(s, "COMMON_STYLE")
      .attrText("v", safeValue)
      .raw(QStringLiteral(" "))
      .raw(style)
      .byLayerFlags()
      .empty();
  s << '\n';
  s.flush();
  return bytes;
}

// The attributes of the document's element as the parser reads them; error when it refuses it.
QXmlStreamAttributes readBack(const QByteArray& bytes, QString& error) {
  QXmlStreamReader reader(bytes);
  QXmlStreamAttributes attributes;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement) attributes = reader.attributes();
  }
  if (reader.hasError()) error = reader.errorString();
  return attributes;
}

using noiAttrTextTest = noiLogFileTest;

TEST_F(noiAttrTextTest, ModelTextsReadBackAsTheyWereLessWhatXmlCannotHoldWhichIsLogged) {
  const struct {
    const char* name;
    QString text;
    QString readBack;
    int dropped;
  } cases[] = {
      {"plain", QStringLiteral("bolt M8"), QStringLiteral("bolt M8"), 0},
      {"markup", QStringLiteral("a \"b\" & <c> 'd'"), QStringLiteral("a \"b\" & <c> 'd'"), 0},
      {"latin-1", QString::fromUtf8("M\xc3\xbcller \xc2\xb0"), QString::fromUtf8("M\xc3\xbcller \xc2\xb0"),
       0},
      {"beyond latin-1", QString::fromUtf8("\xc5\x91 \xe2\x82\xac \xf0\x9f\x98\x80"),
       QString::fromUtf8("\xc5\x91 \xe2\x82\xac \xf0\x9f\x98\x80"), 0},
      {"tab and line feed", QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc"), 0},
      {"control characters",
       QStringLiteral("a\x01"
                      "b\rc\x7f"
                      "d") +
           QChar(0x85),
       QStringLiteral("abcd"), 4},
      {"lone surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("ab"), 1},
      {"non-character", QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF), QStringLiteral("a"), 2},
  };
  int dropped = 0;
  for (const auto& c : cases) {
    const QString safe = noiAttrText(c.text, "the test text");
    const QByteArray bytes = documentWith(safe);
    QString error;
    const QXmlStreamAttributes attributes = readBack(bytes, error);
    EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
    EXPECT_EQ(attributes.value(QStringLiteral("v")).toString(), c.readBack) << c.name;
    // One byte per character of the text in the file: nothing beyond ISO 8859-1 reached the codec.
    for (const QChar ch : safe) EXPECT_LT(ch.unicode(), 0x100) << c.name;
    dropped += c.dropped;
  }
  EXPECT_EQ(occurrences("dropped from the test text"), dropped) << entries();
  EXPECT_EQ(occurrences("U+0001 dropped"), 1) << entries();
}

TEST(noiStyleText, OnlyAttributeTextIsAcceptedAndAnAcceptedTextReadsBackAsItsAttributes) {
  const struct {
    QString style;
    bool accepted;
  } cases[] = {
      {QString(), true},
      {QStringLiteral("  "), true},
      {QStringLiteral("strokeId=\"2\" penId=\"3\""), true},
      {QStringLiteral("\tr=\"255\"\tg=\"0\" "), true},
      {QString::fromUtf8("name=\"\xc5\x91\""), true},
      {QStringLiteral("a=\"1\"b=\"2\""), false},
      {QStringLiteral("a=\"1"), false},
      {QStringLiteral("a='1'"), false},
      {QStringLiteral("a = \"1\""), false},
      {QStringLiteral("a=\"<\""), false},
      {QStringLiteral("a=\"&amp;\""), false},
      {QStringLiteral("a=\">\""), false},
      {QStringLiteral("/><x a=\"1\""), false},
      {QStringLiteral("1a=\"1\""), false},
      {QStringLiteral("x:a=\"1\""), false},
      {QStringLiteral("a=\"1\" a=\"2\""), false},
      {QStringLiteral("layerId=\"1\""), false},
      {QStringLiteral("penByLayer=\"true\""), false},
      {QStringLiteral("a=\"x\ny\""), false},
      {QStringLiteral("a=\"1\"\nb=\"2\""), false},
      {QStringLiteral("a=\"") + QChar(0xDC00) + QStringLiteral("\""), false},
  };
  for (const auto& c : cases) {
    const std::string label = c.style.toStdString();
    EXPECT_EQ(isNoiStyleText(c.style), c.accepted) << label;
    if (!c.accepted) continue;
    QString error;
    const QXmlStreamAttributes attributes = readBack(documentWith(QString(), noiStyleText(c.style)), error);
    EXPECT_TRUE(error.isEmpty()) << label << ": " << error.toStdString();
    // v, the style's own pairs, the five flags.
    const QString trimmed = c.style.simplified();
    const int pairs = trimmed.isEmpty() ? 0 : static_cast<int>(trimmed.count(QLatin1Char('=')));
    EXPECT_EQ(attributes.size(), 1 + pairs + 5) << label;
  }
  EXPECT_EQ(noiStyleText(QString::fromUtf8("name=\"\xc5\x91\"")), QStringLiteral("name=\"&#337;\""));
}

}  // namespace
