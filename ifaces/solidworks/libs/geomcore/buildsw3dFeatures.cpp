// The feature commands of the SolidWorks 3D build: planes, sketches, bases and cuts, drillings
// and foreign features. Texts that only say what went wrong are logged as messages; the build
// goes on unless a command says otherwise.
#include "solidworks/buildsw3dFeatures.h"

#include <cmath>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swFaceTools.h"
#include "solidworks/swFeatures.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPart.h"
#include "solidworks/swReleaseYear.h"
#include "solidworks/swSketch.h"

using swcom::swPtrC;
using swlink::errorC;

namespace {

// The node a command was handed the content of; null for an empty element.
metaTreePtrT handedNode(metaTreePtrT content) { return content ? metaops::parentOf(content) : nullptr; }

// The integer of the part's creation-option setting of that name: 0 when it is missing or its
// text is no number.
int32_t integerSetting(const swPartC& part, const char* key) {
  // The flag from toInt decides, not the value: a setting of "2" gives 2, while "abc" gives 0.
  // Callers therefore cannot tell a missing setting from one set to 0.
  bool ok = false;
  const int32_t value =
      mDocumentCreationOptionsC::findSettingValue(part.getThis(), mzComStringC(key)).toInt(&ok);
  return ok ? value : 0;
}

mzComStringC quoted(const mzComStringC& text) { return mzComStringC("\"") + text + mzComStringC("\""); }

mzComStringC nameOf(const m3dFeatGenC& feature) {
  return feature.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

// Selects the name with the type at (0, 0, 0); the answer is not looked at.
void selectByName(ISwModelDoc* model, const _bstr_t& name, const char16_t* type) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(model, &ISwModelDoc::SelectByName, name.GetBSTR(), _bstr_t(type).GetBSTR(), 0.0, 0.0, 0.0,
                    &selected);
}

// The sketch-editing switch with true: a failed status raises it, any other status that is not
// S_OK is logged with the text and the build goes on.
void switchSketchEditing(ISwModelDoc* model, const char* refusal, const mzComStringC& sketchName) {
  // S_FALSE is a success code in COM but not S_OK, so it lands here as a log line, whereas a
  // failure code has already left swcom::call as an exception. The sketch command makes this same
  // call to open and to close a sketch, so the text passed in is what tells the two cases apart in
  // the log.
  if (swcom::call(model, &ISwModelDoc::SketchEditingSwitch, VARIANT_TRUE) != S_OK)
    mzLogMessage(mzComStringC(refusal) + quoted(sketchName));
}

// The first three values of a row of the frame.
void rowOf(const matrixC4x4<double>& frame, int32_t row, double values[3]) {
  // The frame is read as a flat array with four values to a row. Row 3, the origin, is therefore
  // values 12, 13 and 14, and the fourth value of each row is skipped.
  for (int32_t k = 0; k < 3; ++k) values[k] = frame[4 * row + k];
}

// The reference plane at the frame's origin (row 3) along its first two rows, found or made and
// remembered under the key; its SolidWorks name, empty when none.
_bstr_t planeAtFrame(swPartC& part, const matrixC4x4<double>& frame, const mzComStringC& key, _bstr_t name) {
  double origin[3], first[3], second[3];
  rowOf(frame, 3, origin);
  rowOf(frame, 0, first);
  rowOf(frame, 1, second);
  // The name is this function's own copy, and the call may rewrite it. The sketch command passes
  // an empty name and relies on getting back the one the plane really has, so the name must be
  // returned after the call and not before.
  if (!part.selectPlaneByName(origin, first, second, key, name)) return _bstr_t(u"");
  return name;
}

// Tests the class of the node itself, not its position in the tree; the walk upwards is left to
// the caller.
bool isBelow(metaTreePtrT node, const char* kind) {
  return metaObjectC(node, false).isValidClass(mzComStringC(kind));
}

// The name a body feature's new SolidWorks feature gets: its own, but for a cut of a drilling's
// history that of the nearest drilling above it. The 2007 build names every cut after itself.
mzComStringC builtName(metaTreePtrT node, const mzComStringC& own, bool isCut) {
  // Only a cut can take a drilling's name, so a base leaves here before the tree is walked.
  if (!isCut || swcom::linkIs2007()) return own;
  bool inHistory = false;
  // The walk starts at the parent, so the node's own class plays no part. The order of the two
  // tests matters: a drilling counts only once a history has been passed on the way up. A cut
  // inside a history inside drilling D1 is named D1; a cut with a drilling above it but no history
  // between them keeps its own name.
  for (metaTreePtrT above = metaops::parentOf(node); above; above = metaops::parentOf(above)) {
    if (isBelow(above, m3dFeatDrillingHistoryC::classKey)) inHistory = true;
    if (inHistory && isBelow(above, m3dFeatDrillingC::classKey))
      return nameOf(m3dFeatDrillingC(above, false));
  }
  return own;
}

// The steps "BASE" and "CUT" share; isCut tells them apart.
void buildBody(metaReaderC& reader, metaTreePtrT node, void* data, int32_t isCut) {
  // Runs in a fixed order: find the sketch, select it, create the feature, name it, add threads.
  // The creation calls are not handed the sketch, so the selection made here has to stand until
  // they run.
  swPartC& part = swPartOfData(data);
  const m3dFeatBodyC body(node, false);
  const mzComStringC name = nameOf(body);
  const mzComStringC used = body.getUsed(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  reader.updateNodeClass(node);
  _bstr_t sketchName(u"");
  swPtrC<ISwFeature> sketch;
  // The text of "USED" is the key under which the sketch command stored its entry, and sketchName
  // receives the name SolidWorks knows the sketch by. The sketch must therefore have been built
  // earlier in the same part.
  if (!part.findStoredFeature(used, sketchName, sketch)) {
    mzLogMessage(mzComStringC("Sketch ") + quoted(used) + mzComStringC(" for feature ") + quoted(name) +
                 mzComStringC(" not found"));
    sketchName = _bstr_t(u"");
  }
  ISwModelDoc* model = swModelDocOf(part);
  selectByName(model, sketchName, u"SKETCH");
  swPtrC<ISwFeature> feature;
  _bstr_t typeName;
  const mzComStringC kind = body.getType(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const char* what = isCut ? "cut" : "base";
  // Stays 0 when the type is neither of the two handled below, so the error branch is not entered
  // and the naming step still runs.
  int32_t result = 0;
  if (kind == mzComStringC("EXTRUDE") || kind == mzComStringC("ROTATE")) {
    const bool extrude = kind == mzComStringC("EXTRUDE");
    mzLogMessage(mzComStringC("Create ") + mzComStringC(what) +
                 mzComStringC(extrude ? " extrude: " : " rotate: ") + name);
    const int32_t multibody = integerSetting(part, "Multibodysolid");
    // Both creation functions take the same parameters, so one pointer serves for either and the
    // call is written once. A change to the signature of one has to be made to the other as well.
    const auto create = extrude ? createExtrusionFeature : createRevolutionFeature;
    result = create(body, &isCut, &part.baseFeaturePending, part.modelDoc, typeName, feature, &multibody);
  }
  // A base that fails leaves by exception, so neither the naming nor the clearing of
  // baseFeaturePending takes place. A failed cut is only logged and runs on through both.
  if (result != 0) {
    if (!isCut) throw errorC(mzComStringC("Error while creating base feature ") + name);
    mzLogMessage(mzComStringC("Error while creating cut feature ") + quoted(name));
  }
  const mzComStringC featureName = builtName(node, name, isCut != 0);
  _bstr_t assigned = featureName.toBSTR();
  (void)part.assignNameToNewFeature(featureName, assigned, 1);
  const m3dAnnotationSetThreadC threads = body.getThreadAnnotationSet();
  if (threads.isValidObj()) (void)part.addCosmeticThreads(threads, feature);
  // Cleared by cuts as well as bases, and only after the creation call, which is handed the flag's
  // address. The next body feature of the part then no longer counts as the first.
  part.baseFeaturePending = 0;
}

// The three values of an answered array of doubles.
vectorC3d<double> vectorOf(const _variant_t& value) {
  double v[3];
  swcom::doublesOf(value, 3, v);
  return {v[0], v[1], v[2]};
}

// Whether a native hole goes on the face the ray selected: a planar face that holds the start
// point (within 1e-8 per coordinate) and whose normal the direction does not run along.
bool holeFits(ISwModelDoc* model, const vectorC3d<double>& start, const vectorC3d<double>& direction) {
  // Entry 1 of the selection is the ray's hit only because the drilling command clears the
  // selection just before it casts the ray. This function must be called straight after that.
  const swPtrC<ISwSelectionManager> selection =
      swcom::answerOf<ISwSelectionManager>(model, &ISwModelDoc::SelectionManager);
  IDispatch* selected = nullptr;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObject, 1L, &selected);
  const QuilCadWin::dispPtrT held(selected);
  if (!selected) return false;
  // The ray may have selected something other than a face. That ends in false, not in an
  // exception, so the drilling can still be built from its history.
  ISwFace* asFace = nullptr;
  if (FAILED(selected->QueryInterface(ISwFace::iid, reinterpret_cast<void**>(&asFace))) || !asFace)
    return false;
  const swPtrC<ISwFace> face(asFace);
  IDispatch* surfaceObject = nullptr;
  (void)swcom::call(face, &ISwFace::GetSurface, &surfaceObject);
  const QuilCadWin::dispPtrT heldSurface(surfaceObject);
  if (!surfaceObject) return false;
  const swPtrC<ISwSurface> surface = swcom::queryAs<ISwSurface>(surfaceObject);
  VARIANT_BOOL planar = VARIANT_FALSE;
  (void)swcom::call(surface, &ISwSurface::IsPlane, &planar);
  if (!swcom::isTrue(planar)) return false;
  // The start point lies on the face when the point of the face closest to it is the start point
  // itself. With a face at z = 0 and a start at z = 0.01, the closest point has z = 0; the
  // difference of 0.01 is far above 1e-8 and the hole is refused.
  _variant_t normal, closest;
  (void)swcom::call(face, &ISwFace::GetNormal, normal.GetAddress());
  (void)swcom::call(face, &ISwFace::GetClosestPointOn, start.x, start.y, start.z, closest.GetAddress());
  const vectorC3d<double> n = vectorOf(normal), p = vectorOf(closest);
  const bool onFace = std::fabs(p.x - start.x) <= 1e-8 && std::fabs(p.y - start.y) <= 1e-8 &&
                      std::fabs(p.z - start.z) <= 1e-8;
  // For unit vectors the product is -1 when the direction runs against the normal, which passes,
  // and 1 when it runs with the normal, which is refused. The sign matters here, as no absolute
  // value is taken.
  return onFace && direction.x * n.x + direction.y * n.y + direction.z * n.z < 0.9999;
}

}  // namespace

// ---- planes ----

swMeta3dPlaneC::swMeta3dPlaneC() : metaComC(mzComStringC(m3dPlaneC::classKey)) {}

// The kinds are tried in turn: base and offset planes return from their own branch, and whatever
// is left is built as a fixed plane. Sketches later look planes up by name or placement, so a
// plane built beforehand is reused instead of being made again.
void swMeta3dPlaneC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dPlaneC::execute", [&] {
    swPartC& part = swPartOfData(data);
    const m3dPlaneC plane(handedNode(content), false);
    const matrixC4x4<double> frame = plane.getPlaneMatrix();
    const mzComStringC name = nameOf(plane);
    mzLogMessage(mzComStringC("Create Plane: ") + name);
    _bstr_t found(u"");
    // Nothing is created for a base plane. A failed lookup is only logged, and a sketch on that
    // plane then makes its own plane from its placement.
    if (plane.isBasePlane()) {
      if (!part.findStoredPlane(found, frame))
        mzLogMessage(mzComStringC("Unbale to get base plane ") + quoted(name) +
                     mzComStringC(" from SolidWorks"));
      return;
    }
    if (plane.isOffsetPlane()) {
      bool flip = false;
      double distance = 0.0;
      mzComStringC reference;
      // The outputs are set again on failure, because the call may have filled some of them before
      // giving up.
      if (!m3dOffsetPlaneC(plane.getThis(), false).getParams(flip, distance, reference)) {
        flip = false;
        distance = 0.0;
        reference = mzComStringC();
      }
      // The reference is looked up among the part's items, that is in the metadata and not in
      // SolidWorks. Its frame serves only the search by placement below; without a valid reference
      // the identity frame stands in.
      const m3dPlaneC referencePlane(part.getItems().findFeatureByName(reference).getThis(), false);
      const matrixC4x4<double> referenceFrame =
          referencePlane.isValidObj() ? referencePlane.getPlaneMatrix() : matrixC4x4<double>::identity();
      // The distance passed on is never negative; the side is carried by the flip alone. For
      // example, -5 without flip becomes 5 with flip, and -5 with flip becomes 5 without.
      if (distance < 0) {
        distance = -distance;
        flip = !flip;
      }
      // The search by placement runs only when the name is not found, so a plane remembered under
      // the reference's name wins over another at the same place.
      if (!part.findStoredPlaneByName(reference, found) && !part.findStoredPlane(found, referenceFrame))
        mzLogMessage(mzComStringC("Could not find reference plane for ") + quoted(name));
      ISwModelDoc* model = swModelDocOf(part);
      selectByName(model, found, u"PLANE");
      const swPtrC<IDispatch> made = swcom::answerOf<IDispatch>(model, &ISwModelDoc::CreateOffsetPlane,
                                                                distance, flip ? 1L : 0L, VARIANT_TRUE);
      if (!made) mzLogMessage(mzComStringC("Error while creating Offsetplane ") + quoted(name));
      _bstr_t given = name.toBSTR();
      (void)part.findOrCreateRefPlane(name, given, 1);
      return;
    }
    if (planeAtFrame(part, frame, name, name.toBSTR()).length() == 0)
      mzLogMessage(mzComStringC("Error while creating fixed plane ") + quoted(name));
  });
}

