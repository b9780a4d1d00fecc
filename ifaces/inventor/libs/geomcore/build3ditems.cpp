// The item builders of an Inventor part (build3ditems.h).
#include "inventor/build3ditems.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/build3d.h"
#include "inventor/invpart3d.h"
#include "inventor/invprimitives.h"
#include "inventor/invthread.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
namespace own = invcomtools::items;
using ids::dispPtrT;

namespace {

// Turns the degrees of a circular pattern's pitch into radians.
constexpr double pi = 3.141592653589793;

IDispatch* applicationOf(const metaReaderC& reader) { return invBuildApplication(reader); }

invPartC& partOf(void* data) { return invBuildPart(data); }

// Progress text for the user; a failure to set it raises like any other property call and ends the
// builder.
void showStatus(IDispatch* application, const mzComStringC& text) {
  ids::putProperty(application, ids::application::statusBarText, _variant_t(text.toBSTR()));
}

// What every named item's builder starts with: the application, the build state and the item's
// node (the parent of the first child the reader hands; none for an empty element) with its
// "NAME", shown as the status text.
struct itemS {
  IDispatch* application;
  // Borrowed from the data pointer, not copied: what a builder records here is seen by the
  // builders that run after it.
  invPartC& part;
  // Null marks an empty element. The builders test it first, as the name is not filled in that
  // case.
  metaTreePtrT node;
  mzComStringC name;
};

// The application and the build state are resolved before the node is looked at, so a wrong reader
// or null data raises even for an empty element.
itemS enterItem(const metaReaderC& reader, metaTreePtrT content, void* data) {
  itemS item{applicationOf(reader), partOf(data), content ? metaops::parentOf(content) : nullptr, {}};
  if (!item.node) return item;
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  item.name = m3dGeomOpBaseC(item.node, false).getName(state);
  showStatus(item.application, item.name);
  return item;
}

dispPtrT transientGeometryOf(IDispatch* application) {
  return ids::getObject(application, ids::application::transientGeometry);
}

// For calls whose result is an object that is used further; calls made just for their effect go to
// callById directly and drop the result.
dispPtrT method(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments) {
  return ids::dispatchOf(ids::callById(object, id, DISPATCH_METHOD, arguments));
}

// The helpers that talk to Inventor take a plain array of 16 doubles, in the same element order as
// the matrix.
void copyMatrix(const matrixC4x4<double>& matrix, double out[16]) {
  for (int32_t k = 0; k < 16; ++k) out[k] = matrix[k];
}

// The 2D point (u, v) of a sketch plane in the part: (u, v, 0, 1) through the plane's frame.
vectorC3d<double> inModel(const matrixC4x4<double>& plane, const vec2dT& point) {
  // The third coordinate is 0 because the point lies in the plane. With unturned axes and the
  // origin (10, 0, 5), the point (2, 3) becomes (12, 3, 5).
  return plane.transformPoint(vectorC3d<double>(point.x, point.y, 0.0));
}

// Whether the body's "TYP" holds the kind's key token ("TYP(ROTATE EXTRUDE)" holds both).
bool hasKind(metaTreePtrT body, const char* kind) {
  // The tokens are children of "TYP", so the search goes one level down. A body without "TYP" has
  // no kind at all.
  const metaTreePtrT type = metaops::chainByKey(metaops::firstChild(body), "TYP");
  return type && metaops::chainByKey(metaops::firstChild(type), kind) != nullptr;
}

// A sketch on the plane or face through the definition's sketch collection (face edges not used).
dispPtrT addSketchOn(IDispatch* componentDefinition, IDispatch* placement) {
  const dispPtrT sketches = ids::getObject(componentDefinition, own::definition::sketches);
  return method(sketches.get(), own::sketches::add, {_variant_t(placement), ids::vbool(false)});
}

// Grounds every item of the collection; the failure of one item is passed over.
void groundEach(IDispatch* constraints, IDispatch* items) {
  const int32_t count = ids::collection::countOf(items);
  for (int32_t k = 1; k <= count; ++k) {
    // The try block sits inside the loop, so an item that cannot be grounded does not keep the
    // following ones from being grounded. Exceptions other than _com_error still leave the
    // function.
    try {
      const dispPtrT item = ids::collection::itemOf(items, k);
      (void)ids::callById(constraints, own::sketch::addGround, DISPATCH_METHOD, {_variant_t(item.get())});
    } catch (const _com_error&) {
    }
  }
}

}  // namespace

