#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"

#include <cmath>

#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

constexpr double kSamePoint = 1e-8;
constexpr double kCollinear = 0.99999999;

// The unclassified rest of a point run, thinned in place without shifting: the classified points
// are compacted into [0, written), the rest lies in [read, end). Removing the next, the third next
// or the last point of the rest is O(1); finish() moves the rest down once.
class pointRunC {
 public:
  explicit pointRunC(shapePointsT& points) : points_(points), end_(points.count()) {}

  // The current number of points, and the point at a position of the thinned run (below
  // written(): classified, else in the rest).
  uint32_t count() const { return written_ + (end_ - read_); }
  uint32_t written() const { return written_; }
  const vectorC2d<double>& at(uint32_t position) const {
    return position < written_ ? points_[position] : points_[read_ + (position - written_)];
  }

  // The first point of the rest becomes classified.
  void keepNext() { points_[written_++] = points_[read_++]; }
  // Removes the first, the third or the last point of the rest.
  void removeNext() { ++read_; }
  void removeThird() {
    points_[read_ + 2] = points_[read_ + 1];
    points_[read_ + 1] = points_[read_];
    ++read_;
  }
  void removeLast() { --end_; }

  // Leaves the thinned run in the array.
  void finish() {
    uint32_t to = written_;
    for (uint32_t from = read_; from < end_; ++from) points_[to++] = points_[from];
    while (points_.count() > to) points_.remove(points_.count() - 1);
  }

 private:
  shapePointsT& points_;
  uint32_t written_ = 0;
  uint32_t read_ = 0;
  uint32_t end_;
};

vectorC2d<double> unit(const vectorC2d<double>& v) { return v / v.length(); }

// Creates the shape of one code at position k of the thinned run; answers the number of points it
// spans beyond k.
metaTreePtrT makeShape(int32_t code, const shapePointsT& p, uint32_t k, uint32_t& advance) {
  if (code == curveLine) {
    mBaseLine2dC line = mBaseLine2dC::create(0);
    line.addPoint(p[k]);
    line.addPoint(p[k + 1]);
    advance = 1;
    return line.getThis();
  }
  advance = 2;
  if (code == curveArc) {
    mBaseArc2dC arc = mBaseArc2dC::create(0);
    for (uint32_t j = 0; j < 3; ++j) arc.addPoint(p[k + j]);
    return arc.getThis();
  }
  mBaseCircle2dC circle = mBaseCircle2dC::create(0);
  vectorC2d<double> centre(0, 0);
  (void)circleThrough3Points(p[k], p[k + 1], p[k + 2], centre);
  circle.getCenterObj().set(centre);
  circle.setRadius((p[k] - centre).length());
  return circle.getThis();
}

}  // namespace

bool mBaseIntCrvC::isClosed() const {
  const metaObjListPoint3dContainerC list = getCrvPoints();
  if (list.countItems() <= 1) return false;
  return isSamePoint3d(list.getItem(0).get(ATTRVALUEREF), list.getLastItem().get(ATTRVALUEREF), kSamePoint);
}

mBaseIntCrv2dC mBaseIntCrv2dC::create(int32_t owns) {
  return mBaseIntCrv2dC(metaops::newElement(metaops::utf8(getClassKey())), owns == 1);
}

bool mBaseIntCrv2dC::isClosed() const {
  const metaObjListPoint2dContainerC list = getCrvPoints();
  if (list.countItems() <= 1) return false;
  return list.getItem(0).get(ATTRVALUEREF).isEqual(list.getLastItem().get(ATTRVALUEREF), kSamePoint);
}

int32_t mBaseIntCrv2dC::getPoints(shapePointsT& points, double) const {
  points = getCrvPoints().getPoints();
  return static_cast<int32_t>(points.count());
}

int32_t mBaseIntCrv2dC::getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const {
  return pointListExtent(getCrvPoints().getPoints(), min, max);
}

int32_t mBaseIntCrv2dC::transf(const matrixC3x3<double>& matrix) const {
  getCrvPoints().transf(matrix);
  return 1;
}

int32_t mBaseIntCrv2dC::scale(double factor) const {
  getCrvPoints().scale(factor);
  return 1;
}

int32_t mBaseIntCrv2dC::collectInto(double, double tolerance,
                                    const metaObjectVirtualDataBaseC& target) const {
  return convertToShapes(tolerance, target);
}

int32_t mBaseIntCrv2dC::convertToShapes(double tolerance, const metaObjectVirtualDataBaseC& target) const {
  if (!getThis()) return 0;
  IMetaTreeApi* api = metaops::api();
  if (!api) return 0;
  shapePointsT points = getCrvPoints().getPoints();
  pageMemC<int32_t> codes;
  classifyCurvePoints(points, codes, tolerance);
  int32_t made = 0;
  metaTreePtrT last = nullptr;
  const uint32_t n = codes.count();
  for (uint32_t k = 0; k + 1 < n;) {
    uint32_t advance = 1;
    metaTreePtrT shape = makeShape(codes[k], points, k, advance);
    k += advance;
    if (!shape) continue;
    // Each new element follows the one made before it, so the target reads them in curve order.
    const bool linked =
        last ? api->linkAfter(shape, last) == 0 : metaops::appendChild(shape, target.getThis());
    if (!linked) {
      metaops::release(shape);
      continue;
    }
    last = shape;
    ++made;
  }
  return made;
}

bool pointsOnOneCircle(const vectorC2d<double>& p0, const vectorC2d<double>& p1, const vectorC2d<double>& p2,
                       const vectorC2d<double>& p3, double tolerance) {
  if (unit(p1 - p0).dot(unit(p2 - p0)) > kCollinear) return false;
  vectorC2d<double> centre(0, 0);
  if (!circleThrough3Points(p0, p1, p2, centre)) return false;
  return std::fabs((p3 - centre).length() - (p1 - centre).length()) <= tolerance;
}

void classifyCurvePoints(shapePointsT& points, pageMemC<int32_t>& codes, double tolerance) {
  codes.removeAll();
  pointRunC run(points);
  const double merge = 1 - tolerance / 100;
  bool complete = true;
  const auto code = [&](int32_t value) { complete = complete && codes.add(value); };
  while (complete) {
    const uint32_t i = run.written();
    const uint32_t n = run.count();
    if (i + 4 > n) {
      for (uint32_t k = i; k < n; ++k) code(curveLine);
      break;
    }
    if (!pointsOnOneCircle(run.at(i), run.at(i + 1), run.at(i + 2), run.at(i + 3), tolerance)) {
      // Line: merges with the line before it when both run on in one direction. At the first
      // point there is no line before.
      const bool afterLine = !codes.isEmpty() && codes[codes.count() - 1] == curveLine;
      if (afterLine && unit(run.at(i) - run.at(i - 1)).dot(unit(run.at(i + 1) - run.at(i))) > merge) {
        run.removeNext();
      } else {
        code(curveLine);
        run.keepNext();
      }
      continue;
    }
    // Arc: keeps its first point, the point after it and its last point.
    run.removeThird();
    bool closed = false;
    while (i + 3 < run.count()) {
      if (run.at(i + 3).isEqual(run.at(i), kSamePoint)) {
        run.removeLast();
        closed = true;
        break;
      }
      if (!pointsOnOneCircle(run.at(i), run.at(i + 1), run.at(i + 2), run.at(i + 3), tolerance)) break;
      run.removeThird();
    }
    code(closed ? curveCircle : curveArc);
    code(closed ? curveCircle : curveArc);
    if (closed) break;
    run.keepNext();
    run.keepNext();
  }
  run.finish();
  if (!complete) codes.removeAll();
}