// ---- sketches ----

swMeta3dSketchC::swMeta3dSketchC() : metaComC(mzComStringC(m3dSketchC::classKey)) {}

// Picks a support for the sketch, opens editing on it, draws, stores the entry and closes. The
// stored entry is what base and cut commands later find through their "USED" text.
void swMeta3dSketchC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dSketchC::execute", [&] {
    swPartC& part = swPartOfData(data);
    const m3dSketchC sketch(handedNode(content), false);
    const matrixC4x4<double> frame = sketch.getPlaneMatrix();
    const mzComStringC name = sketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    mzLogMessage(mzComStringC("Create sketch: ") + name);
    ISwModelDoc* model = swModelDocOf(part);
    // Opening and closing go through the same switch call, so a sketch still open here would be
    // closed by the later call that is meant to open the new one.
    if (swcom::answerOf<ISwSketch>(model, &ISwModelDoc::GetActiveSketch2))
      (void)swcom::call(model, &ISwModelDoc::SketchEditingSwitch, VARIANT_TRUE);
    (void)model->ClearSelection2();

    bool selected = false;
    // A sketch that names a plane never tries the face: if neither name nor placement finds the
    // plane, it goes straight to the fallback below. The face is tried only when no plane is
    // given.
    const m3dSketchOnC on = sketch.getSketchOn();
    if (on.hasPlane()) {
      _bstr_t planeName(u"");
      if (!part.findStoredPlaneByName(on.getPlaneName(), planeName))
        (void)part.findStoredPlane(planeName, frame);
      if (planeName.length() > 0) {
        selectByName(model, planeName, u"PLANE");
        selected = true;
      }
    } else {
      const vectorC3d<double> point = on.getFacePoint(), normal = on.getFaceDirection();
      const double p[3] = {point.x, point.y, point.z}, n[3] = {normal.x, normal.y, normal.z};
      swPtrC<ISwFace> face;
      if (getPlanarFaceFromPointAndNormal(model, p, n, face) && face) {
        VARIANT_BOOL chosen = VARIANT_FALSE;
        (void)swcom::call(swcom::queryAs<ISwEntity>(face.get()), &ISwEntity::SelectEntity, VARIANT_FALSE,
                          &chosen);
        selected = swcom::isTrue(chosen);
      }
    }
    // Last resort: a plane at the sketch's own frame, found or made and remembered under the
    // sketch's name. It is reached when the plane is unknown, no planar face matches, or the face
    // could not be selected.
    if (!selected) {
      const _bstr_t planeName = planeAtFrame(part, frame, name, _bstr_t(u""));
      if (planeName.length() > 0) selectByName(model, planeName, u"PLANE");
    }

    switchSketchEditing(model, "Error while creating sketch ", name);
    const swPtrC<ISwSketch> drawn = createSketchEntities(part.modelDoc, sketch);
    swFeatureEntry entry;
    entry.feature = swcom::queryAs<ISwFeature>(drawn.get());
    entry.key = name;
    BSTR featureName = nullptr;
    (void)swcom::call(entry.feature, &ISwFeature::GetName, &featureName);
    // The false makes the wrapper take over the string from GetName without copying it, so it is
    // freed with the wrapper and must not be freed here as well.
    entry.name = _bstr_t(featureName, false);
    // Stored before the post-treatment, so an error there still leaves the sketch available to the
    // features that use it.
    part.storeFeature(entry);
    try {
      const int32_t mode = integerSetting(part, "SketchMode");
      collectSketchSegments(mzComStringC(entry.name), part.modelDoc, &mode);
    } catch (...) {
      // The post-treatment is optional: the sketch is closed as drawn.
    }
    switchSketchEditing(model, "Could not finish sketch ", name);
  });
}

