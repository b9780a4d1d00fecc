// Hole recognition: the analysis of revolved and extruded bodies, the pattern table of revolved
// outlines and the replacement of recognised bodies by drilling features.
#include "QuilMetaApi/m3dgeom/holeRecognition.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using vec2 = vectorC2d<double>;
using vec3 = vectorC3d<double>;
using pointListT = pageMemC<vec2, 16>;
using optE = holeOptionE;

constexpr double kTolerance = 1e-6;
constexpr double kPi = 3.141592653589793;
// Ten outline points make nine segments, the length of the longest row in kPatterns.
constexpr uint32_t kMaxProfilePoints = 10;

// The arguments of these row builders are segment numbers within the matched outline, not
// measurements: l picks the length, r the radius and a the angle. A value of -1 marks one that the
// option does not use or the row leaves out, and it is read as 0.
constexpr holePatternOptionS cbore(int8_t l, int8_t r) { return {optE::counterbore, l, r, -1}; }
constexpr holePatternOptionS csink(int8_t l, int8_t r, int8_t a) { return {optE::countersink, l, r, a}; }
constexpr holePatternOptionS sinkA(int8_t a) { return {optE::sink, -1, -1, a}; }
constexpr holePatternOptionS conicA(int8_t a) { return {optE::conic, -1, -1, a}; }
constexpr holePatternOptionS endCsink(int8_t l, int8_t r, int8_t a) {
  return {optE::endCountersink, l, r, a};
}
constexpr holePatternOptionS endCbore(int8_t l, int8_t r) { return {optE::endCounterbore, l, r, -1}; }

// Kinds from the first axis point to the second; inverted rows describe a hole that starts at the
// second axis point.
constexpr holePatternS kPatterns[] = {
    {"OCI", false, {}, 0, 1, "1"},
    {"OCN", false, {sinkA(2)}, 1, 1, "12"},
    {"WCI", true, {sinkA(0)}, 1, 1, "01"},
    {"ONI", false, {conicA(1)}, 1, 1, "1"},
    {"OWI", true, {conicA(1)}, 1, 1, "1"},
    {"OCWI", true, {endCsink(2, 2, 2)}, 1, 1, "12"},
    {"WCWI", true, {sinkA(0), endCsink(2, 2, 2)}, 2, 1, "012"},
    {"ONCI", false, {csink(1, 1, 1)}, 1, 2, "12"},
    {"ONCN", false, {csink(1, 1, 1), sinkA(3)}, 2, 2, "123"},
    {"OCNI", false, {cbore(1, 0), conicA(2)}, 2, 1, "12"},
    {"OWCI", true, {conicA(1), endCbore(2, 2)}, 2, 1, "12"},
    {"ONNI", false, {csink(1, 0, 1), conicA(2)}, 2, 1, "12"},
    {"OWWI", true, {conicA(1), endCsink(2, 2, 2)}, 2, 1, "12"},
    {"OCNCI", false, {cbore(1, 0), csink(2, 2, 2)}, 2, 3, "123"},
    {"OCNCN", false, {cbore(1, 0), csink(2, 2, 2), sinkA(4)}, 3, 3, "1234"},
    {"OCICI", false, {cbore(1, 0)}, 1, 3, "13"},
    {"OCICN", false, {cbore(1, 0), sinkA(4)}, 2, 3, "134"},
    {"OCWCI", true, {endCsink(2, 2, 2), endCbore(3, 3)}, 2, 1, "123"},
    {"OCOCI", true, {endCbore(3, 3)}, 1, 1, "13"},
    {"WCWCI", true, {sinkA(0), endCsink(2, 2, 2), endCbore(3, 3)}, 3, 1, "0123"},
    {"WCOCI", true, {sinkA(0), endCbore(3, 3)}, 2, 1, "013"},
    {"ONCWI", false, {csink(1, -1, 1), endCsink(3, -1, 3)}, 2, 2, "123"},
    {"OCNNI", false, {cbore(1, 1), csink(2, 2, 2), conicA(3)}, 3, 3, "123"},
    {"OWWCI", true, {conicA(1), endCsink(2, 2, 2), endCbore(3, 3)}, 3, 1, "123"},
    {"OCINI", false, {cbore(1, 1), conicA(3)}, 2, 3, "13"},
    {"OWOCI", true, {conicA(1), endCbore(3, 3)}, 2, 1, "13"},
    {"OCNCWI", false, {cbore(1, 1), csink(2, 2, 2), endCsink(4, 4, 4)}, 3, 3, "1234"},
    {"OCICWI", false, {cbore(1, 1), endCsink(4, 4, 4)}, 2, 3, "134"},
    {"ONCWCI", true, {csink(1, 1, 1), endCsink(3, 3, 3), endCbore(4, 4)}, 3, 2, "1234"},
    {"ONCOCI", true, {csink(1, 1, 1), endCbore(4, 4)}, 2, 2, "124"},
    {"OCINCN", false, {cbore(1, 1), csink(3, 3, 3), sinkA(5)}, 3, 4, "1345"},
    {"OCINCI", false, {cbore(1, 1), csink(3, 3, 3)}, 2, 4, "134"},
    {"WCWOCI", true, {sinkA(0), endCsink(2, 2, 2), endCbore(4, 4)}, 3, 1, "0124"},
    {"OCWOCI", true, {endCsink(2, 2, 2), endCbore(4, 4)}, 2, 1, "124"},
    {"OCINNI", false, {cbore(1, 1), csink(3, 3, 3), conicA(4)}, 3, 4, "134"},
    {"OWWOCI", true, {conicA(1), endCsink(2, 2, 2), endCbore(4, 4)}, 3, 1, "124"},
    {"OCNCWCI", false, {cbore(1, 1), csink(2, 2, 2), endCsink(4, 4, 4), endCbore(5, 5)}, 4, 3, "12345"},
    {"OCICWCI", false, {cbore(1, 1), endCsink(4, 4, 4), endCbore(5, 5)}, 3, 3, "1345"},
    {"OCNCOCI", true, {cbore(1, 1), csink(2, 2, 2), endCbore(5, 5)}, 3, 3, "1235"},
    {"OCICOCI", false, {cbore(1, 1), endCbore(5, 5)}, 2, 3, "135"},
    {"OCINCWI", false, {cbore(1, 1), csink(3, 3, 3), endCsink(5, 5, 5)}, 3, 4, "1345"},
    {"ONCWOCI", true, {csink(1, 1, 1), endCsink(3, 3, 3), endCbore(5, 5)}, 3, 2, "1235"},
    {"OCINCWCI", false, {cbore(1, 1), csink(3, 3, 3), endCsink(5, 5, 5), endCbore(6, 6)}, 4, 4, "13456"},
    {"OCINCOCI", false, {cbore(1, 1), csink(3, 3, 3), endCbore(6, 6)}, 3, 4, "1346"},
    {"OCICWOCI", true, {cbore(1, 1), endCsink(4, 4, 4), endCbore(6, 6)}, 3, 3, "1346"},
    {"OCNCWOCI", true, {cbore(1, 1), endCsink(4, 4, 4), endCbore(6, 6)}, 3, 3, "12346"},
    {"OCINCWOCI", false, {cbore(1, 1), csink(3, 3, 3), endCsink(5, 5, 5), endCbore(7, 7)}, 4, 4, "13457"},
};

