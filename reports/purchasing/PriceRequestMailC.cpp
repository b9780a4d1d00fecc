/*
 * Composes the subject and body of one price request mail. The constructor loads the template and
 * the text table once; getSubject then fills the user's details into the subject, and getBody
 * expands the template lines over the parts. Neither changes the object's own fields, but getBody
 * moves the shared part items under a temporary root while it runs, so nothing else may rely on
 * their parents during that time.
 */
#include "purchasing/PriceRequestMailC.h"

#include <QFile>
#include <QFileInfo>

#include "geomcore/PStaticHtmlBase.h"
#include "manager/reportkitTexts.h"
#include "pages/reportTemplateObjects.h"
#include "purchasing/PriceRequestValueEvaluatorC.h"

namespace {

const char mailTemplatePath[] = "$TAVORIN_SETUP/htmltemplates/reports/mail_request_for_prices.xml";
const char textTablePath[] = "$TAVORIN_SETUP/htmltemplates/htmltemplates.def";
const char subjectSection[] = "request_for_prices_subject";

}  // namespace

PriceRequestMailC::PriceRequestMailC(const QList<PRefPtr<IndexTreeDisplayItemI>>& parts,
                                     const QMap<QString, QString>& userInformation, const PString& language)
    : parts_(parts), userInformation_(userInformation), language_(language) {
  QFile file(PString(mailTemplatePath).resolved().toQString());
  // A template that cannot be opened is read as empty bytes and does not end the constructor, so
  // the text table can still supply a subject.
  const templateS mail = readTemplate(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
  subject_ = mail.subject;
  lines_ = mail.lines;

  const PString table = PString(textTablePath).resolved();
  // Both early returns keep the template's subject and leave texts_ null, and getBody passes it on
  // like that.
  if (!QFileInfo(table.toQString()).isFile()) return;
  texts_ = PConfigCache::getGlobalCache().getConfig(table);
  if (texts_.isNull()) return;
  const PString subject = PriceRequestValueEvaluatorC::text(*texts_, subjectSection, language_);
  if (!subject.toQString().isEmpty()) subject_ = subject;
}

// With the field city = Ulm, "Re {x} {city}" becomes "Re {x} Ulm": x is no field, so its brace is
// copied as text and the scan goes on right behind it.
PString PriceRequestMailC::getSubject() const {
  // One pass over the subject, so a value that holds a key in braces is not replaced again.
  const QString subject = subject_.toQString();
  QString out;
  int at = 0;
  while (at < subject.size()) {
    const int open = subject.indexOf(QLatin1Char('{'), at);
    const int close = open < 0 ? -1 : subject.indexOf(QLatin1Char('}'), open + 1);
    // Without a complete pair of braces the rest is plain text, appended after the loop.
    if (close < 0) break;
    const auto field = userInformation_.constFind(subject.mid(open + 1, close - open - 1));
    if (field == userInformation_.constEnd()) {
      // Not a field: the brace is text; a key may start at the next one.
      out += subject.mid(at, open + 1 - at);
      at = open + 1;
      continue;
    }
    out += subject.mid(at, open - at) + mailHeaderLine(field.value());
    at = close + 1;
  }
  out += subject.mid(at);
  return PString(out);
}

PString PriceRequestMailC::getBody() const {
  PStaticHtmlBase engine;
  engine.AddUserObject(new LinesLoopC(&engine));
  engine.AddUserObject(new CommonReportTagsC(&engine));
  engine.AddUserObject(new PriceRequestValueEvaluatorC(&engine, userInformation_, texts_, language_));

  // The parts go under a root for the expansion and back to their own parents after it.
  const PRefPtr<IndexTreeDisplayItemCustomC> root(new IndexTreeDisplayItemCustomC);
  QList<PRefPtr<IndexTreeDisplayItemI>> parents;
  for (const PRefPtr<IndexTreeDisplayItemI>& part : parts_) {
    if (part.isNull()) continue;
    // The parent has to be noted before addChild puts the part under the root.
    parents.append(part->getParent());
    root->addChild(part);
  }
  PString body;
  const PStaticItemT item(root.data());
  engine.MakeHtmlPage(item, item, lines_, 0, int(lines_.size()), body);
  int n = 0;
  // Null parts are skipped in both loops, which keeps n in step: for a part, a null and a part,
  // parents holds two entries and the last part takes parents[1].
  for (const PRefPtr<IndexTreeDisplayItemI>& part : parts_)
    if (!part.isNull()) part->setParent(parents[n++]);
  return body;
}
