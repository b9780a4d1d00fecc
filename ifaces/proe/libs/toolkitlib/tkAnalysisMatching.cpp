// Matching existing datum planes, coordinate systems and axes of a solid.

#include <cmath>

#include "proe/tkAnalysis.h"
#include "proe/tkAxes.h"
#include "proe/tkCsys.h"

namespace {

// Values of ProFeattype by which the two visit callbacks pick their features.
enum : int { csysFeatureType = 979, axisFeatureType = 926 };

using vec3 = vectorC3d<double>;
vec3 of(const double* p) { return {p[0], p[1], p[2]}; }

bool failed(ProError status) { return status != PRO_TK_NO_ERROR; }

// Collects one coordinate system for each suitable feature. A feature of another type, or one
// without a readable coordinate system, is passed over with PRO_TK_NO_ERROR so that the visit goes
// on. The data must be a blockListT<ProCsys>.
ProError GetMatchingCsysVisitCallback(ProFeature* feature, ProError, ProAppData data) {
  ProFeattype type = 0;
  if (ProFeatureTypeGet(feature, &type) != PRO_TK_NO_ERROR || type != csysFeatureType) return PRO_TK_NO_ERROR;
  ProCsys csys = nullptr;
  if (GetCoordSystemFromFeature(feature, &csys) == PRO_TK_NO_ERROR)
    tkAppend(*static_cast<blockListT<ProCsys>*>(data), csys);
  return PRO_TK_NO_ERROR;
}

// Takes the single axis that GetAxisFromFeature reports and turns the geometry item into the
// handle that ProAxisDataGet needs. If either step fails, the feature adds no candidate and the
// visit goes on.
ProError GetMatchingAxisVisitCallback(ProFeature* feature, ProError, ProAppData data) {
  ProFeattype type = 0;
  if (ProFeatureTypeGet(feature, &type) != PRO_TK_NO_ERROR || type != axisFeatureType) return PRO_TK_NO_ERROR;
  ProGeomitem item{};
  ProAxis axis = nullptr;
  if (GetAxisFromFeature(feature, &item) == PRO_TK_NO_ERROR &&
      ProGeomitemToAxis(&item, &axis) == PRO_TK_NO_ERROR)
    tkAppend(*static_cast<blockListT<ProAxis>*>(data), axis);
  return PRO_TK_NO_ERROR;
}

// Each component of a and b differs by at most the tolerance.
bool within(const vec3& a, const vec3& b, double tolerance) { return isSamePoint3d(a, b, tolerance); }

}  // namespace

// Searches the list given by the caller, which GetAllPlanes can fill, and not the model itself;
// the list must hold surfaces of this model, because the hit is converted with it. Among several
// parallel planes the first in the list wins, whatever its offset.
ProError GetMatchingPlane(ProMdl model, const vectorC3d<double>& origin, const vectorC3d<double>& normal,
                          const blockListT<ProSurface>& surfaces, ProFeature* pOutFeature,
                          ProSurface* pOutSurface, double* pOutOffset) {
  return tkTraceResult(
      "GetMatchingPlane(model, origin, normal, surfaces, pOutFeature, pOutSurface, pOutOffset)",
      [&]() -> ProError {
        for (uint32_t i = 0; i < surfaces.count(); ++i) {
          const ProSurface surface = surfaces[i];
          ProGeomitemdata* data = nullptr;
          ProError error = tkCheckedCall("error = ProSurfaceDataGet(surface, &data)",
                                         [&] { return ProSurfaceDataGet(surface, &data); });
          // A plane that cannot be read ends the search with an error; it is not skipped, so a
          // later match is not reported either.
          if (failed(error)) return PRO_TK_GENERAL_ERROR;
          // Normal and origin are copied out before the data block is released below. Only the
          // plane's own vector is normalised, so the caller's normal must already have unit
          // length.
          const vec3 n = of(data->data.p_surface_data->srf_shape.e3).normalized();
          // The origin gives the offset later: with the plane at (0, 0, 5), n = (0, 0, 1) and the
          // wanted origin (0, 0, 8), the result is 3; from (0, 0, 1) it is -4.
          const vec3 planeOrigin = of(data->data.p_surface_data->srf_shape.origin);
          error =
              tkCheckedCall("error = ProGeomitemdataFree(&data)", [&] { return ProGeomitemdataFree(&data); });
          if (failed(error)) return PRO_TK_GENERAL_ERROR;
          // The sense counts: (0, 0, -1) against (0, 0, 1) differs by 2 in z and does not match.
          if (!within(n, normal, 1e-8)) continue;
          // Feature and item are held in locals, so the three outputs are written together, after
          // both conversions have succeeded.
          ProGeomitem geomitem{};
          ProFeature feature{};
          if (failed(tkCheckedCall("error = ProSurfaceToGeomitem((ProSolid)model, surface, &geomitem)",
                                   [&] { return ProSurfaceToGeomitem(model, surface, &geomitem); })) ||
              failed(tkCheckedCall("error = ProGeomitemFeatureGet(&geomitem, &feature)",
                                   [&] { return ProGeomitemFeatureGet(&geomitem, &feature); })))
            return PRO_TK_GENERAL_ERROR;
          *pOutSurface = surface;
          *pOutFeature = feature;
          *pOutOffset = (origin - planeOrigin).dot(n);
          return PRO_TK_NO_ERROR;
        }
        // An empty list also ends here, which lets the caller tell "create a new plane" from a
        // failed call.
        return PRO_TK_NOT_EXIST;
      });
}

