/*
 * Sends each virtual shape operation to the class registered for the node's element name and
 * supplies an answer when there is none. The extent, end point and conversion fallbacks build on
 * getPoints, so a class that overrides getPoints needs no code of its own for these three. Their
 * fallback then runs on the prototype, where the virtual getPoints reaches the override; for a
 * node without prototype it yields no points.
 */
#include "QuilMetaApi/mbase/mBaseShape2d.h"

#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/metaClassRegistry.h"

namespace {

// The operation on the registered prototype, or fallback().
template <class Call, class Fallback>
auto forward(const mBaseShape2dC& self, Call&& call, Fallback&& fallback) {
  // A class that leaves an operation to the base arrives here again with its prototype as self;
  // that selects the fallback, so the delegation cannot go round endlessly.
  return metaForwardOrElse(metaRegistry2dShapes, self, call, fallback);
}

}  // namespace

double mBaseShape2dC::getLength() const {
  return forward(
      *this, [](mBaseShape2dC& p) { return p.getLength(); }, [] { return 0.0; });
}

int32_t mBaseShape2dC::getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const {
  return forward(
      *this, [&](mBaseShape2dC& p) { return p.getExtent(min, max); },
      [&] {
        shapePointsT points;
        getPoints(points, 0);
        return pointListExtent(points, min, max);
      });
}

int32_t mBaseShape2dC::transf(const matrixC3x3<double>& matrix) const {
  return forward(
      *this, [&](mBaseShape2dC& p) { return p.transf(matrix); }, [] { return 0; });
}

int32_t mBaseShape2dC::getPoints(shapePointsT& points, double step) const {
  return forward(
      *this, [&](mBaseShape2dC& p) { return p.getPoints(points, step); }, [] { return 0; });
}

int32_t mBaseShape2dC::scale(double factor) const {
  return forward(
      *this, [&](mBaseShape2dC& p) { return p.scale(factor); }, [] { return 1; });
}

int32_t mBaseShape2dC::collectInto(double step, double tolerance,
                                   const metaObjectVirtualDataBaseC& target) const {
  return forward(
      *this, [&](mBaseShape2dC& p) { return p.collectInto(step, tolerance, target); },
      [&] {
        shapePointsT points;
        getPoints(points, step);
        // curve owns this temporary element, so only what convertToShapes puts under target
        // outlives the call.
        mBaseIntCrv2dC curve = mBaseIntCrv2dC::create(1);
        const metaObjListPoint2dContainerC list = curve.getCrvPoints();
        for (uint32_t k = 0; k < points.count(); ++k) list.addPoint(points[k]);
        return curve.convertToShapes(tolerance, target);
      });
}

int32_t mBaseShape2dC::getEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const {
  return forward(
      *this, [&](mBaseShape2dC& p) { return p.getEndPoints(start, end); },
      [&] {
        shapePointsT points;
        getPoints(points, 0);
        // count() is unsigned: without this test, count() - 1 would wrap to a huge index for an
        // empty list.
        if (points.isEmpty()) return 0;
        start = points[0];
        end = points[points.count() - 1];
        return 1;
      });
}

int32_t mBaseShape2dC::setEndPoints(const vectorC2d<double>& start, const vectorC2d<double>& end) const {
  return forward(
      *this, [&](mBaseShape2dC& p) { return p.setEndPoints(start, end); }, [] { return 0; });
}

int32_t mBaseShape2dC::reverse() const {
  return forward(
      *this, [](mBaseShape2dC& p) { return p.reverse(); }, [] { return 0; });
}

mBaseShape2dC* mBaseShape2dC::findPrototype(const mzComStringC& name) {
  // The leading :: is needed because the plain name would find this member instead of the registry
  // function.
  return dynamic_cast<mBaseShape2dC*>(::findPrototype(metaRegistry2dShapes, name));
}

int32_t pointListExtent(const shapePointsT& points, vectorC2d<double>& min, vectorC2d<double>& max) {
  if (points.isEmpty()) return 0;
  // The corners start the wrong way round so that the first point replaces both: (2, 5) and (4, 1)
  // give lo (2, 1) and hi (4, 5). This relies on coordinates lying between -1e10 and 1e10.
  vectorC2d<double> lo(1e10, 1e10);
  vectorC2d<double> hi(-1e10, -1e10);
  for (uint32_t k = 0; k < points.count(); ++k) {
    const vectorC2d<double>& p = points[k];
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
  }
  min = lo;
  max = hi;
  return 1;
}
