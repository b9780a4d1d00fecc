/*
 * Moves, scales, measures and tidies a sketch, which is a 2D drawing placed in space by a plane
 * matrix. Loops, sketch shapes, cosmetic shapes and the centre line hold plane coordinates, so a
 * move normally changes the matrix alone, and a mirroring one also flips the 2D items. The base
 * class handles the matrix and the centre line, and the derived sketches add the shapes they own.
 * The placement records the plane or face the sketch stands on, and the cosmetic drawings list
 * finds cosmetic sketches by name. Loop clean-up runs loop by loop through the shape classes.
 */
#include "QuilMetaApi/m3d/m3dSketch.h"

#include <algorithm>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3dgeom/cosmeticThread.h"
#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;

void mirrorLoops(const m3dSketchBaseC& sketch) {
  const m3dLoopsC loops = sketch.getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) loops.getLoop(k).transfItems(m3dSketchBaseC::mirrorV());
}

// Calls visit with a view on every "LINE" child of shapes, in order.
template <class F>
void forEachLine(const metaObjectVirtualDataBaseC& shapes, F&& visit) {
  // The next sibling is read after visit returns, so visit may change a line's points but must not
  // delete or unlink its node.
  for (metaTreePtrT child = metaops::firstChild(shapes.getThis()); child;
       child = metaops::nextSibling(child)) {
    if (const m3dLineC line = metaDynCast<m3dLineC>(child); line.isValidObj()) visit(line);
  }
}

template <class F>
void forEachLoopLine(const m3dSketchBaseC& sketch, F&& visit) {
  const m3dLoopsC loops = sketch.getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) forEachLine(loops.getLoop(k), visit);
}

// line runs along the infinite line through a and b: parallel or anti-parallel (1e-10) and its
// start within 1e-8 of it. False for a centre line of length 0.
bool liesOn(const mBaseLine2dC& line, const vec2dT& a, const vec2dT& b) {
  // Testing the start is enough: a parallel line whose start is on the centre line has its end
  // there too.
  const vec2dT start = line.getFirstPoint();
  return (line.getSecondPoint() - start).isParallel(b - a) && pointLineDistance2d(start, a, b) <= 1e-8;
}

// Appends line while complete; complete turns false when memory runs out.
void addSegment(const mBaseLine2dC& line, segment2dList& into, bool& complete) {
  // After one failed add the later lines are skipped as well, so the list never has a gap in the
  // middle. Callers test complete once, after the walk.
  complete = complete && into.add(segment2dS{line.getFirstPoint(), line.getSecondPoint()});
}

}  // namespace

// The sketch base ---------------------------------------------------------------------------------

matrixC3x3<double> m3dSketchBaseC::mirrorV() {
  matrixC3x3<double> mirror = matrixC3x3<double>::identity();
  // Element 4 is the middle of the diagonal, so only the second coordinate changes sign: (3, 2)
  // becomes (3, -2).
  mirror[4] = -1;
  return mirror;
}

// Scales what every sketch has. The shapes are left to the derived classes, which call this first
// and then scale their own lists.
int32_t m3dSketchBaseC::scale(double factor) const {
  scaleMatrix(factor);
  if (hasCenter()) (void)getCenterLine().scale(factor);
  (void)getSketchOn().scale(factor);
  return 1;
}

int32_t m3dSketchBaseC::transform(const matrix4& matrix) const {
  if (!isValidObj()) return 1;
  matrix4 frame = getPlaneMatrix();
  // The call updates frame in place, and its answer decides whether the centre line is flipped.
  // Shapes are not flipped here, so a derived class has to apply mirrorV to its own. The placement
  // is not moved either, unlike in scale.
  if (m3dTransformFrame(frame, matrix) && hasCenter()) (void)getCenterLine().transf(mirrorV());
  setPlaneMatrix(frame);
  return 1;
}

