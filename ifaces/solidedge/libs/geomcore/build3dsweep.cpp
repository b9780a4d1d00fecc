// Sweeps of a part.
#include "solidedge/build3dsweep.h"
#include "solidedge/sePlacements.h"

#include <vector>

#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "solidedge/build3dfeatures.h"
#include "solidedge/seCallArguments.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seModels.h"
#include "solidedge/seRefPlanes.h"
#include "solidedge/seSketchProfiles.h"

using namespace selink;

namespace {

constexpr LONG kSweepCurveType = 48;

// The sketch records of the listed names, in order; errorC "unknown sketch" for an empty list or
// a name without one, before anything is called.
std::vector<seSketchDataC*> listedSketches(gen3dPartC& part, const m3dFeatSweepC& sweep) {
  const m3dFeatSweepSketchListC list = sweep.getSweepSketchList();
  const int32_t count = list.countItemsAlt();
  std::vector<seSketchDataC*> sketches;
  for (int32_t index = 0; index < count; ++index) {
    bool found = false;
    seSketchDataC* sketch = part.findSketch(list.getStrItem(index, found));
    if (!sketch) throw errorC(mzComStringC("unknown sketch"));
    sketches.push_back(sketch);
  }
  if (sketches.empty()) throw errorC(mzComStringC("unknown sketch"));
  return sketches;
}

// The sketch's start point: the start of the first shape of its first loop ((0, 0) when it has
// none), placed by the sketch's plane matrix and converted into its first profile's coordinates;
// a VARIANT holding the two doubles as an array.
_variant_t startPoint(const seSketchDataC& sketch) {
  vectorC2d<double> start(0.0, 0.0), end(0.0, 0.0);
  (void)sketch.getLoop(0).getShape(0).getEndPoints(start, end);
  double point[2] = {start.x, start.y};
  const dispPtrT first = referenceGeometry::item(sketch.profiles.get(), 1);
  convertToProfileCoordinates(first.get(), sketch.getPlaneMatrix(), point);
  return arrayOf(VT_R8, 2, [&](LONG k) { return static_cast<void*>(&point[k]); });
}

void buildSweep(gen3dPartC& part, const m3dFeatSweepC& sweep) {
  const std::vector<seSketchDataC*> sketches = listedSketches(part, sweep);
  // Owned by the VARIANT from the start, so a failing gather leaves nothing behind.
  _variant_t profiles;
  profiles.vt = VT_ARRAY | VT_DISPATCH;
  profiles.parray = nullptr;
  std::vector<_variant_t> points;
  for (const seSketchDataC* sketch : sketches) {
    collectProfiles(sketch->profiles.get(), profiles.parray);
    points.push_back(startPoint(*sketch));
  }
  const ULONG profileCount = profiles.parray ? profiles.parray->rgsabound[0].cElements : 0;
  LONG curveType = kSweepCurveType;
  const _variant_t curveTypes =
      arrayOf(VT_I4, profileCount, [&](LONG) { return static_cast<void*>(&curveType); });
  const _variant_t startPoints = arrayOf(VT_VARIANT, static_cast<ULONG>(points.size()),
                                         [&](LONG k) { return static_cast<void*>(&points[k]); });
  const sweepProfilesS given{static_cast<int32_t>(sketches.size()), profiles, curveTypes, startPoints};
  if (sweep.getSolidOp() == 0) {
    if (part.newModelPending) {
      part.model = models::addSweptProtrusion(document::models(part.document.get()).get(), given);
    } else {
      const dispPtrT made = sweptFeatures::add(model::sweptProtrusions(part.model.get()).get(), given);
      part.appendFeature(sweep)->feature = made;
    }
    part.newModelPending = 0;
  } else {
    const dispPtrT made = sweptFeatures::add(model::sweptCutouts(part.model.get()).get(), given);
    part.appendFeature(sweep)->feature = made;
  }
}

}  // namespace

meta3dComFeatSweepC::meta3dComFeatSweepC() : myMetaComC(mzComStringC(m3dFeatSweepC::classKey)) {}

void meta3dComFeatSweepC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  tracedFeatureStep(825, "execute(reader,node,data)",
                    [&] { buildSweep(featurePartOf(data), m3dFeatSweepC(featureNodeOf(content), false)); });
}
