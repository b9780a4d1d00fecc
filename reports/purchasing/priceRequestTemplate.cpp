// The reading of the price request mail template, apart so that its fuzz target needs nothing else.
#include <QDomDocument>
#include <QDomElement>

#include "purchasing/PriceRequestMailC.h"

namespace {

// The character data of the element's first child; empty when that is no text (an element, a
// comment).
QString firstText(const QDomElement& element) {
  const QDomNode first = element.firstChild();
  // A character data section is a text node too (but not "character data" to the DOM's casts).
  return first.isText() ? first.toText().data() : QString();
}

}  // namespace

PriceRequestMailC::templateS PriceRequestMailC::readTemplate(const QByteArray& xml) {
  templateS mail;
  QDomDocument document;
  if (!document.setContent(xml, false)) return mail;
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("email")) return mail;
  for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
    const QDomElement element = child.toElement();
    if (element.isNull()) continue;
    if (element.tagName() == QLatin1String("subject")) {
      mail.subject = firstText(element);
    } else if (element.tagName() == QLatin1String("body")) {
      mail.lines.clear();
      for (const QString& line :
           firstText(element).replace(QLatin1String("\r\n"), QLatin1String("\n")).split('\n'))
        mail.lines.append(PString(line));
    }
  }
  return mail;
}