bool m3dSketchBaseC::isMirroredBy(const matrix4& matrix) const {
  // Judges the frame after the move, not the matrix alone. A frame with determinant 1 stays at 1
  // under a rotation, while a matrix that negates z gives -1 and counts as mirroring. The answer
  // is only right while the old frame is still stored.
  return matrix4::applyThen(getPlaneMatrix(), matrix).determinant3() < 0;
}

void m3dSketchBaseC::setPlaneMatrix(const matrix4& matrix) const { getPlaneMatrixObj().set(matrix); }

m3dSketchOnC m3dSketchBaseC::getSketchOn() const {
  return m3dSketchOnC(getSafeAttr(m3dSketchOnC::getClassKey()), false);
}

m3dCenterLineC m3dSketchBaseC::getCenterLine() const {
  return m3dCenterLineC(getSafeAttr(m3dCenterLineC::getClassKey()), false);
}

m3dSketchShapeCollectionC m3dSketchBaseC::getSketchShapes() const {
  return m3dSketchShapeCollectionC(getSafeAttr(m3dSketchShapeCollectionC::getClassKey()), false);
}

m3dCosShapesC m3dSketchBaseC::getCosShapes() const {
  return m3dCosShapesC(getSafeAttr(m3dCosShapesC::getClassKey()), false);
}

m3dFeatBodyC m3dSketchBaseC::getUsingBody() const {
  return m3dFeatGenC(getThis(), false).getReferencingBody();
}

m3dCosmeticDrawsC m3dSketchBaseC::getCosmeticDraws() const {
  if (!isValidObj()) return m3dCosmeticDrawsC();
  return m3dCosmeticDrawsC(getParent(), false);
}

bool m3dSketchBaseC::getBoundingBox(vectorC2d<double>& min, vectorC2d<double>& max) const {
  // The corners start inside out, so the first measured loop replaces both of them.
  vectorC2d<double> lo(1e10, 1e10);
  vectorC2d<double> hi(-1e10, -1e10);
  bool measured = false;
  const m3dLoopsC loops = getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) {
    vectorC2d<double> a;
    vectorC2d<double> b;
    // A loop without extent answers the unfolded corners, which would widen the box to 1e10.
    if (!loops.getLoop(k).getBoundingBox(a, b)) continue;
    // Both corners of the loop enter both comparisons, so their order does not matter. Loops
    // spanning (0, 0)-(4, 2) and (3, -1)-(6, 1) give (0, -1)-(6, 2).
    lo = {std::min({lo.x, a.x, b.x}), std::min({lo.y, a.y, b.y})};
    hi = {std::max({hi.x, a.x, b.x}), std::max({hi.y, a.y, b.y})};
    measured = true;
  }
  // min and max are written only on success and keep the caller's values otherwise.
  if (!measured) return false;
  min = lo;
  max = hi;
  return true;
}

int32_t m3dSketchBaseC::getLineEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const {
  // The 0 leaves start and end untouched, so callers have to test the answer before using them.
  if (!hasCenter()) return 0;
  const m3dCenterLineC centre = getCenterLine();
  start = centre.getFirstPoint();
  end = centre.getSecondPoint();
  return 1;
}

int32_t m3dSketchBaseC::getLineEndPoints3d(vectorC3d<double>& start, vectorC3d<double>& end) const {
  vectorC2d<double> a;
  vectorC2d<double> b;
  if (!getLineEndPoints(a, b)) return 0;
  const matrix4 frame = getPlaneMatrix();
  // The stored ends are plane coordinates, and the plane matrix takes them into the space the
  // sketch is placed in.
  start = Matrix4X4C::transformPoint(frame, a);
  end = Matrix4X4C::transformPoint(frame, b);
  return 1;
}

