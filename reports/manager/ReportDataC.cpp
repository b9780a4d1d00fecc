#include "manager/ReportDataC.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <optional>
#include <utility>

#include "geomcore/IndexTreeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/IndexTreeDisplayItemDelegateFactoryC.h"
#include "items/IndexTreeDisplayItemFileC.h"
#include "items/catalogNodes.h"
#include "items/displayKeys.h"

void ReportResultMapC::add(const itemP& key, const itemListT& items) {
  if (!key) return;
  int entry = index_.value(key.data(), -1);
  if (entry < 0) {
    entry = int(entries_.size());
    index_.insert(key.data(), entry);
    entries_.append(entryS{key, {}});
  }
  itemListT& stored = entries_[entry].items;
  for (const itemP& item : items)
    if (item) stored.append(item);
}

ReportResultMapC::itemListT ReportResultMapC::value(const itemP& key) const {
  const auto known = index_.constFind(key.data());
  return known != index_.constEnd() ? entries_.at(*known).items : itemListT();
}

namespace {

// The names of Report.xml.
const QString reportTag = QStringLiteral("Report");
const QString indexNodeTag = QStringLiteral("IndexNode");
const QString propertiesTag = QStringLiteral("Properties");
const QString variablesTag = QStringLiteral("Variables");
const QString variableTag = QStringLiteral("Variable");
const QString resultSetTag = QStringLiteral("ResultSet");
const QString itemTag = QStringLiteral("Item");
const QString resultsTag = QStringLiteral("Results");
const QString typeTag = QStringLiteral("Type");
const QString classificationTag = QStringLiteral("Classification");
const QString classIdTag = QStringLiteral("ClassId");
const QString lineIdTag = QStringLiteral("LineId");
const QString subLineIdTag = QStringLiteral("SubLineId");
const QString distanceTag = QStringLiteral("Distance");
const QString sourceTag = QStringLiteral("Source");
const QString nameTag = QStringLiteral("Name");
const QString captionTag = QStringLiteral("Caption");
const QString unitTag = QStringLiteral("Unit");
const QString entryTag = QStringLiteral("Entry");

// The item kinds, tested in this order; the last is every other item.
const QString sourcesType = QStringLiteral("IndexTreeDisplayItemCustomSourcesC");
const QString fileType = QStringLiteral("IndexTreeDisplayItemFileC");
const QString catalogType = QStringLiteral("IndexTreeDisplayItemC");

// The variable source a file that names none gives.
const QString defaultSource = QStringLiteral("erp");

using itemP = ReportResultMapC::itemP;
using itemListT = ReportResultMapC::itemListT;

// ---- writing ----

// The six texts of one item.
struct itemTextsS {
  QString type;
  QString classification;
  QString classId;
  QString lineId;
  QString subLineId;
  QString distance;
};

itemTextsS textsOf(const IndexTreeDisplayItemI& item) {
  // A stored result writes back its record: its target may be gone from the catalog or answer
  // other values (a result line's catalog data is its source's), and it is made only on use.
  if (const auto* stored = dynamic_cast<const IndexTreeDisplayItemDelegateFactoryC*>(&item)) {
    const IndexTreeDisplayItemDelegateFactoryC::recordS record = stored->getRecord();
    return {record.type.toQString(),           record.classification.toQString(),
            record.classId.toQString(),        QString::number(record.lineId),
            QString::number(record.subLineId), QVariant(record.distance).toString()};
  }
  static const PRefPtr<DisplayIndexC> distanceIndex =
      displayIndex(displayKeys::distance, displayKeys::distanceBest);
  const QString type = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(&item) ? sourcesType
                       : dynamic_cast<const IndexTreeDisplayItemFileC*>(&item)        ? fileType
                                                                                      : catalogType;
  return {type,
          item.getClassificationName().toQString(),
          item.getClassId().toQString(),
          QString::number(item.getLineId()),
          QString::number(item.getLineIdLow()),
          item.getValue(distanceIndex).toString()};
}

// The text without the characters XML cannot hold (controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, a surrogate without its pair), which would make the file
// unreadable.
QString xmlCharacters(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (int n = 0; n < text.size(); ++n) {
    const QChar c = text.at(n);
    if (c.isHighSurrogate() && n + 1 < text.size() && text.at(n + 1).isLowSurrogate()) {
      kept += c;
      kept += text.at(++n);
    } else if (!c.isSurrogate() && (c.unicode() >= 0x20 || c == '\t' || c == '\n' || c == '\r') &&
               c.unicode() < 0xFFFE) {
      kept += c;
    }
  }
  return kept;
}

// A text element; an empty text gives a start and an end tag. A carriage return is written as a
// character reference, since a reader turns a written one into a line feed.
void writeText(QXmlStreamWriter& xml, const QString& name, const QString& written) {
  const QString text = xmlCharacters(written);
  xml.writeStartElement(name);
  int from = 0;
  for (int cr = text.indexOf(QLatin1Char('\r')); cr >= 0; cr = text.indexOf(QLatin1Char('\r'), from)) {
    xml.writeCharacters(text.mid(from, cr - from));
    xml.writeEntityReference(QStringLiteral("#13"));
    from = cr + 1;
  }
  xml.writeCharacters(text.mid(from));
  xml.writeEndElement();
}

void writeItem(QXmlStreamWriter& xml, const IndexTreeDisplayItemI& item) {
  const itemTextsS texts = textsOf(item);
  writeText(xml, typeTag, texts.type);
  writeText(xml, classificationTag, texts.classification);
  writeText(xml, classIdTag, texts.classId);
  writeText(xml, lineIdTag, texts.lineId);
  writeText(xml, subLineIdTag, texts.subLineId);
  writeText(xml, distanceTag, texts.distance);
}

// True when the text is an XML element name, so that a property named by it reads back.
bool isElementName(const QString& name) {
  QXmlStreamReader probe(QLatin1Char('<') + name + QStringLiteral("/>"));
  probe.setNamespaceProcessing(false);
  return probe.readNextStartElement() && probe.qualifiedName() == name && !probe.hasError();
}

// ---- reading ----

// What one file holds, gathered whole before anything is added to the record, so that a file
// found malformed at its end adds nothing.
struct contentS {
  QList<std::pair<QString, QVariant>> properties;
  QList<ReportVariableC> variables;
  QList<std::pair<itemP, itemListT>> results;
  QList<std::pair<QString, QString>> indexNodes;  // classification and class id of each IndexNode
};

class reportXmlReaderC {
 public:
  explicit reportXmlReaderC(const QString& text) : xml_(text) { xml_.setNamespaceProcessing(false); }

