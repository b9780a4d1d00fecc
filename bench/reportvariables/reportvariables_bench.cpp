// Three custom variables (a table value in another unit, an ERP field, the cost mock-up price)
// for every line of a report of 1,000 and 10,000 lines, ten lines of each project's table of 100
// (a standard part's table holds sizes the report does not use), by one resolver set per run ("resolverSet")
// beside the form that reads the project's table and makes the ERP data provider for every value
// ("everyValue"). "vs_every" (at 10,000 at most 0.2), "growth" (10 times the lines: at most 12) and
// "tableReads" (the table files one run of a set reads: one per project).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QuilCore/loader/mzComObjPtr.h"
#include "benchRatio.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/QuilTab.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcore/prxLinkDbIfaceC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "variables/CostMockupVariableResolverC.h"
#include "variables/ErpVariableResolverC.h"
#include "variables/QuilTabVariableResolverC.h"
#include "variables/VariableResolverSetC.h"

namespace {

using itemP = PRefPtr<IndexTreeDisplayItemI>;

constexpr int linesPerProject = 10;  // report lines
constexpr int tableLines = 100;      // every tenth of them in the report
constexpr int mostLines = 10000;
const char* const variables[] = {"quiltab.LENGTH", "erp.PRICE", "costmockup.price"};
const PString unit(QStringLiteral("cm"));

QTemporaryDir* catalogFolder = nullptr;

// The line id of report line n of a project: every tenth line of the table.
int lineIdOf(int n) { return (n + 1) * tableLines / linesPerProject; }

// The table every project has: lines of a length in mm.
QByteArray tableText() {
  QByteArray text = "QUILTAB( VAR( NAME(\"LENGTH\") UNIT(\"mm\") ) VAR( NAME(\"STATE\") )\n";
  for (int line = 1; line <= tableLines; ++line)
    text += QString("  LINE( ID(%1 0) VALUES(\"%2\" \"A\") )\n").arg(line).arg(line * 5).toUtf8();
  return text + ")\n";
}

// Projects "cat/Gen/P<n>" with that table and an ERP price for each line of the report.
QByteArray catalogText() {
  const int projects = mostLines / linesPerProject;
  QByteArray erp = "  ERPLINK( FIELD( NAME(\"PRICE\") )\n";
  QByteArray parts = "  CATALOG( NAME(\"Gen\") CLASSIFICATION(\"GEN\")\n";
  for (int p = 0; p < projects; ++p) {
    parts += QString("    PROJECT( NAME(\"P%1\") DATA(\"parts/P%1.stl\") QUILTAB(\"lengths.tab\") )\n")
                 .arg(p)
                 .toUtf8();
    for (int line = 1; line <= linesPerProject; ++line)
      erp += QString("    VALUE( PART(\"cat/Gen/P%1\") LINE(%2 0) FIELD(\"PRICE\") TEXT(\"EUR %3.50\") )\n")
                 .arg(p)
                 .arg(lineIdOf(line - 1))
                 .arg(p % 90 + line)
                 .toUtf8();
  }
  return "CATROOT( NAME(\"cat\")\n" + erp + "  )\n" + parts + "  ) )\n";
}

// The report lines: ten of each of the first lines / 10 projects.
std::vector<itemP> reportLines(int64_t lines) {
  std::vector<itemP> items;
  for (int64_t n = 0; n < lines; ++n) {
    const QString path = QString("cat/Gen/P%1").arg(n / linesPerProject);
    const itemP item(new IndexTreeDisplayItemC(IndexTreeC::instance()->findNode(path)));
    item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(lineIdOf(int(n % linesPerProject))));
    item->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(0));
    items.push_back(item);
  }
  return items;
}

ReportDataC& reportData() {
  static ReportDataC data;
  data.setProperty(QStringLiteral("PriceVariable"), QStringLiteral("PRICE"));
  return data;
}

// A value as the set gives it, with the table read and the provider made for this value alone.
PString everyValue(const itemP& item, const QString& fullName) {
  const int dot = fullName.indexOf('.');
  const QString source = fullName.left(dot);
  const PString name(fullName.mid(dot + 1));
  if (source == QLatin1String("quiltab")) {
    QuilTab table;
    if (!table.ReadByProject(item->getResolvedPath(), false, true)) return PString();
    return QuilTabVariableResolverC::valueOf(table, *item, name, unit);
  }
  if (source == QLatin1String("erp")) {
    const mzComObjPtrT<prxLinkDbIfaceC> link = IndexTreeC::instance()->getLinkDbIface();
    ErpDataProviderC provider(link->getMainModule(), link->getTableModule());
    const PRefPtr<IndexTreeDisplayItemListC> list(new IndexTreeDisplayItemListC);
    list->addItem(item);
    provider.provideErpData(list, true);
    return ErpVariableResolverC::fieldValue(*item, name);
  }
  return CostMockupVariableResolverC::priceOf(everyValue(item, QStringLiteral("erp.PRICE")));
}

void everyValueForm(benchmark::State& state) {
  const std::vector<itemP> items = reportLines(state.range(0));
  for (auto _ : state)
    for (const itemP& item : items)
      for (const char* variable : variables) benchmark::DoNotOptimize(everyValue(item, QString(variable)));
}

void resolverSet(benchmark::State& state) {
  const std::vector<itemP> items = reportLines(state.range(0));
  const long long readsBefore = geomcoreQuilTabReads();
  for (auto _ : state) {
    VariableResolverSetC set(&reportData());
    for (const itemP& item : items)
      for (const char* variable : variables)
        benchmark::DoNotOptimize(set.resolve(item, PString(variable), unit));
  }
  state.counters["tableReads"] = double(geomcoreQuilTabReads() - readsBefore) / double(state.iterations());
}

BENCHMARK(everyValueForm)->Name("everyValue")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(resolverSet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "%s cannot be written\n", qUtf8Printable(path));
    std::exit(1);
  }
}

// The process's catalog, read from files in a folder that lives as long as the program; the two
// forms checked to give the same values.
void setup() {
  catalogFolder = new QTemporaryDir;
  const QDir folder(catalogFolder->path());
  writeFile(folder.filePath("lengths.tab"), tableText());
  writeFile(folder.filePath("generated.catalog"), catalogText());
  geomcoreSetCatalogFixture(QFile::encodeName(folder.filePath("generated.catalog")).constData());
  if (!IndexTreeC::instance()->getRoot()) {
    std::fprintf(stderr, "the generated catalog is refused: %s\n",
                 IndexTreeC::instance()->getMessage().c_str());
    std::exit(1);
  }
  VariableResolverSetC set(&reportData());
  for (const itemP& item : reportLines(2 * linesPerProject))
    for (const char* variable : variables) {
      const QString bySet = set.resolve(item, PString(variable), unit).toQString();
      const QString byValue = everyValue(item, QString(variable)).toQString();
      if (bySet != byValue || bySet.isEmpty()) {
        std::fprintf(stderr, "%s: the set gives \"%s\", every value's form \"%s\"\n", variable,
                     qUtf8Printable(bySet), qUtf8Printable(byValue));
        std::exit(1);
      }
    }
  benchratio::compareAt("resolverSet", "everyValue", {1000, 10000}, "vs_every");
  benchratio::growth("resolverSet", {1000, 10000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
