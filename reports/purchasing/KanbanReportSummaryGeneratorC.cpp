/*
 * Counts a kanban report's lines per catalog and gives the counts, with the supplier's name and
 * logo, to the page templates. createSummaryItem stores the counts as one QVariant on a new item;
 * at rendering, ResolveTag reads that value back from the line item it is given and writes it as
 * chart entries. The two meet only through the display key and the registered meta type. The
 * company tags leave the item aside and read properties of the report data.
 */
#include "purchasing/KanbanReportSummaryGeneratorC.h"

#include <QDir>
#include <QVariant>

#include "geomcore/IndexTreeC.h"
#include "geomcore/PStaticHtml.h"
#include "items/displayKeys.h"
#include "items/reportLines.h"
#include "manager/ReportDataC.h"
#include "manager/reportFolders.h"
#include "pages/reportTemplateObjects.h"
#include "purchasing/kanbanSuppliers.h"

namespace {

// Written by createSummaryItem and looked up by ResolveTag; with differing keys the chart tag
// would stay unresolved.
const char catalogsValue[] = "SUMMARY_CATALOGS";

int registerSummaryType() { return qRegisterMetaType<KanbanReportSummaryDataC>("KanbanReportSummaryDataC"); }

}  // namespace

KanbanReportSummaryGeneratorC::KanbanReportSummaryGeneratorC(ReportDataC* data) : data_(data) {
  static const int registered = registerSummaryType();
  (void)registered;
}

PRefPtr<IndexTreeDisplayItemI> KanbanReportSummaryGeneratorC::createSummaryItem(
    PRefPtr<IndexTreeDisplayItemI> root) {
  const PRefPtr<IndexTreeDisplayItemListC> groups = reportLinesOf(root);
  if (!groups) return PRefPtr<IndexTreeDisplayItemI>();

  KanbanReportSummaryDataC summary;
  for (int g = 0; g < groups->count(); ++g) {
    const PRefPtr<IndexTreeDisplayItemI> group = groups->getItem(g);
    const PRefPtr<IndexTreeDisplayItemListC> lines =
        group ? group->getChildList(IndexTreeDisplayItemI::childsAll) : PRefPtr<IndexTreeDisplayItemListC>();
    // The order of the tests matters: getItem(0) is asked only of a list with lines, and the
    // lookup below uses that item without a further test.
    if (!lines || lines->count() == 0 || !lines->getItem(0)) continue;
    const IndexTreeNodeC* catalog = IndexTreeC::instance()->findNode(
        lines->getItem(0)->getClassificationName().toQString(), IndexTreeC::searchByClassTreeName);
    if (catalog) summary.entries.append({catalog->getName(), lines->count()});
  }
  const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setDisplayValue(displayIndex(catalogsValue), QVariant::fromValue(summary));
  return PRefPtr<IndexTreeDisplayItemI>(item.operator->());
}

void KanbanReportSummaryGeneratorC::addUserObjects(PStaticHtml* engine, QList<PStaticUserObjBase*>& objects) {
  objects.append(new KanbanReportSummaryValueResolverC(data_, engine));
}

KanbanReportSummaryValueResolverC::KanbanReportSummaryValueResolverC(ReportDataC* data,
                                                                     PStaticHtmlBase* engine)
    : PStaticUserObjBase(engine), data_(data) {
  objType_ = 4;
}

QString KanbanReportSummaryValueResolverC::scriptString(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '"':
        out += QLatin1String("\\\"");
        break;
      case '\'':
        out += QLatin1String("\\'");
        break;
      // Without this case a name ending in a backslash would escape the closing quote of its
      // label.
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      default:
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x2028 || c.unicode() == 0x2029 ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&'))
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  return out;
}

int KanbanReportSummaryValueResolverC::ResolveTag(const PStaticItemT&, const PStaticItemT& line,
                                                  const PString& tag, PString& result) {
  if (engine_->CompareKey(tag, "kanban_chart")) {
    PStringList params;
    engine_->GetKeyParams(tag, params);
    if (params.isEmpty() || !line || params.first().toQString().toLower() != QLatin1String("data")) return 0;
    const QVariant value = line->getValue(displayIndex(catalogsValue));
    // A value of an unrelated type would be read as a default-constructed summary and look like a
    // report without catalogs; the type test leaves the tag unresolved instead.
    if (!value.isValid() || value.userType() != qMetaTypeId<KanbanReportSummaryDataC>()) return 0;
    QString text;
    // The two-string form of arg fills both places in one pass, so a catalog name that holds %2
    // stays as it is. Bolts with 12 lines gives { label: "Bolts",  data: 12}, with the comma.
    for (const KanbanSummaryEntry& entry : value.value<KanbanReportSummaryDataC>().entries)
      text += QStringLiteral("{ label: \"%1\",  data: %2},")
                  .arg(scriptString(entry.catalogName), QString::number(entry.lineCount));
    // A summary without entries leaves the text empty, and the tag still resolves.
    if (text.endsWith(QLatin1Char(','))) text.chop(1);
    result = text;
    markResultAsMarkup();
    return 1;
  }
  if (engine_->CompareKey(tag, "company_name")) {
    result = data_ ? data_->getProperty("Company").toString() : QString();
    return 1;
  }
  if (engine_->CompareKey(tag, "company_logo")) {
    const QString logo = data_ ? data_->getProperty("CompanyLogo").toString() : QString();
    // A plain name keeps the logo a file of the suppliers' folder.
    if (!isPlainFileName(logo) || !copyOnce(engine_, QDir(kanbanSuppliersFolder()).filePath(logo), logo))
      return 0;
    result = logo;
    return 1;
  }
  return 0;
}
