/*
 * Turns the feature tree of a SolidWorks part into sketches and bodies of a neutral part. The walk
 * picks a reader by the feature's type name; the reader writes the profile sketch with its plane,
 * appends a body that refers to the sketch by name, and last sets the body's parameters. The name
 * counters travel by reference through these calls, which keeps names distinct and lets the
 * sketch's name be rebuilt after it is written. The side of the centre line found while reading
 * the sketch decides a revolution's direction, while an extrusion's depth is measured on the
 * feature's own edges.
 */
#include "solidworks/swFeatureReader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swSketch.h"

namespace {

using swcom::answerOf;
using swcom::swPtrC;
using vec2 = vectorC2d<double>;

constexpr double kPi = 3.141592653589793;

// The counter's name with the prefix, the counter then one up.
mzComStringC nextName(const char* prefix, int32_t& counter) {
  return mzComStringC((prefix + std::to_string(counter++)).c_str());
}

vec2 pointOf(const swPtrC<ISwSketchPoint>& point) {
  double x = 0, y = 0;
  (void)swcom::call(point, &ISwSketchPoint::GetX, &x);
  (void)swcom::call(point, &ISwSketchPoint::GetY, &y);
  return vec2(x, y);
}

vec2 segmentPoint(const swPtrC<ISwSketchSegment>& segment,
                  HRESULT (ISwSketchSegment::*method)(ISwSketchPoint**)) {
  const swPtrC<ISwSketchPoint> point = answerOf<ISwSketchPoint>(segment, method);
  if (!point) _com_issue_error(E_POINTER);
  return pointOf(point);
}

// The radius vector turned counter-clockwise about the origin by angle (radians).
vec2 turned(const vec2& v, double angle) {
  return vec2(v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle));
}

// The point halfway along the arc: from the start when it runs counter-clockwise (direction 1),
// else from the end, that end's radius vector turned towards the other by half the angle between
// them.
vec2 halfwayPoint(const vec2& start, const vec2& end, const vec2& centre, int32_t direction) {
  // A quarter circle from (1, 0) to (0, 1) about the origin shows both cases. With direction 1,
  // from is (1, 0), the angle 90 degrees and the halfway point (0.71, 0.71). With any other
  // direction, from is (0, 1), the angle of -90 becomes 270, and turning by 135 gives (-0.71,
  // -0.71), on the long way round.
  const vec2 from = direction == 1 ? start - centre : end - centre;
  const vec2 to = direction == 1 ? end - centre : start - centre;
  double angle = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
  // atan2 answers between -pi and pi, but the sweep is counter-clockwise, so a negative angle
  // stands for more than half a turn.
  if (angle < 0) angle += 2 * kPi;
  return centre + turned(from, angle / 2);
}

void appendShape(const m3dSketchC& sketch, m3dLoopC& loop, metaTreePtrT shape) {
  // The loop is made with the first shape, so a sketch of construction geometry alone gets none.
  // It is the caller's variable, so later shapes join the same loop.
  if (!loop.isValidObj()) loop = sketch.getLoops().addItem();
  (void)loop.appendAttr(shape);
}

// The written sketch of the name in the part's items.
m3dSketchC sketchNamed(const m3dPartC& part, const mzComStringC& name) {
  return m3dSketchC(part.getItems().findFeatureByName(name).getThis(), false);
}

// The sketch of the feature's sub-feature (its specific object) read into the part; the written
// sketch's name in name.
int32_t readSubFeatureSketch(const swPtrC<ISwFeature>& sub, const m3dPartC& part,
                             swFeatureNameCountersS& counters, int32_t& orientation, mzComStringC& name) {
  if (!sub) _com_issue_error(E_POINTER);
  const swPtrC<IDispatch> specific = answerOf<IDispatch>(sub, &ISwFeature::GetSpecificFeature);
  const swPtrC<ISwSketch> sketch = swcom::queryAs<ISwSketch>(specific.get());
  const int32_t read = readSketchIntoPart(sketch.get(), part, counters, orientation);
  // Relies on readSketchIntoPart having raised the sketch counter exactly once: after "Sketch0" is
  // written the counter is 1, and 1 - 1 gives the name back.
  name = mzComStringC(("Sketch" + std::to_string(counters.sketches - 1)).c_str());
  return read;
}

// A new "BASE" or "CUT" at the end of the part's items with its name, type and sketch.
m3dFeatGenC appendBody(const m3dPartC& part, bool added, const char* type, const mzComStringC& sketch,
                       swFeatureNameCountersS& counters) {
  const char* prefix = added ? "BASE" : "CUT";
  const m3dFeatGenC body = part.getItems().appendItem(mzComStringC(prefix));
  body.setName(nextName(prefix, counters.features));
  metaObjKeyC(body.getSafeAttr(mzComStringC("TYP")), false).set(mzComStringC(type));
  body.setUsed(sketch);
  return body;
}

