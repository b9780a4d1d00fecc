// The 2D generation's figure handler drawing a figure of N items (5,000 and 50,000: lines, arcs and
// circles in turn, behind one shape attribute) on the active sheet of a new draft of the Solid
// Edge stand-in (journal off), beside a peer that adds the same elements with the same line style
// directly through the sheet's collections, from coordinates worked out before the timing.
// Every iteration draws into a new draft, added and closed outside the timing. Goal: ten times
// the items at most twelve times the time.
//
// Counters: "vsDirect": the handler's time over the peer's at the same size; "growth": the time
// over the time at ten times fewer items.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "benchRatio.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDraft.h"
#include "solidedge/seLink.h"
#include "solidedge/segen2d.h"
#include "standinApplication.h"

namespace {

using secomtools::dispPtrT;
namespace draft = secomtools::draft;

// The running stand-in application, its journal off; made once for every benchmark.
selinkbench::standinApplicationC& standin() {
  static selinkbench::standinApplicationC app;
  return app;
}

// A figure of n items: lines, three-point arcs and circles in turn.
metaObjectC figureOf(int64_t n) {
  std::string text =
      "FIGURE( CREAOPTS( CREAOPTSETS( CREAOPTSET( KEY(\"solidlinename\") VAL(\"Normal\") ) ) ) FIGURITEMS("
      " SHAPEATTR( SHAPETYP(0) COSMETIC(0) )";
  for (int64_t k = 0; k < n; ++k) {
    const std::string x = std::to_string(static_cast<double>(k % 100) * 0.001);
    const std::string y = std::to_string(static_cast<double>(k / 100 % 100) * 0.001);
    switch (k % 3) {
      case 0:
        text += " LINE( POINT(" + x + " " + y + ") POINT(" + y + " " + x + ") )";
        break;
      case 1:
        text += " ARC( POINT(" + x + " 0.0) POINT(0.0 " + x + ") POINT(-" + x + " 0.0) )";
        break;
      default:
        text += " CIRCLE( POINT(" + x + " " + y + ") RAD(0.002) )";
        break;
    }
  }
  text += " ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

// op in a new draft in every iteration; the draft is added and closed outside the timing.
template <class Op>
void inNewDrafts(benchmark::State& state, Op&& op) {
  IDispatch* const app = standin().application();
  IDispatch* const documents = standin().documents();
  for (auto _ : state) {
    state.PauseTiming();
    selink::dispatchCallC call;
    _variant_t made;
    call.add(_bstr_t(u"SolidEdge.DraftDocument"));
    (void)call.callMethod(documents, _bstr_t(u"Add"), made);
    const dispPtrT document = secomtools::dispatchOf(made);
    state.ResumeTiming();
    op(app, document.get());
    state.PauseTiming();
    secomtools::document::close(document.get());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void direct(benchmark::State& state) {
  // The elements' arguments, as the handler passes them (half the 0.42 by 0.297 sheet added).
  struct elementS {
    int kind;
    double v[6];
  };
  std::vector<elementS> elements;
  for (int64_t k = 0; k < state.range(0); ++k) {
    const double x = static_cast<double>(k % 100) * 0.001, y = static_cast<double>(k / 100 % 100) * 0.001;
    const double cx = 0.21, cy = 0.1485;
    switch (k % 3) {
      case 0:
        elements.push_back({0, {cx + x, cy + y, cx + y, cy + x, 0, 0}});
        break;
      case 1:
        elements.push_back({1, {cx + x, cy, cx, cy + x, cx - x, cy}});
        break;
      default:
        elements.push_back({2, {cx + x, cy + y, 0.002, 0, 0, 0}});
        break;
    }
  }
  const _bstr_t style(u"Normal");
  inNewDrafts(state, [&](IDispatch*, IDispatch* document) {
    const dispPtrT sheet = draft::activeSheet(document);
    for (const elementS& e : elements) {
      dispPtrT added;
      if (e.kind == 0) {
        // Lines of no length are left out as the handler leaves them out.
        if (e.v[0] == e.v[2] && e.v[1] == e.v[3]) continue;
        added = draft::addLine(draft::elements(sheet.get(), draft::elementsE::lines, false).get(), e.v[0],
                               e.v[1], e.v[2], e.v[3]);
      } else if (e.kind == 1) {
        // Arcs as short as the handler leaves out are left out here too.
        if (e.v[0] == e.v[4]) continue;
        added = draft::addArc(draft::elements(sheet.get(), draft::elementsE::arcs, false).get(), e.v[0],
                              e.v[1], e.v[2], e.v[3], e.v[4], e.v[5]);
      } else {
        added = draft::addCircle(draft::elements(sheet.get(), draft::elementsE::circles, false).get(), e.v[0],
                                 e.v[1], e.v[2]);
      }
      draft::setLineStyle(added.get(), style);
    }
  });
}

void handler(benchmark::State& state) {
  const metaObjectC figure = figureOf(state.range(0));
  inNewDrafts(state, [&](IDispatch* app, IDispatch*) {
    seAppRefC appRef;
    app->AddRef();
    appRef.application.reset(app);
    segen2d::myMetaReader2dC reader(appRef);
    reader.addCom(new segen2d::m2dFigureHandlerC());
    reader.execute(figure.getThis(), nullptr);
  });
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(5000)->Arg(50000)->Complexity(benchmark::oN); }

void ratios() {
  for (const char* name : {"direct", "handler"}) benchratio::growth(name, {5000, 50000});
  benchratio::compareAt("handler", "direct", {5000, 50000}, "vsDirect");
}

}  // namespace

// The peer first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(direct)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(handler)->Apply(sizes)->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
