// The feature primitives of the Inventor builders (invprimitives.h).
#include "inventor/invprimitives.h"

#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
using ids::dispPtrT;

namespace {

constexpr double pi = 3.141592653589793;

// Method calls that answer with an object; a refused call raises here, so the builders check no
// results on the way.
dispPtrT callObject(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
  return ids::dispatchOf(ids::callById(object, id, DISPATCH_METHOD, arguments));
}
// A new feature under the part-feature interface; none when Inventor made none.
dispPtrT partFeatureOf(const dispPtrT& made) {
  // The guard lets an empty result pass through as empty instead of asking it for an interface.
  return made ? ids::asInterface(made.get(), ids::IID_PartFeature) : dispPtrT();
}
dispPtrT unitVector(IDispatch* transientGeometry, double x, double y, double z) {
  return callObject(transientGeometry, ids::transientGeometry::createUnitVector,
                    {_variant_t(x), _variant_t(y), _variant_t(z)});
}

// Extent direction and operation of a body feature by the side rule: kind 2 (both sides) when the
// third "PARAM" value is 1, else 1 when the second is, else 0; kinds 0 and 1 swap when the
// Inventor sketch's normal points the way of the neutral sketch's z axis.
struct sidesS {
  // The value after the swap in sidesOf; the callers test it for 2 to double the extent.
  int32_t kind;
  int32_t direction;
  int32_t operation;
};
// The neutral sketch the body's "USED" names, the name compared without regard to case as the
// build state finds the Inventor sketch: the exact match first, else the first sketch of the
// body's list whose name differs only in case.
m3dSketchC usedSketchOf(const m3dFeatBodyC& body) {
  // An exact hit ends the search, and so does a body without "USED", which then gets the invalid
  // view back.
  const m3dSketchC exact = body.getUsedSketch();
  if (exact.isValidObj() || !body.hasUsed()) return exact;
  const mzComStringC wanted = body.getUsed().toLowerCase();
  // The candidates are the body's siblings: the walk starts at the first child of its parent and
  // takes the first sketch that fits, so document order decides between names like "S1" and "s1".
  for (metaTreePtrT item = metaops::firstChild(metaops::parentOf(body.getThis())); item;
       item = metaops::nextSibling(item)) {
    const m3dSketchC candidate(item, false);
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    if (m3dSketchC::isValidClass(candidate) && candidate.getName(state).toLowerCase() == wanted)
      return candidate;
  }
  // Still the invalid view at this point, which is why sidesOf tests it before reading a matrix.
  return exact;
}

sidesS sidesOf(IDispatch* sketch, const m3dFeatBodyC& body, int32_t operationFlag) {
  // This is the kind as the neutral model states it, relative to the neutral sketch; the steps
  // below turn it to suit the Inventor sketch, whose normal may point the other way.
  int32_t kind = body.getParamField().getAxisKind();
  const dispPtrT plane = ids::getObject(sketch, ids::sketch::planarEntityGeometry);
  const dispPtrT normalVector = ids::getObject(plane.get(), ids::geometry::normal);
  double normal[3];
  readInvCoordinates(normalVector.get(), normal);
  const m3dSketchC neutral = usedSketchOf(body);
  vectorC3d<double> z;
  if (neutral.isValidObj()) z = neutral.getPlaneMatrix().getZVec();
  // Only the sign of the dot product counts. With normal and z both (0, 0, 1) it is 1, so kind 0
  // becomes 1 and the direction positive; with normal (0, 0, -1) it is -1 and kind 0 stays
  // negative. Kind 2 must stay out of the swap, since 1 - 2 would give -1 and lose the symmetric
  // direction.
  if (normal[0] * z.x + normal[1] * z.y + normal[2] * z.z > 0 && kind != 2) kind = 1 - kind;
  const int32_t direction = kind == 2   ? ids::features::symmetricDirection
                            : kind == 1 ? ids::features::positiveDirection
                                        : ids::features::negativeDirection;
  const int32_t operation = operationFlag == 1 ? ids::features::joinOperation : ids::features::cutOperation;
  return {kind, direction, operation};
}

// Two steps down from the definition: its features object, then the collection for one kind of
// feature, on which the add method is called.
dispPtrT featureCollection(IDispatch* componentDefinition, DISPID kind) {
  const dispPtrT features = ids::getObject(componentDefinition, ids::definition::features);
  return ids::getObject(features.get(), kind);
}

// The neutral 2D point mapped by the sketch matrix into the model.
void modelPoint(const matrixC4x4<double>& matrix, const vectorC2d<double>& flat, double out[3]) {
  // The flat point lies in the sketch plane, so its z is 0 before the mapping. With an unrotated
  // matrix whose origin is (10, 0, 5), the point (2, 3) lands at (12, 3, 5).
  const vectorC3d<double> p = matrix.transformPoint(vectorC3d<double>(flat.x, flat.y, 0));
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

}  // namespace

void invPlaneFromMatrix(dispPtrT& result, const double matrix[16], IDispatch* componentDefinition,
                        IDispatch* transientGeometry, int32_t flag) {
  dispPtrT origin;
  // The origin starts at element 12, so the pointer is moved there and the three values are read
  // as one point.
  createInvPoint(origin, matrix + 12, transientGeometry);
  // Only x and y are handed over; the matrix's z axis in elements 8 to 10 plays no part, and the
  // plane's normal follows from these two.
  const dispPtrT x = unitVector(transientGeometry, matrix[0], matrix[1], matrix[2]);
  const dispPtrT y = unitVector(transientGeometry, matrix[4], matrix[5], matrix[6]);
  const dispPtrT planes = ids::getObject(componentDefinition, ids::definition::workPlanes);
  // The variant is filled by hand so that the flag's value goes through unchanged: -1 is
  // VARIANT_TRUE and 0 is VARIANT_FALSE.
  VARIANT asked;
  VariantInit(&asked);
  asked.vt = VT_BOOL;
  asked.boolVal = static_cast<VARIANT_BOOL>(flag);
  result =
      callObject(planes.get(), ids::workPlanes::addFixed,
                 {_variant_t(origin.get()), _variant_t(x.get()), _variant_t(y.get()), _variant_t(asked)});
}

void invCreateExtrusionFeature(dispPtrT& result, IDispatch* sketch, const m3dFeatBodyC& extrusion,
                               IDispatch* componentDefinition, int32_t operationFlag) {
  if (!sketch || !componentDefinition) _com_issue_error(E_POINTER);
  // Settled before anything is created, because both the distance and the two enum arguments
  // depend on it.
  const sidesS sides = sidesOf(sketch, extrusion, operationFlag);
  double distance = extrusion.getParamValue().getOrZero();
  // "PARAM" gives the length for one side, while a symmetric extent takes the total: 3 to each
  // side is passed as 6.
  if (sides.kind == 2) distance *= 2;
  const mzComStringC taper = mzComStringC::number(-extrusion.getExtrudeDraftAngle(), '.', 14);
  const dispPtrT profiles = ids::getObject(sketch, ids::sketch::profiles);
  // With indices from 1 the count is the index of the last profile, so the sketch must hold at
  // least one. A profile added to the sketch later would change which one is extruded.
  const dispPtrT profile = ids::collection::itemOf(profiles.get(), ids::collection::countOf(profiles.get()));
  const dispPtrT extrusions = featureCollection(componentDefinition, ids::features::extrudeFeatures);
  const dispPtrT made =
      callObject(extrusions.get(), ids::features::addByDistanceExtent,
                 {_variant_t(profile.get()), _variant_t(distance), ids::integer(sides.direction),
                  ids::integer(sides.operation), _variant_t(taper.toBSTR())});
  result = partFeatureOf(made);
}

void invCreateRevolutionFeature(dispPtrT& result, IDispatch* sketch, const m3dFeatBodyC& revolution,
                                IDispatch* componentDefinition, int32_t operationFlag) {
  if (!sketch || !componentDefinition) _com_issue_error(E_POINTER);
  const sidesS sides = sidesOf(sketch, revolution, operationFlag);
  // Inventor takes radians: 90 degrees become about 1.5708, and a revolution to both sides then
  // passes the total of about 3.1416.
  double angle = revolution.getParamValue().getOrZero() * pi / 180;
  if (sides.kind == 2) angle *= 2;
  const dispPtrT profile = ids::collection::itemOf(ids::getObject(sketch, ids::sketch::profiles).get(), 1);
  // The axis is whichever line was drawn first, so the sketch's maker must draw the axis line
  // before any other line.
  const dispPtrT axis = ids::collection::itemOf(ids::getObject(sketch, ids::sketch::sketchLines).get(), 1);
  const dispPtrT revolutions = featureCollection(componentDefinition, ids::features::revolveFeatures);
  const dispPtrT made = callObject(revolutions.get(), ids::features::addByAngle,
                                   {_variant_t(profile.get()), _variant_t(axis.get()), _variant_t(angle),
                                    ids::integer(sides.direction), ids::integer(sides.operation)});
  result = partFeatureOf(made);
}

void invCreateLoopGeometry(IDispatch* sketch, const m3dLoopC& loop, IDispatch* transientGeometry,
                           const double sketchMatrix[16], metaReaderC* reader, metaTreePtrT node) {
  if (!sketch || !transientGeometry) _com_issue_error(E_POINTER);
  const dispPtrT points = ids::getObject(sketch, ids::sketch::sketchPoints);
  const dispPtrT lines = ids::getObject(sketch, ids::sketch::sketchLines);
  const dispPtrT arcs = ids::getObject(sketch, ids::sketch::sketchArcs);
  const dispPtrT circles = ids::getObject(sketch, ids::sketch::sketchCircles);
  matrixC4x4<double> matrix;
  // The plain array is copied into the matrix type whose transformPoint does the mapping.
  for (int k = 0; k < 16; ++k) matrix[k] = sketchMatrix[k];
  // A neutral point takes two steps: out into the model by the neutral matrix, then into the
  // Inventor sketch's own coordinates, whose origin and axes may differ from the neutral sketch's.
  // The false argument asks for a plain sketch point, not a hole centre.
  const auto sketchPoint = [&](const vectorC2d<double>& flat) {
    double at[3];
    modelPoint(matrix, flat, at);
    dispPtrT inSketch;
    modelToSketchPoint(inSketch, sketch, at, transientGeometry);
    return callObject(points.get(), ids::sketch::addPoint, {_variant_t(inSketch.get()), ids::vbool(false)});
  };
  // The chain of lines and arcs being drawn: its first point and the end of its last shape; both
  // empty before the first shape and after a circle.
  dispPtrT first, previousEnd;
  const int32_t n = loop.countItems();
  for (int32_t i = 0; i < n; ++i) {
    if (reader && node) reader->updateNodeClass(node);
    const metaTreePtrT shape = loop.getItemNode(i);
    // A shape that is no arc, line or circle is passed over and leaves the running chain as it is.
    const bool isArc = m3dArcC::isValidClass(shape) != 0;
    const bool isLine = !isArc && m3dLineC::isValidClass(shape) != 0;
    if (isArc || isLine) {
      vectorC2d<double> from, to;
      if (isArc) {
        const m3dArcC arc(shape, false);
        // An arc is given by three points: the first and third are its ends, the second lies on it
        // between them.
        from = arc.getFirstPoint();
        to = arc.getThirdPoint();
      } else {
        const m3dLineC line(shape, false);
        from = line.getFirstPoint();
        to = line.getSecondPoint();
      }
      dispPtrT start;
      // Later shapes start in the sketch point where the last one ended and their own first point
      // is not used, so the loop must list its shapes in connected order. A triangle thus gets
      // three sketch points, not six.
      if (previousEnd) {
        start = previousEnd;
      } else {
        start = sketchPoint(from);
        first = start;
      }
      dispPtrT end;
      // The loop's last shape closes onto the first point and its own end point is not used. A
      // small gap in the neutral coordinates therefore cannot leave the profile open.
      if (i == n - 1) {
        end = first;
      } else {
        end = sketchPoint(to);
        previousEnd = end;
      }
      if (isArc) {
        double on[3];
        // The middle point only shapes the arc; it is passed as a transient point and leaves no
        // sketch point behind.
        modelPoint(matrix, m3dArcC(shape, false).getSecondPoint(), on);
        dispPtrT through;
        modelToSketchPoint(through, sketch, on, transientGeometry);
        (void)callObject(arcs.get(), ids::sketch::addArcByThreePoints,
                         {_variant_t(start.get()), _variant_t(through.get()), _variant_t(end.get())});
      } else {
        (void)callObject(lines.get(), ids::sketch::addLineByTwoPoints,
                         {_variant_t(start.get()), _variant_t(end.get())});
      }
    } else if (m3dCircleC::isValidClass(shape)) {
      const m3dCircleC circle(shape, false);
      // The centre becomes a sketch point of its own, and the radius is passed unmapped, so the
      // sketch matrix must not scale.
      const dispPtrT centre = sketchPoint(circle.getCenter());
      (void)callObject(circles.get(), ids::sketch::addCircleByCenterRadius,
                       {_variant_t(centre.get()), _variant_t(circle.getRadius())});
      // A circle is a chain of its own: what follows starts anew.
      first.reset();
      previousEnd.reset();
    }
  }
}

int32_t invGeometryPointAndAxis(IDispatch* entity, double point[3], double direction[3]) {
  const int32_t type = ids::getLong(entity, ids::entity::geometryType);
  const bool circle = type == ids::entity::circleGeometry;
  if (!circle && type != ids::entity::lineGeometry) return 0;
  // The geometry property takes the entity's geometry type as its argument, and the result is then
  // asked for the interface that fits that type.
  const dispPtrT geometry =
      ids::asInterface(ids::dispatchOf(QuilCadWin::getPropertyAt(entity, ids::entity::geometry, type)).get(),
                       circle ? ids::IID_CircleGeometry : ids::IID_LineGeometry);
  const dispPtrT at =
      ids::getObject(geometry.get(), circle ? ids::geometry::center : ids::geometry::rootPoint);
  const dispPtrT along =
      ids::getObject(geometry.get(), circle ? ids::geometry::normal : ids::geometry::direction);
  // Both triples are read into locals first. A failing read raises before the caller's arrays are
  // touched, so they never hold a new point with an old direction.
  double p[3], d[3];
  readInvCoordinates(at.get(), p);
  readInvCoordinates(along.get(), d);
  for (int k = 0; k < 3; ++k) {
    point[k] = p[k];
    direction[k] = d[k];
  }
  return 1;
}