// The cast yields null for a reader of another kind, and that ends in the same E_POINTER as a
// reader without an application. Callers can therefore use the result without a test.
IDispatch* invBuildApplication(const metaReaderC& reader) {
  const auto* invReader = dynamic_cast<const invReader3dC*>(&reader);
  IDispatch* application = invReader ? invReader->application() : nullptr;
  if (!application) _com_issue_error(E_POINTER);
  return application;
}

// The cast from void is not checked at run time: data has to be the address of an invPartC, or the
// builders would work on foreign memory. Null is the one mistake that is noticed.
invPartC& invBuildPart(void* data) {
  if (!data) _com_issue_error(E_POINTER);
  return *static_cast<invPartC*>(data);
}

// ---- ITEMS ----

meta3dComPartItemsC::meta3dComPartItemsC() : metaComC(mzComStringC("ITEMS")) {}

// Walks the direct children and hands the known kinds back to the reader with the same data, so
// that the builders share one build state. The application is fetched just to fail early when the
// reader is of the wrong kind.
void meta3dComPartItemsC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("meta3dComPartItemsC::execute", [&] {
    (void)applicationOf(reader);
    // Document order matters: a body looks up its sketch by name and a pattern its base feature,
    // so the element referred to has to come before the one that refers to it.
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child)) {
      const metaObjectC item(child, false);
      // Children of other classes are passed over without a message. A new kind of item needs a
      // test here besides its own command, or it is never run.
      if (m3dSketchC::isValidClass(item) || m3dFeatForeignC::isValidClass(item) ||
          m3dFeatDrillingC::isValidClass(item) || m3dPlaneC::isValidClass(item) ||
          m3dFeatCutC::isValidClass(item) || m3dFeatBaseC::isValidClass(item) ||
          m3dFeatSweepC::isValidClass(item) || m3dFeatPatternC::isValidClass(item))
        reader.exeNode(child, data, 0);
    }
  });
}

// ---- PLANE ----

meta3dComPlaneC::meta3dComPlaneC() : metaComC(mzComStringC("PLANE")) {}

// Builds a fixed work plane from the model's matrix and records it in the build state, where
// sketches find it by name or by matrix.
void meta3dComPlaneC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("meta3dComPlaneC::execute", [&] {
    const itemS item = enterItem(reader, content, data);
    if (!item.node) return;
    IDispatch* application = item.application;
    invPartC& part = item.part;
    const mzComStringC& name = item.name;
    const m3dPlaneC plane(item.node, false);
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    const mzComStringC invName = makeValidInvName(name);
    const mzComStringC kind = plane.getType(state);
    // These three kinds get no work plane and no entry under their name.
    if (kind == mzComStringC("XY") || kind == mzComStringC("ZX") || kind == mzComStringC("YZ")) return;
    double matrix[16];
    copyMatrix(plane.getPlaneMatrix(), matrix);
    const dispPtrT geometry = transientGeometryOf(application);
    dispPtrT made;
    invPlaneFromMatrix(made, matrix, part.componentDefinition.get(), geometry.get(), -1);
    // No plane is not an error here: nothing is recorded, and a sketch that names the plane falls
    // back on its matrix.
    if (!made) return;
    // Inventor gets the valid name, the build state the model's own name, because sketches refer
    // to the plane by the latter.
    ids::putProperty(made.get(), own::workGeometry::name, _variant_t(invName.toBSTR()));
    if (!part.addWorkPlane(name, made.get())) _com_issue_error(E_OUTOFMEMORY);
  });
}

// ---- SKETCH ----

meta3dComSketchC::meta3dComSketchC() : metaComC(mzComStringC("SKETCH")) {}