// Compares each coordinate on its own, so corners up to kTolerance apart in both x and y still
// join.
bool samePoint(const vec2& a, const vec2& b) {
  return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance;
}

// Lifts a sketch point to z = 0 of the plane and transforms it, so the plane's offset is included;
// planeAxis below reads a bare direction without it.
vec3 mapPoint(const matrixC4x4<double>& plane, const vec2& p) {
  return plane.transformPoint(vec3(p.x, p.y, 0));
}
vec3 planeAxis(const matrixC4x4<double>& plane, int32_t row) {
  return vec3(plane.at(row, 0), plane.at(row, 1), plane.at(row, 2));
}

// Turns text into a std::string, the key type of the name maps used by processPart and
// updateDetailLevels.
std::string keyOf(const mzComStringC& text) { return metaops::utf8(text); }

// The string "NAME" of an item without creating it; "" without one.
std::string nameOf(metaTreePtrT node) {
  const metaObjectC item(node, false);
  if (!item.hasAttr(mzComStringC("NAME"))) return std::string();
  return keyOf(m3dFeatGenC(node, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
}

// An item that uses nothing gives "", which processPart has to test for because an unnamed sketch
// is also filed under "".
std::string usedOf(metaTreePtrT node) {
  const m3dFeatGenC item(node, false);
  return item.hasUsed() ? keyOf(item.getUsed()) : std::string();
}

// The one thread annotation set of a body feature, found without creating anything; null without.
metaTreePtrT threadSetOf(const m3dFeatGenC& body) {
  if (!body.hasAnnotationSets()) return nullptr;
  return body.getAnnotationSets().getFirstItemOfClass(m3dAnnotationSetThreadC::getClassKey());
}

// The value of a segment, 0 for -1 (a value the row leaves out).
double lengthOf(const holeRecognition::segmentListT& s, int8_t i) { return i < 0 ? 0 : s[i].length; }
double radiusOf(const holeRecognition::segmentListT& s, int8_t i) { return i < 0 ? 0 : s[i].radius; }
double angleOf(const holeRecognition::segmentListT& s, int8_t i) { return i < 0 ? 0 : s[i].angle; }

// A parentless copy of the node alone with its subtree.
metaTreePtrT copyOf(metaTreePtrT node) { return metaObjectC(node, false).dup(1, 1); }

}  // namespace

std::span<const holePatternS> holeRecognition::patternTable() { return kPatterns; }

// The letters are picked by the numeric value of the kind, and the rows of kPatterns are spelled
// with them. Reordering the enumerators without this string would make outlines match the wrong
// rows.
char holeRecognition::kindLetter(holeSegmentKindE kind) { return "OICNW"[static_cast<int>(kind)]; }

// Assigning a fresh object gives every field its initial value. Both analyses depend on this,
// because matchPattern only switches option flags on and leaves those of an earlier body otherwise
// untouched.
void holeRecognition::reset() { *this = holeRecognition(); }

bool holeRecognition::isDrillingNode(metaTreePtrT node) {
  return m3dFeatDrillingC::isValidClass(metaObjectC(node, false)) != 0;
}

// Projects the point onto the axis; axisDirection must have length 1 or the foot lands in the
// wrong place. With the axis from (0, 0) along (1, 0), the point (3, -2) gets foot (3, 0), axial
// 3, radial 2 and signedRadial 2; the point (3, 2) would get signedRadial -2.
holeRecognition::profilePointS holeRecognition::makeProfilePoint(const vec2& point, const vec2& axisStart,
                                                                 const vec2& axisDirection) {
  profilePointS p;
  p.point = point;
  const vec2 d = point - axisStart;
  p.foot = axisStart + axisDirection * (d.x * axisDirection.x + d.y * axisDirection.y);
  p.axial = (p.foot - axisStart).length();
  p.radial = (point - p.foot).length();
  p.signedRadial = axisDirection.y * (point.x - p.foot.x) - axisDirection.x * (point.y - p.foot.y);
  return p;
}

// Chains the loose lines into one path from start by repeatedly taking a line that touches the
// current end. The list holds two points per line and is used up on the way: it is empty on
// success and partly consumed on failure, so callers must not need it afterwards.
bool holeRecognition::buildOutline(const vec2& start, pointListT& lines, pointListT& outline) {
  outline.clear();
  if (!outline.add(start)) return false;
  while (lines.count() > 0) {
    const vec2 last = outline[outline.count() - 1];
    bool joined = false;
    for (uint32_t k = lines.count() / 2; k-- > 0;) {
      const vec2 a = lines[2 * k];
      const vec2 b = lines[2 * k + 1];
      if (!samePoint(a, last) && !samePoint(b, last)) continue;
      // A line may be stored in either direction, so its far end is the one that continues the
      // path. When the pair is removed, the higher index goes first so that 2 * k still names its
      // partner.
      if (!outline.add(samePoint(a, last) ? b : a)) return false;
      (void)lines.remove(2 * k + 1);
      (void)lines.remove(2 * k);
      joined = true;
      break;
    }
    // Lines remain but none touches the end of the path, so the outline is broken or consists of
    // several pieces.
    if (!joined) return false;
  }
  return true;
}

// Turns each pair of neighbouring points into one segment, so n points give n - 1 segments. The
// points must be in outline order, beginning at the first axis point, because the sequence of
// kinds is what matchPattern compares.
bool holeRecognition::classifySegments(const profilePointListT& points, segmentListT& segments) {
  segments.clear();
  for (uint32_t k = 1; k < points.count(); ++k) {
    const profilePointS& p1 = points[k - 1];
    const profilePointS& p2 = points[k];
    segmentS s;
    s.length = p2.axial - p1.axial;
    // An outline that runs back along the axis forms an undercut, which no drilling row describes.
    if (s.length < -kTolerance) return false;
    const double r1 = p1.radial;
    const double r2 = p2.radial;
    // The larger end counts, so a step or cone reports its wide radius: a step in from 5 to 2 has
    // radius 5.
    s.radius = r1 > r2 ? r1 : r2;
    // This is the full opening angle of the cone, twice the slope against the axis: a radius
    // growing from 0 to 5 over a length of 5 gives 45 degrees of slope and an angle of 90.
    s.angle = 2 * std::fabs(std::atan2(r2 - r1, s.length)) * 180 / kPi;
    // Steps are sorted out first, since a segment without length is a flat ring whose direction is
    // told by the radii alone.
    if (s.length < kTolerance) {
      s.kind = r1 < r2 ? holeSegmentKindE::stepOut : holeSegmentKindE::stepIn;
    } else if (std::fabs(r1 - r2) < kTolerance) {
      s.kind = holeSegmentKindE::cylinder;
    } else {
      s.kind = r1 > r2 ? holeSegmentKindE::narrowing : holeSegmentKindE::widening;
    }
    if (!segments.add(s)) return false;
  }
  return true;
}

// Looks the kinds up as a whole word and fills the fields from the row found. Take the points
// (axial, radial) (0,0), (0,5), (3,5), (3,2), (10,2), (10,0): they spell OCICI, whose row gives
// radius 2 from segment 3, depth 3 + 7 = 10 from segments 1 and 3, and a counterbore of depth 3
// and radius 5. The caller must have reset the fields; without a match they stay as they were.
bool holeRecognition::matchPattern(const segmentListT& segments) {
  const uint32_t count = segments.count();
  if (count < 3 || count > 9) return false;
  // Zero-filled and one longer than the nine letters allowed, so the word is terminated for
  // strcmp.
  char kinds[10] = {};
  for (uint32_t k = 0; k < count; ++k) kinds[k] = kindLetter(segments[k].kind);
  for (const holePatternS& row : kPatterns) {
    if (std::strcmp(row.kinds, kinds) != 0) continue;
    inverted = row.inverted ? 1 : 0;
    radius = radiusOf(segments, row.radiusSegment);
    depth = 0;
    // Each character is one segment number. Single digits are enough because nine segments are
    // numbered 0 to 8.
    for (const char* d = row.depthSegments; *d; ++d)
      depth += lengthOf(segments, static_cast<int8_t>(*d - '0'));
    for (int8_t k = 0; k < row.optionCount; ++k) {
      // A value the row leaves out is stored as 0: the countersink of ONCWI has no radius segment,
      // so countersinkRadius becomes 0 while its depth and angle come from segment 1.
      const holePatternOptionS& o = row.options[k];
      const double l = lengthOf(segments, o.lengthSegment);
      const double r = radiusOf(segments, o.radiusSegment);
      const double a = angleOf(segments, o.angleSegment);
      switch (o.option) {
        case optE::counterbore:
          counterbore = 1, counterboreDepth = l, counterboreRadius = r;
          break;
        case optE::countersink:
          countersink = 1, countersinkDepth = l, countersinkRadius = r, countersinkAngle = a;
          break;
        case optE::sink:
          sink = 1, sinkAngle = a;
          break;
        case optE::conic:
          conic = 1, coneAngle = a;
          break;
        case optE::endCountersink:
          endCountersink = 1, endCountersinkDepth = l, endCountersinkRadius = r, endCountersinkAngle = a;
          break;
        case optE::endCounterbore:
          endCounterbore = 1, endCounterboreDepth = l, endCounterboreRadius = r;
          break;
      }
    }
    return true;
  }
  return false;
}

// Restates a hole that was read from its far end. With start (0,0,0), direction (0,0,1) and depth
// 10, the start becomes (0,0,10) and the direction (0,0,-1). The start has to move before the
// direction is negated, and depth must already be final.
void holeRecognition::flipInverted() {
  startPoint += direction * depth;
  // 0 - v rather than -v, so that no component is written as -0.
  direction = vec3() - direction;
  orientation = vec3() - orientation;
  // What lay at the end now lies at the start: the end countersink of the inverted row OCWI
  // becomes the countersink. The sink and conic fields have no end counterpart and keep their
  // values.
  std::swap(counterbore, endCounterbore);
  std::swap(counterboreDepth, endCounterboreDepth);
  std::swap(counterboreRadius, endCounterboreRadius);
  std::swap(countersink, endCountersink);
  std::swap(countersinkDepth, endCountersinkDepth);
  std::swap(countersinkAngle, endCountersinkAngle);
  std::swap(countersinkRadius, endCountersinkRadius);
}

// Accepts a straight extrusion of exactly one circle, which becomes a plain hole; the option flags
// keep their values from reset. The shape checks all come before the first result field is
// written.
bool holeRecognition::analyseExtrude(const m3dFeatBodyC& extrude, const m3dSketchC& sketch) {
  reset();
  // Read without creating the element, so that a body that is no hole stays as it was.
  if (extrude.hasAttr(mzComStringC("EXTDFTANGLE")) && extrude.getExtrudeDraftAngle() != 0) return false;
  if (sketch.getLoopCount() != 1) return false;
  const m3dLoopC loop = sketch.getLoop(0);
  if (loop.countItems() != 1) return false;
  const metaTreePtrT shape = loop.getItemNode(0);
  const m3dCircleC circle = metaDynCast<m3dCircleC>(shape);
  if (!circle.isValidObj()) return false;
  const matrixC4x4<double> plane = sketch.getPlaneMatrix();
  const vec3 normal = planeAxis(plane, 2);
  // The circle's centre is given in sketch coordinates, so it is mapped into space; row 0 of the
  // plane then serves as a reference direction across the hole.
  startPoint = mapPoint(plane, circle.getMiddlePoint());
  orientation = planeAxis(plane, 0);
  radius = circle.getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  depth = extrude.getParamValue().getOrZero();
  // Kind 1 extrudes against the plane normal, kind 2 to both sides and the rest along it. For kind
  // 2 a value of 5 starts the hole 5 behind the sketch plane and makes it 10 deep; the start must
  // move before depth is doubled.
  switch (extrude.getParamAxisKind()) {
    case 1:
      direction = vec3() - normal;
      break;
    case 2:
      direction = normal;
      startPoint -= normal * depth;
      depth *= 2;
      break;
    default:
      direction = normal;
      break;
  }
  return true;
}

// Reads a full revolution as a hole: collect the corners, check that they lie on one side of the
// axis between two axis points, drop the line along the axis, chain the rest and match the kinds.
// Any other outline returns false, possibly with some fields already set by matchPattern, so the
// results count only after true.
bool holeRecognition::analyseLoops(const m3dFeatBodyC& rotate, const m3dSketchC& sketch) {
  reset();
  if (rotate.getParamValue().getOrZero() != 360.0 || !sketch.hasCenter()) return false;
  vec2 a, b;
  if (sketch.getLineEndPoints(a, b) == 0) return false;
  const double axisLength = (b - a).length();
  if (!(axisLength > 0)) return false;  // an axis of length 0 has no direction
  // Scaled to length 1 because makeProfilePoint projects with it.
  const vec2 u = (b - a) * (1 / axisLength);
  const matrixC4x4<double> plane = sketch.getPlaneMatrix();

  // The analysis works on a copy of the loop, so the sketch stays as it is.
  if (sketch.getLoopCount() != 1) return false;
  const metaObjectC copy(sketch.getLoop(0).dup(1, 1), true);
  // The merge has to precede the classification: a wall drawn as two collinear lines would read as
  // two cylinders, as in OCCI, and no row contains CC.
  const m3dLoopC loop(copy.getThis(), false);
  loop.mergeCollinearLines();

  pointListT lines;  // start and end of every line, in loop order
  profilePointListT points;
  for (metaTreePtrT shape = metaops::firstChild(loop.getThis()); shape; shape = metaops::nextSibling(shape)) {
    const m3dLineC line = metaDynCast<m3dLineC>(shape);
    // Arcs and other shapes have no segment kind, so a single one rejects the loop.
    if (!line.isValidObj()) return false;
    const vec2 ends[2] = {line.getFirstPoint(), line.getSecondPoint()};
    // Neighbouring lines share a corner, so each position would turn up twice; without dropping
    // the repeats, the count of axis points below would exceed two for an ordinary closed outline.
    for (const vec2& end : ends) {
      if (!lines.add(end)) return false;
      // Each position once, where it occurs last.
      for (uint32_t k = 0; k < points.count(); ++k) {
        if (samePoint(points[k].point, end)) {
          (void)points.remove(k);
          break;
        }
      }
      if (!points.add(makeProfilePoint(end, a, u))) return false;
    }
  }

  // A hole outline touches the axis at exactly two positions, its two ends. One touch leaves it
  // open, and a third would split the body.
  int32_t onAxis[2] = {-1, -1};
  int32_t axisCount = 0;
  for (uint32_t k = 0; k < points.count(); ++k) {
    if (points[k].radial >= kTolerance) continue;
    if (axisCount == 2) return false;
    onAxis[axisCount++] = static_cast<int32_t>(k);
  }
  if (axisCount < 2) return false;
  profilePointS s = points[onAxis[0]];
  profilePointS e = points[onAxis[1]];
  // From here on s is the end nearer the start of the axis line, whichever way the loop was drawn,
  // so the kinds are read from s to e.
  if (e.axial < s.axial) std::swap(s, e);
  // The first point clearly off the axis fixes the side, and a later one with the other sign means
  // that the outline crosses the axis. Points within the tolerance have no reliable sign and are
  // passed over.
  double side = 0;
  for (uint32_t k = 0; k < points.count(); ++k) {
    const profilePointS& p = points[k];
    if (std::fabs(p.signedRadial) > kTolerance) {
      if (side == 0) side = p.signedRadial;
      if ((side > 0) != (p.signedRadial > 0)) return false;
    }
    // The ends must also be the extremes along the axis, otherwise material would reach past the
    // start or the bottom of the hole.
    if (p.axial < s.axial - kTolerance || p.axial > e.axial + kTolerance) return false;
  }
  // The line joining both ends runs along the axis and bounds no wall. Taking it out turns the
  // closed loop into an open path from s to e; left in, buildOutline could run along it straight
  // to e.
  bool closing = false;
  for (uint32_t k = 0; k < lines.count() / 2 && !closing; ++k) {
    const vec2 p = lines[2 * k];
    const vec2 q = lines[2 * k + 1];
    if ((samePoint(p, s.point) && samePoint(q, e.point)) ||
        (samePoint(p, e.point) && samePoint(q, s.point))) {
      (void)lines.remove(2 * k + 1);
      (void)lines.remove(2 * k);
      closing = true;
    }
  }
  if (!closing) return false;

  // The points gathered above follow the loop's storage order, so the profile is computed afresh
  // from the chained outline.
  pointListT outline;
  if (!buildOutline(s.point, lines, outline)) return false;
  if (outline.count() > kMaxProfilePoints) return false;
  profilePointListT profile;
  for (uint32_t k = 0; k < outline.count(); ++k) {
    if (!profile.add(makeProfilePoint(outline[k], a, u))) return false;
  }
  segmentListT segments;
  if (!classifySegments(profile, segments)) return false;
  if (!matchPattern(segments)) return false;

  startPoint = mapPoint(plane, s.point);
  // Subtracting two mapped points cancels the plane's offset. The result must have length 1
  // because flipInverted multiplies it by depth.
  direction = (mapPoint(plane, b) - mapPoint(plane, a)).normalized();
  // The axis lies in the sketch plane, so the plane normal is perpendicular to the hole.
  orientation = planeAxis(plane, 2);
  // Comes last, as it needs the depth and options from matchPattern and the start, direction and
  // orientation set just above.
  if (inverted) flipInverted();
  return true;
}

// Chooses the analysis by the kind of body. A body with more than one thread is refused before
// either analysis resets the fields, so after false they may still describe an earlier body.
bool holeRecognition::processBodyFeature(const m3dSketchC& sketch, const m3dFeatBodyC& body) {
  const metaTreePtrT threads = threadSetOf(body);
  if (threads && metaops::countChain(metaops::firstChild(threads)) > 1) return false;
  if (body.isRotate()) return analyseLoops(body, sketch);
  if (body.isExtrude()) return analyseExtrude(body, sketch);
  return false;
}

// Builds a drilling from the fields of the last successful analysis, which must belong to this
// sketch and body. The element has no parent yet: the caller has to insert it or release it. Radii
// are written as diameters, and optional values only when their flag is set.
m3dFeatDrillingC holeRecognition::createDrilling(int32_t number, const m3dSketchC& sketch,
                                                 const m3dFeatBodyC& body) const {
  const m3dFeatDrillingC drilling(metaops::newElement("DRILLING"), false);
  drilling.setName(mzComStringC("Drilling ") + metaops::fromUtf8(std::to_string(number)));
  drilling.setDepth(depth);
  drilling.setDiameter(2 * radius);
  drilling.setStartPoint(startPoint);
  drilling.setDirection(direction);
  drilling.setOrientation(orientation);
  if (inverted) drilling.setInverted(1);
  if (conic) {
    drilling.setConic(1);
    drilling.setConeAngle(coneAngle);
  }
  if (counterbore) {
    drilling.setCounterboreDepth(counterboreDepth);
    drilling.setCounterboreDiameter(2 * counterboreRadius);
  }
  if (countersink) {
    drilling.setCountersinkDepth(countersinkDepth);
    drilling.setCountersinkAngle(countersinkAngle);
  }
  if (sink) drilling.setSinkAngle(sinkAngle);
  if (endCountersink) {
    drilling.setEndCountersinkDepth(endCountersinkDepth);
    drilling.setEndCountersinkAngle(endCountersinkAngle);
  }
  if (endCounterbore) {
    drilling.setEndCounterboreDepth(endCounterboreDepth);
    drilling.setEndCounterboreDiameter(2 * endCounterboreRadius);
  }
  // The history receives copies, because processPart releases the body and possibly the sketch
  // once the drilling is in place.
  const m3dFeatDrillingHistoryC history = drilling.getHistory();
  (void)history.appendItem(copyOf(sketch.getThis()));
  (void)history.appendItem(copyOf(body.getThis()));
  const m3dAnnotationSetThreadC threads = drilling.buildThreadAnnotationSet();
  if (threads.isValidObj()) {
    const m3dAnnotationSetC target =
        drilling.getAnnotationSets().getAnnotationSet(m3dAnnotationSetThreadC::getClassKey());
    // Copying each child leaves the source chain intact, so stepping to the next sibling still
    // works.
    for (metaTreePtrT child = metaops::firstChild(threads.getThis()); child;
         child = metaops::nextSibling(child)) {
      (void)target.appendItem(copyOf(child));
    }
  }
  return drilling;
}

// Replaces each recognised body by a drilling in a single walk over the items. A first pass fills
// the lookups and the second edits the list, so each edit must also update the maps the walk still
// reads.
void holeRecognition::processPart(const m3dPartC& part, bool negative) {
  const m3dPartItemsC items = part.getItems();
  // In a negative part the base bodies are the holes; in an ordinary part the cuts are.
  const mzComStringC examined = negative ? m3dFeatBaseC::getClassKey() : m3dFeatCutC::getClassKey();
  // Lookups of the walk, kept up to date under its edits so that the pass stays linear: the
  // first sketch of each name, the first pattern repeating each base name, and how many items
  // use each name.
  std::unordered_map<std::string, metaTreePtrT> sketches;
  std::unordered_map<std::string, metaTreePtrT> patterns;
  std::unordered_map<std::string, int32_t> users;
  for (metaTreePtrT node = metaops::firstChild(items.getThis()); node; node = metaops::nextSibling(node)) {
    const metaObjectC item(node, false);
    // emplace leaves an existing entry alone, which is what keeps the first sketch of a repeated
    // name.
    if (m3dSketchC::isValidClass(item)) (void)sketches.emplace(nameOf(node), node);
    const m3dFeatPatternC pattern = metaDynCast<m3dFeatPatternC>(item);
    if (pattern.isValidObj() && pattern.hasAttr(m3dFeatPatternBaseFeatC::getClassKey())) {
      (void)patterns.emplace(nameOf(pattern.getBaseFeature().getThis()), node);
    }
    // Items of every class are counted here, not just the examined bodies, so a sketch needed by
    // something else outlives the drilling.
    const std::string used = usedOf(node);
    if (!used.empty()) ++users[used];
  }

  int32_t number = 1;
  metaTreePtrT node = metaops::firstChild(items.getThis());
  while (node) {
    // Serves only the paths that leave this item in place; after a replacement the walk continues
    // from the drilling instead.
    const metaTreePtrT next = metaops::nextSibling(node);
    if (!metaObjectC(node, false).isValidClass(examined)) {
      node = next;
      continue;
    }
    const m3dFeatBodyC body(node, false);
    const std::string used = usedOf(node);
    const auto found = sketches.find(used);
    if (used.empty() || found == sketches.end()) {
      node = next;
      continue;
    }
    const m3dSketchC sketch(found->second, false);
    if (!processBodyFeature(sketch, body)) {
      node = next;
      continue;
    }
    const m3dFeatDrillingC drilling = createDrilling(number, sketch, body);
    const metaTreePtrT drillingNode = drilling.getThis();
    if (!items.insertFeature(drillingNode, node, nullptr).isValidObj()) {
      metaops::release(drillingNode);  // not linked: the body stays as it was
      node = next;
      continue;
    }
    // Advanced only after a successful insertion, so a failed one leaves no gap in the numbering.
    ++number;
    // Taken before the body is released below, since the pattern lookup and its erasure both need
    // the name.
    const std::string bodyName = nameOf(node);
    const auto pattern = patterns.find(bodyName);
    if (pattern != patterns.end()) {
      const std::string drillingName = nameOf(drillingNode);
      // A pattern refers to its base feature by name, so it has to follow the body's replacement.
      // The old entry is then erased by key, because the emplace may rehash the map and invalidate
      // the iterator.
      m3dFeatPatternC(pattern->second, false).getBaseFeature().setName(metaops::fromUtf8(drillingName));
      (void)patterns.emplace(drillingName, pattern->second);
      patterns.erase(bodyName);
    }
    metaops::release(metaops::unlink(node));
    // Another item built on the same sketch keeps it; the drilling's history holds its copy.
    if (--users[used] <= 0) {
      // With two cuts on one sketch the count goes from 2 to 1 at the first replacement and the
      // sketch stays; the second brings it to 0 and the sketch goes. Its map entry must go too, or
      // a later lookup would reach a released node.
      metaops::release(metaops::unlink(found->second));
      sketches.erase(found);
    }
    // Asked of the drilling rather than taken from next, because the sketch just released may have
    // been that very node.
    node = metaops::nextSibling(drillingNode);
  }
  updateDetailLevels(part);
}

// Replaces names swallowed by drillings in the exclude lists. If Drilling 1 holds Sketch 1 and Cut
// 1, the list Cut 1, Rib, Sketch 1 becomes Drilling 1, Rib. It runs after the walk, when all
// histories are in place.
void holeRecognition::updateDetailLevels(const m3dPartC& part) const {
  if (!part.hasAttr(m3dPartDetailLevelC::getClassKey())) return;
  const m3dPartDetailLevelEntriesC entries = part.getDetailLevel().getEntries();
  const int32_t entryCount = entries.getEntryCount();
  if (entryCount == 0) return;
  // Each history name leads to the first drilling (in feature order) whose history holds it, so
  // that every exclude list is rewritten in one pass however many drillings there are.
  std::vector<mzComStringC> drillings;
  std::unordered_map<std::string, size_t> owner;
  const m3dPartItemsC items = part.getItems();
  for (metaTreePtrT node = metaops::firstChild(items.getThis()); node; node = metaops::nextSibling(node)) {
    if (!isDrillingNode(node) || !m3dFeatDrillingC(node, false).hasHistory()) continue;
    const metaTreePtrT history = m3dFeatDrillingC(node, false).getHistory().getThis();
    for (metaTreePtrT h = metaops::firstChild(history); h; h = metaops::nextSibling(h)) {
      (void)owner.emplace(nameOf(h), drillings.size());
    }
    // Added after its history names were filed, so the size stored with them above is the index
    // this drilling receives here.
    drillings.push_back(metaops::fromUtf8(nameOf(node)));
  }
  if (drillings.empty()) return;
  for (int32_t k = 0; k < entryCount; ++k) {
    const m3dPartDetailLevelExcludeFeatureListC list = entries.getEntry(k).getExcludeFeatureList();
    const pageMemC<mzComStringC, 8> names = list.getItems();
    pageMemC<mzComStringC, 8> rewritten;
    // Starts anew for each list, since a drilling may have to appear once in several of them.
    std::vector<bool> placed(drillings.size(), false);
    bool changed = false;
    bool complete = true;
    for (uint32_t n = 0; n < names.count() && complete; ++n) {
      const auto found = owner.find(keyOf(names[n]));
      if (found == owner.end()) {
        // Names that no history holds keep their place; a failed add ends the loop and the list is
        // left alone.
        complete = rewritten.add(names[n]);
        continue;
      }
      changed = true;
      // The first of a drilling's names takes the drilling's name; the others go.
      if (!placed[found->second]) complete = rewritten.add(drillings[found->second]);
      placed[found->second] = true;
    }
    // A list memory does not hold the rewritten form of stays as it is.
    if (changed && complete) list.setItems(rewritten);
  }
}

// A part opened by itself is searched for cuts, without asking isNegative; that is consulted only
// for members of an assembly. Whatever is not a part goes to processAssembly, which checks its
// validity.
void holeRecognition::processDocument(const m3dDocumentC& document) {
  if (m3dPartC::isValidClass(document.getThis())) {
    processPart(m3dPartC(document), false);
  } else {
    processAssembly(m3dAsmC(document));
  }
}

// Descends through nested assemblies and handles each part it meets. Members without a valid
// document are skipped, and the rest are still processed.
void holeRecognition::processAssembly(const m3dAsmC& assembly) {
  if (!assembly.isValidObj()) return;
  const m3dMembersC members = assembly.getMembers();
  const int32_t count = members.countItems();
  for (int32_t k = 0; k < count; ++k) {
    const m3dDocumentC document = members.getItem(k).getDocument();
    if (!document.isValidObj()) continue;
    if (m3dPartC::isValidClass(document.getThis())) {
      const m3dPartC part(document);
      processPart(part, part.isNegative());
    } else {
      processAssembly(m3dAsmC(document));
    }
  }
}
