// The part builder's first naming loop: assignNameToNewFeature with the key "swEnvItems", an
// empty name and rememberAsLast 0 until it answers 0, over an opened part of n features (200 and
// 2,000), each call walking from the first feature as the naming does. Beside it, the same loop
// asking "already named" through the list's own first-match lookup (isFeatureStored) instead of
// the set of names the wrapper keeps beside the list. The stand-in's journal is off (its control
// file). Goal: ten times the features at most 120 times the time; the list search grows about
// 1,000 times.
//
// Counters: "x_list": the loop's time over the list search's; "growth": the time over the time at
// ten times fewer features.
//
// The connection-point pass: 50 identifiers, none on a circle's plane, over a part of 1,250
// washers whose faces meet 10,000 circular edges (each rim from both its faces), so every circle
// is tested for every identifier. Beside it the naive order, which looks up the
// identifier's feature and point again at every circle. Goal: "x_lookupPerCircle" at most 0.1.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../besidePeer.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "benchRatio.h"
#include "cad/solidworks/swControl.h"
#include "solidworks/swConnPoints.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPart.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
  if (!ok) std::abort();
}

// The stand-in's application, made once, with its journal off.
// The folder of the benchmark's files while one is written and read; removed with it.
fs::path folder() {
  const fs::path path = fs::temp_directory_path() / ("quil-swtools-bench-" + std::to_string(getpid()));
  fs::create_directories(path);
  return path;
}

// Removes the file and its folder.
void removeWithFolder(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  fs::remove(file.parent_path(), ignored);
}

ISwApplication* application() {
  static ISwApplication* app = [] {
    const fs::path control = folder() / "solidworks.control";
    std::ofstream(control) << "JOURNAL( OFF )\n";
    setenv("QUIL_SOLIDWORKS_CONTROL", control.c_str(), 1);
    check(SUCCEEDED(CoInitialize(nullptr)));
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    CLSID clsid{};
    check(CLSIDFromProgID(u"SldWorks.Application", &clsid) == S_OK);
    ISwApplication* made = nullptr;
    const HRESULT created =
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISwApplication::iid, reinterpret_cast<void**>(&made));
    if (FAILED(created))
      std::fprintf(stderr, "swtools_bench: no application (0x%08X)\n", static_cast<unsigned>(created));
    check(SUCCEEDED(created));
    if (!getMetaTreeApi())
      std::fprintf(stderr, "swtools_bench: no tree store (TAVORIN names the installation)\n");
    check(getMetaTreeApi() != nullptr);
    removeWithFolder(control);  // read by the first creation
    return made;
  }();
  return app;
}

// An opened part of n features "F1" ... "Fn" (type "Extrusion").
swcom::swPtrC<ISwModelDoc> partOf(int64_t n) {
  (void)application();
  const fs::path file = folder() / ("part" + std::to_string(n) + ".sldprt");
  {
    std::ofstream out(file);
    out << "SWPART( TITLE(\"Bench\") FEATURES(\n";
    for (int64_t k = 1; k <= n; ++k) out << "  SWFEATURE( NAME(\"F" << k << "\") TYPE(\"Extrusion\") )\n";
    out << ") CONFIGURATIONS( SWCONFIGURATION( NAME(\"Default\") ) ) )\n";
  }
  ISwModelDoc* doc = nullptr;
  LONG errors = 0, warnings = 0;
  const HRESULT opened = application()->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1,
                                                     _bstr_t(u"").GetBSTR(), &errors, &warnings, &doc);
  if (FAILED(opened) || !doc)
    std::fprintf(stderr, "swtools_bench: %s does not open (0x%08X, errors %ld)\n", file.c_str(),
                 static_cast<unsigned>(opened), static_cast<long>(errors));
  check(SUCCEEDED(opened) && doc);
  removeWithFolder(file);  // the document is read whole
  return swcom::swPtrC<ISwModelDoc>(doc);
}

// A wrapper over a neutral part and the document.
struct wrapperS {
  metaObjectC neutral = metaObjectC::createFromString(mzComStringC("PART( NAME(\"bench\") )"), true, 0);
  swPartC part{m3dPartC(neutral.getThis(), false)};
  explicit wrapperS(ISwModelDoc* doc) {
    doc->AddRef();
    part.modelDoc.reset(doc);
  }
};