// Places the sketch, makes it the current one, draws the centre line and the loops into it, builds
// the profile and records it last. The placement goes from the most specific to the most general:
// the named plane, a recorded plane with the same matrix, the planar face, and finally a plane of
// its own.
void meta3dComSketchC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("meta3dComSketchC::execute", [&] {
    const itemS item = enterItem(reader, content, data);
    if (!item.node) return;
    IDispatch* application = item.application;
    invPartC& part = item.part;
    const mzComStringC& name = item.name;
    const m3dSketchC sketch(item.node, false);
    const mDocumentCreationOptionsC options = part.getCreationOptions();
    const matrixC4x4<double> frame = sketch.getPlaneMatrix();
    double matrix[16];
    copyMatrix(frame, matrix);
    const dispPtrT geometry = transientGeometryOf(application);
    IDispatch* definition = part.componentDefinition.get();

    // Stays null until a placement succeeds; a lookup that finds nothing is not an error but
    // leaves the work to the later attempts.
    dispPtrT made;
    if (sketch.hasAttr(m3dSketchOnC::getClassKey())) {
      const m3dSketchOnC on = sketch.getSketchOn();
      if (on.isOnPlane()) {
        dispPtrT plane = part.findWorkPlaneByName(on.getPlaneName());
        // The name may belong to a plane that was never recorded, for example one of kind "XY", so
        // the position is the second key.
        if (!plane) plane = part.findWorkPlaneByMatrix(matrix);
        if (plane) made = addSketchOn(definition, plane.get());
      }
      if (on.isOnFace()) {
        // The face is identified by a point and a direction, as the model gives no name for it
        // here.
        const vectorC3d<double> at = on.getFacePoint();
        const vectorC3d<double> normal = on.getFaceDirection();
        const double point[3] = {at.x, at.y, at.z};
        const double direction[3] = {normal.x, normal.y, normal.z};
        const dispPtrT face = part.findPlanarFace(point, direction);
        if (face) made = addSketchOn(definition, face.get());
      }
    }
    // Reached by a sketch without placement data and also by one whose plane or face was not
    // found; both then lie where the model's matrix puts them.
    if (!made) {
      // A work plane of the sketch's own, neither named nor recorded.
      dispPtrT plane;
      invPlaneFromMatrix(plane, matrix, definition, geometry.get(), -1);
      if (plane) made = addSketchOn(definition, plane.get());
    }
    // Unlike a missing work plane this stops the build with the sketch's name in the message.
    if (!made)
      throw invlink::errorC(mzComStringC("Could not create sketch ") + mzComStringC("\"") + name +
                            mzComStringC("\""));

    ids::putProperty(made.get(), own::sketch::name, _variant_t(makeValidInvName(name).toBSTR()));
    ids::putProperty(made.get(), own::sketch::visible, ids::vbool(false));
    // Set before the loops are run, because the LOOP builder gets its sketch and its matrix from
    // the build state and not through its arguments. The two must belong to the same sketch.
    part.currentSketch = made;
    copyMatrix(frame, part.currentSketchMatrix);

    // The centre line first, so that it is the sketch's first line (a revolution's axis).
    if (sketch.hasCenter()) {
      vectorC2d<double> start(0.0, 0.0), end(0.0, 0.0);
      (void)sketch.getLineEndPoints(start, end);
      dispPtrT flat[2];
      const vectorC2d<double>* ends[2] = {&start, &end};
      // Each end goes from the model's plane into the part and from there into the sketch's own
      // coordinates. The detour is needed because a sketch on an existing plane or face may have
      // another origin or other axes than the model's frame.
      for (int32_t k = 0; k < 2; ++k) {
        const vectorC3d<double> at = inModel(frame, *ends[k]);
        const double point[3] = {at.x, at.y, at.z};
        modelToSketchPoint(flat[k], made.get(), point, geometry.get());
      }
      addSketchLineByPoints(made.get(), flat[0].get(), flat[1].get());
    }

    const int32_t loops = sketch.getLoopCount();
    // The loops run through the reader with the same data, which brings them to the LOOP command
    // while this sketch is still the current one.
    for (int32_t k = 0; k < loops; ++k) reader.exeNode(sketch.getLoop(k).getThis(), data, 0);

    // Without the setting the default 0 leaves the sketch free. Grounding comes after the loops,
    // since it reaches just the points and curves that exist by then.
    if (options.getSetting(mzComStringC("fixSketches"), 0).getValueInt() != 0) {
      IDispatch* current = part.currentSketch.get();
      const dispPtrT constraints = ids::getObject(current, own::sketch::geometricConstraints);
      groundEach(constraints.get(), ids::getObject(current, own::sketch::sketchPoints).get());
      groundEach(constraints.get(), ids::getObject(current, own::sketch::sketchEntities).get());
    }

    // The profile is formed from the curves already in the sketch, so this has to follow the
    // centre line and the loops.
    const dispPtrT profiles = ids::getObject(part.currentSketch.get(), own::sketch::profiles);
    (void)ids::callById(profiles.get(), own::sketch::addForSolid, DISPATCH_METHOD, {ids::vbool(true)});
    // Recorded as the last step, so a sketch whose drawing raised is not found by a later BASE or
    // CUT.
    if (!part.addSketch(name, part.currentSketch.get())) _com_issue_error(E_OUTOFMEMORY);
  });
}

