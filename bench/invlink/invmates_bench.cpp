// The assembly constraints command (MATES) of the Inventor link against the Inventor stand-in in
// process (journal off): two parts each carrying the work features of n connection points (CP1 to
// CPn: three planes, three axes and a point each), placed in an assembly, and n mate groups, group k
// a distance between CPk of the first and CPk of the second occurrence (a flush). Beside it the
// baseline makes the same stand-in calls directly: per group the occurrences by position, the
// second ungrounded, both placements read, the twelve work features looked up by name through
// their collections and made proxies, the flush added and named, and the placements read again.
// Every name lookup scans its collection from the start, as the command's do: the time grows as
// groups times work features. Goal: twice the groups (100 against 50) at most 4.5 times the time
// ("growth"); "x_direct" is the command's time over the baseline's.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "../besidePeer.h"
#include "QuilMetaApi/metaObject.h"
#include "benchRatio.h"
#include "inventor/build3d.h"
#include "inventor/build3dassembly.h"
#include "inventor/build3dconnect.h"
#include "inventor/build3dmates.h"
#include "inventor/invtools.h"
#include "invlinkBench.h"

namespace {

namespace fs = std::filesystem;
namespace ids = invcomtools;
namespace own = invcomtools::mates;
namespace works = invcomtools::connect;
using ids::dispPtrT;
using invbench::method;

const fs::path& folder() { return bench::checkinFolder("invmates-bench"); }
IDispatch* application() { return invbench::application(folder()); }

const char* const identity = "MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0)";
const char* const suffixes[] = {"_XY", "_YZ", "_ZX", "_X", "_Y", "_Z", "_Center"};

// A saved part with the seven work features of CP1 to CPn, all at the origin.
fs::path savedPart(const std::string& name, int64_t points) {
  const dispPtrT part = invbench::newDocument(application(), ids::document::partType);
  const dispPtrT definition = ids::getObject(part.get(), ids::document::componentDefinition);
  const dispPtrT geometry = ids::getObject(application(), ids::application::transientGeometry);
  const auto vector = [&](double x, double y, double z) {
    return _variant_t(method(geometry.get(), ids::transientGeometry::createVector,
                             {_variant_t(x), _variant_t(y), _variant_t(z)})
                          .get());
  };
  const _variant_t origin(method(geometry.get(), ids::transientGeometry::createPoint,
                                 {_variant_t(0.0), _variant_t(0.0), _variant_t(0.0)})
                              .get());
  const _variant_t x = vector(1, 0, 0), y = vector(0, 1, 0), z = vector(0, 0, 1), no = ids::vbool(false);
  const dispPtrT planes = ids::getObject(definition.get(), works::workPlanes);
  const dispPtrT axes = ids::getObject(definition.get(), works::workAxes);
  const dispPtrT points_ = ids::getObject(definition.get(), works::workPoints);
  for (int64_t k = 1; k <= points; ++k) {
    const std::string point = "CP" + std::to_string(k);
    const dispPtrT made[] = {method(planes.get(), works::addPlane, {origin, x, y, no}),
                             method(planes.get(), works::addPlane, {origin, y, z, no}),
                             method(planes.get(), works::addPlane, {origin, z, x, no}),
                             method(axes.get(), works::addAxis, {origin, x, no}),
                             method(axes.get(), works::addAxis, {origin, y, no}),
                             method(axes.get(), works::addAxis, {origin, z, no}),
                             method(points_.get(), works::addPoint, {origin, no})};
    for (size_t f = 0; f < std::size(made); ++f)
      ids::putProperty(made[f].get(), works::name, _variant_t((point + suffixes[f]).c_str()));
  }
  const fs::path file = folder() / (name + std::to_string(points) + ".ipt");
  invbench::saveAs(part.get(), file);
  invbench::close(part.get());
  return file;
}

// One size's input: the assembly of the two parts and its neutral twin with the n groups.
struct inputS {
  dispPtrT assembly;
  metaObjectC neutral;
};

std::string neutralPart(const char* name, int64_t points) {
  std::string text = std::string("MEMBER( ") + identity + " PART( NAME(\"" + name + "\") CONNECT(";
  for (int64_t k = 1; k <= points; ++k)
    text += " CONNPOINT( NAME(\"CP" + std::to_string(k) + "\") " + identity + " )";
  return text + " ) ) ) ";
}

const inputS& input(int64_t groups) {
  static std::map<int64_t, inputS> held;
  inputS& made = held[groups];
  if (made.assembly) return made;
  const fs::path files[] = {savedPart("a", groups), savedPart("b", groups)};
  made.assembly = invbench::newDocument(application(), ids::document::assemblyType);
  const dispPtrT occurrences =
      ids::getObject(ids::getObject(made.assembly.get(), ids::document::componentDefinition).get(),
                     ids::definition::occurrences);
  const dispPtrT geometry = ids::getObject(application(), ids::application::transientGeometry);
  for (const fs::path& file : files) {
    const dispPtrT placement = method(geometry.get(), ids::transientGeometry::createMatrix);
    (void)method(occurrences.get(), ids::assembly::addOccurrence,
                 {_variant_t(file.c_str()), _variant_t(placement.get())});
  }
  std::string text =
      "ASSEMBLY( NAME(\"top\") " + neutralPart("a", groups) + neutralPart("b", groups) + "MATES(";
  for (int64_t k = 1; k <= groups; ++k) {
    const std::string point = "CP" + std::to_string(k);
    text += " TRANSZ( MEMBER(\"" + point + "@1\" \"" + point + "@2\") VALUE(1.0) )";
  }
  made.neutral = metaObjectC::createFromString(mzComStringC((text + " ) )").c_str()), true, 1);
  bench::check(made.neutral.isValidObj());
  return made;
}

// The command run by a reader on the twin's MATES, the assembly its build state.
void runCommand(const inputS& in) {
  const m3dAsmC neutral(in.neutral.getThis(), false);
  creation3dS context;
  application()->AddRef();  // the context holds a reference of its own
  context.application = dispPtrT(application());
  invReaderDataC data;
  data.context = &context;
  invReader3dC reader;
  reader.setUserData(&data);
  reader.addCom(makeMatesCommand());
  invAsmC built(in.neutral.getThis(), in.assembly);
  reader.exeNode(neutral.getMates().getThis(), &built, 0);
}

// The work feature of that name in the occurrence's document, as a proxy answering iid.
dispPtrT directProxy(IDispatch* occurrence, DISPID collection, const std::string& name, const IID& iid) {
  const dispPtrT document = ids::getObject(ids::getObject(occurrence, ids::occurrence::definition).get(),
                                           ids::definition::document);
  const dispPtrT items =
      ids::getObject(ids::getObject(document.get(), ids::document::componentDefinition).get(), collection);
  const int32_t count = ids::collection::countOf(items.get());
  const _bstr_t wanted(name.c_str());
  for (int32_t position = 1; position <= count; ++position) {
    const dispPtrT item = ids::collection::itemOf(items.get(), position);
    if (ids::getText(item.get(), own::workName) != wanted) continue;
    IDispatch* proxy = nullptr;
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | VT_DISPATCH;
    place.byref = &proxy;
    (void)ids::callById(occurrence, own::createGeometryProxy, DISPATCH_METHOD,
                        {_variant_t(item.get()), _variant_t(place)});
    const dispPtrT held(proxy);
    return ids::asInterface(held.get(), iid);
  }
  return dispPtrT();
}

// The baseline: the command's stand-in calls, made directly.
void runDirect(const inputS& in, int64_t groups) {
  IDispatch* document = in.assembly.get();
  const dispPtrT definition = ids::getObject(document, ids::document::componentDefinition);
  const dispPtrT occurrences = ids::getObject(definition.get(), ids::definition::occurrences);
  (void)ids::getLong(ids::getObject(document, own::unitsOfMeasure).get(), own::lengthUnits);
  const dispPtrT constraints = ids::getObject(definition.get(), own::constraints);
  const struct {
    DISPID collection;
    const char* suffix;
    const IID* iid;
  } lookups[] = {{own::workPlanes, "_XY", &own::IID_WorkPlaneProxy},
                 {own::workPlanes, "_YZ", &own::IID_WorkPlaneProxy},
                 {own::workAxes, "_Z", &own::IID_WorkAxisProxy},
                 {own::workAxes, "_X", &own::IID_WorkAxisProxy},
                 {own::workAxes, "_Y", &own::IID_WorkAxisProxy},
                 {own::workPoints, "_Center", &own::IID_WorkPointProxy}};
  for (int64_t k = 1; k <= groups; ++k) {
    const std::string point = "CP" + std::to_string(k);
    dispPtrT occurrence[2];
    for (int32_t side = 0; side < 2; ++side) {
      if (ids::collection::countOf(occurrences.get()) < side + 1) std::abort();
      occurrence[side] = ids::collection::itemOf(occurrences.get(), side + 1);
      (void)ids::getText(occurrence[side].get(), own::occurrenceName);
    }
    ids::putProperty(occurrence[1].get(), ids::assembly::grounded, ids::vbool(false));
    matrixC4x4<double> before[2];
    for (int32_t side = 0; side < 2; ++side)
      invMatrixToMeta(before[side],
                      ids::getObject(occurrence[side].get(), ids::assembly::transformation).get());
    dispPtrT proxies[2][std::size(lookups)];
    for (size_t l = 0; l < std::size(lookups); ++l)
      for (int32_t side = 0; side < 2; ++side)
        proxies[side][l] = directProxy(occurrence[side].get(), lookups[l].collection,
                                       point + lookups[l].suffix, *lookups[l].iid);
    const dispPtrT flush = method(constraints.get(), own::addFlush,
                                  {_variant_t(proxies[0][0].get()), _variant_t(proxies[1][0].get()),
                                   _variant_t("10 mm"), ids::missing(), ids::missing()});
    ids::putProperty(ids::asInterface(flush.get(), own::IID_AssemblyConstraint).get(), own::constraintName,
                     _variant_t((point + "_XY@1 <-> " + point + "_XY@2").c_str()));
    (void)ids::getProperty(occurrence[0].get(), ids::assembly::grounded);
    matrixC4x4<double> now;
    invMatrixToMeta(now, ids::getObject(occurrence[1].get(), ids::assembly::transformation).get());
  }
}

// Both runs' constraints deleted, outside the timings.
void deleteConstraints(const inputS& in) {
  const dispPtrT constraints = ids::getObject(
      ids::getObject(in.assembly.get(), ids::document::componentDefinition).get(), own::constraints);
  for (int32_t k = ids::collection::countOf(constraints.get()); k > 0; --k)
    (void)method(ids::collection::itemOf(constraints.get(), 1).get(), own::deleteConstraint);
}

void BM_Mates(benchmark::State& state) {
  const int64_t groups = state.range(0);
  const inputS& in = input(groups);
  bench::timeBesidePeerPrepared(
      state, "direct", [&] { deleteConstraints(in); }, [&] { runCommand(in); },
      [&] { runDirect(in, groups); });
}

BENCHMARK(BM_Mates)->Arg(50)->Arg(100)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void setup() {
  benchratio::growth("BM_Mates", {50, 100});
  (void)folder();
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
