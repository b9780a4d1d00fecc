// The duplicate-parts report's search (the sources of a folder collected and each searched in the
// geometric index, the duplicate groups made) over generated catalogs of 10,000 and 100,000 parts,
// one part in ten with a near duplicate, beside a naive search at 10,000 that compares every part
// with every other by the same distance; and the whole report at 100,000 parts (createReport:
// the search, the store, Report.xml and both renderings).
// "vs_naive" at 10,000: at most 0.1; "growth" of the search: at most 15 (n log n, not n squared).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "benchRatio.h"
#include "duplicates/DuplicateFinderC.h"
#include "duplicates/DuplicateSearchC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"

namespace {

constexpr int components = 3;  // of the contour; with the holes every sample has four numbers
// Random parts are kept more than one percent apart (partNumbers); the near duplicates are within it.
constexpr int threshold = 99;
constexpr int maxResults = 10;

// A part's numbers as the index compares them: each divided by its algorithm's range.
std::vector<double> normalised(const std::vector<double>& v) {
  std::vector<double> n;
  for (int c = 0; c < components; ++c) n.push_back(v[static_cast<size_t>(c)] / 100);
  n.push_back(v.back() / 20);
  return n;
}

// The parts' numbers: random, and every tenth part a copy of the one before with one number moved.
// A random part that would come within the threshold of an earlier one is drawn again, so that
// the near duplicates are the only ones at every size (with four numbers, one random part in
// seven has a chance neighbour at 100,000 parts, which would make the matches grow with the
// square of the parts).
std::vector<std::vector<double>> partNumbers(int parts) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> contour(0, 100), holes(0, 20);
  // The parts placed so far in cells of the normalised space as wide as the largest summed
  // difference refused: a part's near neighbours lie in its own cell or the next in each direction.
  constexpr double apart = 4 * (1 - (threshold - 1) / 100.0);  // the threshold's sum with a margin
  constexpr int cellsPerAxis = static_cast<int>(1 / apart) + 1;
  std::unordered_map<int, std::vector<int>> placed;
  const auto cellOf = [&](const std::vector<double>& n, const int* shift) {
    int key = 0;
    for (size_t k = 0; k < n.size(); ++k) {
      const int at = std::clamp(static_cast<int>(n[k] / apart), 0, cellsPerAxis - 1) + (shift ? shift[k] : 0);
      if (at < 0 || at >= cellsPerAxis) return -1;
      key = key * cellsPerAxis + at;
    }
    return key;
  };
  std::vector<std::vector<double>> numbers(static_cast<size_t>(parts)), scaled(static_cast<size_t>(parts));
  const auto near = [&](const std::vector<double>& n) {
    int shift[components + 1];
    for (int code = 0; code < 81; ++code) {  // 3 to the power of the four numbers
      for (int k = 0, rest = code; k <= components; ++k, rest /= 3) shift[k] = rest % 3 - 1;
      const auto cell = placed.find(cellOf(n, shift));
      if (cell == placed.end()) continue;
      for (const int other : cell->second) {
        double sum = 0;
        for (size_t k = 0; k < n.size(); ++k) sum += std::fabs(n[k] - scaled[static_cast<size_t>(other)][k]);
        if (sum <= apart) return true;
      }
    }
    return false;
  };
  for (int n = 0; n < parts; ++n) {
    std::vector<double>& v = numbers[static_cast<size_t>(n)];
    if (n % 10 == 9) {
      v = numbers[static_cast<size_t>(n - 1)];
      v[0] = v[0] < 50 ? v[0] + 0.5 : v[0] - 0.5;
    } else {
      do {
        v.clear();
        for (int c = 0; c < components; ++c) v.push_back(std::round(contour(random) * 10) / 10);
        v.push_back(std::round(holes(random) * 10) / 10);
      } while (near(normalised(v)));
    }
    scaled[static_cast<size_t>(n)] = normalised(v);
    placed[cellOf(scaled[static_cast<size_t>(n)], nullptr)].push_back(n);
  }
  return numbers;
}