// An extrusion's or a revolution's profile sketch (its first sub-feature) read into the part, and
// its new body of the type after it.
struct profileBodyS {
  mzComStringC sketch;
  m3dFeatGenC body;
  int32_t orientation = 0;
};

// The sketch has to be read first: the body needs its name, and this order also places the sketch
// ahead of the body in the part's items.
profileBodyS readProfileBody(ISwFeature* feature, bool added, const char* type,
                             swFeatureNameCountersS& counters, const m3dPartC& part) {
  if (!feature) _com_issue_error(E_POINTER);
  profileBodyS read;
  (void)readSubFeatureSketch(answerOf<ISwFeature>(feature, &ISwFeature::GetFirstSubFeature), part, counters,
                             read.orientation, read.sketch);
  read.body = appendBody(part, added, type, read.sketch, counters);
  return read;
}

// The body's "PARAM": the value, then the flags of the mode (see m3dFeatParamFieldC).
void setParameters(const m3dFeatGenC& body, double value, int32_t mode) {
  body.setParamValue(value);
  body.setParamKind(mode);
}

}  // namespace

int32_t readSketchIntoPart(ISwSketch* sketch, const m3dPartC& part, swFeatureNameCountersS& counters,
                           int32_t& orientation) {
  if (!sketch) _com_issue_error(E_POINTER);
  orientation = 0;
  // The sketch's transform takes model space into the sketch; its frame is the way back.
  const matrixC4x4<double> frame = getSwObjectTransform(sketch).invertRigid();
  const m3dPartItemsC items = part.getItems();
  // The sketch below refers to its plane by this name, so the same string has to go to both.
  const mzComStringC planeName = nextName("PlaneABS", counters.planes);
  (void)items.insertFeature(m3dAbsPlaneC::create(planeName, frame, false).getThis(), nullptr, nullptr);
  const m3dSketchC written(items.appendItem(m3dSketchC::getClassKey()).getThis(), false);
  written.setName(nextName("Sketch", counters.sketches));
  written.setPlaneMatrix(frame);
  written.getSketchOn().setPlaneName(planeName);

  m3dLoopC loop;
  bool centreLine = false;
  vec2 lineStart, lineNormal;
  const swPtrC<ISwSketchSegmentEnum> segments =
      answerOf<ISwSketchSegmentEnum>(sketch, &ISwSketch::EnumSketchSegments);
  if (!segments) _com_issue_error(E_POINTER);
  for (swPtrC<ISwSketchSegment> segment =
           answerOf<ISwSketchSegment>(segments, &ISwSketchSegmentEnum::NextSegment);
       segment; segment = answerOf<ISwSketchSegment>(segments, &ISwSketchSegmentEnum::NextSegment)) {
    LONG type = -1;
    VARIANT_BOOL construction = VARIANT_FALSE;
    (void)swcom::call(segment, &ISwSketchSegment::GetSegmentType, &type);
    (void)swcom::call(segment, &ISwSketchSegment::IsConstructionGeometry, &construction);
    const bool isConstruction = swcom::isTrue(construction);
    vec2 centre;
    if (type == 0) {
      const vec2 start = segmentPoint(segment, &ISwSketchSegment::GetStartPoint);
      const vec2 end = segmentPoint(segment, &ISwSketchSegment::GetEndPoint);
      if (isConstruction) {
        const m3dCenterLineC line = written.getCenterLine();
        line.getStartPointObj().set(start);
        line.getEndPointObj().set(end);
        // A later construction line overwrites the written one together with lineStart and
        // lineNormal, so the stored line and the side test agree.
        centreLine = true;
        lineStart = start;
        const vec2 along = end - start;
        const double length = std::hypot(along.x, along.y);
        // The unit vector to the left of the line's direction: a line from (0, 0) to (0, 10) gives
        // (-1, 0). A line of no length gives a zero vector, which makes d 0 and leaves orientation
        // as it was.
        lineNormal = length > 0 ? vec2(-along.y / length, along.x / length) : vec2();
      } else {
        appendShape(written, loop, m3dLineC::create(start, end, false).getThis());
      }
      continue;
    }
    if (type != 1 || isConstruction) continue;
    const vec2 start = segmentPoint(segment, &ISwSketchSegment::GetStartPoint);
    const vec2 end = segmentPoint(segment, &ISwSketchSegment::GetEndPoint);
    centre = segmentPoint(segment, &ISwSketchSegment::GetCenterPoint);
    // Ends that coincide are taken as a full turn. The halfway computation could not serve here:
    // it would see an angle near 0 or near 360 degrees, depending on rounding.
    if (std::hypot(end.x - start.x, end.y - start.y) < 1e-7) {
      const mBaseCircle2dC circle = mBaseCircle2dC::create(0);
      circle.getCenterObj().set(centre);
      circle.setRadius(std::hypot(end.x - centre.x, end.y - centre.y));
      appendShape(written, loop, circle.getThis());
    } else {
      LONG direction = 1;
      (void)swcom::call(segment, &ISwSketchSegment::GetArcDirection, &direction);
      const vec2 halfway = halfwayPoint(start, end, centre, direction);
      appendShape(written, loop, createArc3Points(start, halfway, end, 0).getThis());
    }
    // Which side of the centre line the profile lies on (no centre line: both vectors 0).
    const vec2 offset = centreLine ? centre - lineStart : vec2();
    // The signed distance of the centre from the line, positive on the left. With the line from
    // (0, 0) to (0, 10), a centre at (-3, 2) gives 3 and orientation 1, and a centre at (3, 2)
    // gives -3 and 0. A centre on the line keeps the earlier value; otherwise the last circle or
    // arc decides.
    const double d = offset.x * lineNormal.x + offset.y * lineNormal.y;
    if (std::fabs(d) > 1e-8) orientation = d > 0 ? 1 : 0;
  }
  return 1;
}