// Accepts one circle, or two arcs around the same centre, as a full circle split in two is stored.
// The outputs may be null and are written only when the answer is true.
bool m3dSketchBaseC::isSingleCircle(vectorC2d<double>* centre, double* radius) const {
  if (getLoopCount() != 1) return false;
  const m3dLoopC loop = getLoop(0);
  const auto isA = [&](int32_t index, const mzComStringC& key) {
    return loop.getShape(index).getNodeClassKey() == key;
  };
  vectorC2d<double> middle;
  double rad = 0;
  if (loop.countItems() == 1 && isA(0, m3dCircleC::getClassKey())) {
    const m3dCircleC circle(loop.getItemNode(0), false);
    middle = circle.getMiddlePoint();
    rad = circle.getRad(ATTRVALUEREF);
  } else if (loop.countItems() == 2 && isA(0, m3dArcC::getClassKey()) && isA(1, m3dArcC::getClassKey())) {
    const m3dArcC first(loop.getItemNode(0), false);
    middle = first.getMiddlePoint();
    // The centres may differ by rounding, hence 1e-6. In a closed loop the two arcs share their
    // ends, so with a common centre the radius of the first serves for both.
    if (!middle.isEqual(m3dArcC(loop.getItemNode(1), false).getMiddlePoint(), 1e-6)) return false;
    rad = first.getRad();
  } else {
    return false;
  }
  if (centre) *centre = middle;
  if (radius) *radius = rad;
  return true;
}

double m3dSketchBaseC::getShortestShape(m3dShapeBaseC& shortest) const {
  double minimum = m3dShapesC::kNoShape;
  const m3dLoopsC loops = getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) {
    m3dShapeBaseC candidate;
    const double length = loops.getLoop(k).getShortestShape(candidate);
    // Only a strictly shorter shape replaces the one found, so among equals the earliest loop
    // wins. Without loops shortest stays as the caller passed it.
    if (length < minimum) {
      minimum = length;
      shortest = candidate;
    }
  }
  return minimum;
}

int32_t m3dSketchBaseC::simplifyLoops(double length) const {
  m3dSketchAnalysisI* analysis = m3dGetSketchAnalysis();
  // Without an analysis object no loop is touched and the answer is 0, the same as when there was
  // nothing to simplify.
  if (!analysis) return 0;
  int32_t count = 0;
  const m3dLoopsC loops = getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k)
    count += analysis->simplifyLoop(loops.getLoop(k), length);
  return count;
}

int32_t m3dSketchBaseC::isOnCenterLine(const mBaseLine2dC& line) const {
  vec2dT a;
  vec2dT b;
  // The ends are fetched on the left of the &&, so liesOn never runs on unset points.
  return getLineEndPoints(a, b) && liesOn(line, a, b) ? 1 : 0;
}

lineViewList m3dSketchBaseC::getLinesOnCenterLine() const {
  lineViewList lines;
  vec2dT a;
  vec2dT b;
  if (!getLineEndPoints(a, b)) return lines;
  bool complete = true;
  forEachLoopLine(*this, [&](const m3dLineC& line) {
    // The walk cannot be stopped from inside, so after a failed add the remaining lines are passed
    // over.
    if (complete && liesOn(line, a, b)) complete = lines.add(line);
  });
  // A partial list would look like a full answer, so it is dropped. An empty list may therefore
  // mean no centre line, no matching line or no memory.
  if (!complete) return {};
  return lines;
}

// Changes the drawing within its plane. The plane matrix stays, so the shapes shift in space
// relative to the frame.
int32_t m3dSketchBaseC::transformItems2d(const matrixC3x3<double>& matrix) const {
  const m3dLoopsC loops = getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) loops.getLoop(k).transfItems(matrix);
  if (hasAttr(m3dSketchShapeCollectionC::getClassKey())) getSketchShapes().transfItems(matrix);
  if (hasCenter()) (void)getCenterLine().transf(matrix);
  return 1;
}

