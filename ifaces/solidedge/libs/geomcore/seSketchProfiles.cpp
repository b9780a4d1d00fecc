// Sketch profiles of the Solid Edge link.
#include "solidedge/seSketchProfiles.h"

#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/sePlacements.h"
#include "solidedge/seProfiles.h"

namespace selink {

// Works on the caller's array in place, so several collections can be gathered by repeated calls.
// When a call raises midway, the profiles appended so far stay in the array, which the caller
// still has to destroy.
void collectProfiles(IDispatch* profiles, SAFEARRAY*& array) {
  if (!profiles) _com_issue_error(E_POINTER);
  const int32_t count = static_cast<LONG>(callById(profiles, 5, DISPATCH_PROPERTYGET));
  for (int32_t index = 1; index <= count; ++index) {
    const dispPtrT item = dispatchOf(callById(profiles, 0, DISPATCH_METHOD, {integer(index)}));
    LONG at = 0;
    if (!array) {
      // The first profile creates a vector of one element with lower bound 0, which matches the
      // index 0 already in at.
      array = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
      if (!array) _com_issue_error(E_OUTOFMEMORY);
    } else {
      LONG lower = 0, upper = -1;
      (void)SafeArrayGetLBound(array, 1, &lower);
      (void)SafeArrayGetUBound(array, 1, &upper);
      // The size is the present count plus one: bounds 0 to 2 hold three elements, so 2 - 0 + 2
      // asks for four and the new profile goes to index 3.
      SAFEARRAYBOUND bound{static_cast<ULONG>(upper - lower + 2), lower};
      const HRESULT grown = SafeArrayRedim(array, &bound);
      if (FAILED(grown)) _com_issue_error(grown);
      at = upper + 1;
    }
    // SafeArrayPutElement adds its own reference to the dispatch pointer, so item may release its
    // reference at the end of the pass.
    const HRESULT put = SafeArrayPutElement(array, &at, item.get());
    if (FAILED(put)) _com_issue_error(put);
  }
}

}  // namespace selink

using namespace selink;

// Compares directions by the sign of a dot product: a placement axis (0, 0, 1) against a normal
// (0, 0, -1) gives -1 and so 1, while perpendicular directions give 0 and count as not reversed.
int32_t sePlaneDataC::isReversed() const {
  const matrixC4x4<double> placement = getPlaneMatrix();
  const double dot = placement[8] * normal.x + placement[9] * normal.y + placement[10] * normal.z;
  return dot < 0.0 ? 1 : 0;
}

int32_t seSketchDataC::isPlaneReversed() const { return plane ? plane->isReversed() : 0; }

// Without this reset the next loop's first element would be joined to the last element of the loop
// before.
void genSketchDataC::beginLoop() { chainStart.reset(); }

// Passes the first element through addElement once more, which ties the last element's end to the
// first one's start. It does nothing when no element was chained, and it leaves chainStart set, so
// beginLoop must come before another loop.
void genSketchDataC::closeLoop() {
  if (chainStart) {
    const dispPtrT first = chainStart;
    addElement(first.get(), chainStartKind);
  }
}

namespace {
// Keypoint numbers depend on the element: an arc has its start at 1 and its end at 2, a line at 0
// and 1. A line followed by an arc is therefore joined from keypoint 1 to keypoint 1.
int32_t startKeypoint(int32_t kind) { return kind == kArcKind ? 1 : 0; }
int32_t endKeypoint(int32_t kind) { return kind == kArcKind ? 2 : 1; }
}  // namespace

// The first element of a loop only opens the chain; each later one gets a keypoint relation from
// the end of its predecessor. Elements must therefore arrive in drawing order.
void genSketchDataC::addElement(IDispatch* element, int32_t kind) {
  if (!chainStart) {
    chainStart = referenceTo(element);
    chainStartKind = kind;
  } else {
    const dispPtrT relations = profile::relations2d(profile.get());
    (void)relations2d::addKeypoint(relations.get(), lastElement.get(), endKeypoint(lastKind), element,
                                   startKeypoint(kind));
  }
  // Set after the relation is made, since that still needs the previous element and its kind.
  lastElement = referenceTo(element);
  lastKind = kind;
}

