// The mates builder on an assembly of n components (100 and 200) in n - 1 groups, each a distance
// between the connection point CP1 of component 1 and that of another component, with the
// stand-in's placement rules rejecting the first three tries of every group (the other component
// moved, so each rejection deletes the mate and walks every component to put it back), beside a
// baseline making the same stand-in calls directly, without the neutral model. The stand-in's
// journal is off (its control file). Goal: twice the size at most 4.5 times the time ("growth":
// the restore walks every component, so the work is groups times components); "x_direct" is the
// builder's time over the baseline's.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "../checkinFolder.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "benchRatio.h"
#include "cad/solidworks/swControl.h"
#include "solidworks/buildmates3d.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swPart.h"
#include "solidworks/swPlacement.h"
#include "solidworks/swToolAliases.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;

using bench::check;
using swcom::call;
using swcom::swPtrC;

// The control file, the part and the assembly files all go into this one folder, which lets an
// assembly name its part by the bare file name "p.sldprt".
const fs::path& folder() { return bench::checkinFolder("swmates-bench"); }

// The lambda runs once, on the first call, and its order matters: the control file and its
// variable are set before the application is created, and the registry file before the program
// name is looked up in it. The pointer is never released and serves the whole process.
ISwApplication* application() {
  static ISwApplication* app = [] {
    const fs::path control = folder() / "solidworks.control";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything reads it.
    std::ofstream(control) << "JOURNAL( OFF )\n";
    setenv("QUIL_SOLIDWORKS_CONTROL", control.c_str(), 1);
    check(SUCCEEDED(CoInitialize(nullptr)));
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    CLSID clsid{};
    check(CLSIDFromProgID(u"SldWorks.Application", &clsid) == S_OK);
    ISwApplication* made = nullptr;
    check(SUCCEEDED(
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISwApplication::iid, reinterpret_cast<void**>(&made))));
    if (!getMetaTreeApi())
      std::fprintf(stderr, "swmates_bench: no tree store (TAVORIN names the installation)\n");
    check(getMetaTreeApi() != nullptr);
    return made;
  }();
  return app;
}

// RTLD_NOLOAD only finds a library that is already in the process, so application() has to have
// run first. prepare() meets this because its input comes from input(), which opens a document.
const swControlS& control() {
  void* loaded =
      dlopen((std::string(QUIL_INST_DIR) + "/cad/solidworks/solidworks.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  check(loaded != nullptr);
  return *reinterpret_cast<quilSolidWorksControlF*>(dlsym(loaded, "quilSolidWorksControl"))();
}

// The names are a contract: runDirect selects the plane "CP1 XY", and the neutral members carry a
// connection point "CP1".
const char* const kPart = R"(SWPART( TITLE("p.sldprt") FEATURES(
  SWFEATURE( NAME("CP1 XY") TYPE("RefPlane") PARAMETERS( ARRAY(0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0) ) )
  SWFEATURE( NAME("CP1") TYPE("ProfileFeature") POINTS( SWSKETCHPOINT( X(0.0) Y(0.0) Z(0.0) ) ) ) )
  CONFIGURATIONS( SWCONFIGURATION( NAME("Default") ) ) )
)";

// Sixteen numbers: nine of an identity rotation, three of the translation, the scale 1.0 and three
// zeros. For k = 2 the tenth is "2.0"; prepare() builds its moved transforms in the same order.
std::string placed(int64_t k) {
  return "1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 " + std::to_string(k) + ".0 0.0 0.0 1.0 0.0 0.0 0.0";
}

// The assembly of n components of one part, component k at x k - 1.
fs::path assemblyFile(int64_t n) {
  std::ofstream(folder() / "p.sldprt") << kPart;
  std::string text =
      "SWASSEMBLY( TITLE(\"mates\") FEATURES() CONFIGURATIONS( SWCONFIGURATION( NAME(\"Default\") ) ) "
      "COMPONENTS(\n";
  for (int64_t k = 1; k <= n; ++k)
    text += "  SWCOMPONENT( NAME(\"c" + std::to_string(k) + "\") FILE(\"p.sldprt\") TRANSFORM( ARRAY(" +
            placed(k - 1) + ") ) )\n";
  const fs::path file = folder() / ("mates" + std::to_string(n) + ".sldasm");
  std::ofstream(file) << text << ") )\n";
  return file;
}