int32_t m3dSketchBaseC::snapToCenterLine(double tolerance) const {
  vec2dT a;
  vec2dT b;
  if (!getLineEndPoints(a, b)) return 1;
  const auto snapped = [&](const vec2dT& point) {
    // The foot is taken on the infinite line through a and b, so points beyond the ends of the
    // centre line snap too. With the centre line along x and a tolerance of 0.01, (5, 0.004) moves
    // to (5, 0) and (5, 0.02) stays. Two lines meeting in one corner stay joined, since equal
    // points snap alike.
    const vec2dT foot = pointLineFoot2d(point, a, b);
    // A centre line of length 0 has no foot (NaN): the point stays.
    return (point - foot).length() < tolerance ? foot : point;
  };
  forEachLoopLine(*this, [&](const m3dLineC& line) {
    (void)line.setEndPoints(snapped(line.getFirstPoint()), snapped(line.getSecondPoint()));
  });
  return 1;
}

void m3dSketchBaseC::mergeCollinearLines() const {
  const m3dLoopsC loops = getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) loops.getLoop(k).mergeCollinearLines();
}

void m3dSketchBaseC::joinLoopLines() const {
  const m3dLoopsC loops = getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) {
    const m3dLoopC loop = loops.getLoop(k);
    // Joining moves points and deletes nothing, so the count and the indexes hold for the whole
    // walk.
    const int32_t count = loop.countItems();
    if (count < 2) continue;
    for (int32_t at = 0; at < count; ++at) {
      const metaTreePtrT previous = loop.getItemNode(at);
      // The modulo pairs the last shape with the first: with 4 shapes, index 3 is followed by 0.
      const metaTreePtrT next = loop.getItemNode((at + 1) % count);
      if (!m3dLineC::isValidClass(previous) || !m3dLineC::isValidClass(next)) continue;
      const m3dLineC before(previous, false);
      const m3dLineC line(next, false);
      const vectorC2d<double> end = before.getSecondPoint();
      // The end of the earlier line wins. If it is (10, 0) and the next line starts at (10,
      // 0.001), that start moves to (10, 0). Ends are never moved, so a later pair cannot undo an
      // earlier join.
      if (line.getFirstPoint() != end) (void)line.setEndPoints(end, line.getSecondPoint());
    }
  }
}

int32_t m3dSketchBaseC::removeShortSegments(double tolerance) const {
  int32_t sum = 0;
  const m3dLoopsC loops = getLoops();
  for (int32_t k = 0; k < loops.getLoopCount(); ++k) sum += loops.getLoop(k).removeShortSegments(tolerance);
  return sum;
}

// Pairs this cosmetic sketch with the profile sketch it is named after and hands the straight
// lines of both to evaluateThreadLines. The answer is an empty list when the part, centre line,
// cosmetic shapes, name suffix or profile is missing, or when memory runs out.
m3dSketchProfileListT m3dSketchBaseC::evaluateCosmeticSketch() const {
  const m3dPartC part = getCosmeticDraws().getParentPart();
  if (!m3dPartC::isValidClass(part) || !hasCenter() || !hasCosShapes()) return {};
  // The ends are sure to be filled in, because hasCenter was tested above.
  vec2dT a;
  vec2dT b;
  (void)getLineEndPoints(a, b);
  const mzComStringC name = getName(ATTRVALUEREF);
  // The text before the suffix is the profile's name: in "THREAD1_COSMETIC" the suffix is found at
  // 7, and left(7) gives "THREAD1". Renaming only one of the two sketches breaks the pairing.
  const int32_t suffix = name.indexOf(mzComStringC("_COSMETIC"));
  if (suffix < 0) return {};
  const m3dSketchC profile = metaDynCast<m3dSketchC>(part.getItems().findFeatureByName(name.left(suffix)));
  if (!profile.isValidObj()) return {};
  bool complete = true;
  segment2dList profileLines;
  forEachLoopLine(profile, [&](const m3dLineC& line) { addSegment(line, profileLines, complete); });
  segment2dList cosmeticLines;
  forEachLine(getCosShapes(), [&](const m3dLineC& line) { addSegment(line, cosmeticLines, complete); });
  if (!complete) return {};
  // Both line lists are plane coordinates, while the matrix and the axis ends come from this
  // sketch.
  return evaluateThreadLines(getPlaneMatrix(), a, b, profileLines, cosmeticLines);
}

// Sketch features and cosmetic sketches ------------------------------------------------------------