  // The content of the document; false when it is malformed or its root is not Report.
  bool read(contentS& content) {
    if (!xml_.readNextStartElement() || xml_.qualifiedName() != reportTag) return false;
    forEachChild([&](const QString& name) {
      if (name == propertiesTag)
        readProperties(content);
      else if (name == variablesTag)
        readVariables(content);
      else if (name == resultSetTag)
        readResultSet(content);
      else if (name == indexNodeTag)
        readIndexNode(content);
      else
        xml_.skipCurrentElement();
    });
    while (!xml_.atEnd()) xml_.readNext();
    return !xml_.hasError();
  }

 private:
  // Calls visit with the name of each child element of the current element, in document order;
  // visit reads the child up to its end. Stops at the current element's end or at an error.
  template <class visitF>
  void forEachChild(visitF&& visit) {
    while (!xml_.atEnd()) {
      const QXmlStreamReader::TokenType token = xml_.readNext();
      if (token == QXmlStreamReader::EndElement) return;
      if (token == QXmlStreamReader::StartElement) visit(xml_.qualifiedName().toString());
    }
  }

  // Reads the current element to its end. Its text when it is a text element: the first thing
  // in it other than white space is text; the text is all text inside it. Nothing otherwise.
  std::optional<QString> readText() {
    QString text;
    bool decided = false;
    bool isText = false;
    for (int depth = 0; !xml_.atEnd();) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
          ++depth;
          decided = true;
          break;
        case QXmlStreamReader::EndElement:
          if (depth-- == 0) return isText ? std::optional<QString>(text) : std::nullopt;
          break;
        case QXmlStreamReader::Characters:
          if (!decided && (xml_.isCDATA() || !xml_.isWhitespace())) decided = isText = true;
          text += xml_.text();
          break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
          decided = true;
          break;
        default:
          break;
      }
    }
    return std::nullopt;
  }

  // Reads the current property element to its end. Its text when it is a text element (as
  // readText); a string list when the first thing in it other than white space is an Entry
  // element (the entries' texts, an entry without text empty; other children ignored); nothing
  // otherwise.
  std::optional<QVariant> readPropertyValue() {
    enum { undecided, text, list, other } kind = undecided;
    QString characters;
    QStringList entries;
    for (int depth = 0; !xml_.atEnd();) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
          if (depth == 0 && (kind == undecided || kind == list) && xml_.qualifiedName() == entryTag) {
            kind = list;
            entries << readText().value_or(QString());
            break;
          }
          if (kind == undecided) kind = other;
          ++depth;
          break;
        case QXmlStreamReader::EndElement:
          if (depth-- > 0) break;
          if (kind == text) return QVariant(characters);
          if (kind == list) return QVariant(entries);
          return std::nullopt;
        case QXmlStreamReader::Characters:
          if (kind == undecided && (xml_.isCDATA() || !xml_.isWhitespace())) kind = text;
          characters += xml_.text();
          break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
          if (kind == undecided) kind = other;
          break;
        default:
          break;
      }
    }
    return std::nullopt;
  }

  void readProperties(contentS& content) {
    forEachChild([&](const QString& name) {
      if (std::optional<QVariant> value = readPropertyValue()) content.properties.append({name, *value});
    });
  }

  void readVariables(contentS& content) {
    forEachChild([&](const QString& name) {
      if (name != variableTag) return xml_.skipCurrentElement();
      PString fields[4] = {PString(), PString(), PString(), defaultSource};  // name, caption, unit, source
      const QString* const names[4] = {&nameTag, &captionTag, &unitTag, &sourceTag};
      forEachChild([&](const QString& field) {
        const std::optional<QString> text = readText();
        for (int n = 0; n < 4; ++n)
          if (text && field == *names[n]) fields[n] = *text;
      });
      if (!fields[0].toQString().isEmpty())
        content.variables.append(ReportVariableC(fields[0], fields[1], fields[2], fields[3]));
    });
  }

  void readResultSet(contentS& content) {
    forEachChild([&](const QString& name) {
      if (name != itemTag) return xml_.skipCurrentElement();
      itemListT results;
      if (const itemP key = readItem(&results)) content.results.append({key, results});
    });
  }

  // One Item as a stored result; null when its LineId or SubLineId is no integer. With results,
  // the items of its Results children are read into them; without, Results are ignored.
  itemP readItem(itemListT* results) {
    QString type, classification, classId;
    int ids[2] = {-1, -1};  // a missing LineId or SubLineId reads as -1
    double distance = 0;
    bool valid = true;
    forEachChild([&](const QString& name) {
      if (name == resultsTag && results) {
        forEachChild([&](const QString& child) {
          if (child != itemTag) return xml_.skipCurrentElement();
          if (const itemP result = readItem(nullptr)) results->append(result);
        });
        return;
      }
      const std::optional<QString> text = readText();
      if (!text) return;
      if (name == typeTag) {
        type = *text;
      } else if (name == classificationTag) {
        classification = *text;
      } else if (name == classIdTag) {
        classId = *text;
      } else if (name == lineIdTag || name == subLineIdTag) {
        bool ok = false;
        const int id = text->toInt(&ok, 10);
        ids[name == lineIdTag ? 0 : 1] = id;
        valid = valid && ok;
      } else if (name == distanceTag) {
        bool ok = false;
        const double value = text->toDouble(&ok);
        distance = ok && std::isfinite(value) ? value : 0;
      }
    });
    if (!valid) return itemP();
    return itemP(
        new IndexTreeDisplayItemDelegateFactoryC(type, classification, classId, ids[0], ids[1], distance));
  }

  void readIndexNode(contentS& content) {
    QString classification, classId;
    forEachChild([&](const QString& name) {
      const std::optional<QString> text = readText();
      if (text && name == classificationTag) classification = *text;
      if (text && name == classIdTag) classId = *text;
    });
    content.indexNodes.append({classification, classId});
  }

  QXmlStreamReader xml_;
};

}  // namespace