// The neutral assembly of n members, each a part with CP1, and its n - 1 distances.
std::string neutralAssembly(int64_t n) {
  std::string text = "ASSEMBLY( NAME(\"mates\")\n";
  // Members are written in the order of the components in assemblyFile, so number k means the same
  // part in both descriptions.
  for (int64_t k = 1; k <= n; ++k)
    text += "  MEMBER( MAT(" + placed(k - 1) +
            ") PART( NAME(\"p\") CONNECT( CONNPOINT( NAME(\"CP1\") "
            "MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0) ) ) ) )\n";
  text += "  MATES(\n";
  // Every group starts from member 1: n = 100 gives 99 entries, from "CP1@1" "CP1@2" to "CP1@1"
  // "CP1@100". The value 1.0 corresponds to the 0.001 that runDirect passes to AddMate3.
  for (int64_t k = 2; k <= n; ++k)
    text += "    TRANSZ( MEMBER(\"CP1@1\" \"CP1@" + std::to_string(k) + "\") VALUE(1.0) )\n";
  return text + "  ) )\n";
}

struct inputS {
  swPtrC<ISwModelDoc> document;
  swPtrC<ISwAssemblyDoc> assembly;
  std::vector<swPtrC<ISwComponent>> components;
  metaObjectC neutral;
};

// Opens each size once and keeps it for the process. References into a std::map stay valid when
// another size is added, so callers may hold the result.
inputS& input(int64_t n) {
  static std::map<int64_t, inputS> held;
  inputS& in = held[n];
  // A set document marks an entry as already built; a fresh entry from held[n] has none.
  if (in.document) return in;
  ISwModelDoc* doc = nullptr;
  LONG errors = 0, warnings = 0;
  check(SUCCEEDED(application()->OpenDocument(_bstr_t(assemblyFile(n).c_str()).GetBSTR(), 2, 1,
                                              _bstr_t(u"").GetBSTR(), &errors, &warnings, &doc)) &&
        doc);
  in.document = swPtrC<ISwModelDoc>(doc);
  in.assembly = swcom::queryAs<ISwAssemblyDoc>(doc);
  _variant_t all;
  (void)call(in.assembly, &ISwAssemblyDoc::GetComponents, VARIANT_TRUE, all.GetAddress());
  // The position in this vector is used as the component's number less one: prepare() pairs group
  // g with "components." g + 2, and runDirect with components[g + 1].
  for (const swPtrC<IDispatch>& object : swcom::arrayObjects(all))
    in.components.push_back(swcom::queryAs<ISwComponent>(object.get()));
  in.neutral = metaObjectC::createFromString(mzComStringC(neutralAssembly(n).c_str()), true, 1);
  check(in.neutral.isValidObj());
  return in;
}

// Before each run: the placement rules again (the first three tries of group g, AddMate3 calls
// 4g + 1 to 4g + 3, move its component by 0.5 in y) and the mates of the last run deleted.
void prepare(inputS& in) {
  // The rules count AddMate3 calls from the start of a run, so this has to come before each run
  // and before the new rules are added.
  control().reset();
  const int64_t n = static_cast<int64_t>(in.components.size());
  // Group 0 gets rules for calls 1 to 3 on components.2 and call 4 is left alone; group 1 gets 5
  // to 7 on components.3, and so on. The numbering holds only while a run makes exactly four
  // AddMate3 calls per group.
  for (int64_t g = 0; g < n - 1; ++g) {
    // The x value g + 1 is where component g + 2 already stands, so only the 0.5 in y differs from
    // its place.
    std::vector<double> moved{1, 0, 0, 0, 1, 0, 0, 0, 1, static_cast<double>(g + 1), 0.5, 0, 1, 0, 0, 0};
    const std::string component = "components." + std::to_string(g + 2);
    for (int32_t t = 1; t <= 3; ++t)
      control().addPlacementRule(static_cast<int32_t>(4 * g + t), component.c_str(), moved.data(), 16, 2);
  }
  (void)call(in.document, &ISwModelDoc::ResetSelection);
  // Each feature's name is tried as a mate and added to the selection. Nothing is deleted during
  // the walk, so the chain of next features stays intact until the single deletion at the end.
  for (swPtrC<ISwFeature> feature = swcom::answerOf<ISwFeature>(in.document, &ISwModelDoc::FirstFeature);
       feature; feature = swcom::answerOf<ISwFeature>(feature, &ISwFeature::GetNextFeature)) {
    BSTR name = nullptr;
    (void)call(feature, &ISwFeature::GetName, &name);
    const _bstr_t text(name, false);
    VARIANT_BOOL selected = VARIANT_FALSE;
    (void)call(in.document, &ISwModelDoc::SelectByNameAdding, text.GetBSTR(), _bstr_t(u"MATE").GetBSTR(), 0.0,
               0.0, 0.0, &selected);
  }
  // The answer is not checked, since before the first run there are no mates to delete.
  VARIANT_BOOL deleted = VARIANT_FALSE;
  (void)call(in.document, &ISwModelDoc::DeleteSelectionWithOption, 0L, &deleted);
}