// ---- LOOP ----

meta3dComLoopC::meta3dComLoopC() : metaComC(mzComStringC("LOOP")) {}

// Runs inside a SKETCH, which must have set the current sketch and its matrix. It does no placing
// of its own and hands the shapes to invCreateLoopGeometry.
void meta3dComLoopC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  IDispatch* application = applicationOf(reader);
  invPartC& part = partOf(data);
  // An empty loop has no shapes to draw.
  if (!content) return;
  const metaTreePtrT node = metaops::parentOf(content);
  const m3dLoopC loop(node, false);
  double matrix[16];
  // A copy is handed on, so the matrix in the build state stays as the sketch set it for the loops
  // that follow.
  for (int32_t k = 0; k < 16; ++k) matrix[k] = part.currentSketchMatrix[k];
  const dispPtrT geometry = transientGeometryOf(application);
  invCreateLoopGeometry(part.currentSketch.get(), loop, geometry.get(), matrix, &reader, node);
}

// ---- BASE and CUT ----

meta3dComFeatBodyC::meta3dComFeatBodyC(const char* element, int32_t operationFlag, const char* failure)
    : metaComC(mzComStringC(element)), operationFlag_(operationFlag), failure_(failure) {}

// Serves BASE and CUT alike; the operation flag and the failure text from the constructor are what
// sets them apart. It finds the recorded sketch, makes the feature, records it and then adds its
// threads.
void meta3dComFeatBodyC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("execute(reader,node,data)", [&] {
    const itemS item = enterItem(reader, content, data);
    if (!item.node) return;
    invPartC& part = item.part;
    const mzComStringC& name = item.name;
    const metaTreePtrT node = item.node;
    const m3dFeatBodyC body(node, false);
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    const mDocumentCreationOptionsC options = part.getCreationOptions();
    const dispPtrT sketch = part.findSketchByName(body.getUsed(state));
    // A body whose sketch is not recorded is left out quietly, and a pattern that repeats it then
    // finds no base feature and does nothing either.
    if (!sketch) return;
    IDispatch* definition = part.componentDefinition.get();
    dispPtrT feature;
    // The kinds are tested one after the other, not as alternatives: a node holding both tokens
    // runs the revolution first and then the extrusion, with the same feature variable.
    if (hasKind(node, "ROTATE"))
      invCreateRevolutionFeature(feature, sketch.get(), m3dFeatRotateC(node, false), definition,
                                 operationFlag_);
    if (hasKind(node, "EXTRUDE"))
      invCreateExtrusionFeature(feature, sketch.get(), m3dFeatExtrudeC(node, false), definition,
                                operationFlag_);
    // Distinct from a missing sketch: here the sketch was there, but no feature came out of it, or
    // the node held neither kind.
    if (!feature) throw invlink::errorC(mzComStringC(failure_) + name);
    // Recorded before the threads are made, because the thread features are stored in this new
    // entry.
    if (!part.addFeature(name, feature.get())) _com_issue_error(E_OUTOFMEMORY);

    invThreadSettingsC settings(options.getSettings());
    // The thread set looked up without creating one in a feature that has none.
    if (!body.hasAnnotationSets() ||
        !body.getAnnotationSets().hasAttr(m3dAnnotationSetThreadC::getClassKey()))
      return;
    const m3dAnnotationSetThreadC threads = body.getThreadAnnotationSet();
    double unitBase = part.getPartPrefs().getUnitBase(state);
    invThreadFeatureListT made;
    (void)settings.createThreadFeatures(threads, unitBase, feature.get(), part.partDocument.get(), made);
    // The entry added above is the last one, so the count is at least 1 and the subtraction cannot
    // wrap. The reference holds as long as no feature is added to the list while it is in use.
    invFeatureEntryS& entry = part.features[part.features.count() - 1];
    // The threads are separate features in Inventor; kept with their parent, they can be repeated
    // together with it by a pattern.
    for (uint32_t k = 0; k < made.count(); ++k)
      if (!entry.threadFeatures.add(made[k])) _com_issue_error(E_OUTOFMEMORY);
  });
}