void measureFeatureExtent(ISwFeature* feature, const matrixC4x4<double>& plane, double& minimum,
                          double& maximum) {
  // Both start at 0, so the range always includes the sketch plane: edges lying between 0.01 and
  // 0.03 above it give 0 and 0.03, not 0.01.
  minimum = maximum = 0;
  if (!feature) _com_issue_error(E_POINTER);
  const vectorC3d<double> normal = plane.getRow(2), origin = plane.getRow(3);
  LONG faceCount = 0;
  (void)swcom::call(feature, &ISwFeature::GetFaceCount, &faceCount);
  _variant_t faces;
  (void)swcom::call(feature, &ISwFeature::GetFaces, &faces.GetVARIANT());
  const std::vector<_variant_t> faceList =
      faceCount > 0 ? swcom::objectsOf(faces) : std::vector<_variant_t>();
  // The announced count and the length of the array both bound the walk, so a count larger than
  // the array cannot carry the index past its end.
  for (size_t f = 0; f < faceList.size() && f < static_cast<size_t>(faceCount); ++f) {
    const swPtrC<ISwFace> face = swcom::queryAs<ISwFace>(faceList[f].punkVal);
    LONG edgeCount = 0;
    (void)swcom::call(face, &ISwFace::GetEdgeCount, &edgeCount);
    if (edgeCount <= 0) continue;
    _variant_t edges;
    (void)swcom::call(face, &ISwFace::GetEdges, &edges.GetVARIANT());
    const std::vector<_variant_t> edgeList = swcom::objectsOf(edges);
    for (size_t e = 0; e < edgeList.size() && e < static_cast<size_t>(edgeCount); ++e) {
      const swPtrC<ISwEdge> edge = swcom::queryAs<ISwEdge>(edgeList[e].punkVal);
      const swPtrC<ISwCurve> curve = answerOf<ISwCurve>(edge, &ISwEdge::GetCurve);
      double first = 0, last = 0;
      VARIANT_BOOL closed = VARIANT_FALSE, periodic = VARIANT_FALSE;
      (void)swcom::call(curve, &ISwCurve::GetEndParams, &first, &last, &closed, &periodic);
      // On a full circle the two end parameters meet in one point, so the middle one is what
      // reaches the opposite side.
      for (const double parameter : {first, last, (first + last) / 2}) {
        _variant_t point;
        (void)swcom::call(curve, &ISwCurve::Evaluate, parameter, &point.GetVARIANT());
        double p[3];
        swcom::doublesOf(point, 3, p);
        const double distance =
            (p[0] - origin.x) * normal.x + (p[1] - origin.y) * normal.y + (p[2] - origin.z) * normal.z;
        minimum = std::min(minimum, distance);
        maximum = std::max(maximum, distance);
      }
    }
  }
}