// The wrapper is built anew in each run, so its creation and the registering of all n components
// count in the builder's time.
void runBuilder(inputS& in) {
  swAssemblyC wrapper(in.neutral.getThis(), false, true);
  wrapper.detached = 1;
  // reset() takes over a reference without adding one; without this AddRef the wrapper would give
  // back the one that the input holds.
  in.document->AddRef();
  wrapper.modelDoc.reset(in.document.get());
  for (const swPtrC<ISwComponent>& component : in.components) {
    IDispatch* object = nullptr;
    check(SUCCEEDED(component->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))));
    check(wrapper.components.add(swPtrC<IDispatch>(object)));
  }
  metaReaderC reader;
  const m3dAsmC assembly(in.neutral.getThis(), false);
  metaTreePtrT mates = assembly.getMates().getThis();
  swMeta3dMatesC().execute(reader, metaops::firstChild(mates), &wrapper);
}

// The same calls without the builder: per group the lookups of both components (their reference
// features walked), the fix and float, and four distance tries, each checked, the rejected ones
// deleted and every component put back.
void runDirect(inputS& in) {
  ISwModelDoc* doc = in.document.get();
  ISwAssemblyDoc* assembly = in.assembly.get();
  const swPtrC<ISwModelDocOlder> older = swcom::queryAs<ISwModelDocOlder>(doc);
  const size_t n = in.components.size();
  // The places before the first group are what every rejected try is restored to. They stay right
  // for the whole run because a try is accepted only if its two components have not moved.
  std::vector<matrixC4x4<double>> initial;
  for (const swPtrC<ISwComponent>& component : in.components)
    initial.push_back(componentTransform(component.get()));
  BSTR titleText = nullptr;
  (void)call(doc, &ISwModelDoc::GetTitle, &titleText);
  const _bstr_t title(titleText, false);
  // With adding false the name replaces the selection, with true it joins it; a mate needs the
  // second form for its second plane.
  const auto select = [&](const _bstr_t& name, const wchar_t* type, bool adding) {
    VARIANT_BOOL selected = VARIANT_FALSE;
    (void)call(doc, adding ? &ISwModelDoc::SelectByNameAdding : &ISwModelDoc::SelectByNameReplacing,
               name.GetBSTR(), _bstr_t(type).GetBSTR(), 0.0, 0.0, 0.0, &selected);
  };
  // The component is found by position in the feature walk: index 2 passes two features and takes
  // the third. This relies on the components' features standing first and in component order. The
  // list, type, path, children and model are fetched only to spend the same calls.
  const auto lookUp = [&](size_t index) {
    _variant_t all;
    (void)call(assembly, &ISwAssemblyDoc::GetComponents, VARIANT_TRUE, all.GetAddress());
    size_t count = 0;
    swPtrC<ISwComponent> found;
    for (swPtrC<ISwFeature> feature = swcom::answerOf<ISwFeature>(older, &ISwModelDocOlder::FirstFeature);
         feature && !found; feature = swcom::answerOf<ISwFeature>(feature, &ISwFeature::GetNextFeature)) {
      BSTR type = nullptr;
      (void)call(feature, &ISwFeature::GetTypeName, &type);
      SysFreeString(type);
      if (count++ == index)
        found = swcom::queryAs<ISwComponent>(
            swcom::answerOf<IDispatch>(feature, &ISwFeature::GetReferencedComponent).get());
    }
    BSTR name = nullptr, path = nullptr;
    (void)call(found, &ISwComponent::GetName, &name);
    (void)call(found, &ISwComponent::GetPathName, &path);
    SysFreeString(path);
    _variant_t children;
    (void)call(found, &ISwComponent::GetChildren, children.GetAddress());
    (void)swcom::answerOf<ISwModelDoc>(found, &ISwComponent::GetModelDoc);
    // Gives the component's name, "@" and the assembly's title, the form that selection by name
    // takes; a plane's name and "@" are put in front of it below.
    return _bstr_t(name, false) + _bstr_t(u"@") + title;
  };
  for (size_t g = 1; g < n; ++g) {
    // Component 1 is looked up again in every group although it never changes, so 100 components
    // cost 198 lookups.
    const _bstr_t a = lookUp(0), b = lookUp(g);
    ISwComponent* ca = in.components[0].get();
    ISwComponent* cb = in.components[g].get();
    VARIANT_BOOL fixed = VARIANT_FALSE;
    (void)call(ca, &ISwComponent::IsFixed, &fixed);
    // The first component is fixed and the other set free, so that solving the mate can move only
    // the second of the pair.
    select(a, L"COMPONENT", false);
    (void)call(assembly, &ISwAssemblyDoc::FixComponent);
    select(b, L"COMPONENT", false);
    (void)call(assembly, &ISwAssemblyDoc::UnfixComponent);
    const matrixC4x4<double> ma = componentTransform(ca), mb = componentTransform(cb);
    // The tries run through alignment and flip as (1, true), (0, true), (1, false), (0, false).
    // Under the rules of prepare() the first three are rejected and the last one stays.
    for (int t = 0; t < 4; ++t) {
      select(_bstr_t(u"CP1 XY@") + b, L"PLANE", false);
      select(_bstr_t(u"CP1 XY@") + a, L"PLANE", true);
      LONG status = 0;
      const swPtrC<IDispatch> mate = swcom::answerOf<IDispatch>(
          assembly, &ISwAssemblyDoc::AddMate3, 5L, t % 2 == 0 ? 1L : 0L, t < 2 ? VARIANT_TRUE : VARIANT_FALSE,
          0.001, 0.001, 0.001, 0.0, 0.0, 0.0, 0.0, 0.0, &status);
      (void)call(swcom::queryAs<ISwMate>(mate.get()), &ISwMate::SetFlag, VARIANT_TRUE);
      LONG sa = 0, sb = 0;
      (void)call(ca, &ISwComponent::GetSolveState, &sa);
      (void)call(cb, &ISwComponent::GetSolveState, &sb);
      // Only the places decide; the solve states are read for their cost. The break leaves the
      // mate in the assembly.
      if (swmates::transformsEqual(componentTransform(ca), ma) &&
          swmates::transformsEqual(componentTransform(cb), mb))
        break;
      (void)call(doc, &ISwModelDoc::ResetSelection);
      // Deletion works on the selection, so the mate's name is needed to select it as name@title.
      BSTR mateName = nullptr;
      (void)call(swcom::queryAs<ISwFeature>(mate.get()), &ISwFeature::GetName, &mateName);
      const swPtrC<ISwModelDocExtension> extension =
          swcom::answerOf<ISwModelDocExtension>(doc, &ISwModelDoc::Extension);
      // A variant holding a null object pointer, which says "no callout", as opposed to an empty
      // variant.
      _variant_t noCallout(static_cast<IDispatch*>(nullptr));
      VARIANT_BOOL done = VARIANT_FALSE;
      (void)call(extension, &ISwModelDocExtension::SelectByID2,
                 (_bstr_t(mateName, false) + _bstr_t(u"@") + title).GetBSTR(), _bstr_t(u"MATE").GetBSTR(),
                 0.0, 0.0, 0.0, VARIANT_FALSE, 1L, noCallout, 0L, &done);
      (void)call(doc, &ISwModelDoc::DeleteSelectionWithOption, 0L, &done);
      (void)call(doc, &ISwModelDoc::ResetSelection);
      // All n components are compared though only one was moved, which makes the work quadratic:
      // 99 * 3 * 100 = 29,700 comparisons for 100 components and 199 * 3 * 200 = 119,400 for 200,
      // about 4.02 times as many.
      for (size_t k = 0; k < n; ++k)
        if (!swmates::transformsEqual(componentTransform(in.components[k].get()), initial[k]))
          (void)call(in.components[k], &ISwComponent::PutTransform, matrixToSwTransformVariant(initial[k]));
      (void)call(doc, &ISwModelDoc::ForceRebuild3, VARIANT_TRUE, &done);
    }
    // Frees component 1 again, so each group starts with it floating. Replacing the selection also
    // drops the planes of the accepted try.
    select(a, L"COMPONENT", false);
    (void)call(assembly, &ISwAssemblyDoc::UnfixComponent);
  }
}

