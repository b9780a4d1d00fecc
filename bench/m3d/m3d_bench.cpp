// Scaling N bounding boxes ("BBOX3D" with two corner points) under one node: through the child
// walk, which dispatches each child by its element name to the registered prototype, and by typed
// calls of the bounding-box class on the same children. The dispatch must cost at most twice the
// typed calls, and ten times N at most twelve times the time.
//
// One search by classification reference per annotation of a set of A annotations, each with its
// own instance id: with the references kept between queries, and with every query parsing every
// "FACD" (an edit elsewhere before each query moves the store's change stamp). With the references
// kept, ten times A must take at most twelve times the time.
//
// The body of each sketch of a part of N items (N/2 sketches, each used by one body): through
// getReferencingBody, whose lookups answer from the list's index (one edit before each walk moves
// the store's change stamp, so every walk builds the index anew), and by the plain scan of the
// list per sketch (collect every item's references, then find the referring item by name). With
// the index, ten times N must take at most twelve times the time.
//
// A unit change of a part of F sketches, each with S line shapes and the extrusion built on it,
// beside a plain walk of the same tree that multiplies every number through the store (numbers of
// every kind, so it does more than the unit change needs). Ten times the nodes must take at most
// twelve times the time.
//
// A recursive unit change of a chain of sub-assemblies, 10 parts per level (the depth grows with
// the part count N), beside the first design, which passes the recursive flag on to every nested
// document (so a document at depth d is visited 2^(d-1) times, each visit collecting all below it;
// run at small depths only). Ten times N must take at most twelve times the time.
//
// groupMatesByConnection with 200 and 2000 mates over 500 members, beside the pairwise grouping
// (each mate compared with the mates of every group so far). Ten times the mates must take at most
// twelve times the time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