void genSketchDataC::fixElement(IDispatch* element) {
  if (!fixElements) return;
  try {
    const dispPtrT relations = profile::relations2d(profile.get());
    (void)relations2d::addGround(relations.get(), element);
  } catch (const _com_error&) {
    // A ground is a convenience for editing; the sketch stands without it.
  }
}

namespace {
// The sketch point in the profile's coordinates.
void inProfile(const genSketchDataC& sketch, const vectorC2d<double>& point, double (&out)[2]) {
  out[0] = point.x;
  out[1] = point.y;
  convertToProfileCoordinates(sketch.profile.get(), sketch.getPlaneMatrix(), out);
}
}  // namespace

void genSketchDataC::addLine(const mBaseLine2dC& line, int32_t centre) {
  double start[2], end[2];
  inProfile(*this, line.getFirstPoint(), start);
  inProfile(*this, line.getSecondPoint(), end);
  const dispPtrT made =
      elements2d::addLine(profile::lines2d(profile.get()).get(), start[0], start[1], end[0], end[1]);
  if (!made) return;
  fixElement(made.get());
  // A centre line becomes the axis of revolution and stays out of the keypoint chain, so it is not
  // joined to the contour.
  if (centre)
    revolveAxis = profile::setAxisOfRevolution(profile.get(), made.get());
  else
    addElement(made.get(), kLineKind);
}

void genSketchDataC::addArc(const mBaseArc2dC& arc) {
  double p0[2], p1[2], p2[2];
  inProfile(*this, arc.getFirstPoint(), p0);
  inProfile(*this, arc.getSecondPoint(), p1);
  inProfile(*this, arc.getThirdPoint(), p2);
  const dispPtrT made =
      elements2d::addArc(profile::arcs2d(profile.get()).get(), p0[0], p0[1], p1[0], p1[1], p2[0], p2[1]);
  if (!made) return;
  fixElement(made.get());
  addElement(made.get(), kArcKind);
}

// A circle closes on itself and is not added to the chain. Only its centre is converted to profile
// coordinates; the radius is passed unchanged.
void genSketchDataC::addCircle(const mBaseCircle2dC& circle) {
  double centre[2];
  inProfile(*this, circle.getCenter(), centre);
  const dispPtrT made = elements2d::addCircle(profile::circles2d(profile.get()).get(), centre[0], centre[1],
                                              circle.getRadius());
  if (made) fixElement(made.get());
}

void gen3dPartC::buildSketch(metaReaderC& reader, const m3dSketchC& sketch, sePlaneDataC* plane,
                             int32_t useFeatSketches, int32_t fixSketches, IDispatch* refPlane) {
  genSketchDataC builder(sketch.getThis());
  builder.fixElements = fixSketches;
  // The element handlers find the builder only while it lives, also when a call fails.
  struct currentS {
    // The guard is declared after builder and so destroyed before it, which clears currentSketch
    // while the builder still exists.
    gen3dPartC& part;
    ~currentS() { part.currentSketch = nullptr; }
  } current{*this};
  currentSketch = &builder;
  builder.joinLoopLines();

  const dispPtrT part = document::ofKind(document.get());
  const dispPtrT containers =
      useFeatSketches ? document::sketches(part.get()) : document::profileSets(part.get());
  const dispPtrT container = profileSets::add(containers.get());
  const dispPtrT collection = profileSet::profiles(container.get());
  if (!collection) _com_issue_error(E_POINTER);

  const int32_t loops = builder.getLoopCount();
  for (int32_t index = 0; index < loops; ++index) {
    // Each loop gets a profile of its own; the drawing operations reach it through
    // builder.profile, so it must be set before exeNode runs.
    builder.profile = profiles::add(collection.get(), refPlane);
    if (!builder.profile) _com_issue_error(E_POINTER);
    profile::putVisible(builder.profile.get(), false);
    reader.exeNode(builder.getLoop(index).getThis(), this, 0);
    (void)profile::end(builder.profile.get(), 1);
  }
  if (builder.hasCenter()) reader.exeNode(builder.getCenterLine().getThis(), this, 0);

  // The record is appended only after all drawing calls have returned, so an exception before this
  // leaves no half-built sketch behind.
  seSketchDataC* record = appendSketch();
  record->ovrThis(sketch.getThis(), false);
  record->plane = plane;
  record->profiles = collection;
  // Read last because the axis is set only while a centre line is drawn; without one it stays as
  // the builder had it.
  record->revolveAxis = builder.revolveAxis;
}