// The failure text ends in a colon and a blank because the feature's name is appended to it.
meta3dComFeatBaseC::meta3dComFeatBaseC() : meta3dComFeatBodyC("BASE", 1, "Could not create base feature: ") {}

meta3dComFeatCutC::meta3dComFeatCutC() : meta3dComFeatBodyC("CUT", 0, "Could not create cut feature: ") {}

// ---- FEATPATTERN ----

namespace {

// The list is searched from the front and need not be sorted; an empty list holds nothing.
bool holds(const patternIndexListT& list, int32_t index) {
  for (uint32_t k = 0; k < list.count(); ++k)
    if (list[k] == index) return true;
  return false;
}

// What a pattern attempt made: the axes and, when Inventor gave one, the pattern.
struct patternMadeS {
  dispPtrT axes[2];
  // Says how many of the axes are filled, 2 for a rectangular and 1 for a circular pattern, so
  // that the clean-up does not touch an empty pointer.
  int32_t axisCount = 0;
  dispPtrT pattern;
};

dispPtrT transientPoint(IDispatch* geometry, const vectorC3d<double>& at) {
  return method(geometry, ids::transientGeometry::createPoint,
                {_variant_t(at.x), _variant_t(at.y), _variant_t(at.z)});
}

// A fixed work axis through the transient point along the direction (a unit vector of it).
dispPtrT fixedAxis(IDispatch* componentDefinition, IDispatch* geometry, IDispatch* point,
                   const vectorC3d<double>& along) {
  const dispPtrT unit = method(geometry, ids::transientGeometry::createUnitVector,
                               {_variant_t(along.x), _variant_t(along.y), _variant_t(along.z)});
  // The last argument of the call below marks the axis as construction geometry.
  const dispPtrT axes = ids::getObject(componentDefinition, own::definition::workAxes);
  return method(axes.get(), own::workAxes::addFixed,
                {_variant_t(point), _variant_t(unit.get()), ids::vbool(true)});
}

// Tries the compute types in order with add (one type in, the pattern or none out). A call that
// raises deletes the pattern when there is one, else the axes, and ends the attempts.
template <class Add>
void tryComputeTypes(patternMadeS& made, Add&& add) {
  try {
    // A type that returns no pattern leads on to the next one, and the first pattern obtained ends
    // the search. A raised error is different: it skips the types that remain.
    for (const int32_t type : own::features::computeTypes) {
      made.pattern = add(type);
      if (made.pattern) return;
    }
  } catch (const _com_error&) {
    // Cleaning up may raise as well; that second failure is swallowed so that the builder ends
    // quietly instead of stopping the part.
    try {
      if (made.pattern) {
        (void)ids::callById(made.pattern.get(), own::features::remove, DISPATCH_METHOD,
                            {ids::vbool(false), ids::vbool(false), ids::vbool(false)});
      } else {
        for (int32_t k = 0; k < made.axisCount; ++k)
          (void)ids::callById(made.axes[k].get(), own::workGeometry::remove, DISPATCH_METHOD,
                              {ids::vbool(false)});
      }
    } catch (const _com_error&) {
    }
    // A null pattern is the caller's sign of failure, since the error itself is not passed on.
    made.pattern.reset();
  }
}

// Suppresses the elements whose position (index - 1) the model has no instance at.
void suppressMissing(IDispatch* pattern, const patternIndexListT& occupied) {
  const dispPtrT elements = ids::getObject(pattern, own::features::elements);
  const int32_t count = ids::collection::countOf(elements.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT element = ids::collection::itemOf(elements.get(), k);
    // The index is read from the element and not taken from the loop counter. It starts at 1 and
    // the model's positions at 0: with positions 0 and 2 occupied, element 2 stands for position 1
    // and is suppressed, while 1 and 3 stay.
    const int32_t index = ids::getLong(element.get(), own::features::elementIndex);
    if (!holds(occupied, index - 1))
      ids::putProperty(element.get(), own::features::elementSuppressed, ids::vbool(true));
  }
}

}  // namespace