int32_t m3dSketchC::scale(double factor) const {
  (void)m3dSketchBaseC::scale(factor);
  // The base has scaled the matrix, centre line and placement, but the shapes keep their own plane
  // coordinates and need the factor too.
  getLoops().scale(factor);
  if (hasSketchShapes()) getSketchShapes().scaleItems(factor);
  return 1;
}

int32_t m3dSketchC::transform(const matrix4& matrix) const {
  (void)m3dFeatGenC::transform(matrix);
  // Decided on the frame before the sketch transform changes it.
  const bool mirrored = isMirroredBy(matrix);
  (void)m3dSketchBaseC::transform(matrix);
  (void)getSketchOn().transform(matrix);
  // The shapes get the same flip the base gave the centre line, so the drawing and its axis stay
  // together.
  if (mirrored) {
    mirrorLoops(*this);
    getSketchShapes().transfItems(mirrorV());
  }
  return 1;
}

// Adds the name of the plane or face the sketch stands on. A sketch on neither adds nothing and
// still answers 1; 0 means that the list could not take the name.
int32_t m3dSketchC::collectReferences(m3dNameListT& names) const {
  const m3dSketchOnC placement(findAttr(m3dSketchOnC::getClassKey()), false);
  if (placement.isOnPlane()) return names.add(placement.getPlaneName()) ? 1 : 0;
  if (placement.isOnFace()) return names.add(placement.getFaceParam().getName()) ? 1 : 0;
  return 1;
}

int32_t m3dCosSketchC::scale(double factor) const {
  (void)m3dSketchBaseC::scale(factor);
  getCosShapes().scaleItems(factor);
  return 1;
}

int32_t m3dCosSketchC::transform(const matrix4& matrix) const {
  // Must come before the base transform, which stores the new frame; asked afterwards, the test
  // would apply the matrix a second time.
  const bool mirrored = isMirroredBy(matrix);
  (void)m3dSketchBaseC::transform(matrix);
  if (mirrored) getCosShapes().transfItems(mirrorV());
  return 1;
}

void m3dCosSketchRetC::setOwnerPartNr(int32_t number) const {
  metaObjIntC(getSafeAttr(mzComStringC("COSSKETCHOWNERPARTNR")), false).set(number);
}

// Placement ----------------------------------------------------------------------------------------

mObjPoint3dC m3dSketchOnFaceParamC::getPointObj() const {
  return mObjPoint3dC(getSafeAttr(mObjPoint3dC::getClassKey()), false);
}

vectorC3d<double> m3dSketchOnFaceParamC::getPoint() const { return getPointObj().get(ATTRVALUEREF); }

mObjVec3dC m3dSketchOnFaceParamC::getDirectionObj() const {
  return mObjVec3dC(getSafeAttr(mObjVec3dC::getClassKey()), false);
}

vectorC3d<double> m3dSketchOnFaceParamC::getDirection() const { return getDirectionObj().get(ATTRVALUEREF); }

mzComStringC m3dSketchOnFaceParamC::getName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).get(state);
}

mzComStringC m3dSketchOnC::getPlaneName() const {
  const metaTreePtrT plane = findAttr(m3dSketchOnPlaneParamC::getClassKey());
  // Gives an empty name when the placement has no plane parameter, as for a sketch on a face.
  return plane ? m3dSketchOnPlaneParamC(plane, false).getOrEmpty() : mzComStringC();
}

void m3dSketchOnC::setPlaneName(const mzComStringC& name) const {
  // Without a node there is nothing to store the name in. Otherwise the face parameter is removed
  // first, so that the placement does not name a plane and a face at once.
  if (!isValidObj()) return;
  (void)removeAttrsOfClass(m3dSketchOnFaceParamC::getClassKey());
  getPlaneParam().set(name);
}

m3dSketchOnPlaneParamC m3dSketchOnC::getPlaneParam() const {
  return m3dSketchOnPlaneParamC(getSafeAttr(m3dSketchOnPlaneParamC::getClassKey()), false);
}