// As bench::timeBesidePeer, with the assembly prepared again before the builder and before the
// baseline (outside both timings).
void BM_MateGroups(benchmark::State& state) {
  inputS& in = input(state.range(0));
  double builderSeconds = 0, directSeconds = 0;
  for (auto _ : state) {
    prepare(in);
    const double start = bench::threadSeconds();
    runBuilder(in);
    const double built = bench::threadSeconds();
    // Removes the builder's mates and starts the call count over, so the baseline meets the same
    // three rejections per group.
    prepare(in);
    const double again = bench::threadSeconds();
    runDirect(in);
    const double end = bench::threadSeconds();
    builderSeconds += built - start;
    directSeconds += end - again;
    // Only the builder's time is reported as the iteration's time; the baseline shows up in the
    // counters alone.
    state.SetIterationTime(built - start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["direct_ms"] = iterations > 0 ? 1e3 * directSeconds / iterations : 0;
  // A ratio of sums over all iterations: 0.30 s against 0.25 s gives 1.2. With no baseline time it
  // is 0.
  state.counters["x_direct"] = directSeconds > 0 ? builderSeconds / directSeconds : 0;
}

// Manual time is required here, since the loop body also holds both preparations and the baseline.
BENCHMARK(BM_MateGroups)->Arg(100)->Arg(200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The name and sizes must match the registration above for the growth to be found.
void setup() {
  benchratio::growth("BM_MateGroups", {100, 200});
  (void)folder();
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