// ---- bases and cuts ----

swMeta3dBaseC::swMeta3dBaseC() : metaComC(mzComStringC(m3dFeatBaseC::classKey)) {}

void swMeta3dBaseC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dBaseC::execute", [&] { buildBody(reader, handedNode(content), data, 0); });
}

swMeta3dCutC::swMeta3dCutC() : metaComC(mzComStringC(m3dFeatCutC::classKey)) {}

void swMeta3dCutC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dCutC::execute", [&] { buildBody(reader, handedNode(content), data, 1); });
}

// ---- drillings ----

sw3dFeatDrillingC::sw3dFeatDrillingC() : metaComC(mzComStringC(m3dFeatDrillingC::classKey)) {}

// Tries a native hole first and falls back on the drilling's recorded history. The selection is
// cleared before the ray is cast, so that holeFits reads the ray's own hit.
void sw3dFeatDrillingC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("sw3dFeatDrillingC::execute", [&] {
    swPartC& part = swPartOfData(data);
    const m3dFeatDrillingC drilling(handedNode(content), false);
    const vectorC3d<double> start = drilling.getStartPoint(), direction = drilling.getDirection();
    ISwModelDoc* model = swModelDocOf(part);
    (void)swcom::call(model, &ISwModelDoc::ClearSelection2);
    VARIANT_BOOL hit = VARIANT_FALSE;
    (void)swcom::call(model, &ISwModelDoc::SelectByRay, start.x, start.y, start.z, direction.x, direction.y,
                      direction.z, 1e-6, 2L, &hit);
    swPtrC<ISwFeature> hole;
    // The order of the tests matters: holeFits reads the selected object, which is there only
    // after a hit.
    if (swcom::isTrue(hit) && holeFits(model, start, direction))
      createDrillingHole(hole, part.modelDoc, drilling);
    // The hole is empty when the ray missed, when the face did not fit, or when the creation call
    // left it so; all three take the same road. Cuts built from the history get the drilling's
    // name through builtName, except in the 2007 build.
    if (!hole) {
      reader.exeNode(drilling.getHistory().getThis(), data, 0);
      return;
    }
    const mzComStringC name = nameOf(drilling);
    _bstr_t assigned = name.toBSTR();
    (void)part.assignNameToNewFeature(name, assigned, 1);
    const m3dAnnotationSetThreadC threads = drilling.buildThreadAnnotationSet();
    if (threads.isValidObj()) (void)part.addCosmeticThreads(threads, hole);
  });
}

