// Reference planes and sketches of a part.
#include "solidedge/build3dsketch.h"

#include <cmath>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/seModels.h"
#include "solidedge/sePlacements.h"
#include "solidedge/seRefPlanes.h"
#include "solidedge/seSketchProfiles.h"

using namespace selink;

namespace {

// Creates the reference planes and sketches of a part in Solid Edge. The plane handler stores each
// plane it makes in a record of the part, where offset planes and sketches look it up by name, so
// a plane has to be built before whatever refers to it. The sketch handler settles the plane first
// and then passes it with the reader to the part's buildSketch. Loop, line, arc and circle
// handlers add to the one sketch the part marks as current, and fail when there is none.
constexpr double kOnPlane = 1e-6;
// For unit vectors this is the cosine of about 0.08 degrees, so a normal may tilt by no more than
// that.
constexpr double kAlongNormal = 0.999999;
constexpr double kOnFace = 1e-6;

// The sketch being built; the element handlers serve only while there is one.
genSketchDataC& currentSketchOf(void* data) {
  genSketchDataC* sketch = partUnderConstruction(data).currentSketch;
  if (!sketch) throw errorC(mzComStringC("sketch element outside a sketch"));
  return *sketch;
}

errorC planeNotFound() { return errorC(mzComStringC("plane not found")); }

// A creation option as an integer; a missing one counts as 0.
int32_t intOption(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getValueAsInt(0);
}

// The plane of an offset plane: the reference itself, or a parallel plane at the distance.
dispPtrT offsetPlane(const m3dPlaneC& neutral, gen3dPartC& part, IDispatch* planes) {
  bool reversed = false;
  double distance = 0.0;
  mzComStringC name;
  if (!m3dOffsetPlaneC(neutral.getThis(), false).getParams(reversed, distance, name)) throw planeNotFound();
  // A record alone is not enough: it is appended before its plane is made, so the plane inside it
  // can still be empty.
  sePlaneDataC* reference = part.findPlane(name);
  if (!reference || !reference->refPlane) throw planeNotFound();
  // Below the tolerance no new plane is made and both records share one Solid Edge plane; the
  // reversed flag has no effect then.
  if (std::fabs(distance) < kOnPlane) return reference->refPlane;
  // The distance is passed on as a positive number and its sign moves into the flag. With -5 and
  // not reversed, the call gets 5 and side 1; if the reference is itself reversed, the flag flips
  // back and the side is 2.
  if (distance < 0.0) {
    reversed = !reversed;
    distance = -distance;
  }
  if (reference->isReversed()) reversed = !reversed;
  return refPlanes::addParallelByDistance(planes, reference->refPlane.get(), distance, reversed ? 1 : 2, 0);
}

}  // namespace

meta3dComPlaneC::meta3dComPlaneC() : myMetaComC(mzComStringC(m3dPlaneC::classKey)) {}

void meta3dComPlaneC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] {
    gen3dPartC& part = partUnderConstruction(data);
    const m3dPlaneC neutral(handedNode(content), false);
    mzLogMessage("Plane: " + neutral.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
    const matrixC4x4<double> placement = neutral.getPlaneMatrix();
    const mzComStringC type = neutral.getType();
    // Appended before the plane exists, so a failure further down leaves a record whose refPlane
    // is not set.
    sePlaneDataC* record = part.appendPlane();
    record->ovrThis(neutral.getThis(), false);
    const dispPtrT planes = document::refPlanes(part.document.get());
    dispPtrT plane;
    if (type == mzComStringC("XY") || type == mzComStringC("YZ") || type == mzComStringC("ZX")) {
      const int32_t index = type == mzComStringC("XY") ? 1 : type == mzComStringC("YZ") ? 2 : 3;
      // Member 0 is the default member of an automation object, here called with the index: XY
      // gives 1, YZ 2 and ZX 3.
      plane = dispatchOf(callById(planes.get(), 0, DISPATCH_METHOD, {integer(index)}));
    } else if (type == mzComStringC("OFF_TO_PLANE")) {
      plane = offsetPlane(neutral, part, planes.get());
    } else {
      dispPtrT system;
      plane = createRefPlaneFromMatrix(part.document.get(), placement, system);
    }
    // One check for all three branches, so the calls below never get a null plane.
    if (!plane) _com_issue_error(E_POINTER);
    double normal[3], root[3];
    // Read back from the plane that was made, not taken from the neutral placement, so the record
    // describes the actual Solid Edge plane, whichever branch made it.
    refPlane::normal(plane.get(), normal);
    refPlane::rootPoint(plane.get(), root);
    record->normal = vectorC3d<double>(normal[0], normal[1], normal[2]);
    record->rootPoint = vectorC3d<double>(root[0], root[1], root[2]);
    record->refPlane = plane;
  });
}

meta3dComSketchC::meta3dComSketchC() : myMetaComC(mzComStringC(m3dSketchC::classKey)) {}