// The loop as the part builder runs it.
int64_t nameTemplate(ISwModelDoc* doc) {
  wrapperS wrapper(doc);
  int64_t named = 0;
  for (_bstr_t name; wrapper.part.assignNameToNewFeature(mzComStringC("swEnvItems"), name, 0);
       name = _bstr_t())
    ++named;
  wrapper.part.detached = 1;  // release what was stored
  return named;
}

// The same loop, "already named" asked through the list's first-match lookup.
int64_t nameTemplateByList(ISwModelDoc* doc) {
  wrapperS wrapper(doc);
  int64_t named = 0;
  for (bool found = true; found;) {
    found = false;
    ISwFeature* feature = nullptr;
    (void)swcom::call(doc, &ISwModelDoc::FirstFeature, &feature);
    swcom::swPtrC<ISwFeature> at(feature);
    while (at && !found) {
      BSTR name = nullptr;
      (void)swcom::call(at, &ISwFeature::GetTypeName, &name);
      SysFreeString(name);
      (void)swcom::call(at, &ISwFeature::GetName, &name);
      const _bstr_t held(name, false);
      if (!wrapper.part.isFeatureStored(held)) {
        wrapper.part.storeNamedFeature(at.get(), mzComStringC("swEnvItems"));
        found = true;
        ++named;
      }
      ISwFeature* next = nullptr;
      (void)swcom::call(at, &ISwFeature::GetNextFeature, &next);
      at.reset(next);
    }
  }
  wrapper.part.detached = 1;
  return named;
}

