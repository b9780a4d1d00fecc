// One report line of 2,000 sources expanded by "do sources" ("sourcesLoop", events processed at
// most once per 10 ms) beside the loop that gives the application 10 ms of event processing
// before every source ("fixedWait"), in real time: the wait is the baseline's cost.
// "vs_fixed": at most 0.1.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "benchRatio.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "pages/reportTemplateObjects.h"

namespace {

using itemP = PRefPtr<IndexTreeDisplayItemI>;

constexpr int sourceCount = 2000;
const char* const block = "<%do sources%><li><%item_name%></li><%loop sources%>";

// The loop that waits 10 ms of event processing before every source.
class fixedWaitSourcesC : public PStaticUserObjLoopBase {
 public:
  explicit fixedWaitSourcesC(PStaticHtmlBase* engine) : PStaticUserObjLoopBase(engine) {}
  PString BgnLoopTag() override { return PString("do sources"); }
  PString EndLoopTag() override { return PString("loop sources"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT&, PStaticLoopDataC* loopData) override {
    auto* line = dynamic_cast<IndexTreeDisplayItemCustomSourcesC*>(node.operator->());
    if (!line) return;
    const PRefPtr<IndexTreeDisplayItemListC> sources = line->getSources();
    for (int i = 0; i < sources->count(); ++i) {
      QEventLoop wait;
      QTimer::singleShot(10, &wait, SLOT(quit()));
      wait.exec();
      MakeHtmlForLoop(node, sources->getItem(i), loopData, i != sources->count() - 1);
    }
  }
};

itemP reportLine() {
  auto* line = new IndexTreeDisplayItemCustomSourcesC;
  const itemP held(line);
  for (int i = 0; i < sourceCount; ++i) {
    auto* source = new IndexTreeDisplayItemCustomC;
    const itemP source_(source);
    source->setValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant(2))), QVariant(QString("S%1").arg(i)));
    line->addSource(source_);
  }
  return held;
}

template <class loopT>
void render(benchmark::State& state) {
  const itemP line = reportLine();
  const PStringList lines{PString(block)};
  for (auto _ : state) {
    PStaticHtmlBase engine;
    engine.AddUserObject(new loopT(&engine));
    PString result;
    if (engine.MakeHtmlPage(line, line, lines, 0, 1, result) != 1 ||
        result.toQString().count("<li>") != sourceCount)
      state.SkipWithError("the block was not expanded once per source");
    benchmark::DoNotOptimize(result);
  }
}

BENCHMARK_TEMPLATE(render, fixedWaitSourcesC)
    ->Name("fixedWait")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_TEMPLATE(render, SourcesLoopC)->Name("sourcesLoop")->Unit(benchmark::kMillisecond)->UseRealTime();

void setup() {
  static int argc = 1;
  static char name[] = "reportpages_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  benchratio::compare("sourcesLoop", "fixedWait", "vs_fixed");
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