metaObjectC boxes(int64_t n) {
  std::string text = "X(";
  for (int64_t k = 0; k < n; ++k) text += " BBOX3D( POINTS3D( POINT3D(0 0 0) POINT3D(10 20 30) ) )";
  text += " )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

// Alternates 2 and 0.5, so the numbers stay where they started.
double factor(int64_t iteration) { return iteration % 2 ? 0.5 : 2.0; }

void perBox(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void dispatchedScaleChildren(benchmark::State& state) {
  const metaObjectC tree = boxes(state.range(0));
  const m3dGeomOpBaseC parent(tree.getThis(), false);
  const mzComStringC key("BBOX3D");
  int64_t i = 0;
  for (auto _ : state) parent.scaleChildren(factor(i++), key);
  perBox(state);
}

void typedScale(benchmark::State& state) {
  const metaObjectC tree = boxes(state.range(0));
  int64_t i = 0;
  for (auto _ : state) {
    const double f = factor(i++);
    for (metaTreePtrT child = metaops::firstChild(tree.getThis()); child;
         child = metaops::nextSibling(child)) {
      benchmark::DoNotOptimize(m3dBoundingBoxC(child, false).scale(f));
    }
  }
  perBox(state);
}

// A face set of n annotations; annotation k refers to class "Screw", class id "C1", instance "I<k>".
metaObjectC annotationSet(int64_t n) {
  std::string text = "ANNOTATIONSETFACE(";
  for (int64_t k = 0; k < n; ++k) {
    text +=
        " ANNOTATIONFACE( POINT3D(0 0 0) FACD(\"RCCINS( NAME(\\\"ECLASSREF\\\") RCIPL("
        " RCIPS( NAME(\\\"CLASSNAME\\\") VALUE(\\\"Screw\\\") )"
        " RCIPS( NAME(\\\"CLASSID\\\") VALUE(\\\"C1\\\") )"
        " RCIPS( NAME(\\\"INSTID\\\") VALUE(\\\"I" +
        std::to_string(k) + "\\\") ) ) )\") )";
  }
  text += " )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

std::vector<mDocClassifyIdInfoC> records(int64_t n) {
  std::vector<mDocClassifyIdInfoC> out;
  for (int64_t k = 0; k < n; ++k) {
    const metaObjectC record = metaObjectC::create(mDocClassifyIdInfoC::getClassKey(), true);
    metaObjStrC(record.getSafeAttr(mzComStringC("CLASSID")), false).set(mzComStringC("C1"));
    const std::string inst = "I" + std::to_string(k);
    metaObjStrC(record.getSafeAttr(mzComStringC("INSTID")), false).set(mzComStringC(inst.c_str()));
    out.emplace_back(record, -1);
  }
  return out;
}

void classRefQueries(benchmark::State& state, bool parseEveryTime) {
  const metaObjectC tree = annotationSet(state.range(0));
  const m3dAnnotationSetC set(tree.getThis(), false);
  const std::vector<mDocClassifyIdInfoC> ids = records(state.range(0));
  const metaObjectC scratch = metaObjectC::create(mzComStringC("SCRATCH"), true);
  const metaObjDoubleC edit(scratch.getSafeAttr(mzComStringC("VALUE")), false);
  const mzComStringC screw("Screw");
  double value = 0;
  for (auto _ : state) {
    for (const mDocClassifyIdInfoC& id : ids) {
      if (parseEveryTime) edit.set(value += 1);
      const m3dAnnotationListT found = set.findAnnotationsByClassRef(screw, id);
      if (found.count() != 1) state.SkipWithError("one annotation per instance id expected");
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void classRefQueriesKept(benchmark::State& state) { classRefQueries(state, false); }
void classRefQueriesParsedEveryTime(benchmark::State& state) { classRefQueries(state, true); }

// A feature list of n items: sketch k and the extrusion built on it, in turn.
metaObjectC featureList(int64_t n) {
  std::string text = "ITEMS(";
  for (int64_t k = 0; k < n / 2; ++k) {
    const std::string sketch = "\"S" + std::to_string(k) + "\"";
    text += " SKETCH( NAME(" + sketch + ") ) BASE( NAME(\"B" + std::to_string(k) + "\") TYP(EXTRUDE) USED(" +
            sketch + ") PARAM(10.0 0.0 0.0) )";
  }
  text += " )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

std::vector<m3dFeatGenC> sketchesOf(const m3dPartItemsC& items) {
  std::vector<m3dFeatGenC> sketches;
  for (int32_t k = 0; k < items.countItems(); ++k) {
    const m3dFeatGenC item = items.getFeature(k);
    if (item.getNodeClassKey() == mzComStringC("SKETCH")) sketches.push_back(item);
  }
  return sketches;
}

// The plain scan: every item's references, then the one referring item found by its name.
metaTreePtrT scanReferencingBody(const m3dPartItemsC& items, const m3dFeatGenC& sketch) {
  const mzComStringC name = sketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const int32_t count = items.countItems();
  mzComStringC referrer;
  int32_t hits = 0;
  m3dNameListT references;
  for (int32_t k = 0; k < count; ++k) {
    const m3dFeatGenC item = items.getFeature(k);
    references.removeAll();
    (void)item.collectReferences(references);
    for (uint32_t r = 0; r < references.count(); ++r) {
      if (references[r] == name) {
        ++hits;
        referrer = item.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
      }
    }
  }
  if (hits != 1) return nullptr;
  for (int32_t k = 0; k < count; ++k) {
    const m3dFeatGenC item = items.getFeature(k);
    if (item.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) == referrer) return item.getThis();
  }
  return nullptr;
}

void bodyOfEachSketch(benchmark::State& state, bool indexed) {
  const metaObjectC tree = featureList(state.range(0));
  const m3dPartItemsC items(tree.getThis(), false);
  const std::vector<m3dFeatGenC> sketches = sketchesOf(items);
  const metaObjectC scratch = metaObjectC::create(mzComStringC("SCRATCH"), true);
  const metaObjDoubleC edit(scratch.getSafeAttr(mzComStringC("VALUE")), false);
  double value = 0;
  for (auto _ : state) {
    edit.set(value += 1);
    for (const m3dFeatGenC& sketch : sketches) {
      const metaTreePtrT body =
          indexed ? sketch.getReferencingBody().getThis() : scanReferencingBody(items, sketch);
      if (!body) state.SkipWithError("every sketch has one body");
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void bodyOfEachSketchIndexed(benchmark::State& state) { bodyOfEachSketch(state, true); }
void bodyOfEachSketchPlainScan(benchmark::State& state) { bodyOfEachSketch(state, false); }

// A part of features sketches with shapes lines each.
metaObjectC generatedPart(int64_t features, int64_t shapes) {
  std::string text =
      "PART( NAME(\"p\") PARTPREFS( UNITBASE(1.0) ) ITEMS( PLANE( NAME(\"Plane XY\") TYP(XY) ) ";
  for (int64_t k = 0; k < features; ++k) {
    const std::string sketch = "\"S" + std::to_string(k) + "\"";
    text += "SKETCH( NAME(" + sketch +
            ") MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 5.0 1.0) SKETCHON( PLANE(\"Plane "
            "XY\") ) "
            "LOOP(";
    for (int64_t s = 0; s < shapes; ++s) text += " LINE( POINT(1.0 2.0) POINT(3.0 4.0) )";
    text += " ) ) BASE( NAME(\"B" + std::to_string(k) + "\") TYP(EXTRUDE) USED(" + sketch +
            ") PARAM(10.0 0.0 0.0) ) ";
  }
  text +=
      ") CONNECT COSDRAW ANNOTATIONSETS PARTCONSTITEMS TOOLDOCS BBOX3D( POINTS3D( POINT3D(0.0 0.0 0.0) ) ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

int64_t countNodes(metaTreePtrT node) {
  int64_t n = 1;
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    n += countNodes(child);
  }
  return n;
}

// Every number of the subtree times factor.
void multiplyNumbers(IMetaTreeApi& api, metaTreePtrT node, double factor) {
  int32_t number = 0;
  double value = 0;
  if (api.isNumber(node, &number) == 0 && number && api.getNumber(node, &value) == 0) {
    (void)api.setDouble(node, value * factor);
  }
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    multiplyNumbers(api, child, factor);
  }
}

void perNode(benchmark::State& state, const metaObjectC& tree) {
  const int64_t nodes = countNodes(tree.getThis());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetItemsProcessed(state.iterations() * nodes);
  state.SetComplexityN(nodes);
}

void changeUnitBaseOfPart(benchmark::State& state) {
  const metaObjectC tree = generatedPart(state.range(0), state.range(1));
  const m3dDocumentC part(tree.getThis(), false);
  int64_t i = 0;
  // Units 2 and 1 in turn, so the numbers stay where they started.
  for (auto _ : state) part.changeUnitBase(i++ % 2 ? 1.0 : 2.0, false);
  perNode(state, tree);
}

void plainNumberWalkOfPart(benchmark::State& state) {
  const metaObjectC tree = generatedPart(state.range(0), state.range(1));
  IMetaTreeApi* api = metaops::api();
  int64_t i = 0;
  for (auto _ : state) multiplyNumbers(*api, tree.getThis(), factor(i++));
  perNode(state, tree);
}

// A part with a plane and a connection point; its unit base 1.
std::string smallPart(int64_t k) {
  return "PART( NAME(\"P" + std::to_string(k) +
         "\") MTYP PARTPREFS( UNITBASE(1.0) ) ITEMS( PLANE( NAME(\"X\") TYP(ABS_PLANE) MAT(1.0 0.0 0.0 0.0 "
         "0.0 "
         "1.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 2.0 3.0 1.0) ) ) CONNECT( CONNPOINT( NAME(\"A\") ) CONNPOINT( "
         "NAME(\"B\") ) ) COSDRAW ANNOTATIONSETS PARTCONSTITEMS TOOLDOCS BBOX3D( POINTS3D ) )";
}

const char* const kPlacement = "MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 4.0 5.0 6.0 1.0)";

// depth levels, each an assembly of 10 parts and (but the last) the next level.
std::string assemblyChain(int64_t depth) {
  std::string text = "ASSEMBLY( ASMPREFS( UNITBASE(1.0) ) MATES BBOX3D( POINTS3D )";
  for (int64_t k = 0; k < 10; ++k) text += std::string(" MEMBER( ") + kPlacement + " " + smallPart(k) + " )";
  if (depth > 1) text += std::string(" MEMBER( ") + kPlacement + " " + assemblyChain(depth - 1) + " )";
  return text + " )";
}

// The first design of the recursive unit change: the flag passed on to every collected document.
void changeUnitBasePassingTheFlagOn(const m3dAsmC& assembly, double unit) {
  const m3dAsmDocPrefsC prefs = assembly.getAsmPrefs();
  const double old = m3dDocumentC::storedUnitOf(prefs);
  if (unit != old) {
    assembly.scalePlacements(old / unit);
    prefs.setUnitBase(unit);
  }
  const m3dNodeListT documents = assembly.collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k) {
    if (documents[k] == assembly.getThis()) continue;
    if (m3dAsmC::isValidClass(documents[k])) {
      changeUnitBasePassingTheFlagOn(m3dAsmC(documents[k], false), unit);
    } else {
      m3dDocumentC(documents[k], false).changeUnitBase(unit, true);
    }
  }
}

void recursiveUnitChange(benchmark::State& state, bool passFlagOn) {
  const std::string text = assemblyChain(state.range(0) / 10);
  const metaObjectC tree = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
  const m3dAsmC assembly(tree.getThis(), false);
  int64_t i = 0;
  for (auto _ : state) {
    const double unit = i++ % 2 ? 1.0 : 2.0;
    if (passFlagOn) {
      changeUnitBasePassingTheFlagOn(assembly, unit);
    } else {
      assembly.changeUnitBase(unit, true);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void recursiveUnitChangeOnce(benchmark::State& state) { recursiveUnitChange(state, false); }
void recursiveUnitChangePassingTheFlagOn(benchmark::State& state) { recursiveUnitChange(state, true); }

// An assembly of members parts and mates TRANSZ mates in groups of four: mate k joins point A and
// point B of two members spread over the whole assembly (p = k mod mates / 4 picks the pair), so
// resolving a path costs the same on average whatever the number of mates.
metaObjectC matedAssembly(int64_t members, int64_t mates) {
  std::string text = "ASSEMBLY(";
  for (int64_t k = 0; k < members; ++k) text += " MEMBER( " + smallPart(k) + " )";
  text += " MATES(";
  const int64_t pairs = mates / 4;
  for (int64_t k = 0; k < mates; ++k) {
    const int64_t p = k % pairs;
    text += " TRANSZ( MEMBER(\"A@" + std::to_string(97 * p % members + 1) + "\" \"B@" +
            std::to_string((89 * p + members / 2) % members + 1) + "\") )";
  }
  text += " ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

// The grouping as first described: each mate compared with the mates of every group so far.
size_t groupPairwise(const m3dMatesC& mates) {
  struct keyS {
    mzComStringC texts[4];
    bool operator==(const keyS& o) const {
      return texts[0] == o.texts[0] && texts[1] == o.texts[1] && texts[2] == o.texts[2] &&
             texts[3] == o.texts[3];
    }
  };
  std::vector<std::vector<keyS>> groups;
  for (int32_t k = 0; k < mates.countItems(); ++k) {
    const m3dMateC mate = mates.getMate(k);
    m3dConnPointC points[2];
    (void)mate.resolveConnPoints(points[0], points[1]);
    memberPath paths[2];
    (void)mate.getMemberPaths(paths[0], paths[1]);
    const keyS key{{paths[0].getPath(), paths[1].getPath(),
                    points[0].getName(metaObjectVirtualDataBaseC::ATTRVALUEREF),
                    points[1].getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)}};
    bool placed = false;
    for (auto& group : groups) {
      for (const keyS& other : group) {
        if (other == key) {
          group.push_back(key);
          placed = true;
          break;
        }
      }
      if (placed) break;
    }
    if (!placed) groups.push_back({key});
  }
  return groups.size();
}

void groupMates(benchmark::State& state, bool pairwise) {
  const metaObjectC tree = matedAssembly(500, state.range(0));
  const m3dMatesC mates = m3dAsmC(tree.getThis(), false).getMates();
  const size_t expected = static_cast<size_t>(state.range(0) / 4);
  for (auto _ : state) {
    const size_t groups = pairwise ? groupPairwise(mates) : mates.groupMatesByConnection().count();
    if (groups != expected) state.SkipWithError("four mates per group expected");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void groupMatesByConnection(benchmark::State& state) { groupMates(state, false); }
void groupMatesPairwise(benchmark::State& state) { groupMates(state, true); }

BENCHMARK(dispatchedScaleChildren)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oN);
BENCHMARK(typedScale)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oN);
BENCHMARK(classRefQueriesKept)->RangeMultiplier(10)->Range(100, 1000)->Complexity(benchmark::oN);
// Parsing every time costs A parses per query: A = 1000 would take half a minute per iteration.
BENCHMARK(classRefQueriesParsedEveryTime)->Arg(100)->Arg(300)->Complexity(benchmark::oNSquared);
BENCHMARK(bodyOfEachSketchIndexed)->Arg(500)->Arg(5000)->Complexity(benchmark::oN);
BENCHMARK(bodyOfEachSketchPlainScan)->Arg(500)->Arg(5000)->Complexity(benchmark::oNSquared);
// F x S: 20 x 10, then ten times the features and ten times the shapes.
BENCHMARK(changeUnitBaseOfPart)->Args({20, 10})->Args({200, 10})->Args({20, 100})->Complexity(benchmark::oN);
BENCHMARK(plainNumberWalkOfPart)->Args({20, 10})->Args({200, 10})->Args({20, 100})->Complexity(benchmark::oN);
// N parts: 10 per level.
BENCHMARK(recursiveUnitChangeOnce)->Arg(40)->Arg(400)->Complexity(benchmark::oN);
BENCHMARK(recursiveUnitChangePassingTheFlagOn)->Arg(40)->Arg(80)->Complexity();
BENCHMARK(groupMatesByConnection)->Arg(200)->Arg(2000)->Complexity(benchmark::oN);
BENCHMARK(groupMatesPairwise)->Arg(200)->Arg(2000)->Complexity(benchmark::oNSquared);

}  // namespace

BENCHMARK_MAIN();