void readExtrusionFeature(ISwFeature* feature, bool added, swFeatureNameCountersS& counters,
                          const m3dPartC& part) {
  const profileBodyS read = readProfileBody(feature, added, "EXTRUDE", counters, part);
  double depth1 = 0, depth2 = 0;
  VARIANT_BOOL bothWays = VARIANT_FALSE, reverse = VARIANT_FALSE;
  (void)swcom::call(feature, &ISwFeature::GetExtrusionData, &depth1, &depth2, &bothWays, &reverse);
  // readProfileBody hands back only the sketch's name, so the written sketch is looked up again,
  // to drop its centre line and to give its plane frame to the measurement.
  const m3dSketchC sketch = sketchNamed(part, read.sketch);
  (void)sketch.removeAttrsOfClass(m3dCenterLineC::getClassKey());
  double minimum = 0, maximum = 0;
  measureFeatureExtent(feature, sketch.getPlaneMatrix(), minimum, maximum);
  // The farther side counts: a range from -0.03 to 0.01 gives the depth 0.03. The sign is dropped
  // here, so the direction travels in mode alone.
  const double depth = std::max(std::fabs(minimum), std::fabs(maximum));
  const bool reversed = swcom::isTrue(reverse);
  // Added and cut bodies store the flag in opposite senses, and both ways wins over either.
  // createExtrusionFeature in swFeatures.cpp turns the value back with its tests of kind, so the
  // two have to change together.
  const int32_t mode = swcom::isTrue(bothWays) ? 2 : added ? (reversed ? 1 : 0) : (reversed ? 0 : 1);
  setParameters(read.body, depth, mode);
}

void readRevolutionFeature(ISwFeature* feature, bool added, swFeatureNameCountersS& counters,
                           const m3dPartC& part) {
  const profileBodyS read = readProfileBody(feature, added, "ROTATE", counters, part);
  double angle1 = 0, angle2 = 0;
  LONG type = 0;
  VARIANT_BOOL reverse = VARIANT_FALSE;
  (void)swcom::call(feature, &ISwFeature::GetRevolutionData, &angle1, &angle2, &type, &reverse);
  double angle = angle1 * 180 / kPi;
  // The reverse flag flips the profile's side: orientation 1 gives 1 when not reversed and 0 when
  // reversed, and orientation 0 the opposite.
  const int32_t direction =
      swcom::isTrue(reverse) ? (read.orientation != 0 ? 0 : 1) : (read.orientation != 0 ? 1 : 0);
  int32_t mode = direction;
  if (type == 1) {
    // A type 1 angle of 180 degrees is stored as 90 with mode 2, which createRevolutionFeature
    // then passes for both of its angles; a type 2 angle is not halved.
    angle /= 2;
    mode = 2;
  } else if (type == 2) {
    mode = 2;
  }
  setParameters(read.body, angle, mode);
}

void readHoleWizardFeature(ISwFeature* feature, swFeatureNameCountersS& counters, const m3dPartC& part) {
  if (!feature) _com_issue_error(E_POINTER);
  swPtrC<ISwFeature> sub = answerOf<ISwFeature>(feature, &ISwFeature::GetFirstSubFeature);
  _bstr_t type;
  (void)swcom::call(sub, &ISwFeature::GetTypeName, type.GetAddress());
  // The type of the second sub-feature is not tested. When there is none, readSubFeatureSketch
  // raises E_POINTER before anything is written.
  if (!swcom::sameComString(type, _bstr_t(u"ProfileFeature")))
    sub = answerOf<ISwFeature>(sub, &ISwFeature::GetNextSubFeature);
  int32_t orientation = 0;
  mzComStringC sketchName;
  (void)readSubFeatureSketch(sub, part, counters, orientation, sketchName);
  const m3dFeatGenC body = appendBody(part, false, "ROTATE", sketchName, counters);
  // The angle alone: a hole has no mode of its own.
  body.setParamValue(360.0);
}

void readFeatureTree(swPtrC<ISwFeature> first, const m3dPartC& part) {
  // One set of counters for the whole walk keeps the names distinct within it; a second walk into
  // the same part would start again at 0. When a reader raises an error, what was written before
  // it stays in the part.
  swFeatureNameCountersS counters;
  for (swPtrC<ISwFeature> feature = std::move(first); feature;
       feature = answerOf<ISwFeature>(feature, &ISwFeature::GetNextFeature)) {
    _bstr_t type;
    (void)swcom::call(feature, &ISwFeature::GetTypeName, type.GetAddress());
    const auto is = [&type](const char16_t* name) { return swcom::sameComString(type, _bstr_t(name)); };
    if (is(u"Extrusion") || is(u"Boss"))
      readExtrusionFeature(feature.get(), true, counters, part);
    else if (is(u"Cut"))
      readExtrusionFeature(feature.get(), false, counters, part);
    else if (is(u"Revolution"))
      readRevolutionFeature(feature.get(), true, counters, part);
    else if (is(u"RevCut"))
      readRevolutionFeature(feature.get(), false, counters, part);
    else if (is(u"HoleWzd"))
      readHoleWizardFeature(feature.get(), counters, part);
  }
}