void BM_SwEnvItemsNaming(benchmark::State& state) {
  const swcom::swPtrC<ISwModelDoc> doc = partOf(state.range(0));
  bench::timeBesidePeer(
      state, "list", [&] { check(nameTemplate(doc.get()) == state.range(0)); },
      [&] { check(nameTemplateByList(doc.get()) == state.range(0)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SwEnvItemsNaming)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- the connection-point pass ----

constexpr int kIdentifiers = 50, kWashers = 1250;

const swControlS& control() {
  void* loaded =
      dlopen((std::string(QUIL_INST_DIR) + "/cad/solidworks/solidworks.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  check(loaded != nullptr);
  const auto table = reinterpret_cast<quilSolidWorksControlF*>(dlsym(loaded, "quilSolidWorksControl"));
  check(table != nullptr);
  return *table();
}

// The part of the point sketches CP1 ... CP50 (at heights 100 + k, on no washer's plane) with
// the washers attached, and the neutral part naming the identifiers.
struct connectionPartS {
  swcom::swPtrC<ISwModelDoc> doc;
  metaObjectC neutral;
  connectionPartS() {
    (void)application();
    const fs::path file = folder() / "connpoints.sldprt";
    {
      std::ofstream out(file);
      out << "SWPART( TITLE(\"ConnPoints\") FEATURES(\n";
      for (int k = 1; k <= kIdentifiers; ++k)
        out << "  SWFEATURE( NAME(\"CP" << k
            << "\") TYPE(\"ProfileFeature\") POINTS( SWSKETCHPOINT( X(1.0) Y(0.0) Z(" << 100 + k
            << ".0) ) ) )\n";
      out << ") CONFIGURATIONS( SWCONFIGURATION( NAME(\"Default\") ) ) )\n";
    }
    ISwModelDoc* opened = nullptr;
    LONG errors = 0, warnings = 0;
    check(SUCCEEDED(application()->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(),
                                                &errors, &warnings, &opened)) &&
          opened);
    removeWithFolder(file);
    doc.reset(opened);
    const int32_t position = control().documentCount();
    for (int k = 0; k < kWashers; ++k) {
      const double values[6] = {5, 3, 1, 20.0 * (k % 50), 20.0 * (k / 50), 0};
      check(control().attachSolid(position, "", "washer", values, 6) == 0);
    }
    std::string entries;
    for (int k = 1; k <= kIdentifiers; ++k)
      entries +=
          "DOCCLASSIFYIDINFO( CLASSID(\\\"ZKT_CP_PLACE_PA\\\") DOCCLASSIFYVARLIST( DOCCLASSIFYVARINFO( "
          "VARNAME(\\\"ZKT_3DID\\\") VALUE(\\\"bench,CP" +
          std::to_string(k) + "\\\") ) ) ) ";
    const std::string text =
        "PART( NAME(\"bench\") PARTATTR( CLASSIFICATIONINFO(\"DOCCLASSIFYLIST( DOCCLASSIFYINFO( "
        "NAME(\\\"zkt\\\") DOCCLASSIFYIDLIST( " +
        entries + ") ) )\") ) )";
    neutral = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    check(neutral.isValidObj());
  }
};

// The identifier's sketch point read the naive way, looked up again at one circle.
void pointAtCircle(ISwModelDoc* model, const _bstr_t& identifier, double p[3]) {
  ISwFeature* found = nullptr;
  (void)swcom::call(swcom::queryAs<ISwPartDoc>(model), &ISwPartDoc::FeatureByName, identifier.GetBSTR(),
                    &found);
  const swcom::swPtrC<ISwFeature> feature(found);
  IDispatch* specific = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetSpecificFeature, &specific);
  const swcom::swPtrC<IDispatch> held(specific);
  const swcom::swPtrC<ISwSketch> sketch = swcom::queryAs<ISwSketch>(held.get());
  _variant_t entities;
  (void)swcom::call(sketch, &ISwSketch::GetSketchSegments, &entities.GetVARIANT());
  const std::vector<_variant_t> items = swcom::objectsOf(entities);
  check(!items.empty());
  const swcom::swPtrC<ISwSketchPoint> point = swcom::queryAs<ISwSketchPoint>(items.front().punkVal);
  (void)swcom::call(point, &ISwSketchPoint::GetX, &p[0]);
  (void)swcom::call(point, &ISwSketchPoint::GetY, &p[1]);
  (void)swcom::call(point, &ISwSketchPoint::GetZ, &p[2]);
}

// The pass with the lookup at every circle (no point lies on a plane, so no mate reference).
void passLookingUpPerCircle(swConnPointPlacer& placer) {
  ISwModelDoc* model = placer.model();
  for (int k = 1; k <= kIdentifiers; ++k) {
    const _bstr_t identifier(("CP" + std::to_string(k)).c_str());
    std::vector<swcom::swPtrC<ISwBody>> bodies;
    (void)collectModelBodies(placer, bodies, 0, VARIANT_TRUE);
    for (const swcom::swPtrC<ISwBody>& body : bodies) {
      ISwFace* first = nullptr;
      (void)swcom::call(body, &ISwBody::GetFirstFace, &first);
      for (swcom::swPtrC<ISwFace> face(first); face;) {
        _variant_t edges;
        (void)swcom::call(face, &ISwFace::GetEdges, &edges.GetVARIANT());
        for (const _variant_t& element : swcom::objectsOf(edges)) {
          const swcom::swPtrC<ISwEdge> edge = swcom::queryAs<ISwEdge>(element.punkVal);
          ISwCurve* held = nullptr;
          (void)swcom::call(edge, &ISwEdge::GetCurve, &held);
          const swcom::swPtrC<ISwCurve> curve(held);
          VARIANT_BOOL circle = VARIANT_FALSE;
          (void)swcom::call(curve, &ISwCurve::IsCircle, &circle);
          if (!swcom::isTrue(circle)) continue;
          _variant_t answer;
          (void)swcom::call(curve, &ISwCurve::GetCircleParams, &answer.GetVARIANT());
          double c[6], p[3];
          swcom::doublesOf(answer, 6, c);
          pointAtCircle(model, identifier, p);
          check(std::fabs((p[0] - c[0]) * c[3] + (p[1] - c[1]) * c[4] + (p[2] - c[2]) * c[5]) >= 0.0001);
        }
        ISwFace* next = nullptr;
        (void)swcom::call(face, &ISwFace::GetNextFace, &next);
        face.reset(next);
      }
    }
  }
}

void BM_ConnectionPointPass(benchmark::State& state) {
  static connectionPartS part;
  swcom::swPtrC<ISwModelDoc> model = part.doc;
  swConnPointPlacer placer(model, m3dDocumentC(part.neutral.getThis(), false));
  bench::timeBesidePeer(
      state, "lookupPerCircle",
      [&] { check(createConnectionPointMateRefs(placer, matrixC4x4<double>::identity()) == 1); },
      [&] { passLookingUpPerCircle(placer); });
  state.SetItemsProcessed(state.iterations() * kIdentifiers);
}

BENCHMARK(BM_ConnectionPointPass)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void setup() { benchratio::growth("BM_SwEnvItemsNaming", {200, 2000}); }

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