// Collects the coordinate systems of the model first and compares them afterwards, in the order of
// the visit. Only the directions decide; the distance between the origins is handed back as
// offsets along the wanted axes.
ProError GetMatchingCsys(ProMdl model, const ProMatrix csys, ProFeature* pOutFeature, ProCsys* pOutCsys,
                         double pOutOffsets[3]) {
  return tkTraceResult("GetMatchingCsys(model, csys, pOutFeature, pOutCsys, pOutOffsets)", [&]() -> ProError {
    blockListT<ProCsys> csyses;
    if (failed(tkCheckedCall(
            "error = ProSolidFeatVisit((ProSolid)model, GetMatchingCsysVisitCallback, 0, "
            "(ProAppData)&csyses)",
            [&] { return ProSolidFeatVisit(model, GetMatchingCsysVisitCallback, nullptr, &csyses); })))
      return PRO_TK_GENERAL_ERROR;
    for (uint32_t i = 0; i < csyses.count(); ++i) {
      const ProCsys candCsys = csyses[i];
      ProGeomitemdata* data = nullptr;
      if (failed(tkCheckedCall("error = ProCsysDataGet(candCsys, &data)",
                               [&] { return ProCsysDataGet(candCsys, &data); })))
        return PRO_TK_GENERAL_ERROR;
      const ProCsysdata& frame = *data->data.p_csys_data;
      // The three axes and the origin are copied, since the frame lies in the block that is
      // released next.
      const vec3 axes[3] = {of(frame.x_vector), of(frame.y_vector), of(frame.z_vector)};
      const vec3 candOrigin = of(frame.origin);
      if (failed(tkCheckedCall("error = ProGeomitemdataFree(&data)",
                               [&] { return ProGeomitemdataFree(&data); })))
        return PRO_TK_GENERAL_ERROR;
      bool same = true;
      // Neither side is normalised, so an axis (2, 0, 0) does not match a row (1, 0, 0). The loop
      // ends at the first axis that differs.
      for (int k = 0; k < 3 && same; ++k) same = within(axes[k], of(csys[k]), 1e-8);
      if (!same) continue;
      ProGeomitem geomitem{};
      ProFeature feature{};
      if (failed(tkCheckedCall("error = ProCsysToGeomitem((ProSolid)model, candCsys, &geomitem)",
                               [&] { return ProCsysToGeomitem(model, candCsys, &geomitem); })) ||
          failed(tkCheckedCall("error = ProGeomitemFeatureGet(&geomitem, &feature)",
                               [&] { return ProGeomitemFeatureGet(&geomitem, &feature); })))
        return PRO_TK_GENERAL_ERROR;
      *pOutFeature = feature;
      *pOutCsys = candCsys;
      // With the wanted origin (10, 0, 0), the candidate's origin (4, 0, 0) and unit rows along x,
      // y and z, the offsets are 6, 0 and 0.
      for (int k = 0; k < 3; ++k) pOutOffsets[k] = (of(csys[3]) - candOrigin).dot(of(csys[k]));
      return PRO_TK_NO_ERROR;
    }
    return PRO_TK_NOT_EXIST;
  });
}

