// addReport and getReports over stores of 500 and 5,000 reports beside a plain read and write of
// the same "reports.cfg" with the core's configuration class, the floor of every store operation,
// which opens the file afresh: "vs_floor" (at most 3) and "growth" (10 times the reports: at most
// 12). The store lies in a temporary $TAVORIN_USER.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "benchRatio.h"
#include "manager/ReportManagerC.h"
#include "quilcore/PConfig.h"

namespace {

const PString classId("MakeOrBuy");

// A store of that many reports of one class, as addReport leaves it (a folder per report, the
// three lists and the last number), and its "reports.cfg" as written.
struct storeS {
  std::unique_ptr<QTemporaryDir> user;
  QByteArray config;
};

QString configPath() { return ReportManagerC().getConfigPath().toQString(); }

const storeS& storeOf(int64_t reports) {
  static std::map<int64_t, storeS> made;
  storeS& store = made[reports];
  if (!store.user) {
    store.user = std::make_unique<QTemporaryDir>();
    setenv("TAVORIN_USER", store.user->path().toLocal8Bit().constData(), 1);
    ReportManagerC manager;
    PStringList names;
    PStringList paths;
    PStringList indexPaths;
    for (int64_t i = 1; i <= reports; ++i) {
      names.append(QString("Pumpen Halle %1").arg(i % 37));
      paths.append(QString("%1_Pumpen Halle %2").arg(i).arg(i % 37));
      indexPaths.append(QString("GEN/F%1/P%2").arg(i / 100).arg(i));
      if (!QDir().mkpath(manager.getGlobalPath(classId, paths.last()).toQString())) abort();
    }
    PConfig config(manager.getConfigPath(), false);
    config.SetNumberedKeyValues("Name", classId, names, -1);
    config.SetNumberedKeyValues("Path", classId, paths, -1);
    config.SetNumberedKeyValues("IndexPath", classId, indexPaths, -1);
    config.setItemValue("LastIndex", "ReportManagerSettings", QString::number(reports));
    if (!config.WriteConfigFile()) abort();
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly)) abort();
    store.config = file.readAll();
  }
  setenv("TAVORIN_USER", store.user->path().toLocal8Bit().constData(), 1);
  return store;
}

// The store as it was made: its file, and no report folder beyond its reports.
void restore(const storeS& store, const QString& added) {
  QFile file(configPath());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(store.config) != store.config.size())
    abort();
  file.close();
  if (!added.isEmpty())
    (void)QDir(ReportManagerC().getGlobalPath(classId, added).toQString()).removeRecursively();
}

void configReadWrite(benchmark::State& state) {
  const storeS& store = storeOf(state.range(0));
  const PString path = configPath();
  for (auto _ : state) {
    PConfig config(path, true);
    benchmark::DoNotOptimize(config.WriteConfigFile());
  }
  restore(store, {});
}

void addReport(benchmark::State& state) {
  const storeS& store = storeOf(state.range(0));
  ReportManagerC manager;
  for (auto _ : state) {
    ReportDescriptor descriptor(classId);
    descriptor.name = "Neue Pumpen";
    descriptor.indexPath = "GEN/F1/P1";
    if (!manager.addReport(classId, descriptor)) state.SkipWithError("addReport failed");
    state.PauseTiming();
    restore(store, descriptor.path.toQString());
    state.ResumeTiming();
  }
}

void getReports(benchmark::State& state) {
  storeOf(state.range(0));
  ReportManagerC manager;
  for (auto _ : state) {
    const QList<ReportDescriptor> reports = manager.getReports(classId);
    if (reports.size() != state.range(0)) state.SkipWithError("reports missing");
    benchmark::DoNotOptimize(reports.size());
  }
}

BENCHMARK(configReadWrite)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(addReport)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(getReports)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void ratios() {
  for (const char* subject : {"addReport", "getReports"}) {
    benchratio::compareAt(subject, "configReadWrite", {500, 5000}, "vs_floor");
    benchratio::growth(subject, {500, 5000});
  }
}

}  // namespace

QUIL_BENCHMARK_MAIN(ratios)