std::string catalogText(const std::vector<std::vector<double>>& numbers) {
  std::string text = "CATROOT( NAME(\"cat\") CATALOG( NAME(\"Gen\") CLASSIFICATION(\"GEN\")\n";
  const int parts = int(numbers.size());
  for (int folder = 0; folder * 100 < parts; ++folder) {
    text += " FOLDER( NAME(\"F" + std::to_string(folder) + "\")\n";
    for (int n = folder * 100; n < std::min(parts, folder * 100 + 100); ++n) {
      const std::vector<double>& v = numbers[static_cast<size_t>(n)];
      text += "  PROJECT( NAME(\"P" + std::to_string(n) + "\") DATA(\"/gen/P" + std::to_string(n) +
              ".stl\") GEOM( S(\"contour\"";
      for (int c = 0; c < components; ++c)
        text += " " + QString::number(v[static_cast<size_t>(c)]).toStdString();
      text += ") S(\"holes\" " + QString::number(v.back()).toStdString() + ") ) )\n";
    }
    text += " )\n";
  }
  text += ") GEOMINDEX( ALGO(\"contour\" " + std::to_string(components) +
          " 0 100) ALGO(\"holes\" 1 0 20) ALIAS(\"Kontur\" \"contour\") ALIAS(\"Bohrungen\" \"holes\") "
          "TEMPLATE(\"Form\" \"Kontur und Bohrungen\" USE(\"Kontur\") USE(\"Bohrungen\")) ) )\n";
  return text;
}

QTemporaryDir& workFolder() {
  static QTemporaryDir folder;
  return folder;
}

// Makes the generated catalog of that many parts the process's index (once per size in a row).
void useCatalog(int parts) {
  static int current = -1;
  if (current == parts) return;
  const QString path = QDir(workFolder().path()).filePath(QString("gen%1.catalog").arg(parts));
  if (!QFile::exists(path)) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(catalogText(partNumbers(parts)).c_str());
  }
  geomcoreSetCatalogFixture(path.toStdString());
  geomcoreReloadCatalog();
  current = parts;
}

PRefPtr<IndexTreeNodeC> catalogNode() {
  return PRefPtr<IndexTreeNodeC>(IndexTreeC::instance()->findNode("cat/Gen"));
}

void search(benchmark::State& state) {
  const int parts = int(state.range(0));
  useCatalog(parts);
  int groups = 0;
  for (auto _ : state) {
    DuplicateFinderC finder(catalogNode(), maxResults, threshold, "Form", false, false);
    if (!finder.search()) state.SkipWithError("the search was cancelled");
    groups = finder.partsWithMatches();
  }
  // Every tenth part and the one before it find each other, and no other part finds any.
  if (groups != parts / 5) state.SkipWithError("the groups are not the near duplicates");
  state.counters["groups"] = groups;
}

// Every part compared with every other by the mean difference of the normalised numbers; each
// keeps its nearest matches within the threshold.
void naive(benchmark::State& state) {
  const int parts = int(state.range(0));
  // The normalised numbers side by side, so that the time does not depend on where the heap put them.
  constexpr size_t size = components + 1;
  std::vector<float> samples;
  for (const std::vector<double>& v : partNumbers(parts))
    for (const double x : normalised(v)) samples.push_back(float(x));
  const double worst = 1 - threshold / 100.0;
  int groups = 0;
  for (auto _ : state) {
    groups = 0;
    for (size_t a = 0; a < size_t(parts); ++a) {
      std::vector<std::pair<double, size_t>> found;
      for (size_t b = 0; b < size_t(parts); ++b) {
        if (a == b) continue;
        double sum = 0;
        for (size_t k = 0; k < size; ++k)
          sum += std::fabs(double(samples[a * size + k]) - samples[b * size + k]);
        const double d = sum / double(size);
        if (d <= worst) found.emplace_back(d, b);
      }
      std::sort(found.begin(), found.end());
      if (found.size() > maxResults) found.resize(maxResults);
      if (!found.empty()) ++groups;
      benchmark::DoNotOptimize(found.data());
    }
  }
  state.counters["groups"] = groups;
}

void wholeReport(benchmark::State& state) {
  useCatalog(int(state.range(0)));
  for (auto _ : state) {
    DuplicateSearchC generator;
    PString path;
    generator.createReport(catalogNode(), nullptr, "Dubletten", "Form", threshold, maxResults, false, false,
                           QList<ReportVariableC>{}, path);
    if (path.toQString().isEmpty()) state.SkipWithError("no report was written");
  }
}

BENCHMARK(naive)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(search)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(wholeReport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void setup() {
  static int argc = 1;
  static char name[] = "duplicatesearch_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TAVORIN_USER", workFolder().path().toUtf8());
  if (qEnvironmentVariableIsEmpty("TAVORIN_SETUP")) qputenv("TAVORIN_SETUP", qgetenv("TAVORIN"));
  static QApplication app(argc, argv);
  benchratio::compareAt("search", "naive", {10000}, "vs_naive");
  benchratio::growth("search", {10000, 100000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