meta3dComFeatPatC::meta3dComFeatPatC() : metaComC(mzComStringC("FEATPATTERN")) {}

// Collects the base feature with its threads, tries to read the model's instances as a rectangular
// grid and then as a circle, lets Inventor build that full pattern and suppresses the places the
// model leaves empty.
void meta3dComFeatPatC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("execute(reader,node,data)", [&] {
    const itemS item = enterItem(reader, content, data);
    if (!item.node) return;
    IDispatch* application = item.application;
    invPartC& part = item.part;
    const m3dFeatPatternC pattern(item.node, false);
    const dispPtrT geometry = transientGeometryOf(application);
    invFeatureEntryS base;
    // The base feature must have been recorded by an earlier item; otherwise the pattern is
    // skipped without a message.
    if (!part.findFeatureByName(pattern.getBaseFeature().getName(), base)) return;

    // Inventor's pattern calls take the features to repeat as one collection, even when there is
    // just one.
    const dispPtrT transientObjects = ids::getObject(application, ids::application::transientObjects);
    const dispPtrT repeated =
        method(transientObjects.get(), ids::transientObjects::createObjectCollection, {});
    (void)ids::callById(repeated.get(), own::objectCollection::add, DISPATCH_METHOD,
                        {_variant_t(base.feature.get())});
    // Without this the copies of a threaded feature would come out without the thread.
    for (uint32_t k = 0; k < base.threadFeatures.count(); ++k)
      (void)ids::callById(repeated.get(), own::objectCollection::add, DISPATCH_METHOD,
                          {_variant_t(base.threadFeatures[k].get())});

    // The instances are 2D points of the pattern's sketch; this frame carries them into the part.
    const matrixC4x4<double> frame = pattern.getPatternSketch().getPlaneMatrix();
    featPatternGeomLinearC linear(pattern, 1);
    featPatternGeomCircleC circle(pattern, 1, 0.5);
    IDispatch* definition = part.componentDefinition.get();
    const dispPtrT features = ids::getObject(definition, ids::definition::features);
    patternMadeS made;
    patternIndexListT occupied;
    // The grid has precedence: the circle is evaluated just when the grid does not fit.
    if (linear.evaluate()) {
      const vec2dT first = linear.getFirstPoint();
      const vectorC3d<double> origin = inModel(frame, first);
      // A direction is the difference of two mapped points, so the frame's origin cancels out.
      // With unturned axes, origin (10, 0, 5), first point (2, 3) and direction (1, 0), it is (13,
      // 3, 5) minus (12, 3, 5), that is (1, 0, 0); mapping the direction alone would give (11, 0,
      // 5).
      const vectorC3d<double> along1 = inModel(frame, first + linear.firstDirection) - origin;
      const vectorC3d<double> along2 = inModel(frame, first + linear.secondDirection) - origin;
      const dispPtrT point = transientPoint(geometry.get(), origin);
      made.axes[0] = fixedAxis(definition, geometry.get(), point.get(), along1);
      made.axes[1] = fixedAxis(definition, geometry.get(), point.get(), along2);
      // Set after both axes exist and before the first attempt, as the clean-up relies on it.
      made.axisCount = 2;
      const dispPtrT patterns = ids::getObject(features.get(), own::features::rectangularPatterns);
      // The lambda refers to local objects, which is sound because tryComputeTypes calls it before
      // returning and does not keep it. Both axes already point along their rows, so the direction
      // flags are simply true.
      tryComputeTypes(made, [&](int32_t type) {
        return method(patterns.get(), own::features::add,
                      {_variant_t(repeated.get()), _variant_t(made.axes[0].get()), ids::vbool(true),
                       ids::integer(linear.firstCount), _variant_t(linear.firstSpacing),
                       ids::integer(own::features::spacingType), ids::missing(),
                       _variant_t(made.axes[1].get()), ids::vbool(true), ids::integer(linear.secondCount),
                       _variant_t(linear.secondSpacing), ids::integer(own::features::spacingType),
                       ids::missing(), ids::integer(type), ids::integer(own::features::orientation)});
      });
      // Asked for just when a pattern exists, as the occupied positions serve nothing but the
      // suppression below.
      if (made.pattern) (void)linear.detectWithReference(occupied);
    } else if (circle.evaluate()) {
      const vectorC3d<double> centre = inModel(frame, circle.getCentre());
      // The circle lies in the sketch plane, so its axis is the frame's z axis through the centre.
      const vectorC3d<double> axis = frame.getZVec();
      // The pitch comes in degrees and Inventor's angles are in radians: 45 becomes about 0.7854.
      const double angle = circle.getPitch() * pi / 180;
      const dispPtrT point = transientPoint(geometry.get(), centre);
      made.axes[0] = fixedAxis(definition, geometry.get(), point.get(), axis);
      made.axisCount = 1;
      const dispPtrT patterns = ids::getObject(features.get(), own::features::circularPatterns);
      const int32_t count = circle.getInstanceCount();
      // The sense of rotation goes in as the direction flag, so the axis is not reversed for a
      // clockwise pattern. The angle is the step between neighbours, not the whole span.
      tryComputeTypes(made, [&](int32_t type) {
        return method(patterns.get(), own::features::add,
                      {_variant_t(repeated.get()), _variant_t(made.axes[0].get()),
                       ids::vbool(circle.counterclockwise != 0), ids::integer(count), _variant_t(angle),
                       ids::vbool(false), ids::integer(type)});
      });
      if (made.pattern) (void)circle.detect(occupied);
    } else {
      // Neither shape fits, and no axis has been made yet, so there is nothing to take back.
      return;
    }
    if (!made.pattern) return;
    // The shape that was used above answers, so the positions are judged by the same numbering
    // that filled the list. When it reports them ordered, the elements stay as Inventor made them.
    if (linear.valid ? linear.isOrdered(&occupied) : circle.isOrdered(&occupied)) return;
    suppressMissing(made.pattern.get(), occupied);
  });
}

// Each factory returns a new object on every call; the constructor gives it the element key it
// answers to, such as "ITEMS" here.
metaComC* makePartItemsCommand() { return new meta3dComPartItemsC(); }
metaComC* makePlaneCommand() { return new meta3dComPlaneC(); }
metaComC* makeSketchCommand() { return new meta3dComSketchC(); }
metaComC* makeLoopCommand() { return new meta3dComLoopC(); }
metaComC* makeFeatBaseCommand() { return new meta3dComFeatBaseC(); }
metaComC* makeFeatCutCommand() { return new meta3dComFeatCutC(); }
metaComC* makeFeatPatternCommand() { return new meta3dComFeatPatC(); }