void meta3dComSketchC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] {
    gen3dPartC& part = partUnderConstruction(data);
    const mDocumentCreationOptionsC options = part.getCreationOptions();
    const m3dSketchC sketch(handedNode(content), false);
    mzLogMessage("Sketch: " + sketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
    dispPtrT refPlane;
    sePlaneDataC* plane = nullptr;
    // Fills both outputs. The plane record stays null for a sketch placed on a face or by its
    // matrix, and buildSketch then receives that null.
    getSketchPlane(sketch, part, refPlane, plane);
    const int32_t fixSketches = intOption(options, "fixSketches");
    const int32_t useFeatSketches = intOption(options, "useFeatSketches");
    part.buildSketch(reader, sketch, plane, useFeatSketches, fixSketches, refPlane.get());
  });
}

meta3dComLoopC::meta3dComLoopC() : myMetaComC(mzComStringC(m3dLoopC::classKey)) {}

void meta3dComLoopC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] {
    genSketchDataC& sketch = currentSketchOf(data);
    sketch.beginLoop();
    // Content is the first child, and its siblings follow in order. Without children the loop is
    // still begun and closed; if a child's handler throws, closeLoop is not reached. The data is
    // passed on unchanged so the elements draw into the same sketch.
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      reader.exeNode(child, data, 1);
    sketch.closeLoop();
  });
}

meta3dComLineC::meta3dComLineC() : myMetaComC(mzComStringC(m3dLineC::classKey)) {}

void meta3dComLineC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  // The second argument tells the two line handlers apart: 0 here, 1 for a centre line.
  traced("execute(reader,node,data)",
         [&] { currentSketchOf(data).addLine(m3dLineC(handedNode(content), false), 0); });
}

meta3dComCenterLineC::meta3dComCenterLineC() : myMetaComC(mzComStringC(m3dCenterLineC::classKey)) {}

void meta3dComCenterLineC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)",
         [&] { currentSketchOf(data).addLine(m3dLineC(handedNode(content), false), 1); });
}

meta3dComArcC::meta3dComArcC() : myMetaComC(mzComStringC(m3dArcC::classKey)) {}

void meta3dComArcC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)",
         [&] { currentSketchOf(data).addArc(m3dArcC(handedNode(content), false)); });
}

meta3dComCircleC::meta3dComCircleC() : myMetaComC(mzComStringC(m3dCircleC::classKey)) {}

void meta3dComCircleC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)",
         [&] { currentSketchOf(data).addCircle(m3dCircleC(handedNode(content), false)); });
}

namespace selink {

void getSketchPlane(const m3dSketchC& sketch, gen3dPartC& actPart, dispPtrT& refPlanePtr,
                    sePlaneDataC*& plane) {
  traced("getSketchPlane", [&] {
    const m3dSketchOnC on = sketch.getSketchOn();
    // Cleared first, so the face and matrix cases return null whatever the caller passed in.
    plane = nullptr;
    if (on.isOnPlane()) {
      sePlaneDataC* found = actPart.findPlane(on.getPlaneName());
      if (!found) throw planeNotFound();
      refPlanePtr = found->refPlane;
      plane = found;
      return;
    }
    const m3dSketchOnFaceParamC facePlacement = on.getFaceParam();
    const dispPtrT face =
        findPlanarFace(actPart.model.get(), facePlacement.getPoint(), facePlacement.getDirection());
    if (face) {
      const dispPtrT planes = document::refPlanes(actPart.document.get());
      // A distance of 0 puts the new plane on the face itself.
      refPlanePtr = refPlanes::addParallelByDistance(planes.get(), face.get(), 0.0, 2, 1);
      return;
    }
    dispPtrT system;
    // Last resort when no face matches: the plane comes from the sketch's own matrix, independent
    // of the model's faces.
    refPlanePtr = createRefPlaneFromMatrix(actPart.document.get(), sketch.getPlaneMatrix(), system);
  });
}

dispPtrT findPlanarFace(IDispatch* model, const vectorC3d<double>& point, const vectorC3d<double>& norm) {
  return traced("findPlanarFace", [&]() -> dispPtrT {
    const double at[3] = {point.x, point.y, point.z};
    const dispPtrT solid = model::body(model);
    const dispPtrT planar = body::faces(solid.get(), 6);
    const int32_t count = faces::count(planar.get());
    for (int32_t index = 1; index <= count; ++index) {
      const dispPtrT candidate = faces::item(planar.get(), index);
      double min[2], max[2], param[2], normal[3], onFace[3];
      face::paramRange(candidate.get(), min, max);
      // The point is turned into face parameters first, because the normal, the range test and the
      // distance test below all depend on them.
      face::paramAtPoint(candidate.get(), at, param);
      face::normalAt(candidate.get(), param, normal);
      // The sign counts: a face looking the opposite way gives -1 and is skipped like a
      // perpendicular one with 0. norm is used as passed, so it has to have unit length for the
      // limit to hold.
      if (norm.x * normal[0] + norm.y * normal[1] + norm.z * normal[2] < kAlongNormal) continue;
      if (param[0] < min[0] || param[0] > max[0] || param[1] < min[1] || param[1] > max[1]) continue;
      // Parameters in range do not prove that the point is on the face, so they are turned back
      // into a point and compared. If that lands 0.01 away, the candidate is rejected and the
      // search goes on.
      face::pointAt(candidate.get(), param, onFace);
      const vectorC3d<double> apart(onFace[0] - at[0], onFace[1] - at[1], onFace[2] - at[2]);
      if (apart.length() < kOnFace) return candidate;
    }
    return dispPtrT();
  });
}

}  // namespace selink