// A candidate has to pass two tests: its direction is parallel to the line through the points, and
// pnt1 lies on it. Together they make the two lines the same, so pnt2 needs no test of its own.
ProError GetMatchingAxis(ProMdl model, const vectorC3d<double>& pnt1, const vectorC3d<double>& pnt2,
                         ProFeature* pOutFeature) {
  return tkTraceResult("GetMatchingAxis(model, pnt1, pnt2, pOutFeature)", [&]() -> ProError {
    // Equal points give no direction to compare.
    if (pnt1 == pnt2) return PRO_TK_BAD_INPUTS;
    blockListT<ProAxis> axes;
    if (failed(tkCheckedCall(
            "error = ProSolidFeatVisit((ProSolid)model, GetMatchingAxisVisitCallback, 0, (ProAppData)&axes)",
            [&] { return ProSolidFeatVisit(model, GetMatchingAxisVisitCallback, nullptr, &axes); })))
      return PRO_TK_GENERAL_ERROR;
    // Made once before the loop; the points differ here, because equal ones were turned away
    // above.
    const vec3 d = (pnt2 - pnt1).normalized();
    for (uint32_t i = 0; i < axes.count(); ++i) {
      const ProAxis candAxis = axes[i];
      ProGeomitemdata* candData = nullptr;
      if (failed(tkCheckedCall("error = ProAxisDataGet(candAxis, &candData)",
                               [&] { return ProAxisDataGet(candAxis, &candData); })))
        return PRO_TK_GENERAL_ERROR;
      // Both ends are copied before the block is released.
      const vec3 e1 = of(candData->data.p_curve_data->line.end1);
      const vec3 e2 = of(candData->data.p_curve_data->line.end2);
      if (failed(tkCheckedCall("error = ProGeomitemdataFree(&candData)",
                               [&] { return ProGeomitemdataFree(&candData); })))
        return PRO_TK_GENERAL_ERROR;
      vec3 c = e2 - e1;
      // A line this short has no usable direction, and normalising it would divide by a length
      // near zero.
      if (c.length() < 1e-10) continue;
      c = c.normalized();
      // An axis drawn from pnt2 towards pnt1 describes the same line, so the reversed direction is
      // accepted as well.
      if (!within(d, c, 1e-10) && !within(d, c * -1.0, 1e-10)) continue;
      const vec3 v = pnt1 - e1;
      // The squared distance of pnt1 from the line, by Pythagoras: with v = (3, 4, 0) and c = (1,
      // 0, 0) it is 25 - 9 = 16, a distance of 4. This holds only because c has unit length.
      const double q = v.dot(v) - c.dot(v) * c.dot(v);
      if (q < 0 || std::sqrt(q) > 1e-8) continue;
      // The model is asked for the owning feature only after a match, and the output is set when
      // both calls have succeeded.
      ProGeomitem candAxisAsGeomitem{};
      ProFeature candAxisFeature{};
      if (failed(tkCheckedCall("error = ProAxisToGeomitem((ProSolid)model, candAxis, &candAxisAsGeomitem)",
                               [&] { return ProAxisToGeomitem(model, candAxis, &candAxisAsGeomitem); })) ||
          failed(tkCheckedCall("error = ProGeomitemFeatureGet(&candAxisAsGeomitem, &candAxisFeature)",
                               [&] { return ProGeomitemFeatureGet(&candAxisAsGeomitem, &candAxisFeature); })))
        return PRO_TK_GENERAL_ERROR;
      *pOutFeature = candAxisFeature;
      return PRO_TK_NO_ERROR;
    }
    return PRO_TK_NOT_EXIST;
  });
}
