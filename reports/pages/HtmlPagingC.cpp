#include "pages/HtmlPagingC.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "geomcore/IndexTreeC.h"
#include "geomcore/prxLinkDbIfaceC.h"
#include "manager/ReportDataC.h"
#include "manager/ReportManagerC.h"
#include "manager/reportFolders.h"
#include "pages/ProjectNamePathHtmlC.h"
#include "pages/reportTemplateObjects.h"
#include "quilcore/PConfig.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"
#include "quilcore/PProgress.h"
#include "variables/VariableResolverSetC.h"

namespace {

// The lines of one print page; a print file holds whole pages.
constexpr int printPageLines = 50;
constexpr int defaultPrintFileLines = 250;

reportGeneratorSourceF& generatorSource() {
  static reportGeneratorSourceF source;
  return source;
}

QString joined(const QString& folder, const QString& name) {
  return PPathName::MergeDirAndFile(folder, name).toQString();
}

// Whole units of size for count, a remainder counting as one more.
int unitsFor(int count, int size) { return count / size + (count % size != 0 ? 1 : 0); }

// The text for element text and quoted attributes, every markup character escaped ("<br />" too).
QString escapedText(const QString& text) {
  return text.toHtmlEscaped().replace('\'', QLatin1String("&#39;"));
}

// The template objects every report page gets, in their order; the engine owns them.
void addPageObjects(PStaticHtmlBase& engine, ReportDataC* data, VariableResolverSetC* resolvers) {
  engine.AddUserObject(new SubdirsLoopC(&engine));
  engine.AddUserObject(new SourcesLoopC(&engine));
  engine.AddUserObject(new LinesLoopC(&engine));
  engine.AddUserObject(new DistanceFieldC(&engine));
  engine.AddUserObject(new CommonReportTagsC(&engine));
  engine.AddUserObject(new BitmapConditionLoopC(&engine));
  engine.AddUserObject(new RgbFieldC(&engine));
  engine.AddUserObject(new VariableLoopC(&engine, data));
  engine.AddUserObject(new VariableFieldC(resolvers, &engine));
}

void addObjects(PStaticHtmlBase& engine, const QList<PStaticUserObjBase*>& objects) {
  for (PStaticUserObjBase* object : objects) engine.AddUserObject(object);
}

// The variables of the whole report: its flags, name, counts, ERP state and search locations.
void setReportVariables(PStaticHtmlBase& engine, const ReportDataC& data, bool searchLines,
                        bool searchSourceLines, bool print) {
  const PString yes("yes");
  if (searchLines) engine.AddDefaultKeyValue("SearchLines", yes);
  if (searchSourceLines) engine.AddDefaultKeyValue("SearchSourceLines", yes);
  if (print) engine.AddDefaultKeyValue("ForPrinting", yes);
  engine.AddDefaultKeyValue("ReportName", data.getProperty("name").toString());
  engine.AddDefaultKeyValue("SearchSource", data.getProperty("SearchSource").toString());
  const QVariant fileSystem = data.getProperty("FileSystemSearch");
  if (fileSystem.isValid() && fileSystem.toBool()) engine.AddDefaultKeyValue("FileSystemSearch", yes);
  const QVariant searched = data.getProperty("SearchedParts");
  const QVariant withMatches = data.getProperty("PartsWithMatches");
  if (searched.isValid() && withMatches.isValid()) {
    engine.AddDefaultKeyValue("SearchedParts", searched.toString());
    engine.AddDefaultKeyValue("PartsWithMatches", withMatches.toString());
    // In whole numbers, so that 29 of 100 are 29 % (in doubles 0.29 × 100 falls just below 29).
    const qint64 parts = searched.toInt();
    if (parts != 0)
      engine.AddDefaultKeyValue("MatchesPercent", QString::number(withMatches.toInt() * qint64(100) / parts));
  }
  const mzComObjPtrT<prxLinkDbIfaceC> link = IndexTreeC::instance()->getLinkDbIface();
  const bool erp = link && link->getErpEnabled() && link->getLoginValid();
  engine.AddDefaultKeyValue("ERP", erp ? "1" : "0");
  // The entries are the user's texts: escaped before the line breaks between them are added.
  QString locations;
  const QStringList entries = data.getProperty("SearchLocation").toStringList();
  for (int i = 0; i < entries.size(); ++i) {
    if (i > 0) locations += QLatin1String("<br />\n");
    locations += escapedText(entries[i]) + QLatin1Char('\n');
  }
  engine.AddDefaultMarkupValue("SearchLocation", locations);
}

// The lines of one print file: "ItemsPerFile" of "reports.cfg", at least one page.
int printFileLines() {
  ReportManagerC manager;
  const PRefPtr<PConfig> config = PConfigCache::getGlobalCache().getConfig(manager.getConfigPath());
  const int configured =
      config ? config->getItemValue("ItemsPerFile", "Printing", QString::number(defaultPrintFileLines))
                   .toQString()
                   .trimmed()
                   .toInt()
             : defaultPrintFileLines;
  return std::max(printPageLines, configured);
}

}  // namespace