m3dSketchOnFaceParamC m3dSketchOnC::getFaceParam() const {
  return m3dSketchOnFaceParamC(getSafeAttr(m3dSketchOnFaceParamC::getClassKey()), false);
}

vectorC3d<double> m3dSketchOnC::getFacePoint() const {
  // Off a face this is just a default vector, so a caller who needs to tell the cases apart asks
  // isOnFace.
  return isOnFace() ? getFaceParam().getPoint() : vectorC3d<double>();
}

vectorC3d<double> m3dSketchOnC::getFaceDirection() const {
  return isOnFace() ? getFaceParam().getDirection() : vectorC3d<double>();
}

int32_t m3dSketchOnC::scale(double factor) const {
  // Only the point is a position that grows with the model; the direction keeps its value. A plane
  // placement is a name and has nothing to scale.
  if (isOnFace()) getFaceParam().getPointObj().scale(factor);
  return 1;
}

int32_t m3dSketchOnC::transform(const matrix4& matrix) const {
  if (!isOnFace()) return 1;
  const m3dSketchOnFaceParamC face = getFaceParam();
  face.getPointObj().set(matrix.transformPoint(face.getPoint()));
  // A direction must not be shifted, so it goes through a copy of the matrix without translation.
  // A move by (0, 0, 10) takes the point (1, 2, 3) to (1, 2, 13) and leaves the direction (0, 0,
  // 1) alone.
  matrix4 turn = matrix;
  turn.setTranslation(vectorC3d<double>());
  face.getDirectionObj().set(turn.transformPoint(face.getDirection()));
  return 1;
}

// Cosmetic drawings --------------------------------------------------------------------------------

m3dCosSketchC m3dCosmeticDrawsC::findCosSketch(const mzComStringC& name) const {
  for (int32_t k = 0; k < getCosSketchCount(); ++k) {
    const m3dCosSketchC sketch = getCosSketch(k);
    // The first match in list order wins; without one the view returned has no node.
    if (sketch.getName(ATTRVALUEREF) == name) return sketch;
  }
  return m3dCosSketchC();
}

void m3dCosmeticDrawsC::collectCosSketchesByPrefix(const mzComStringC& prefix,
                                                   m3dCosSketchListT& sketches) const {
  mzComStringC start = prefix;
  // The underscore closes the name, so the prefix "THREAD1" finds "THREAD1_COSMETIC" but not
  // "THREAD10_COSMETIC".
  start += mzComStringC("_");
  for (int32_t k = 0; k < getCosSketchCount(); ++k) {
    const m3dCosSketchC sketch = getCosSketch(k);
    // Matches are appended to what the list already holds. A failed add ends the search and keeps
    // those found so far.
    if (sketch.getName(ATTRVALUEREF).startsWith(start, mzComStringC::caseSensitive) && !sketches.add(sketch))
      return;
  }
}

// Fills indexes with 0 to count - 1, so three sketches give 0, 1, 2 and the answer 3. It is all or
// nothing: a failed add empties the list and answers 0, as for no sketches.
int32_t m3dCosmeticDrawsC::collectCosSketches(pageMemC<int32_t, 8>& indexes) const {
  indexes.removeAll();
  const int32_t count = getCosSketchCount();
  for (int32_t k = 0; k < count; ++k) {
    if (!indexes.add(k)) {
      indexes.removeAll();
      return 0;
    }
  }
  return count;
}

// The parent's class is not tested here; evaluateCosmeticSketch does that with isValidClass before
// using the part.
m3dPartC m3dCosmeticDrawsC::getParentPart() const { return m3dPartC(getParent(), false); }

int32_t m3dCosmeticDrawsC::scale(double factor) const {
  scaleChildren(factor, m3dCosSketchC::getClassKey());
  return 1;
}

int32_t m3dCosmeticDrawsC::transform(const matrix4& matrix) const {
  transformChildren(matrix, m3dCosSketchC::getClassKey());
  return 1;
}