// ---- foreign features ----

sw3dFeatForeignC::sw3dFeatForeignC() : metaComC(mzComStringC(m3dFeatForeignC::classKey)) {}

void sw3dFeatForeignC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  mzComTraceOperation("swMeta3dFoeFeatC::execute", [&] {
    const m3dFeatForeignC feature(handedNode(content), false);
    // The name comes from the catalog: only its last component is joined, inside a folder of this
    // call alone, which goes with everything in it on every road.
    const mzComStringC temp = Resolve(mzComStringC("%temp%"));
    // Must stay in scope until the import below is over, because the file SolidWorks reads lies
    // inside this folder.
    const mzTempFolderC folder(temp, mzComStringC("swTemp"));
    if (!folder.isValid()) {
      mzLogMessage(mzComStringC("Foreign feature left out: no temporary folder under ") + quoted(temp));
      return;
    }
    const m3dFeatForeignInfoC info = feature.getInfo();
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const mzComStringC fileName = info.getCheckedFileName(state);
    // The refused name appears only in the log line, read again in its raw form; no path is built
    // from it.
    if (state != metaObjectVirtualDataBaseC::attrFound) {
      mzLogMessage(mzComStringC("Foreign feature left out: file name refused: ") +
                   quoted(info.getFileName(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
      return;
    }
    const mzComStringC path = mzComPathC(folder.path()).append(fileName).native();
    if (!feature.saveForeignData(path)) return;
    const swBuildDataS* build = swReader3dC::buildDataOf(reader);
    // The data parameter is not used by this command; the application comes from the build data
    // attached to the reader instead, and is null when that data or its context is absent.
    ISwApplication* application = build && build->context ? build->context->application.get() : nullptr;
    try {
      const _bstr_t file = path.toBSTR();
      // The object answered by the load is an argument of the insert that follows, so the two
      // calls have to keep this order and use the same file.
      const swPtrC<IDispatch> prepared =
          swcom::answerOf<IDispatch>(application, &ISwApplication::LoadForeignFile, file.GetBSTR());
      LONG errors = 0;
      (void)swcom::answerOf<IDispatch>(application, &ISwApplication::InsertForeignFile, file.GetBSTR(),
                                       _bstr_t(u"i").GetBSTR(), prepared.get(), &errors);
    } catch (...) {
      mzLogMessage("Error: loading foreign feature failed");
      // Whatever was thrown, COM errors included, leaves here as one errorC, so callers see a
      // single kind of error and the original detail is not passed on.
      throw errorC(mzComStringC("loading foreign feature failed"));
    }
  });
}