// The summary pages' interface lives with the page writer, which expands them.
void SummaryGeneratorI::addUserObjects(PStaticHtml*, QList<PStaticUserObjBase*>&) {}

SummaryGeneratorI::~SummaryGeneratorI() = default;

void setReportGeneratorSource(reportGeneratorSourceF source) { generatorSource() = std::move(source); }

PRefPtr<ReportGeneratorI> reportGeneratorOf(const PString& reportClass) {
  if (generatorSource()) return generatorSource()(reportClass);
  ReportManagerC manager;
  return manager.getReportGenerator(reportClass);
}

PString HtmlPagingC::writeHtmlReport(const PString& reportFolder,
                                     const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& root,
                                     const PString& reportClass, bool searchLines, bool searchSourceLines,
                                     AssemblyDistributor* distributor, ReportDataC* reportData) {
  if (!root) return PString();
  ReportDataC none;
  ReportDataC* data = reportData ? reportData : &none;
  const QString folder = reportFolder.toQString();
  const PStaticItemT rootItem(root.operator->());

  // The resolver set outlives the engine, whose objects use it.
  VariableResolverSetC resolvers(data);
  ProjectNamePathHtmlC engine(distributor);
  addPageObjects(engine, data, &resolvers);
  const bool print = itemsPerFile_ == printRendering;
  setReportVariables(engine, *data, searchLines, searchSourceLines, print);
  engine.SetBaseDest(joined(folder, "pics"));

  const PRefPtr<ReportGeneratorI> generator = reportGeneratorOf(reportClass);
  if (!generator) return PString();
  if (auto* controller = dynamic_cast<HtmlReportControllerI*>(generator.data())) {
    QList<PStaticUserObjBase*> objects;
    controller->addUserObjects(data, &engine, objects);
    addObjects(engine, objects);
  }

  const QString templates =
      PString(QStringLiteral("$TAVORIN_SETUP/htmltemplates/reports/") + reportClass.toQString())
          .resolved()
          .toQString();
  if (!QFileInfo(templates).isDir()) {
    PMessage::Show(
        PString::translate("Die zum Generieren des Reports benötigte Vorlage konnte unter %1 nicht "
                           "gefunden werden!",
                           "reportkit")
            .toQString()
            .arg(templates));
    return PString();
  }

  // The template set travels with the report; the templates copied into a new "html" go again.
  const QString html = joined(folder, "html");
  const bool hadHtml = QFileInfo::exists(html);
  (void)copyDirectoryRecursive(templates, folder);
  (void)QDir().mkpath(html);
  if (!hadHtml) (void)removeDirectoryRecursive(html, false);

  // The index, header and summary pages see every line, whatever window an earlier rendering left.
  root->setRange(0, 0);
  PString page;
  engine.MakeHtmlPage(joined(templates, "index.html"), page, rootItem, rootItem, false);
  // A page that does not reach its file whole (a full disk) fails the rendering.
  bool written =
      writeUtf8TextFile(joined(folder, print ? "index_print.html" : "index.html"), page.toQString(), false);
  page = PString();
  engine.MakeHtmlPage(joined(templates, "html/header.html"), page, rootItem, rootItem, false);
  written &=
      writeUtf8TextFile(joined(html, print ? "header_print.html" : "header.html"), page.toQString(), false);
  page = PString();

  const QString summaryTemplate = joined(templates, print ? "html/SummaryInc.html" : "html/summary.html");
  QString summaryText;
  std::unique_ptr<PProgress> progress;
  auto* provider = dynamic_cast<SummaryGeneratorProviderI*>(generator.data());
  if (provider && QFileInfo::exists(summaryTemplate)) {
    const std::unique_ptr<SummaryGeneratorI> summary(provider->createSummaryGenerator(data));
    if (summary) {
      const PStaticItemT item = summary->createSummaryItem(rootItem);
      QList<PStaticUserObjBase*> objects;
      summary->addUserObjects(&engine, objects);
      addObjects(engine, objects);
      if (item) {
        progress = std::make_unique<PProgress>(0, summary->getStepCount() + itemCount_, 1, false);
        engine.setProgress(progress.get());
        engine.MakeHtmlPage(summaryTemplate, page, item, item, false);
        if (print)
          summaryText = page.toQString();
        else
          written &= writeUtf8TextFile(joined(html, "summary.html"), page.toQString(), false);
        page = PString();
      }
    }
  }
  if (!progress) {
    progress = std::make_unique<PProgress>(0, itemCount_, 1, false);
    engine.setProgress(progress.get());
  }

  const QString pageTemplate = joined(templates, print ? "html/print.html" : "html/0_sorted.html");
  const int lines = root->countAllChildren();
  const int perPage = print ? printPageLines : std::max(1, itemsPerFile_);
  // A print file holds whole pages: its size is taken in pages, so that the file count is the
  // number of files written.
  const int pagesPerFile = print ? printFileLines() / printPageLines : 1;
  const int fileLines = pagesPerFile * printPageLines;
  const int pageCount = unitsFor(lines, perPage);
  if (print) engine.AddDefaultKeyValue("FileCount", QString::number(unitsFor(pageCount, pagesPerFile)));
  engine.AddDefaultKeyValue("PageCount", QString::number(pageCount));

  int fileNumber = 1;
  int inFile = 0;
  for (int p = 0; p < pageCount; ++p) {
    const qint64 first = qint64(p) * perPage;
    engine.AddDefaultKeyValue("SkipHeader", p == 0 ? "" : "yes");
    engine.AddDefaultKeyValue("SkipFooter", p == pageCount - 1 ? "" : "yes");
    engine.AddDefaultKeyValue("FileNumber", QString::number(fileNumber));
    root->setRange(int(first), int(std::min<qint64>(first + perPage, printRendering)));
    page = PString();
    engine.AddDefaultKeyValue("CurrentPage", QString::number(p));
    // The number the page's header shows the reader: page 1 of 1, not 0 of 1.
    engine.AddDefaultKeyValue("PageNumber", QString::number(p + 1));
    QString file;
    bool append = false;
    if (!print) {
      file = QStringLiteral("%1_sorted.html").arg(p);
    } else {
      if (inFile + perPage > fileLines) {
        engine.AddDefaultKeyValue("FileNumber", QString::number(++fileNumber));
        engine.AddDefaultKeyValue("ApplyPageHeader", "1");
        inFile = perPage;
      } else {
        engine.AddDefaultKeyValue("ApplyPageHeader", "0");
        // The rendering's first page starts its file: nothing of an earlier rendering stays.
        append = p > 0;
        inFile += perPage;
      }
      file = QStringLiteral("content%1.html").arg(fileNumber - 1);
    }
    engine.MakeHtmlPage(pageTemplate, page, rootItem, rootItem, false);
    written &= writeUtf8TextFile(joined(html, file),
                                 page.toQString().replace(QLatin1String("$$SUMMARY$$"), summaryText), append);
  }
  if (!written) return PString();
  return PString(joined(folder, print ? "index_print.html" : "index.html"));
}
