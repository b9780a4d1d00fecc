// Flat surfaces (feature type 942) made from a sketch feature: the sketch's datum points, in
// their order, are the corners of a closed planar loop (TOOLKIT.md, "Flat surfaces").
#include <cmath>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

using cadauto::vec2T;
using cadauto::vec3T;
using cadauto::operator-;

constexpr ProFeattype flatSurfaceType = 942;
constexpr double planarTolerance = 1e-6;

const featureS* sketchOf(const selectionS& section) {
  proMdlS* owner = ownerOf(section);
  if (!owner || section.item.type != PRO_FEATURE) return nullptr;
  for (const featureS& candidate : owner->solid.features)
    if (candidate.id == section.item.id) return &candidate;
  return nullptr;
}

}  // namespace

void makeFlatSurfaceGeometry(proMdlS& owner, featureS& feature) {
  if (feature.type != flatSurfaceType || feature.sections.empty()) return;
  const featureS* sketch = sketchOf(feature.sections.front());
  if (!sketch) return;
  std::vector<vec3T> corners;
  for (const geomitemS& item : sketch->geometry)
    if (item.shape.kind == shapeS::point) corners.push_back(item.shape.ends[0]);
  if (corners.size() < 3) return;
  // The plane through the first corner, its X axis towards the second, its normal by the first
  // corner that does not lie on that line.
  const vec3T x = cadauto::unit(corners[1] - corners[0]);
  vec3T normal{};
  for (size_t k = 2; k < corners.size() && cadauto::length(normal) == 0; ++k) {
    const vec3T across = cadauto::cross(x, corners[k] - corners[0]);
    if (cadauto::length(across) > planarTolerance) normal = cadauto::unit(across);
  }
  if (cadauto::length(normal) == 0) return;
  cadauto::frameS frame;
  frame.origin = corners[0];
  frame.x = x;
  frame.z = normal;
  frame.y = cadauto::cross(normal, x);
  std::vector<vec2T> at;
  for (const vec3T& corner : corners) {
    const vec3T local = frame.local(corner);
    if (std::fabs(local[2]) > planarTolerance) return;
    at.push_back({local[0], local[1]});
  }
  cadauto::loopT loop;
  vec2T low = at[0], high = at[0];
  for (size_t k = 0; k < at.size(); ++k) {
    loop.push_back(cadauto::loopElementS::lineOf(at[k], at[(k + 1) % at.size()]));
    for (int c = 0; c < 2; ++c) {
      low[c] = std::min(low[c], at[k][c]);
      high[c] = std::max(high[c], at[k][c]);
    }
  }
  geomitemS face;
  face.type = PRO_SURFACE;
  face.id = owner.solid.nextId++;
  face.shape.kind = shapeS::surfaceItem;
  face.shape.face.surface.kind = cadauto::surfaceS::plane;
  face.shape.face.surface.frame = frame;
  face.shape.face.low = low;
  face.shape.face.high = high;
  face.shape.face.outward = true;
  face.shape.face.loop = loop;
  feature.geometry.push_back(face);
  geomitemS quilt;
  quilt.type = PRO_QUILT;
  quilt.id = owner.solid.nextId++;
  feature.geometry.push_back(quilt);
}

}  // namespace proe
