// The build state of one Inventor part (invpart3d.h).
#include "inventor/invpart3d.h"

#include <cmath>

#include "QuilCore/loader/mzComLog.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
using ids::dispPtrT;

namespace {

// The first entry from the start whose lower-cased name is the lower-cased name, or -1.
template <class Table>
int64_t firstNamed(const Table& table, const mzComStringC& name) {
  // Only the wanted name is lowered: the add methods store their names lowered already, so "Hole1"
  // finds "hole1". An entry put into a table with capitals by any other way would not match.
  const mzComStringC wanted = name.toLowerCase();
  for (uint32_t k = 0; k < table.count(); ++k)
    if (table[k].name == wanted) return k;
  return -1;
}

}  // namespace

invPartC::invPartC(metaTreePtrT partNode) : m3dPartC(partNode, false) {}

// The order is the one the members would be destroyed in anyway, the reverse of their declaration:
// the current sketch first, the tables last.
invPartC::~invPartC() {
  currentSketch.reset();
  componentDefinition.reset();
  partDocument.reset();
  features.clear();
  sketches.clear();
  workPlanes.clear();
}

void invPartC::collectWorkPlanes() {
  if (!componentDefinition) _com_issue_error(E_POINTER);
  const dispPtrT planes = ids::getObject(componentDefinition.get(), ids::definition::workPlanes);
  const int32_t count = ids::collection::countOf(planes.get());
  // Inventor's collections count from 1, so the last index is the count itself.
  for (int32_t i = 1; i <= count; ++i) {
    invWorkPlaneEntryS entry;
    entry.plane = ids::collection::itemOf(planes.get(), i);
    dispPtrT position[3];
    // The three objects come back in a fixed order: origin point, x axis, y axis.
    callWithOutObjects(entry.plane.get(), ids::workPlane::getPosition, position, 3);
    double x[3], y[3];
    readInvCoordinates(position[0].get(), entry.origin);
    readInvCoordinates(position[1].get(), x);
    readInvCoordinates(position[2].get(), y);
    // The cross product of x = (1, 0, 0) and y = (0, 1, 0) gives (0, 0, 1). It has unit length
    // only while the axes are perpendicular unit vectors, which the 0.9999 test in
    // findWorkPlaneByMatrix relies on.
    entry.normal[0] = x[1] * y[2] - x[2] * y[1];
    entry.normal[1] = x[2] * y[0] - x[0] * y[2];
    entry.normal[2] = x[0] * y[1] - x[1] * y[0];
    entry.fromGeometry = 1;
    if (!workPlanes.add(entry)) _com_issue_error(E_OUTOFMEMORY);
  }
}

bool invPartC::addWorkPlane(const mzComStringC& name, IDispatch* plane) {
  invWorkPlaneEntryS entry;
  entry.name = name.toLowerCase();
  // Origin and normal stay zero and the flag stays 0, so findWorkPlaneByMatrix passes this entry
  // over.
  entry.plane = ids::referenceTo(plane);
  return workPlanes.add(entry);
}

bool invPartC::addSketch(const mzComStringC& name, IDispatch* sketch) {
  invSketchEntryS entry;
  entry.sketch = ids::referenceTo(sketch);
  entry.name = name.toLowerCase();
  return sketches.add(entry);
}

bool invPartC::addFeature(const mzComStringC& name, IDispatch* feature) {
  invFeatureEntryS entry;
  // The entry's thread list starts empty. findFeatureByName gives out copies, so threads meant to
  // last must go into the entry in the features table.
  entry.feature = ids::referenceTo(feature);
  entry.name = name.toLowerCase();
  return features.add(entry);
}

dispPtrT invPartC::findWorkPlaneByName(const mzComStringC& name) const {
  const mzComStringC wanted = name.toLowerCase();
  for (uint32_t k = 0; k < workPlanes.count(); ++k) {
    const invWorkPlaneEntryS& entry = workPlanes[k];
    // Without the flag test an empty name would be answered by the first plane of
    // collectWorkPlanes, whose entries have no name.
    if (entry.fromGeometry == 0 && entry.name == wanted) return entry.plane;
  }
  return dispPtrT();
}

dispPtrT invPartC::findWorkPlaneByMatrix(const double matrix[16]) const {
  for (uint32_t k = 0; k < workPlanes.count(); ++k) {
    const invWorkPlaneEntryS& entry = workPlanes[k];
    if (entry.fromGeometry != 1) continue;
    bool sameOrigin = true;
    // Each coordinate is tested alone, so a plane off by 0.0001 in all three still matches. The
    // negated comparison makes a NaN coordinate fail.
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(entry.origin[c] - matrix[12 + c]) <= 0.0001)) sameOrigin = false;
    const double dot =
        entry.normal[0] * matrix[8] + entry.normal[1] * matrix[9] + entry.normal[2] * matrix[10];
    // The absolute value accepts a plane facing the other way, and 0.9999 allows a tilt of about
    // 0.8 degrees. A match says nothing about the x and y axes, which may be turned within the
    // plane.
    if (sameOrigin && std::fabs(dot) >= 0.9999) return entry.plane;
  }
  return dispPtrT();
}

dispPtrT invPartC::findSketchByName(const mzComStringC& name) const {
  const int64_t k = firstNamed(sketches, name);
  return k < 0 ? dispPtrT() : sketches[static_cast<uint32_t>(k)].sketch;
}

bool invPartC::findFeatureByName(const mzComStringC& name, invFeatureEntryS& entry) const {
  const int64_t k = firstNamed(features, name);
  if (k < 0) return false;
  const invFeatureEntryS& found = features[static_cast<uint32_t>(k)];
  // Copied only after a hit, so a miss leaves the caller's entry as it was.
  entry.feature = found.feature;
  entry.name = found.name;
  entry.threadFeatures = found.threadFeatures;
  return true;
}

dispPtrT invPartC::findPlanarFace(const double*, const double*) const { return dispPtrT(); }

// The part document's materials (the stand-in's ids, MEMBERS.md "Parts").
namespace invcomtools::material {
inline constexpr DISPID materials = 90246;
inline constexpr DISPID add = 90247;
inline constexpr DISPID name = 90248;
}  // namespace invcomtools::material

dispPtrT invPartC::setMaterial(const mzComStringC& name, double density) const {
  return mzComTraceOperation("setMaterial", [&] {
    const mzComStringC wanted = name.toLowerCase();
    // A density of 7850 is handed on as 7.85; the value counts only when the material has to be
    // added.
    const double given = density / 1000.0;
    const dispPtrT materials = ids::getObject(partDocument.get(), ids::material::materials);
    const int32_t count = ids::collection::countOf(materials.get());
    for (int32_t k = 1; k <= count; ++k) {
      const dispPtrT material = ids::collection::itemOf(materials.get(), k);
      // A material found by name is returned as it stands, and its own density is kept.
      if (!(QuilCadWin::text(ids::getText(material.get(), ids::material::name)).toLowerCase() == wanted))
        continue;
      mzLogMessage(mzComStringC("Mat Found:") + name);
      return material;
    }
    mzLogMessage(mzComStringC("mat not found add customer mat:") + name);
    return ids::dispatchOf(ids::callById(materials.get(), ids::material::add, DISPATCH_METHOD,
                                         {_variant_t(name.toBSTR()), _variant_t(given)}));
  });
}
