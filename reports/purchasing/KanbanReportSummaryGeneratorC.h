// The kanban report's summary and page tags: the summary counts the report's result lines per
// catalog (one group of lines per catalog classification), and the tag object gives them as chart
// data ("kanban_chart data") and fills in the supplier's name and logo ("company_name",
// "company_logo") on the summary and content pages. Made again for every rendering, also of a
// stored report. GUI thread.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <cstdint>

#include "geomcore/PStaticHtmlBase.h"
#include "manager/ReportGeneratorI.h"

class ReportDataC;

// One catalog of the summary: its name and the number of its result lines.
struct KanbanSummaryEntry {
  QString catalogName;
  int32_t lineCount = 0;
};

// The catalogs of the summary in the order of the report's groups; the value "SUMMARY_CATALOGS"
// of the summary item, a meta type of the name "KanbanReportSummaryDataC".
struct KanbanReportSummaryDataC {
  QList<KanbanSummaryEntry> entries;
};

Q_DECLARE_METATYPE(KanbanReportSummaryDataC)

class KanbanReportSummaryGeneratorC : public SummaryGeneratorI {
 public:
  // The report's data (not owned) gives the supplier's name and logo to the tag object.
  explicit KanbanReportSummaryGeneratorC(ReportDataC* data);

  // A new item whose value "SUMMARY_CATALOGS" lists, per group of the root with lines, the name
  // of the catalog of its first line's classification (the catalog of that class tree name) and
  // its number of lines; a group without lines or whose catalog is not found has no entry. Null
  // when the root has no child list.
  PRefPtr<IndexTreeDisplayItemI> createSummaryItem(PRefPtr<IndexTreeDisplayItemI> root) override;
  // Appends a KanbanReportSummaryValueResolverC of the report data and the engine.
  void addUserObjects(PStaticHtml* engine, QList<PStaticUserObjBase*>& objects) override;
  int getStepCount() const override { return 0; }

 private:
  ReportDataC* data_;
};

// The kanban tags:
// - "kanban_chart data" (the parameter in any case): the line item's "SUMMARY_CATALOGS" as the
//   entries of a script array, "{ label: \"name\",  data: count}," each, the last comma left out;
//   each name is written as the content of a script string (quotes, backslashes, line breaks and
//   "<" escaped), so the result is markup for a script element. Unresolved without the parameter
//   or the value.
// - "company_name": the report property "Company" (empty when missing).
// - "company_logo": the report property "CompanyLogo", a file name in the suppliers' folder,
//   copied into the pages' pictures folder unless it is there already. Unresolved when the name is
//   no plain file name (a path, "." or ".."), the file is missing, or the engine has no pictures
//   folder.
class KanbanReportSummaryValueResolverC : public PStaticUserObjBase {
 public:
  // The report's data is not owned and may be null.
  KanbanReportSummaryValueResolverC(ReportDataC* data, PStaticHtmlBase* engine);
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

  // The text as the content of a double-quoted script string: '"', '\'' and '\\' escaped, line
  // breaks and other control characters (and the script line separators U+2028, U+2029) as their
  // letter escapes or \uXXXX, and every "<", ">" and "&" as \u003c, \u003e, \u0026, so that no
  // "</script>" or "<!--" ends or changes the script element around it.
  static QString scriptString(const QString& text);

 private:
  ReportDataC* data_;
};
