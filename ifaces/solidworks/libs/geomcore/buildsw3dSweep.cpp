// The sweep command of the SolidWorks 3D build.
#include "solidworks/buildsw3dSweep.h"

#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/buildsw3dPattern.h"
#include "solidworks/swPart.h"
#include "solidworks/swSettingsGuard.h"

using swcom::swPtrC;

namespace {

// The start point of the sketch's outline in model coordinates: the first point of the first
// shape of its first loop when that is a line or an arc, mapped through the sketch's placement;
// false for any other sketch.
bool startPointOf(const m3dSketchC& sketch, vectorC3d<double>& point) {
  // An invalid sketch, or one without a first loop, gives false and leaves point untouched, so the
  // caller adds nothing to the path.
  if (!sketch.isValidObj()) return false;
  const matrixC4x4<double> placement = sketch.getPlaneMatrix();
  const m3dLoopC loop = sketch.getLoop(0);
  if (!loop.isValidObj()) return false;
  const mBaseShape2dC shape = loop.getShape(0);
  vectorC2d<double> first;
  if (shape.isValidClass(mzComStringC(m3dLineC::classKey)))
    first = mBaseLine2dC(shape.getThis(), false).getFirstPoint();
  else if (shape.isValidClass(mzComStringC(m3dArcC::classKey)))
    first = mBaseArc2dC(shape.getThis(), false).getFirstPoint();
  else
    return false;
  // The outline is flat, so its 2D point gets z 0 before the placement carries it into the model.
  point = placement.transformPoint(vectorC3d<double>(first.x, first.y, 0.0));
  return true;
}

// The path through the points as a new 3D sketch inside the build settings guard; its name.
_bstr_t drawPath(ISwApplication* application, ISwModelDoc* model,
                 const std::vector<vectorC3d<double>>& points) {
  // guard lives to the end of the function, so its settings hold until the sketch is closed and
  // are restored also when a call throws.
  const swBuildSettingsGuard guard(application, model, 0);
  (void)swcom::call(model, &ISwModelDoc::Sketch3DSwitch, VARIANT_TRUE);
  // Three points give two lines, and a single point gives a sketch without lines. Testing k + 1
  // avoids size() - 1, which would wrap for an empty list.
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const vectorC3d<double>& a = points[k];
    const vectorC3d<double>& b = points[k + 1];
    ISwSketchSegment* line = nullptr;
    (void)swcom::call(model, &ISwModelDoc::CreateSketchLine, a.x, a.y, a.z, b.x, b.y, b.z, &line);
    const swPtrC<ISwSketchSegment> held(line);
  }
  // The name must be read while the sketch is active: the second switch closes it, and from then
  // on the path is reached by name.
  const swPtrC<ISwSketch> active = swcom::answerOf<ISwSketch>(model, &ISwModelDoc::GetActiveSketch2);
  BSTR name = nullptr;
  (void)swcom::call(swcom::queryAs<ISwFeature>(active.get()), &ISwFeature::GetName, &name);
  const _bstr_t pathName(name, false);
  (void)swcom::call(model, &ISwModelDoc::Sketch3DSwitch, VARIANT_TRUE);
  return pathName;
}

}  // namespace

swMeta3dSweepC::swMeta3dSweepC() : metaComC(mzComStringC(m3dFeatSweepC::classKey)) {}

void swMeta3dSweepC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dSweepC::execute", [&] {
    if (!data) _com_issue_error(E_POINTER);
    swPartC& part = *static_cast<swPartC*>(data);
    const m3dFeatSweepC sweep(content ? metaops::parentOf(content) : nullptr, false);
    mzLogMessage(mzComStringC("Create sweep: ") + sweep.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
    part.processStoredPlanes();
    std::vector<_bstr_t> profiles;
    std::vector<vectorC3d<double>> points;
    const m3dFeatSweepSketchListC list = sweep.getSweepSketchList();
    for (int32_t index = 0; index < list.countItems(); ++index) {
      bool found = false;
      const mzComStringC key = list.getStrItem(index, found);
      _bstr_t name(u"");
      swPtrC<ISwFeature> feature;
      // A sketch the part does not remember adds neither profile nor point. A remembered one that
      // starts with neither a line nor an arc is still a profile and only leaves the path one
      // point shorter.
      if (!part.findStoredFeature(key, name, feature)) continue;
      profiles.push_back(name);
      vectorC3d<double> point;
      if (startPointOf(m3dSketchC(part.getItems().findFeatureByName(key).getThis(), false), point))
        points.push_back(point);
    }
    if (!part.modelDoc) _com_issue_error(E_POINTER);
    ISwModelDoc* model = part.modelDoc.get();
    _bstr_t pathName(u"");
    if (!points.empty()) {
      const swBuildDataS* build = swReader3dC::buildDataOf(reader);
      // Without build data or its context the application is null, and drawPath is still called
      // with the model.
      ISwApplication* application = build && build->context ? build->context->application.get() : nullptr;
      pathName = drawPath(application, model, points);
    }
    (void)swcom::call(model, &ISwModelDoc::ClearSelection2);
    // Each selection is appended, so the clearing just before is what keeps unrelated items out.
    // The creation calls are given no names and depend on mark 1 for profiles and mark 2 for the
    // path, which is added only when one was drawn.
    for (const _bstr_t& profile : profiles) selectMarked(model, profile, u"SKETCH", {}, true, 1);
    if (pathName.length() > 0) selectMarked(model, pathName, u"SKETCH", {}, true, 2);
    const swPtrC<ISwFeatureManager> manager =
        swcom::answerOf<ISwFeatureManager>(model, &ISwModelDoc::FeatureManager);
    // 0 adds material and any other value cuts. Both calls work on the selection just built, so
    // nothing may change it in between.
    if (sweep.getSolidOp() == 0)
      (void)swcom::answerOf<ISwFeature>(manager, &ISwFeatureManager::InsertProtrusionSwept, 0L, 0L, 0L, 1.0,
                                        0L, 0L, 0.0, 0.0, VARIANT_TRUE, VARIANT_TRUE, 0L, 0.0, 0.0, 0L,
                                        VARIANT_TRUE, 0L, VARIANT_TRUE);
    else
      (void)swcom::answerOf<ISwFeature>(manager, &ISwFeatureManager::InsertCutSwept, 0L, 0L, 0L, 1.0, 0L, 0L,
                                        0L, 0.0, 0.0, 0L, 0L, VARIANT_TRUE);
  });
}