bool ReportDataC::writeReportXml() const {
  for (auto name = properties_.keyBegin(); name != properties_.keyEnd(); ++name)
    if (!isElementName(*name)) return false;
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setCodec("UTF-8");
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(2);
  xml.writeStartDocument();
  xml.writeStartElement(reportTag);
  if (node_) {
    xml.writeStartElement(indexNodeTag);
    writeText(xml, classificationTag, node_->getClassification());
    writeText(xml, classIdTag, node_->getClassId());
    xml.writeEndElement();
  }
  xml.writeStartElement(propertiesTag);
  // A string list holds one Entry per entry: as one text, a list of two or more would be lost.
  for (auto property = properties_.constBegin(); property != properties_.constEnd(); ++property) {
    if (property.value().userType() != QMetaType::QStringList) {
      writeText(xml, property.key(), property.value().toString());
      continue;
    }
    xml.writeStartElement(property.key());
    for (const QString& entry : property.value().toStringList()) writeText(xml, entryTag, entry);
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeStartElement(variablesTag);
  for (const ReportVariableC& variable : variables_) {
    xml.writeStartElement(variableTag);
    writeText(xml, sourceTag, variable.getSource().toQString());
    writeText(xml, nameTag, variable.getName().toQString());
    writeText(xml, captionTag, variable.getCaption().toQString());
    writeText(xml, unitTag, variable.getUnit().toQString());
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeStartElement(resultSetTag);
  for (const ReportResultMapC::entryS& entry : results_) {
    xml.writeStartElement(itemTag);
    writeItem(xml, *entry.key);
    xml.writeStartElement(resultsTag);
    for (const itemP& result : entry.items) {
      xml.writeStartElement(itemTag);
      writeItem(xml, *result);
      xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  if (xml.hasError()) return false;
  // Written beside the file and put in its place when complete, so a failure leaves the file as
  // it was. Unbuffered, so that a short write (a full disk) shows in the count written.
  QSaveFile file(path_.toQString());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void ReportDataC::readReportXml() {
  QFile file(path_.toQString());
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  contentS content;
  if (!reportXmlReaderC(QString::fromUtf8(file.readAll())).read(content)) return;
  for (const auto& [name, value] : content.properties) properties_.insert(name, value);
  variables_ += content.variables;
  for (const auto& [key, items] : content.results) results_.add(key, items);
  for (const auto& [classification, classId] : content.indexNodes) {
    if (classification.isEmpty() || classId.isEmpty()) continue;
    if (IndexTreeNodeC* node = catalogNodeOf(classification, classId)) node_ = PRefPtr<IndexTreeNodeC>(node);
  }
}
